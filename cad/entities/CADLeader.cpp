/*
 * Builds and draws a leader entity from its vertex list. BuildList first rebuilds the spline
 * caches (knots, control points and curve points) when PathType is 1 and bit 1 of LeaderFlags is
 * set, then draws the path and the arrowhead. NotifyChange, AssignEntity and Translate set that
 * bit and the spline builders clear it, so the cubic is refit only after a change. GetDrawnVertex
 * decides where the drawn line really starts and ends, and the knots, control points, curve and
 * both draw steps all use it. Selection and snapping use the projected straight segments between
 * the vertices.
 */
#include "cad/entities/CADLeader.h"

#include "cad/core/CADDimStyles.h"
#include "cad/core/CADDocument.h"
#include "cad/core/CADTables.h"
#include "cad/entities/CADShapeHelpers.h"
#include "geometry/CADNurbs.h"
#include "geometry/DoubleMatrix.h"

#include <QString>

#include <cmath>

using namespace CADShape;

namespace {

// Arrow blocks for which GetDrawnVertex moves the line's start one arrow size towards the second
// vertex; any other existing block leaves the start on the first vertex.
const char* const kShiftingBlocks[] = {"_ClosedBlank", "_Open",     "_Closed",   "_Origin",   "_Origin2",
                                       "_Open90",      "_Open30",   "_Dot",      "_DotBlank", "_DatumBlank",
                                       "_DatumFilled", "_BoxBlank", "_BoxFilled"};

// A zero-length vector gives the zero vector instead of a division by zero, so a degenerate
// tangent or axis comes out as zero and not NaN.
TPoint3D Normalized(const TPoint3D& v) {
    const double l = VecLength(v);
    return l > 0 ? VecScale(v, 1 / l) : TPoint3D{};
}

} // namespace

TLeader_::TLeader_(uint8_t LineWeight, double LineTypeScale, bool Visible, const TPoint3D& Extrusion,
                   int16_t Color, int32_t LayerId, int32_t LineTypeId, TCAD_EntityList* Owner, uint8_t Kind,
                   const std::string& Handle)
    : TCAD_Entity(LineWeight, LineTypeScale, Visible, Extrusion, Color, LayerId, LineTypeId, 0, Owner, Kind,
                  Handle) {}

// Null when there is no document, no style table, or no style matching DimStyleName, which is
// passed through a Latin-1 to UTF-16 conversion for the lookup.
TCAD_DimStyle* TLeader_::Style() const {
    TCAD_Document* d = Document();
    if (!d || !d->DimStyles) return nullptr;
    return d->DimStyles->FindByHandle(QString::fromLatin1(DimStyleName.c_str()).toStdU16String());
}

// Only a positive style size counts; otherwise the document's global style is used, and 2.5 is the
// fallback when that is absent too.
double TLeader_::ArrowSize() const {
    if (TCAD_DimStyle* s = Style(); s && s->DIMASZ() > 0) return s->DIMASZ();
    TCAD_Document* d = Document();
    return d && d->Globals->GetDimStyle() ? d->Globals->GetDimStyle()->DIMASZ() : 2.5;
}

// Unlike ArrowSize, any value from the leader's own style is used, including zero; the sign is
// dropped. With no style and no global style the gap is 0.625.
double TLeader_::Gap() const {
    if (TCAD_DimStyle* s = Style()) return std::fabs(s->DIMGAP());
    TCAD_Document* d = Document();
    return d && d->Globals->GetDimStyle() ? std::fabs(d->Globals->GetDimStyle()->DIMGAP()) : 0.625;
}

// "00" is the sentinel for "no arrow block", in which case the built-in filled triangle is drawn.
// The first style of the table stands in only when the caller asks for it.
std::string TLeader_::ArrowBlockName(bool FirstOfTableFallback) const {
    TCAD_DimStyle* s = Style();
    if (!s && FirstOfTableFallback) {
        TCAD_Document* d = Document();
        if (d && d->DimStyles && d->DimStyles->Count() > 0) s = d->DimStyles->Items[0].get();
    }
    if (!s) return "00";
    return QString::fromStdU16String(s->GetWide("DIMLDRBLK")).toStdString();
}

// Folds the last segment's angle into 0..180 and accepts up to 15 degrees either side of
// horizontal; for example 190 becomes 10 (true), and 100 stays 100 (false). Fewer than two
// vertices count as horizontal.
bool TLeader_::LastSegmentNearlyHorizontal() const {
    const size_t n = Vertices.size();
    if (n < 2) return true;
    double a = VectorAngleDeg(VecSub3D(Vertices[n - 1], Vertices[n - 2]));
    if (a > 180) a -= 180;
    return a <= 15 || a >= 165;
}

void TLeader_::GetDrawnVertex(int32_t Index, TPoint3D& P) const {
    const int32_t n = static_cast<int32_t>(Vertices.size());
    if (Index < 0 || Index >= n) return;
    const TPoint3D& v = Vertices[static_cast<size_t>(Index)];
    const double a = ArrowSize();
    if (Index == n - 1 && n >= 2) {
        P = (!HasAnnotation() || LastSegmentNearlyHorizontal()) ? v : VecSub3D(v, VecScale(HookDir(), a));
        return;
    }
    P = v;
    if (Index != 0 || n < 2 || ArrowheadFlag != 1 || Distance3D(Vertices[1], v) < 2 * a) return;
    const TPoint3D towards = VecAdd3D(v, VecScale(Normalized(VecSub3D(Vertices[1], v)), a));
    const std::string block = ArrowBlockName(false);
    TCAD_Document* d = Document();
    if (block != "00") {
        // A named block that the document does not hold leaves the start on the vertex.
        if (!d || !d->Blocks || !d->Blocks->FindByName(block)) return;
        for (const char* name : kShiftingBlocks)
            if (block == name) {
                P = towards;
                return;
            }
        return;
    }
    // Without an arrow block, only the spline path starts behind the built-in triangle; the
    // straight path runs into its tip.
    if (PathType == 1) P = towards;
}

// Clamped cubic knots from chord lengths between the drawn points: (0,0),(3,4),(6,8) give
// 0,0,0,0,5,10,10,10,10, that is n+7 values for the n+2 control points that
// BuildSplineControlPoints makes. It must run before that method, which reads Knots.
void TLeader_::BuildSplineKnots() {
    const size_t n = Vertices.size();
    TPointList Q = Vertices;
    if (n > 0) GetDrawnVertex(0, Q[0]);
    Knots.assign(4, 0.0);
    double sum = 0;
    for (size_t i = 0; i + 1 < n; ++i) {
        sum += Distance3D(Q[i], Q[i + 1]);
        Knots.push_back(sum);
    }
    for (int i = 0; i < 3; ++i) Knots.push_back(sum);
}

bool TLeader_::BuildSplineControlPoints() {
    CurvePoints.clear();
    ControlPoints.clear();
    // Clearing the rebuild bit before any early return means a failed fit is not retried on every
    // frame; it is retried only after the next change sets the bit again.
    LeaderFlags &= static_cast<uint8_t>(~1u);
    const size_t n = Vertices.size();
    if (n < 2) return false;
    TPointList Q = Vertices;
    GetDrawnVertex(0, Q[0]);
    // Coincident neighbours give a knot interval of 0: no spline, the leader is drawn straight.
    for (size_t i = 0; i + 1 < n; ++i)
        if (PointsEqual3D(Q[i], Q[i + 1], kCoincidenceEps)) return false;
    // The start tangent points from the drawn start to vertex 1. The end tangent points back into
    // the curve, opposite the hook when there is an annotation, so the curve meets the hook line
    // smoothly.
    const TPoint3D T0 = Normalized(VecSub3D(Vertices[1], Q[0]));
    const TPoint3D T1 =
        HasAnnotation() ? VecNegate(HookDir()) : Normalized(VecSub3D(Vertices[n - 2], Vertices[n - 1]));
    // Only the two end control points are fixed here, on the drawn start and the last vertex; the
    // interpolation fills the n interior ones from the vertices, knots and tangents.
    TPointList4D control(n + 2, TPoint4D{0, 0, 0, 1});
    control[0] = {Q[0].x, Q[0].y, Q[0].z, 1};
    control[n + 1] = {Q[n - 1].x, Q[n - 1].y, Q[n - 1].z, 1};
    TPointList4D result;
    try {
        TMatrixRenderScope quiet; // built while drawing: messages are only logged
        if (!CubicInterpolationControlPoints(control, Q, Knots, T0, T1, result)) return false;
    } catch (const EMatrixMathError&) {
        return false;
    }
    // A non-finite control point leaves ControlPoints and CurvePoints empty, so SplineUsable is
    // false and the leader is drawn straight.
    for (const TPoint4D& c : result)
        if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.z)) return false;
    ControlPoints = result;
    GetCurvePoints();
    return !CurvePoints.empty();
}

void TLeader_::GetCurvePoints() {
    TPointList Q = Vertices;
    if (!Q.empty()) GetDrawnVertex(0, Q[0]);
    TPoint3DList L;
    // Samples the cubic (degree 3) to tolerance 0.001. A single non-finite sample empties the
    // whole curve rather than keeping a partial one.
    NurbsCurvePoints(Q, ControlPoints, Knots, L, 0.001, 3);
    CurvePoints.clear();
    for (int32_t i = 0; i < L.Count; ++i) {
        if (!IsFinitePoint(L.Items[i])) {
            CurvePoints.clear();
            break;
        }
        CurvePoints.push_back(L.Items[i]);
    }
    LeaderFlags &= static_cast<uint8_t>(~1u);
}

void TLeader_::NotifyChange(TPersistent* Sender) {
    TCAD_Entity::NotifyChange(Sender);
    // Marks the spline caches stale; BuildList refits them on the next draw.
    LeaderFlags |= 1;
}

void TLeader_::BuildList(TRenderContextInfo& rci, uint8_t Mode) {
    const size_t n = Vertices.size();
    if (n < 2) return;
    if (PathType == 1 && (LeaderFlags & 1)) {
        BuildSplineKnots();
        BuildSplineControlPoints();
    }
    // Decided after the rebuild, so a fit that failed just now falls back to straight drawing in
    // this same frame.
    const bool spline = SplineUsable();
    DrawPath(rci, spline);
    DrawArrowhead(rci, Mode, spline);
}

void TLeader_::DrawPath(TRenderContextInfo& rci, bool Spline) {
    TGLCalls& gl = *rci.GL;
    const size_t n = Vertices.size();
    // The pushed matrix is popped when this scope ends, so the entity's matrix does not leak into
    // later entities.
    const TGLPush matrix(gl);
    MultMatrix(rci, GetMatrix());
    const TPoint3D D = HookDir();
    const double a = ArrowSize(), g = Gap();
    gl.Begin(GL_LINE_STRIP);
    if (Spline) {
        for (const TPoint3D& p : CurvePoints) gl.Vertex3d(p.x, p.y, p.z);
        if (HasAnnotation()) {
            // The hook on the spline path starts at the last vertex itself, because the curve
            // already ends there.
            const TPoint3D e = VecAdd3D(Vertices[n - 1], VecScale(D, AnnotationWidth + g));
            gl.Vertex3d(e.x, e.y, e.z);
        }
    } else {
        TPoint3D p0;
        GetDrawnVertex(0, p0);
        gl.Vertex3d(p0.x, p0.y, p0.z);
        for (size_t i = 1; i + 1 < n; ++i) gl.Vertex3d(Vertices[i].x, Vertices[i].y, Vertices[i].z);
        if (HasAnnotation()) {
            TPoint3D L;
            GetDrawnVertex(static_cast<int32_t>(n - 1), L);
            gl.Vertex3d(L.x, L.y, L.z);
            // Adding a again cancels the pull-back from GetDrawnVertex, so the hook ends at the
            // same place in both cases: with v=(10,5), D=(1,0), a=2.5, width 20 and gap 0.625, L
            // is (7.5,5) and e is (30.625,5).
            const double len = AnnotationWidth + g + (LastSegmentNearlyHorizontal() ? 0 : a);
            const TPoint3D e = VecAdd3D(L, VecScale(D, len));
            gl.Vertex3d(e.x, e.y, e.z);
        } else {
            gl.Vertex3d(Vertices[n - 1].x, Vertices[n - 1].y, Vertices[n - 1].z);
        }
    }
    gl.End();
}

void TLeader_::DrawArrowhead(TRenderContextInfo& rci, uint8_t Mode, bool Spline) {
    if (ArrowheadFlag != 1) return;
    const double a = ArrowSize();
    TPoint3D v1 = Vertices[1];
    // On the straight path vertex 1 may be the pulled-back last vertex of a two-vertex leader, so
    // the length test uses where the line is actually drawn.
    if (!Spline) GetDrawnVertex(1, v1);
    // No arrowhead when the first segment is not longer than two arrow sizes; the negated
    // comparison also rejects NaN.
    if (!(Distance3D(Vertices[0], v1) > 2 * a)) return;
    TGLCalls& gl = *rci.GL;
    const std::string blockName = ArrowBlockName(!Spline);
    if (blockName != "00") {
        TCAD_Document* d = Document();
        TCAD_Block* b = d && d->Blocks ? d->Blocks->FindByName(blockName) : nullptr;
        if (!b) return;
        const double angle = VectorAngleDeg(VecSub3D(Vertices[0], v1)) * static_cast<double>(kDegToRad);
        // The block is turned to the direction from vertex 1 to vertex 0, tilted into the
        // extrusion plane when that plane is not XY, scaled to the arrow size and moved onto
        // vertex 0.
        TMatrix4x4 m = MakeRotationZ(std::cos(-angle), std::sin(-angle));
        const TPoint3D N = Extrusion;
        if (!PointsEqual3D(N, ZAxis3D, kCoincidenceEps)) {
            const TPoint3D x = Normalized(VecCross(ZAxis3D, N));
            m = MatMul4x4(m, MakeBasisMatrix(x, Normalized(VecCross(N, x)), Normalized(N)));
        }
        m = MatMul4x4(m, MakeScaling({a, a, a}));
        m = MatMul4x4(m, MakeTranslation(Vertices[0]));
        int16_t color = Color;
        // Colour 256 takes the colour of the leader's layer. The document is known to exist here,
        // because a block was found through it.
        if (Color == 256 && d->Layers)
            if (TCAD_Layer* l = d->Layers->GetItem(d->Layers->IndexOfId(LayerId))) color = l->Color;
        b->Entities->SetBlockColor(color);
        if (Owner) b->Entities->SetDrawState(Owner->DrawState);
        const TGLPush matrix(gl);
        MultMatrix(rci, &m);
        // An explicit Mode is passed through; otherwise the block is drawn in highlight mode 1
        // while the leader is highlighted.
        b->Render(rci, Mode != 0 ? Mode : (IsHighlighted() ? 1 : 0));
        return;
    }
    const TPoint3D u = Normalized(VecSub3D(Vertices[0], Vertices[1]));
    // Half-width of the triangle's base, perpendicular to the segment within the extrusion plane;
    // a=6 gives a base 2 units wide.
    const TPoint3D w = VecScale(Normalized(VecCross(u, Extrusion)), a / 6);
    // On the spline path the base sits at the curve's first point, which is the drawn start
    // already moved one arrow size along, so the curve begins at the triangle's base.
    const TPoint3D B = Spline ? CurvePoints.front() : VecSub3D(Vertices[0], VecScale(u, a));
    const TGLPush matrix(gl);
    MultMatrix(rci, GetMatrix());
    const TGLPush attributes(gl, GL_ENABLE_BIT | GL_POLYGON_BIT);
    // Culling is turned off so the triangle shows from both sides whatever its winding; the
    // attribute push restores the state afterwards.
    gl.Disable(GL_CULL_FACE);
    gl.Begin(GL_POLYGON);
    gl.Vertex3d(Vertices[0].x, Vertices[0].y, Vertices[0].z);
    const TPoint3D c1 = VecSub3D(B, w), c2 = VecAdd3D(B, w);
    gl.Vertex3d(c1.x, c1.y, c1.z);
    gl.Vertex3d(c2.x, c2.y, c2.z);
    gl.End();
}

void TLeader_::CalcBounds() {
    // With no vertices the bounds stay marked dirty.
    if (Vertices.empty()) return;
    for (const TPoint3D& v : Vertices) WidenBounds(v);
    State &= static_cast<uint8_t>(~esBoundsDirty);
}

void TLeader_::AssignEntity(const TPersistent* Source) {
    TCAD_Entity::AssignEntity(Source);
    // Copies only the defining data, not the caches; setting the rebuild bit makes the copy refit
    // its own spline.
    if (auto* s = dynamic_cast<const TLeader_*>(Source)) {
        PathType = s->PathType;
        ArrowheadFlag = s->ArrowheadFlag;
        HookDirection = s->HookDirection;
        Flag4 = s->Flag4;
        Int1 = s->Int1;
        Int2 = s->Int2;
        Value1 = s->Value1;
        AnnotationWidth = s->AnnotationWidth;
        Point1 = s->Point1;
        HorizontalDirection = s->HorizontalDirection;
        Point2 = s->Point2;
        DimStyleName = s->DimStyleName;
        AnnotationHandle = s->AnnotationHandle;
        Vertices = s->Vertices;
        LeaderFlags |= 1;
    }
}

void TLeader_::Snap(const TPoint& Cursor, const TCAD_Projection& Projection, TCAD_SnapState& State) {
    if (Vertices.size() < 2) return;
    TPoint c1, c2;
    ApertureSquare(Cursor, c1, c2);
    // Snaps only when the leader's segments cross the cursor's aperture. It is then listed as a
    // candidate for intersection snaps, and its vertices are offered when snap mode bit 1 is on.
    if (!CrossesRect(Projection, c1, c2)) return;
    State.Candidates.push_back(this);
    if (SnapModes() & 1)
        for (const TPoint3D& v : Vertices) OfferLocalPoint(*this, Projection, Cursor, State, 1, v);
}

bool TLeader_::IsInsideRect(const TCAD_Projection& Projection, const TPoint& Corner1, const TPoint& Corner2) {
    // Every projected vertex must lie in the rectangle; a leader with no vertices therefore counts
    // as inside.
    for (const TPoint3D& p : ProjectPolygon(*this, Projection, Vertices))
        if (!PointInRectPixels(ToPixel(p), Corner1, Corner2)) return false;
    return true;
}

bool TLeader_::CrossesRect(const TCAD_Projection& Projection, const TPoint& Corner1, const TPoint& Corner2) {
    if (Vertices.size() < 2) return false;
    const TPointList px = ProjectPolygon(*this, Projection, Vertices);
    // Tests the straight segments between vertices, not the spline curve or the hook line.
    for (size_t i = 0; i + 1 < px.size(); ++i)
        if (SegmentCrossesRect(ToPixel(px[i]), ToPixel(px[i + 1]), Corner1, Corner2)) return true;
    return false;
}

void TLeader_::Translate(const TPoint3D& Offset) {
    // Vertices are held in the object coordinate system of the extrusion. Unless the extrusion is
    // plain Z, each one is taken to world coordinates, offset there and taken back; then
    // NotifyChange makes the spline refit.
    const bool plain = PointsEqual3D(Extrusion, ZAxis3D, kCoincidenceEps);
    for (TPoint3D& v : Vertices)
        v = plain ? VecAdd3D(v, Offset)
                  : WcsToOcsPoint(Extrusion, VecAdd3D(OcsToWcsPoint(Extrusion, v), Offset));
    NotifyChange(this);
}

TCAD_Entity* MakeLeaderEntity(TCAD_EntityList* Owner) {
    return new TLeader_(1, 1.0, true, ZAxis3D, 0, 0, 0, Owner, ekLeader, "");
}
