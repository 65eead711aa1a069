#pragma once
// Solid 3D arrows for the loads: a straight arrow of a cylindrical shaft and a conical head
// (forces) and a curved arrow of a tube bent along a circular arc with a conical head at its end
// (moments). Their selection tests project the same grids that the quadrics draw.

#include "cad/entities/CADCircle.h"

class TArrow_ : public TQuadricPoint_ {
public:
    TArrow_(uint8_t LineWeight, double LineTypeScale, bool Visible, const TPoint3D& Extrusion, int32_t Slices,
            double ShaftLength, double ShaftRadius, double HeadRadius, double HeadLength,
            const TPoint3D& Position, int16_t Color, int32_t LayerId, int32_t LineTypeId,
            TCAD_EntityList* Owner, uint8_t Kind, const std::string& Handle);

    double ShaftLength, HeadLength, ShaftRadius, HeadRadius;
    int32_t Slices;

    void BuildList(TRenderContextInfo& rci, uint8_t Mode) override;
    void CalcBounds() override;
    void AssignEntity(const TPersistent* Source) override;
    void Snap(const TPoint& Cursor, const TCAD_Projection& Projection, TCAD_SnapState& State) override;
    bool IsInsideRect(const TCAD_Projection& Projection, const TPoint& Corner1,
                      const TPoint& Corner2) override;
    bool ContainsPoint(const TPoint&, const TCAD_Projection&) override { return false; }
    bool CrossesRect(const TCAD_Projection& Projection, const TPoint& Corner1,
                     const TPoint& Corner2) override;
    void Translate(const TPoint3D& Offset) override;

private:
    bool TestParts(const TCAD_Projection& Projection, const TPoint& Corner1, const TPoint& Corner2,
                   bool Inside);
};

class TRoundArrow_ : public TPoint_ {
public:
    TRoundArrow_(uint8_t LineWeight, double LineTypeScale, bool Visible, const TPoint3D& Extrusion,
                 int32_t Segments, double StartAngle, double EndAngle, double ArcRadius, double TubeRadius,
                 double HeadRadius, double HeadLength, const TPoint3D& Position, int16_t Color,
                 int32_t LayerId, int32_t LineTypeId, TCAD_EntityList* Owner, uint8_t Kind,
                 const std::string& Handle);

    double StartAngle, HeadLength, EndAngle, ArcRadius, TubeRadius, HeadRadius;
    int32_t Segments;
    TPointList Nodes; // the arc's points (local, z = 0)

    // The swept angle in degrees, 0 to below 360 (an end below the start counts a turn further).
    double Sweep() const;
    // The radii the tube and the head are drawn and hit-tested with: TubeRadius x TubeRadius and
    // HeadRadius x TubeRadius.
    double DrawnTubeRadius() const { return TubeRadius * TubeRadius; }
    double DrawnHeadRadius() const { return HeadRadius * TubeRadius; }
    void RebuildNodes();
    // The path direction at node i (towards the next; the last segment's at the last node).
    TPoint3D NodeDirection(size_t i) const;

    void BuildList(TRenderContextInfo& rci, uint8_t Mode) override;
    void NotifyChange(TPersistent* Sender) override;
    void CalcBounds() override;
    void AssignEntity(const TPersistent* Source) override;
    void Snap(const TPoint& Cursor, const TCAD_Projection& Projection, TCAD_SnapState& State) override;
    bool IsInsideRect(const TCAD_Projection& Projection, const TPoint& Corner1,
                      const TPoint& Corner2) override;
    bool ContainsPoint(const TPoint&, const TCAD_Projection&) override { return false; }
    bool CrossesRect(const TCAD_Projection& Projection, const TPoint& Corner1,
                     const TPoint& Corner2) override;
};

// Ring axes (U, V) of a path direction D: U = (0,0,1) x D normalised, or (1,0,0) x D when that is
// shorter than 1e-7, V = D x U normalised; U = (1,0,0), V = (0,0,1) when D is shorter than 1e-7.
void RingAxes(const TPoint3D& D, TPoint3D& U, TPoint3D& V);

TCAD_Entity* MakeArrowEntity(TCAD_EntityList* Owner);
TCAD_Entity* MakeRoundArrowEntity(TCAD_EntityList* Owner);
