#pragma once
// The arithmetic of the cylinder progress bar: position and range, the bar edge, and the
// shaded image in which every line across the bar's thickness gets its own brightness so that
// the filled and the empty part look like a lit tube. The window control paints this image
// and draws its text over it.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quelvo::app {

using TRgb = uint32_t; // 0x00RRGGBB
constexpr TRgb Rgb(int r, int g, int b) {
    return (static_cast<TRgb>(r & 255) << 16) | (static_cast<TRgb>(g & 255) << 8) |
           static_cast<TRgb>(b & 255);
}
// A colour in the system's blue-green-red integer form (red in the low byte).
constexpr TRgb FromBgr(int32_t color) {
    return Rgb(color & 255, (color >> 8) & 255, (color >> 16) & 255);
}

enum class TCylinderEffect { ceFlat, ceUltraLow, ceLow, ceMedium, ceHigh, ceMaximum };
enum class TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
enum class TProgressOrientation { pbHorizontal, pbVertical };

// Lighting of one part of the bar.
struct TPCColorStyle {
    int32_t IntensityRGB = 255;
    float Intensity = 4;
    float IntensityFactor = -1;
    int32_t RangeRGB = 255;
    int32_t ColorRGB = 255;
    float ColorFactor = -1;
    float LightAngle = -3;
    // The channel factor of a channel value c: ((c * IntensityFactor + IntensityRGB) / Intensity + c) /
    // RangeRGB.
    float Factor(int c) const;
    bool operator==(const TPCColorStyle&) const = default;
};

// System colours the bevels use when the bevel colour is the button face.
struct TSystemColors {
    TRgb ButtonFace = Rgb(240, 240, 240);
    TRgb ButtonHighlight = Rgb(255, 255, 255);
    TRgb ButtonShadow = Rgb(160, 160, 160);
    TRgb Light3D = Rgb(227, 227, 227);
    TRgb DarkShadow3D = Rgb(105, 105, 105);
};

class TCylinderModel {
public:
    TCylinderModel();

    // ---- range and position ----
    int32_t Min() const { return FMin; }
    int32_t Max() const { return FMax; }
    int32_t Position() const { return FPosition; }
    int32_t Percent() const { return FPercent; }
    int32_t Step = 1;
    bool StopAtMax = true;
    // A value equal to Max becomes Max - 1; a value below Max is taken (the position raised to
    // it); anything above Max is refused.
    void SetMin(int32_t value);
    // A value equal to Min becomes Min + 1; a value above Min is taken (the position lowered to
    // it); anything below Min is refused.
    void SetMax(int32_t value);
    // Clamps to Min..Max. Answers whether the image changed (bar edge or percent); fires
    // OnProgressDone first when the position reaches Max.
    bool SetPosition(int32_t value);
    // Position + Step; past Max: Max with StopAtMax, else the sum less Max.
    bool StepIt();
    std::function<void()> OnProgressDone;

    // ---- geometry ----
    int32_t Width() const { return FWidth; }
    int32_t Height() const { return FHeight; }
    void SetSize(int32_t width, int32_t height);
    int32_t BevelWidth() const { return FBevelWidth; }
    int32_t BorderWidth() const { return FBorderWidth; }
    // Refused (false, old value kept) when no inner rectangle would be left.
    bool SetBevelWidth(int32_t value);
    bool SetBorderWidth(int32_t value);
    TBevelCut BevelInner = TBevelCut::bvRaised;
    TBevelCut BevelOuter = TBevelCut::bvLowered;
    TProgressOrientation Orientation = TProgressOrientation::pbHorizontal;
    TCylinderEffect CylinderEffect = TCylinderEffect::ceMaximum;

    // The inner inset f = BorderWidth + 2 * BevelWidth.
    int32_t InnerInset() const { return FBorderWidth + 2 * FBevelWidth; }
    bool HasInnerRect() const;
    int32_t InnerThickness() const;
    int32_t CylinderLevel() const;
    // Cylinder level divided by the inner thickness (whole numbers; 0 without inner rectangle).
    int32_t ShadingStep() const;
    // The bar edge e: the last filled column (horizontal) or the first filled row (vertical).
    int32_t BarEdge() const;

    // ---- colours ----
    TRgb Color = Rgb(240, 240, 240); // background
    TRgb BackColor = Rgb(240, 240, 240);
    TRgb BackBorderColor = Rgb(0, 0, 0);
    TRgb ForeColor = Rgb(255, 255, 255);
    TRgb ForeLineColor = Rgb(0, 120, 215);
    TRgb BevelColor = Rgb(240, 240, 240);
    TPCColorStyle ForeStyle;
    TPCColorStyle BackStyle;
    TSystemColors System;

    // ---- text ----
    bool ShowText = true;
    std::u16string Text = u"%";
    std::u16string TextDone = u"Done";
    // TextDone at 100 % (when not empty), else the percent followed by Text.
    std::u16string DisplayText() const;

    // The shading value of one line: index i of the line, the style and the colour.
    TRgb ShadeLine(int32_t index, const TPCColorStyle& style, TRgb color) const;
    // The whole image, row by row (Width x Height); empty without inner rectangle.
    std::vector<TRgb> Render() const;

private:
    int32_t FMin = 0;
    int32_t FMax = 100;
    int32_t FPosition = 0;
    int32_t FPercent = 0;
    int32_t FEdge = 0;
    int32_t FWidth = 150;
    int32_t FHeight = 22;
    int32_t FBevelWidth = 1;
    int32_t FBorderWidth = 2;
    float RangeFactor() const { return 1.0f / static_cast<float>(FMax - FMin); }
    void Recompute();
    bool FitsInner(int32_t bevelWidth, int32_t borderWidth) const;
};

} // namespace quelvo::app
