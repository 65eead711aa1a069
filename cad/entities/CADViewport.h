#pragma once
// The viewport: a window on the paper through which the whole model (the document's object
// tree) is drawn, seen along a view direction and scaled so that a model height fills the
// window, clipped to the window's rectangle or to the outline of a boundary entity with the
// stencil buffer.

#include "cad/core/CADEntityList.h"

// The content a viewport carries along for its source drawing; copied by content.
struct TViewportData {
    std::string Content;
};

class TViewport_ : public TCAD_Entity {
public:
    TViewport_(uint8_t LineWeight, double LineTypeScale, bool Visible, const TPoint3D& Extrusion,
               int16_t Color, int32_t LayerId, int32_t LineTypeId, TCAD_EntityList* Owner, uint8_t Kind,
               const std::string& Handle, const std::string& LayoutName);
    ~TViewport_() override;

    std::unique_ptr<TViewportData> OwnedObject;
    uint8_t Flag = 0;
    TPoint3D Center;
    double Width = 0, Height = 0;
    uint8_t ViewportId = 0; // 1 draws nothing
    std::string BoundaryHandle;
    // Settings stored and copied only.
    int32_t StoredInt = 0;
    uint8_t StoredByte1 = 0;
    std::string StoredText1;
    uint8_t StoredByte2 = 0, StoredByte3 = 0;
    TPoint3D StoredPoints[3];
    uint8_t StoredByte4 = 0;
    double StoredDouble1 = 0;
    std::string StoredText2, StoredText3;
    TPoint3D ViewTarget;
    TPoint3D ViewDirection{0, 0, 1};
    double TwistAngle = 0; // radians
    double ViewHeight = 0;
    TPoint2D ViewCenter;
    // Settings stored and copied only.
    double StoredDoubles[3] = {0, 0, 0};
    uint8_t StoredByte5 = 0;
    TPoint2D StoredPoints2D[2];
    double StoredDouble2 = 0;
    TPoint2D StoredPoint2D;
    std::string LayoutName;

    // True while the viewport draws the model: a viewport reached again inside it draws nothing.
    bool Rendering = false;

    // The outline corners in the viewport's own frame: (-W/2, H/2), (W/2, H/2), (W/2, -H/2),
    // (-W/2, -H/2).
    TPointList Corners() const;
    // The entity named by BoundaryHandle in the object tree, else in the paper spaces; null when
    // there is none.
    TCAD_Entity* FindBoundary() const;
    // The model-to-window matrix (before the translation to Center). False when no model can be
    // shown: a view height of 0 or a matrix that is not finite.
    bool ViewMatrix(TMatrix4x4& M) const;
    // The boundary entity's outline in the viewport's frame as the clip shape takes it; empty for
    // a kind that gives no shape.
    TPointList BoundaryOutline(TCAD_Entity* Boundary);

    void BuildList(TRenderContextInfo&, uint8_t) override {}
    void DoRender(TRenderContextInfo& rci, bool RenderSelf, bool RenderChildren, uint8_t Mode) override;
    void CalcBounds() override;
    void CalcMatrix() override;
    void AssignEntity(const TPersistent* Source) override;
    void Snap(const TPoint& Cursor, const TCAD_Projection& Projection, TCAD_SnapState& State) override;
    bool IsInsideRect(const TCAD_Projection& Projection, const TPoint& Corner1,
                      const TPoint& Corner2) override;
    bool CrossesRect(const TCAD_Projection& Projection, const TPoint& Corner1,
                     const TPoint& Corner2) override;
    void Translate(const TPoint3D& Offset) override;

private:
    // The clip shape into the stencil, the model through the view matrix where the shape was
    // written, then the frame; in the viewport's own frame.
    void DrawClippedModel(TRenderContextInfo& rci, uint8_t Mode);
};

TCAD_Entity* MakeViewportEntity(TCAD_EntityList* Owner);
