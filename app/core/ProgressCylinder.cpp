/*
 * Models a cylinder-shaded progress bar: its range, position, size, and bevel and border widths.
 * After every change, Recompute derives the percentage and the bar's edge pixel from them. Setters
 * that report a change return whether the edge or percentage moved, so the caller knows whether to
 * repaint. Render paints a row-major FWidth×FHeight pixel vector: first the shaded fore and back
 * areas, line by line through ShadeLine, then the inner frame and the two bevels over them.
 */
#include "app/core/ProgressCylinder.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace quelvo::app {

namespace {

int32_t RoundEven(double v) {
    // nearbyint uses the current rounding mode, which by default rounds halves to even: 2.5 gives
    // 2 and 3.5 gives 4.
    return static_cast<int32_t>(std::nearbyint(v));
}

int Channel(TRgb c, int shift) {
    return static_cast<int>((c >> shift) & 255);
}

TRgb Shift(TRgb c, int delta) {
    // Each channel is shifted and clamped separately; for example, 220 + 64 stops at 255.
    auto f = [&](int shift) { return std::clamp(Channel(c, shift) + delta, 0, 255); };
    return Rgb(f(16), f(8), f(0));
}

struct TRect {
    int32_t Left, Top, Right, Bottom; // right and bottom exclusive
};

// One frame of the given width: top and left lines in the top colour, bottom and right in the
// bottom colour; each further line one pixel further in.
void Frame3D(std::vector<TRgb>& image, int32_t width, TRect r, TRgb top, TRgb bottom, int32_t lines) {
    auto put = [&](int32_t x, int32_t y, TRgb c) {
        // Writes outside the image are dropped; the row bound comes from the vector's size.
        if (x >= 0 && y >= 0 && x < width && y * width + x < static_cast<int32_t>(image.size()))
            image[static_cast<size_t>(y * width + x)] = c;
    };
    // Stops early once the rectangle has shrunk to nothing.
    for (int32_t n = 0; n < lines && r.Right - r.Left > 0 && r.Bottom - r.Top > 0; ++n) {
        const int32_t right = r.Right - 1, bottomRow = r.Bottom - 1;
        for (int32_t y = r.Top; y <= bottomRow; ++y) put(r.Left, y, top);
        // The top row stops before the right column, and the bottom row is drawn last. The
        // top-right and bottom-left corners therefore take the bottom colour, and only the
        // top-left corner keeps the top colour.
        for (int32_t x = r.Left; x < right; ++x) put(x, r.Top, top);
        for (int32_t y = r.Top; y <= bottomRow; ++y) put(right, y, bottom);
        for (int32_t x = r.Left; x <= right; ++x) put(x, bottomRow, bottom);
        r = {r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
    }
}

} // namespace

float TPCColorStyle::Factor(int c) const {
    // A zero intensity or range is treated as 1, which avoids a division by zero. For example, c
    // 100, IntensityFactor 1, IntensityRGB 0, intensity 1 and range 255 give 200/255 ≈ 0.78.
    const float intensity = Intensity == 0 ? 1.0f : Intensity;
    const float range = RangeRGB == 0 ? 1.0f : static_cast<float>(RangeRGB);
    return ((static_cast<float>(c) * IntensityFactor + static_cast<float>(IntensityRGB)) / intensity +
            static_cast<float>(c)) /
           range;
}

TCylinderModel::TCylinderModel() {
    // The derived percent and edge are valid from construction on.
    Recompute();
}

void TCylinderModel::SetMin(int32_t value) {
    // A minimum equal to the maximum is moved one below it, and a larger one is ignored. With FMax
    // 100, SetMin(100) sets 99 and SetMin(150) does nothing. The position is pulled up into the
    // new range.
    if (value == FMax) value = FMax - 1;
    if (value >= FMax) return;
    FMin = value;
    if (FPosition < FMin) FPosition = FMin;
    Recompute();
}

void TCylinderModel::SetMax(int32_t value) {
    // This mirrors SetMin: an equal maximum becomes FMin + 1, a smaller one is ignored, and the
    // position is pulled down.
    if (value == FMin) value = FMin + 1;
    if (value <= FMin) return;
    FMax = value;
    if (FPosition > FMax) FPosition = FMax;
    Recompute();
}

bool TCylinderModel::SetPosition(int32_t value) {
    value = std::clamp(value, FMin, FMax);
    const int32_t oldEdge = FEdge, oldPercent = FPercent, oldPosition = FPosition;
    FPosition = value;
    Recompute();
    // The callback fires only on arriving at the maximum from another position, not when the
    // maximum is set again.
    if (FPosition == FMax && oldPosition != FPosition && OnProgressDone) OnProgressDone();
    // A position change that moves neither the edge nor the percent reports false.
    return FEdge != oldEdge || FPercent != oldPercent;
}

bool TCylinderModel::StepIt() {
    // The sum is computed in 64 bits so a large Step cannot overflow. With FMax 100, position 95
    // and Step 10, StopAtMax gives 100; otherwise the position wraps to 5, and SetPosition still
    // clamps it into [FMin, FMax].
    int64_t next = static_cast<int64_t>(FPosition) + Step;
    if (next > FMax) next = StopAtMax ? FMax : next - FMax;
    return SetPosition(static_cast<int32_t>(std::clamp<int64_t>(next, INT32_MIN, INT32_MAX)));
}

void TCylinderModel::SetSize(int32_t width, int32_t height) {
    // The size is not checked against the bevel and border, so HasInnerRect can turn false here
    // and Render then returns nothing.
    FWidth = width;
    FHeight = height;
    Recompute();
}

bool TCylinderModel::FitsInner(int32_t bevelWidth, int32_t borderWidth) const {
    // The inset counts the border plus two bevel widths on each side. For example, width 20, bevel
    // 2 and border 3 give f = 7, leaving 20 − 14 = 6 > 0, which fits.
    const int32_t f = borderWidth + 2 * bevelWidth;
    return bevelWidth >= 0 && borderWidth >= 0 && FWidth - 2 * f > 0 && FHeight - 2 * f > 0;
}

bool TCylinderModel::SetBevelWidth(int32_t value) {
    if (!FitsInner(value, FBorderWidth)) return false;
    FBevelWidth = value;
    Recompute();
    return true;
}

bool TCylinderModel::SetBorderWidth(int32_t value) {
    if (!FitsInner(FBevelWidth, value)) return false;
    FBorderWidth = value;
    Recompute();
    return true;
}

bool TCylinderModel::HasInnerRect() const {
    return FitsInner(FBevelWidth, FBorderWidth);
}

int32_t TCylinderModel::InnerThickness() const {
    const int32_t f = InnerInset();
    // The thickness is measured across the bar: the inner height when horizontal, the inner width
    // when vertical.
    return Orientation == TProgressOrientation::pbHorizontal ? FHeight - 2 * f : FWidth - 2 * f;
}

int32_t TCylinderModel::CylinderLevel() const {
    static constexpr int32_t Levels[] = {1, 51, 102, 153, 204, 255};
    // The effect's underlying value selects the level from this table.
    return Levels[static_cast<int>(CylinderEffect)];
}

int32_t TCylinderModel::ShadingStep() const {
    const int32_t t = InnerThickness();
    // Integer division: thickness 10 and level 51 give 5, and any thickness above the level gives
    // 0, which means no gradient.
    return t > 0 ? CylinderLevel() / t : 0;
}

int32_t TCylinderModel::BarEdge() const {
    return FEdge;
}

void TCylinderModel::Recompute() {
    const float k = RangeFactor();
    const float p = static_cast<float>(FPosition - FMin);
    // For example, range 0..200 at position 5 gives 2.5, which rounds to 2.
    FPercent = RoundEven(static_cast<double>(FPosition - FMin) / static_cast<double>(FMax - FMin) * 100.0);
    const int32_t f = InnerInset();
    if (Orientation == TProgressOrientation::pbHorizontal) {
        const int32_t d = RoundEven(static_cast<double>(static_cast<float>(FWidth) * p * k)) + 2 * f -
                          RoundEven(static_cast<double>(static_cast<float>(f) * p * k * 2.0f));
        // The edge never comes closer than one pixel past the inset, so a horizontal bar at its
        // minimum still sits just inside the frame.
        FEdge = std::max(d - f, f + 1);
    } else {
        const int32_t d = RoundEven(static_cast<double>(static_cast<float>(FHeight) * p * k)) + 2 * f -
                          RoundEven(static_cast<double>(static_cast<float>(2 * f) * p * k));
        // The vertical edge is counted up from the inner bottom, so the bar grows upward as d
        // grows.
        FEdge = (FHeight - f) - (d - 2 * f);
    }
}

std::u16string TCylinderModel::DisplayText() const {
    // TextDone replaces the number only at exactly 100. Otherwise the result is ASCII digits
    // followed by Text; for example, 42 with u"%" gives u"42%".
    if (!TextDone.empty() && FPercent == 100) return TextDone;
    std::u16string percent;
    for (char c : std::to_string(FPercent)) percent.push_back(static_cast<char16_t>(c));
    return percent + Text;
}

TRgb TCylinderModel::ShadeLine(int32_t index, const TPCColorStyle& style, TRgb color) const {
    // The shade grows with the distance of the line index from zero, times ShadingStep. Taking the
    // absolute value makes negative indices shade like positive ones.
    const float base =
        static_cast<float>(std::abs(index)) * static_cast<float>(ShadingStep()) * style.ColorFactor +
        static_cast<float>(style.ColorRGB);
    auto channel = [&](int shift) {
        // Each channel is truncated toward zero before it is clamped to 0..255.
        const float v = std::trunc(base * style.Factor(Channel(color, shift)));
        return static_cast<int>(std::clamp(v, 0.0f, 255.0f));
    };
    return Rgb(channel(16), channel(8), channel(0));
}

std::vector<TRgb> TCylinderModel::Render() const {
    // An empty vector signals that bevel and border leave no inner area.
    if (!HasInnerRect()) return {};
    // The background Color fills the frame area before anything is painted over it.
    std::vector<TRgb> image(static_cast<size_t>(FWidth) * static_cast<size_t>(FHeight), Color);
    const int32_t f = InnerInset();
    const TRect inner{f, f, FWidth - f, FHeight - f};
    auto put = [&](int32_t x, int32_t y, TRgb c) {
        if (x >= 0 && y >= 0 && x < FWidth && y < FHeight) image[static_cast<size_t>(y * FWidth + x)] = c;
    };
    const int32_t thickness = InnerThickness();
    // A zero light angle starts the shading at index 0; otherwise the start index is the thickness
    // divided by the angle, cut to an integer.
    const int32_t foreStart =
        ForeStyle.LightAngle == 0 ? 0 : static_cast<int32_t>(thickness / ForeStyle.LightAngle);
    const int32_t backStart =
        BackStyle.LightAngle == 0 ? 0 : static_cast<int32_t>(thickness / BackStyle.LightAngle);
    const int32_t e = FEdge;
    if (Orientation == TProgressOrientation::pbHorizontal) {
        int32_t i = foreStart, j = backStart;
        // When horizontal, the shade changes per row, so each row is one colour on each side of
        // the edge.
        for (int32_t y = inner.Top; y < inner.Bottom; ++y, ++i, ++j) {
            const TRgb fore = ShadeLine(i, ForeStyle, ForeColor);
            for (int32_t x = inner.Left; x <= e; ++x) put(x, y, fore);
            // The edge pixel, already painted as fore, is overwritten with the line colour.
            put(e, y, ShadeLine(i, ForeStyle, ForeLineColor));
            const TRgb back = ShadeLine(j, BackStyle, BackColor);
            for (int32_t x = e + 1; x < inner.Right; ++x) put(x, y, back);
        }
    } else {
        // When vertical, the shade changes per column and restarts on every row. Rows above the
        // edge are back, the edge row is the line colour and rows below are fore, so the bar fills
        // from the bottom.
        for (int32_t y = inner.Top; y < inner.Bottom; ++y) {
            int32_t i = foreStart, j = backStart;
            for (int32_t x = inner.Left; x < inner.Right; ++x, ++i, ++j) {
                if (y < e)
                    put(x, y, ShadeLine(j, BackStyle, BackColor));
                else if (y == e)
                    put(x, y, ShadeLine(i, ForeStyle, ForeLineColor));
                else
                    put(x, y, ShadeLine(i, ForeStyle, ForeColor));
            }
        }
    }
    // Frames over the shading.
    Frame3D(image, FWidth, inner, BackBorderColor, BackBorderColor, 1);
    const bool system = BevelColor == System.ButtonFace;
    // With a custom bevel colour, highlight and light are the same +64 shift, and shadow and dark
    // the same −64 shift.
    const TRgb highlight = system ? System.ButtonHighlight : Shift(BevelColor, 64);
    const TRgb light = system ? System.Light3D : Shift(BevelColor, 64);
    const TRgb shadow = system ? System.ButtonShadow : Shift(BevelColor, -64);
    const TRgb dark = system ? System.DarkShadow3D : Shift(BevelColor, -64);
    if (BevelInner != TBevelCut::bvNone) {
        TRgb top = Color, bottom = Color;
        if (BevelInner == TBevelCut::bvLowered) {
            // A lowered inner bevel lying directly against a lowered outer one, with no border
            // between them, uses dark and light for a deeper cut.
            const bool dl = BevelOuter == TBevelCut::bvLowered && FBorderWidth == 0;
            top = dl ? dark : shadow;
            bottom = dl ? light : highlight;
        } else if (BevelInner == TBevelCut::bvRaised) {
            const bool ls = BevelOuter == TBevelCut::bvRaised && FBorderWidth == 0;
            top = ls ? light : highlight;
            bottom = shadow;
        }
        const int32_t b = FBevelWidth + FBorderWidth;
        // The inner bevel is inset by the bevel plus border width and drawn FBevelWidth lines
        // thick.
        Frame3D(image, FWidth, {b, b, FWidth - b, FHeight - b}, top, bottom, FBevelWidth);
    }
    if (BevelOuter != TBevelCut::bvNone) {
        TRgb top = Color, bottom = Color;
        if (BevelOuter == TBevelCut::bvLowered) {
            top = shadow;
            bottom = highlight;
        } else if (BevelOuter == TBevelCut::bvRaised) {
            top = highlight;
            // A raised outer bevel directly over a raised inner one, with no border, takes the
            // dark colour at the bottom.
            bottom = BevelInner == TBevelCut::bvRaised && FBorderWidth == 0 ? dark : shadow;
        }
        // The outer bevel is drawn last, along the image's own edge.
        Frame3D(image, FWidth, {0, 0, FWidth, FHeight}, top, bottom, FBevelWidth);
    }
    return image;
}

} // namespace quelvo::app
