#pragma once
// The circular arc and the elliptical arc. Both draw and test through the outline polygon they
// compute about their centre (the circle's Outline), under the entity matrix.

#include "cad/entities/CADCircle.h"

// Draw flag of the arc kinds: inside a hatch pattern list, draw the angles as they stand
// instead of mirrored.
enum : uint32_t { afNoHatchMirror = 128 };

class TArc_ : public TCircle_ {
public:
    TArc_(uint8_t LineWeight, double LineTypeScale, bool Visible, const TPoint3D& Extrusion, double Thickness,
          double StartAngle, double EndAngle, const TPoint3D& Center, double Radius, int16_t Color,
          int32_t LayerId, int32_t LineTypeId, TCAD_EntityList* Owner, uint8_t Kind,
          const std::string& Handle);

    double EndAngle;

    // Radians, counter-clockwise from the OCS x axis; the start is kept in the point's Angle.
    double StartAngle() const { return Angle; }
    void SetStartAngle(double Value) { SetAngle(Value); }
    void SetEndAngle(double Value);
    // The end raised by whole turns until it is not below the start.
    double SweepEnd() const;
    // The angles the outline is drawn with (mirrored inside a hatch pattern list).
    void DrawnAngles(double& Start, double& End) const;

    void BuildList(TRenderContextInfo& rci, uint8_t Mode) override;
    void NotifyChange(TPersistent* Sender) override;
    void CalcBounds() override;
    void AssignEntity(const TPersistent* Source) override;
    void Snap(const TPoint& Cursor, const TCAD_Projection& Projection, TCAD_SnapState& State) override;
    bool ContainsPoint(const TPoint& Point, const TCAD_Projection& Projection) override;
    void Translate(const TPoint3D& Offset) override;
    bool SnapIntersections(const TPoint& Cursor, int32_t FirstCandidate, TCAD_SnapState& State,
                           const TCAD_Projection& Projection) override;

protected:
    void RebuildArcOutline();
    // Snap frame shared with the ellipse: the aperture gate and the candidate list.
    bool SnapGate(const TPoint& Cursor, const TCAD_Projection& Projection, TCAD_SnapState& State);
    void OfferWithRaised(const TCAD_Projection& Projection, const TPoint& Cursor, TCAD_SnapState& State,
                         int32_t Mode, const TPoint3D& Local);
};

class TEllipse_ : public TArc_ {
public:
    // Ratio is minor / major axis and is kept in the circle's Radius; the thickness is 0.
    TEllipse_(uint8_t LineWeight, double LineTypeScale, bool Visible, const TPoint3D& Extrusion,
              double Thickness, double StartAngle, double EndAngle, const TPoint3D& Center,
              const TPoint3D& MajorAxis, double Ratio, int16_t Color, int32_t LayerId, int32_t LineTypeId,
              TCAD_EntityList* Owner, uint8_t Kind, const std::string& Handle);

    TPoint3D MajorAxis; // world coordinates, centre to the end of the major axis

    double Ratio() const { return Radius; }
    void SetMajorAxis(const TPoint3D& Value);
    // The major axis in the entity's OCS.
    TPoint3D MajorAxisOcs() const;
    // The point of parameter t about the centre (OCS, local).
    TPoint3D PointAt(double t) const;

    void BuildList(TRenderContextInfo& rci, uint8_t Mode) override;
    void NotifyChange(TPersistent* Sender) override;
    void AssignEntity(const TPersistent* Source) override;
    void Snap(const TPoint& Cursor, const TCAD_Projection& Projection, TCAD_SnapState& State) override;
    bool ContainsPoint(const TPoint& Point, const TCAD_Projection& Projection) override;
    bool SnapIntersections(const TPoint& Cursor, int32_t FirstCandidate, TCAD_SnapState& State,
                           const TCAD_Projection& Projection) override;

protected:
    void RebuildEllipseOutline();
};

TCAD_Entity* MakeArcEntity(TCAD_EntityList* Owner);
TCAD_Entity* MakeEllipseEntity(TCAD_EntityList* Owner);
