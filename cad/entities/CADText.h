#pragma once
// The text entities: a single-line TEXT drawn with the outline-font display lists of the
// document's font manager, and the multi-line MTEXT of formatted runs laid out around its
// insertion point by an attachment point 1 to 9.

#include "cad/core/GLTextLayout.h"
#include "cad/entities/CADBasicEntities.h"
#include "platform/scene/GLFontManager.h"

class TText_ : public TPoint_, public TFontClient {
public:
    TText_(uint8_t LineWeight, double LineTypeScale, bool Visible, const TPoint3D& Extrusion,
           double Thickness, double Angle, const TPoint3D& Position, const std::string& Text,
           const std::string& Text2, const TPoint3D& AlignmentPoint, double Height, double WidthFactor,
           double Oblique, uint8_t HorzJustification, uint8_t Attachment, uint8_t VertJustification,
           int16_t Color, int32_t LayerId, int32_t LineTypeId, TCAD_EntityList* Owner, uint8_t Kind,
           const std::string& Handle);
    ~TText_() override;

    std::string Text;
    std::string Text2;
    TPoint3D AlignmentPoint;
    double Height;
    double WidthFactor;
    double Oblique; // carried only
    uint8_t Attachment;
    uint8_t HorzJustification; // 0 left, 1 centre, 2 right, 3 aligned, 4 middle, 5 fit
    uint8_t VertJustification; // 0 baseline, 1 bottom, 2 middle, 3 top
    uint8_t TextFlags = 1;
    std::string FontName = "Arial";
    uint8_t FontStyle = 0;
    float Extrusion3D = 0;
    TFontEntry* FontEntry = nullptr;
    TPointList Corners; // the text box's corners in world coordinates (MTEXT only)

    virtual void SetHeight(double Value);
    virtual void SetText(const std::string& Value);
    void SetAlignmentPoint(const TPoint3D& P);
    void SetAttachment(uint8_t Value);
    void SetVertJustification(uint8_t Value);
    // Width, descent and ascent of Override (or Text when null) in em units; 0 without a font.
    void MeasureText(const std::string* Override, double& Width, double& Descent, double& Ascent) const;
    // The document's font manager (made on first need); null without a document.
    TFontManager* FontManager() const;
    void ReleaseFontEntry();

    void FontEntryDropped(TFontEntry* Entry) override;
    void DestroyList() override;
    void BuildList(TRenderContextInfo& rci, uint8_t Mode) override;
    void DoRender(TRenderContextInfo& rci, bool RenderSelf, bool RenderChildren, uint8_t Mode) override;
    void AssignEntity(const TPersistent* Source) override;
    void Snap(const TPoint& Cursor, const TCAD_Projection& Projection, TCAD_SnapState& State) override;
    bool IsInsideRect(const TCAD_Projection& Projection, const TPoint& Corner1,
                      const TPoint& Corner2) override;
    bool ContainsPoint(const TPoint& Point, const TCAD_Projection& Projection) override;
    bool CrossesRect(const TCAD_Projection& Projection, const TPoint& Corner1,
                     const TPoint& Corner2) override;
    void Translate(const TPoint3D& Offset) override;

protected:
    // The world corners projected with the view's projection (and its extra transform).
    TPointList ProjectedCorners(const TCAD_Projection& Projection) const;
};

class TMText_ : public TText_ {
public:
    TMText_(uint8_t LineWeight, double LineTypeScale, bool Visible, const TPoint3D& Extrusion, double Angle,
            const TPoint3D& Position, const std::string& Text, double RectWidth, double RectHeight,
            double LineSpacingFactor, const TPoint3D& AlignmentPoint, double Height, uint8_t Attachment,
            uint8_t LineSpacingStyle, int16_t Color, int32_t LayerId, int32_t LineTypeId,
            TCAD_EntityList* Owner, uint8_t Kind, const std::string& Handle);
    ~TMText_() override;

    double RectWidth, RectHeight; // carried only (the layout never wraps)
    double LineSpacingFactor;
    std::unique_ptr<TGLTextLines> Lines;
    TPoint3D BoxSize; // width, height, depth of the laid-out box in drawing units
    std::unique_ptr<TGLTextLineSpace> LineSpace;
    uint8_t LayoutFlags = 1; // bit 0: BoxSize out of date

    void SetText(const std::string& Value) override;
    // A new default height is parsed into the runs, so drawing and bounds agree.
    void SetHeight(double Value) override;
    void LinesChanged();
    void LayoutBox(TPoint3D& Size, TGLTextLineSpace& Space);
    // The adjustment of the attachment point and the line space of the spacing style.
    void PrepareLayout(TGLTextAdjust& Adjust, TGLTextLineSpace& Space) const;

    void BuildList(TRenderContextInfo& rci, uint8_t Mode) override;
    void DoRender(TRenderContextInfo& rci, bool RenderSelf, bool RenderChildren, uint8_t Mode) override;
    void NotifyChange(TPersistent* Sender) override;
    void CalcBounds() override;
    void AssignEntity(const TPersistent* Source) override;
    bool IsInsideRect(const TCAD_Projection& Projection, const TPoint& Corner1,
                      const TPoint& Corner2) override;
    void Translate(const TPoint3D& Offset) override;

private:
    void ParseText();
};

TCAD_Entity* MakeTextEntity(TCAD_EntityList* Owner);
TCAD_Entity* MakeMTextEntity(TCAD_EntityList* Owner);
