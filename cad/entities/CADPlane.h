#pragma once
// The plane: a bounded, optionally textured rectangle in the plane of its extrusion through its
// position, drawn as one quadrilateral or as a grid of tiles. The shadow plane receives planar
// shadows: after itself it draws the shadow casters once more, squashed onto its plane from a
// light, in a translucent colour, kept to its own pixels by the stencil buffer.

#include "cad/core/CADEntityList.h"
#include "cad/entities/CADBasicEntities.h"

#include <array>
#include <functional>

class TUniversalCADObject;

// A rectangle of window pixels (x right, y up from the bottom): Top <= Bottom.
struct TScreenRect {
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool operator==(const TScreenRect&) const = default;
};

class TPlane_ : public TPoint_ {
public:
    TPlane_(uint8_t LineWeight, double LineTypeScale, bool Visible, const TPoint3D& Extrusion,
            double Thickness, double Angle, const TPoint3D& Position, int16_t Color, int32_t LayerId,
            int32_t LineTypeId, TCAD_EntityList* Owner, uint8_t Kind, const std::string& Handle);

    float XOffset = 0, YOffset = 0;
    float XScope = 0.1f, YScope = 0.1f;
    float Width = 0, Height = 0;
    uint32_t XTiles = 1, YTiles = 1;
    uint8_t Style = 3; // bit 0: one quadrilateral; bit 1: tiled texture
    uint8_t NoZWrite = 0;

    void SetStyle(uint8_t Value);
    // The plane's bounding rectangle on the screen in window pixels (y up): its corners through
    // the view's model matrix, projected by the scene buffer and rounded. All 0 without a scene
    // buffer in the render context.
    TScreenRect GetScreenRect(TRenderContextInfo& rci);
    // The outline corners (-W/2, H/2), (W/2, H/2), (W/2, -H/2), (-W/2, -H/2) in the plane's frame.
    TPointList Corners() const;

    void BuildList(TRenderContextInfo& rci, uint8_t Mode) override;
    void CalcBounds() override;
    void AssignEntity(const TPersistent* Source) override;
    bool IsInsideRect(const TCAD_Projection& Projection, const TPoint& Corner1,
                      const TPoint& Corner2) override;
    bool ContainsPoint(const TPoint& Point, const TCAD_Projection& Projection) override;
    bool CrossesRect(const TCAD_Projection& Projection, const TPoint& Corner1,
                     const TPoint& Corner2) override;
};

// Shadow options.
enum : uint8_t { soStencil = 1, soScissor = 2, soTransparent = 4, soIgnoreDepth = 8 };

class TShadowPlane_ : public TPlane_ {
public:
    using TPlane_::TPlane_;

    uint32_t Rendering = 0;                       // set while drawing: a nested draw does nothing
    TUniversalCADObject* ShadowCasters = nullptr; // not owned; none = the whole drawing
    TLight_* ShadowLight = nullptr;               // not owned; none = no shadows
    std::array<float, 4> ShadowColor{0.8f, 0.8f, 0.8f, 0.3f};
    uint8_t ShadowOptions = soStencil | soScissor;
    std::function<void(TPersistent*)> OnBeforeShadows, OnAfterShadows;

    // Whether the eye lies on the side of the plane its extrusion points to. Without a scene
    // buffer there is no eye to ask: true.
    bool SeenFromFront(TRenderContextInfo& rci);
    // The light's point as the shadow takes it (homogeneous; a parallel light far away).
    TVector4f LightPoint() const;

    void DoRender(TRenderContextInfo& rci, bool RenderSelf, bool RenderChildren, uint8_t Mode) override;
    void AssignEntity(const TPersistent* Source) override;
};

TCAD_Entity* MakePlaneEntity(TCAD_EntityList* Owner);
TCAD_Entity* MakeShadowPlaneEntity(TCAD_EntityList* Owner);
