#pragma once
// The plane: a bounded, optionally textured rectangle in the plane of its extrusion through its
// position, drawn as one quadrilateral or as a grid of tiles.

#include "CADBasicEntities.h"
#include "CADEntityList.h"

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

TCAD_Entity* MakePlaneEntity(TCAD_EntityList* Owner);
