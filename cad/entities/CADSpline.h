#pragma once
// The spline: a NURBS curve given by control points (with weights), knots and a degree, or by
// fit points through which the curve is interpolated. The evaluated curve is cached as a point
// list (world coordinates) and drawn as a line strip.

#include "cad/core/CADEntityList.h"

class TSpline_ : public TCAD_Entity {
public:
    TSpline_(uint8_t LineWeight, double LineTypeScale, bool Visible, const TPoint3D& Extrusion,
             const TPoint3D& Tangent1, const TPoint3D& Tangent2, int32_t Degree, uint8_t Flags, int16_t Color,
             int32_t LayerId, int32_t LineTypeId, TCAD_EntityList* Owner, uint8_t Kind,
             const std::string& Handle);
    ~TSpline_() override;

    TPointList CurvePoints;
    TPointList4D ControlPoints;
    TPointList FitPoints;
    TDoubleArray Knots;
    TPoint3D Tangent1;
    TPoint3D Tangent2;
    double Reserved[3] = {0, 0, 0}; // carried by AssignEntity only
    uint8_t Flags;                  // bit 0: closed; exactly 1 also closes the fit
    int32_t Degree;
    uint8_t CurveDirty = 1;

    bool IsClosed() const { return (Flags & 1) != 0; }
    const TPointList4D& GetControlPoints() const { return ControlPoints; }
    const TPointList& GetFitPoints() const { return FitPoints; }
    const TDoubleArray& GetKnots() const { return Knots; }
    void SetControlPoints(const TPointList4D& Value);
    void SetFitPoints(const TPointList& Value);
    void SetKnots(const TDoubleArray& Value);
    // Evaluates the curve first when it is out of date.
    const TPointList& GetCurvePoints();

    void BuildList(TRenderContextInfo& rci, uint8_t Mode) override;
    void NotifyChange(TPersistent* Sender) override;
    void CalcBounds() override;
    void AssignEntity(const TPersistent* Source) override;
    void Snap(const TPoint& Cursor, const TCAD_Projection& Projection, TCAD_SnapState& State) override;
    bool IsInsideRect(const TCAD_Projection& Projection, const TPoint& Corner1,
                      const TPoint& Corner2) override;
    bool ContainsPoint(const TPoint& Point, const TCAD_Projection& Projection) override;
    bool CrossesRect(const TCAD_Projection& Projection, const TPoint& Corner1,
                     const TPoint& Corner2) override;
    void Translate(const TPoint3D& Offset) override;
    bool SnapIntersections(const TPoint& Cursor, int32_t FirstCandidate, TCAD_SnapState& State,
                           const TCAD_Projection& Projection) override;

private:
    void Evaluate();
    void FitControlPoints();
};

TCAD_Entity* MakeSplineEntity(TCAD_EntityList* Owner);
