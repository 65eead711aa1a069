#pragma once
// The leader: a line from an arrowhead at its first vertex through further vertices to an
// annotation, straight or as a cubic spline through the vertices, ending in a hook line when an
// annotation is attached. Arrow size and text gap come from its dimension style.

#include "cad/core/CADEntityList.h"

class TCAD_DimStyle;

class TLeader_ : public TCAD_Entity {
public:
    TLeader_(uint8_t LineWeight, double LineTypeScale, bool Visible, const TPoint3D& Extrusion, int16_t Color,
             int32_t LayerId, int32_t LineTypeId, TCAD_EntityList* Owner, uint8_t Kind,
             const std::string& Handle);

    uint8_t PathType = 0; // 1 spline
    uint8_t ArrowheadFlag = 0;
    uint8_t HookDirection = 0;
    uint8_t Flag4 = 0;
    int16_t Int1 = 0, Int2 = 0;
    double Value1 = 0;
    double AnnotationWidth = 0;
    TPoint3D Point1;
    TPoint3D HorizontalDirection{1, 0, 0};
    TPoint3D Point2;
    std::string DimStyleName;
    std::string AnnotationHandle = "00";
    TPointList CurvePoints;
    TPointList4D ControlPoints;
    TDoubleArray Knots;
    uint8_t LeaderFlags = 1;
    TPointList Vertices;

    bool HasAnnotation() const { return AnnotationHandle != "00"; }
    TPoint3D HookDir() const {
        return HookDirection == 0 ? HorizontalDirection : VecNegate(HorizontalDirection);
    }
    TCAD_DimStyle* Style() const;
    double ArrowSize() const;
    double Gap() const;
    std::string ArrowBlockName(bool FirstOfTableFallback) const;
    bool LastSegmentNearlyHorizontal() const;
    // The position at which the drawn line meets vertex Index; P unchanged beyond the last.
    void GetDrawnVertex(int32_t Index, TPoint3D& P) const;
    void BuildSplineKnots();
    // Also rebuilds the curve; false (straight drawing) when the vertices give no spline.
    bool BuildSplineControlPoints();
    void GetCurvePoints();
    // Whether the spline cache holds a curve (coincident vertices leave it empty: drawn straight).
    bool SplineUsable() const { return PathType == 1 && CurvePoints.size() >= 2; }

    void BuildList(TRenderContextInfo& rci, uint8_t Mode) override;
    void NotifyChange(TPersistent* Sender) override;
    void CalcBounds() override;
    void AssignEntity(const TPersistent* Source) override;
    void Snap(const TPoint& Cursor, const TCAD_Projection& Projection, TCAD_SnapState& State) override;
    bool IsInsideRect(const TCAD_Projection& Projection, const TPoint& Corner1,
                      const TPoint& Corner2) override;
    bool CrossesRect(const TCAD_Projection& Projection, const TPoint& Corner1,
                     const TPoint& Corner2) override;
    void Translate(const TPoint3D& Offset) override;

private:
    // The path (the spline's curve or the vertices) and the hook line to the annotation.
    void DrawPath(TRenderContextInfo& rci, bool Spline);
    void DrawArrowhead(TRenderContextInfo& rci, uint8_t Mode, bool Spline);
};

TCAD_Entity* MakeLeaderEntity(TCAD_EntityList* Owner);
