/*
 * Keeps a spline as weighted control points, fit points and knots, and samples it into CurvePoints
 * only when a read finds CurveDirty set. The setters and NotifyChange mark the curve stale;
 * GetCurvePoints then runs Evaluate, which feeds the definition to NurbsCurvePoints and, when only
 * fit points exist, first derives control points and knots with FitControlPoints. Drawing, bounds,
 * snapping and the pixel tests all read the sampled curve through GetCurvePoints. Translate moves
 * the cached curve together with the definition.
 */
#include "cad/entities/CADSpline.h"

#include "cad/core/CADDocument.h"
#include "cad/entities/CADShapeHelpers.h"
#include "geometry/CADNurbs.h"
#include "geometry/DoubleMatrix.h"

#include <cmath>

using namespace CADShape;

namespace {

// Tolerance handed to NurbsCurvePoints when the curve is sampled.
constexpr double kCurveTolerance = 0.001;

} // namespace

TSpline_::TSpline_(uint8_t LineWeight, double LineTypeScale, bool Visible, const TPoint3D& Extrusion,
                   const TPoint3D& Tangent1, const TPoint3D& Tangent2, int32_t Degree, uint8_t Flags,
                   int16_t Color, int32_t LayerId, int32_t LineTypeId, TCAD_EntityList* Owner, uint8_t Kind,
                   const std::string& Handle)
    : TCAD_Entity(LineWeight, LineTypeScale, Visible, Extrusion, Color, LayerId, LineTypeId, 0, Owner, Kind,
                  Handle),
      Tangent1(Tangent1), Tangent2(Tangent2), Flags(Flags), Degree(Degree) {}

TSpline_::~TSpline_() = default;

// Each setter stores the value, marks the curve stale through NotifyChange, then reports the
// modification.
void TSpline_::SetControlPoints(const TPointList4D& Value) {
    ControlPoints = Value;
    NotifyChange(this);
    DoModified();
}

void TSpline_::SetFitPoints(const TPointList& Value) {
    FitPoints = Value;
    NotifyChange(this);
    DoModified();
}

void TSpline_::SetKnots(const TDoubleArray& Value) {
    Knots = Value;
    NotifyChange(this);
    DoModified();
}

void TSpline_::NotifyChange(TPersistent* Sender) {
    TCAD_Entity::NotifyChange(Sender);
    // Any change leaves bit 1 set, so the next GetCurvePoints evaluates again.
    CurveDirty = 1;
}

// The returned reference stays valid until the next evaluation clears the list.
const TPointList& TSpline_::GetCurvePoints() {
    if (CurveDirty & 1) {
        Evaluate();
        CurveDirty = 0;
    }
    return CurvePoints;
}

// Needs at least one fit point. The fit grows one point at a time from a degenerate cubic at F[0]:
// each pass adds one fit point and one control point and interpolates with zero end tangents.
void TSpline_::FitControlPoints() {
    TPointList F = FitPoints;
    const TPoint3D F0 = F[0];
    FitPoints = {F0, F0};
    ControlPoints.assign(4, TPoint4D{F0.x, F0.y, F0.z, 1});
    Knots.assign(8, 0.0);
    for (size_t k = 1; k < F.size(); ++k) {
        // For k = 1, m = 2: P is F0, a helper 1e-5 from F1 towards F0, then F1; with d the
        // distance from F0 to the helper, knots become 0,0,0,0,d,d+1,d+1,d+1,d+1: nine knots for
        // five degree-3 control points.
        const size_t m = FitPoints.size();
        TPointList P(m + 1);
        for (size_t i = 0; i + 1 < m; ++i) P[i] = FitPoints[i];
        P[m] = F[k];
        // A point 1/100000 unit from F[k] towards the previous fit point, in x and y.
        const TPoint3D& prev = P[m - 2];
        const double dx = prev.x - F[k].x, dy = prev.y - F[k].y;
        const double len = std::hypot(dx, dy);
        // When F[k] lies over the previous point in x and y, the helper is F[k] itself.
        P[m - 1] = len > 0 ? TPoint3D{F[k].x + dx / len * 1e-5, F[k].y + dy / len * 1e-5, F[k].z} : F[k];
        TPointList4D control = ControlPoints;
        control.push_back({F[k].x, F[k].y, F[k].z, 1});
        TDoubleArray knots(m + 7, 0.0);
        for (size_t i = 0; i + 1 < m; ++i) knots[i + 4] = knots[i + 3] + Distance3D(P[i], P[i + 1]);
        for (size_t i = m + 3; i <= m + 6; ++i) knots[i] = knots[m + 2] + 1.0;
        TPointList4D result;
        CubicInterpolationControlPoints(control, P, knots, Origin3D, Origin3D, result);
        FitPoints = P;
        ControlPoints = result;
        Knots = knots;
    }
    // When Flags is 1 the last fit and control points become the first one, and the last knot span
    // is recomputed from the last two fit points with the end knots repeated.
    if (Flags == 1) {
        const size_t m = FitPoints.size();
        const TPoint3D first = FitPoints[0];
        F.back() = first;
        FitPoints.back() = first;
        ControlPoints.back() = TPoint4D{first.x, first.y, first.z, 1};
        if (Knots.size() >= m + 6) {
            Knots[m + 2] = Knots[m + 1] + Distance3D(FitPoints[m - 2], FitPoints[m - 1]);
            Knots[m + 3] = Knots[m + 4] = Knots[m + 5] = Knots[m + 2];
        }
    }
    TPointList4D result;
    // The final pass uses the real end tangents; the control points are replaced only when it
    // succeeds.
    if (CubicInterpolationControlPoints(ControlPoints, FitPoints, Knots, Tangent1, Tangent2, result))
        ControlPoints = result;
}

void TSpline_::Evaluate() {
    CurvePoints.clear();
    TPoint3DList L;
    try {
        // Three or more control points are sampled directly; with none and some fit points they
        // are fitted first, which rewrites FitPoints, ControlPoints and Knots for good. One or two
        // control points give no curve.
        if (ControlPoints.size() > 2) {
            NurbsCurvePoints(FitPoints, ControlPoints, Knots, L, kCurveTolerance, Degree);
        } else if (ControlPoints.empty() && !FitPoints.empty()) {
            FitControlPoints();
            NurbsCurvePoints(FitPoints, ControlPoints, Knots, L, kCurveTolerance, Degree);
        }
    } catch (const EMatrixMathError&) {
        // Coincident fit points leave the system singular: no curve.
        L.Clear();
    }
    // One non-finite sample discards the whole curve, so readers see an empty list.
    for (int32_t i = 0; i < L.Count; ++i) {
        if (!IsFinitePoint(L.Items[i])) {
            CurvePoints.clear();
            return;
        }
        CurvePoints.push_back(L.Items[i]);
    }
}

void TSpline_::BuildList(TRenderContextInfo& rci, uint8_t Mode) {
    TMatrixRenderScope quiet; // evaluated while drawing: the solver's messages are only logged
    // An empty curve draws nothing, not even a pattern.
    if (GetCurvePoints().empty()) return;
    const TGLPush matrix(*rci.GL);
    // A patterned line type lays its pieces along the evaluated curve.
    if (TCAD_LType* lt = Owner ? Owner->ResolveLineType(this) : nullptr; lt && lt->HasPattern()) {
        DrawLinePattern(lt, rci, Mode);
        return;
    }
    MultMatrix(rci, GetMatrix());
    rci.GL->Begin(GL_LINE_STRIP);
    for (const TPoint3D& p : CurvePoints) rci.GL->Vertex3d(p.x, p.y, p.z);
    rci.GL->End();
}

void TSpline_::CalcBounds() {
    const TPointList& curve = GetCurvePoints();
    // The bounds are marked current only when there is a curve.
    if (!curve.empty()) {
        for (const TPoint3D& p : curve) WidenBounds(p);
        State &= static_cast<uint8_t>(~esBoundsDirty);
    }
    TCAD_Document* d = Document();
    // With the spline frame shown, the control points (weight dropped) widen the bounds too.
    if (d && d->Globals->GetSplineFrame() == 1)
        for (const TPoint4D& c : ControlPoints) WidenBounds(TPoint3D{c.x, c.y, c.z});
}

void TSpline_::AssignEntity(const TPersistent* Source) {
    TCAD_Entity::AssignEntity(Source);
    if (auto* s = dynamic_cast<const TSpline_*>(Source)) {
        // The source's curve is read through GetCurvePoints, which may evaluate it, hence
        // const_cast; CurveDirty 0 then keeps the copied curve without evaluating again.
        CurvePoints = const_cast<TSpline_*>(s)->GetCurvePoints();
        ControlPoints = s->ControlPoints;
        FitPoints = s->FitPoints;
        Tangent1 = s->Tangent1;
        Tangent2 = s->Tangent2;
        Flags = s->Flags;
        Degree = s->Degree;
        Knots = s->Knots;
        for (int i = 0; i < 3; ++i) Reserved[i] = s->Reserved[i];
        CurveDirty = 0;
    }
}

void TSpline_::Snap(const TPoint& Cursor, const TCAD_Projection& Projection, TCAD_SnapState& State) {
    TPoint c1, c2;
    ApertureSquare(Cursor, c1, c2);
    if (!CrossesRect(Projection, c1, c2)) return;
    State.Candidates.push_back(this);
    const int32_t modes = SnapModes();
    const size_t c = ControlPoints.size();
    if ((modes & 1) && c >= 2) {
        // Mode 1 offers the first two and last two control points; with two or three control
        // points some repeat, e.g. two give 0, 1, 0, 1.
        for (size_t i : {size_t(0), size_t(1), c - 2, c - 1}) {
            const TPoint4D& p = ControlPoints[i];
            OfferLocalPoint(*this, Projection, Cursor, State, 1, TPoint3D{p.x, p.y, p.z});
        }
    }
    // Mode 2 offers the middle sample, e.g. index 50 of 101; CurvePoints is already filled because
    // CrossesRect above read it.
    if ((modes & 2) && !CurvePoints.empty())
        OfferLocalPoint(*this, Projection, Cursor, State, 2, CurvePoints[CurvePoints.size() / 2]);
}

bool TSpline_::IsInsideRect(const TCAD_Projection& Projection, const TPoint& Corner1, const TPoint& Corner2) {
    // Every projected sample must lie in the rectangle; an empty curve passes.
    for (const TPoint3D& p : ProjectPolygon(*this, Projection, GetCurvePoints()))
        if (!PointInRectPixels(ToPixel(p), Corner1, Corner2)) return false;
    return true;
}

bool TSpline_::ContainsPoint(const TPoint& Point, const TCAD_Projection& Projection) {
    // Only a closed spline has an inside; the test is even-odd.
    if (!IsClosed()) return false;
    return PixelInPolygon(Point, ProjectPolygon(*this, Projection, GetCurvePoints()));
}

bool TSpline_::CrossesRect(const TCAD_Projection& Projection, const TPoint& Corner1, const TPoint& Corner2) {
    const TPointList& curve = GetCurvePoints();
    if (curve.size() < 2) return false;
    const TPointList px = ProjectPolygon(*this, Projection, curve);
    for (size_t i = 0; i + 1 < px.size(); ++i)
        if (SegmentCrossesRect(ToPixel(px[i]), ToPixel(px[i + 1]), Corner1, Corner2)) return true;
    // The closing segment counts only for a closed spline.
    return IsClosed() && SegmentCrossesRect(ToPixel(px.back()), ToPixel(px.front()), Corner1, Corner2);
}

void TSpline_::Translate(const TPoint3D& Offset) {
    // Knots are parameter values and stay as they are; each control point's weight is left
    // unchanged.
    for (TPoint3D& p : CurvePoints) p = VecAdd3D(p, Offset);
    for (TPoint4D& p : ControlPoints) {
        p.x += Offset.x;
        p.y += Offset.y;
        p.z += Offset.z;
    }
    for (TPoint3D& p : FitPoints) p = VecAdd3D(p, Offset);
    // The base notifies: bounds and caches follow, and the curve is evaluated again from the
    // moved definition (the same curve, moved).
    TCAD_Entity::Translate(Offset);
}

// A spline offers no intersection snap points.
bool TSpline_::SnapIntersections(const TPoint&, int32_t, TCAD_SnapState&, const TCAD_Projection&) {
    return false;
}

TCAD_Entity* MakeSplineEntity(TCAD_EntityList* Owner) {
    // Default spline: degree 3, flags 0, zero end tangents, Z extrusion, line weight 1, scale 1,
    // visible, empty handle.
    return new TSpline_(1, 1.0, true, ZAxis3D, Origin3D, Origin3D, 3, 0, 0, 0, 0, Owner, ekSpline, "");
}
