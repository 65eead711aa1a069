/*
 * Builds, bounds and hit-tests the two solid arrows. TArrow_ draws a shaft cylinder closed by a
 * disc at z = 0 and, moved up by ShaftLength, a cone head with an annulus under it; TestParts
 * rebuilds the same four quadrics as point grids, and GridTest projects their edges against a
 * rectangle. TRoundArrow_ keeps Nodes, the arc points from RebuildNodes, which the constructor and
 * NotifyChange refresh. Its BuildList sweeps rings along those nodes, and its CrossesRect tests a
 * torus grid plus the head cone set on the last node. The entity list's Add methods take colour,
 * layer, line type and handle from the current defaults.
 */
#include "cad/entities/CADArrows.h"

#include "cad/entities/CADShapeHelpers.h"

#include <GL/glu.h>

#include <cmath>

using namespace CADShape;

namespace {

// A full turn in radians; the grids use it to step around circles.
constexpr double kTwoPiD = 6.283185307179586;
// Radians per degree; the stored arrow angles are in degrees.
constexpr double kDegD = 0.017453292519943295;

using TGrid = std::vector<std::vector<TPoint3D>>; // rows of points; edges join neighbours

// Tests the projected edges of a grid against the pick rectangle: Inside = every edge in the
// rectangle (false at the first outside), otherwise = some edge meets it (true at the first).
bool GridTest(const TGrid& Grid, const TMatrix4x4& M, const TCAD_Projection& Projection, const TPoint& C1,
              const TPoint& C2, bool Inside) {
    // Without a projection there is nothing to test: the inside test passes and the crossing test
    // fails.
    if (!Projection.WorldToScreen) return Inside;
    // The part's matrix is combined with the view transform when there is one, so grid points go
    // straight to screen space.
    const TMatrix4x4 full = Projection.Transform ? MatMul4x4(M, *Projection.Transform) : M;
    TPoint tl, br;
    NormalizeRect(C1, C2, tl, br);
    // Each grid point is projected once into a row of the same shape, so the edge loops can index
    // neighbours by row and column.
    std::vector<std::vector<TPoint>> px(Grid.size());
    for (size_t j = 0; j < Grid.size(); ++j)
        for (const TPoint3D& p : Grid[j]) px[j].push_back(Projection.WorldToScreen(p, &full));
    const auto edge = [&](const TPoint& a, const TPoint& b) {
        // The inside test uses the normalised corners; the crossing test is given the corners as
        // passed.
        return Inside ? !SegmentInRect(a, b, tl, br) : SegmentCrossesRect(a, b, C1, C2);
    };
    for (size_t j = 0; j < px.size(); ++j)
        for (size_t i = 0; i < px[j].size(); ++i) {
            // An edge joins each point to the next one in its row.
            if (i + 1 < px[j].size() && edge(px[j][i], px[j][i + 1])) return !Inside;
            // A second edge joins each point to the point with the same index in the next row, if
            // that row is long enough.
            if (j + 1 < px.size() && i < px[j + 1].size() && edge(px[j][i], px[j + 1][i])) return !Inside;
        }
    return Inside;
}

// The grid of a GLU cylinder or cone: slices around the local z axis, stacks along it.
TGrid CylinderGrid(double Height, double R0, double R1, int32_t Slices, int32_t Stacks) {
    TGrid g;
    // A zero or negative count gives an empty grid, and GridTest finds no edges in it.
    if (Slices < 1 || Stacks < 1) return g;
    // Stacks + 1 rows of Slices + 1 points; the last point of a row repeats the first, closing the
    // ring. With Slices 4 and Stacks 1 there are two rows of five points.
    for (int32_t j = 0; j <= Stacks; ++j) {
        const double t = double(j) / Stacks;
        // With R1 = 0 the top row shrinks to one point, which turns the cylinder into the head
        // cone.
        const double r = R0 + (R1 - R0) * t;
        g.emplace_back();
        for (int32_t i = 0; i <= Slices; ++i) {
            const double a = kTwoPiD * i / Slices;
            g.back().push_back(TPoint3D{r * std::cos(a), r * std::sin(a), Height * t});
        }
    }
    return g;
}

// The grid of a GLU disc or annulus sector (angles in degrees, GLU's convention: 0 along +y,
// 90 along +x); a sweep beyond a full turn counts as one, a negative one runs backwards.
TGrid DiskGrid(double Sweep, double Start, double Outer, double Inner, int32_t Slices, int32_t Loops) {
    TGrid g;
    if (Slices < 1 || Loops < 1) return g;
    // A sweep past a full turn in either direction is set to +360, so -400 draws a whole disc
    // forwards.
    if (Sweep > 360 || Sweep < -360) Sweep = 360;
    if (Sweep < 0) {
        // A backward sweep is turned around: Start 30 with Sweep -90 becomes Start -60 with Sweep
        // 90, covering the same arc.
        Start += Sweep;
        Sweep = -Sweep;
    }
    for (int32_t j = 0; j <= Loops; ++j) {
        const double r = Inner + (Outer - Inner) * j / Loops;
        g.emplace_back();
        for (int32_t i = 0; i <= Slices; ++i) {
            const double a = (Start + Sweep * i / Slices) * kDegD;
            // Sine on x and cosine on y put 0 degrees on +y and 90 on +x, as GLU does.
            g.back().push_back(TPoint3D{r * std::sin(a), r * std::cos(a), 0});
        }
    }
    return g;
}

// The grid of a torus sector: the ring from StartDeg to EndDeg (counter-clockwise from +x)
// around the local z axis, the tube around the ring.
TGrid TorusGrid(double StartDeg, double SweepDeg, double Tube, double Ring, int32_t Segments) {
    TGrid g;
    if (Segments < 1) return g;
    // There is about one ring step per Segments-th of a turn, and at least one: a sweep of 90 with
    // 12 segments gives 3 steps, so 4 cross-section rings.
    const int32_t steps = std::max<int32_t>(1, static_cast<int32_t>(std::ceil(SweepDeg / 360.0 * Segments)));
    for (int32_t j = 0; j <= steps; ++j) {
        const double t = (StartDeg + SweepDeg * j / steps) * kDegD;
        g.emplace_back();
        for (int32_t i = 0; i <= Segments; ++i) {
            const double f = kTwoPiD * i / Segments;
            // Distance from the z axis of tube point f: the ring radius plus the tube's reach
            // outwards at that angle.
            const double r = Ring + Tube * std::cos(f);
            g.back().push_back(TPoint3D{r * std::cos(t), r * std::sin(t), Tube * std::sin(f)});
        }
    }
    return g;
}

// Combines a part's own matrix with the entity matrix, or returns the part alone when the entity
// has none.
TMatrix4x4 Local(const TMatrix4x4& Part, const TMatrix4x4* Entity) {
    return Entity ? MatMul4x4(Part, *Entity) : Part;
}

} // namespace

// ---- TArrow_ ------------------------------------------------------------------------------

TArrow_::TArrow_(uint8_t LineWeight, double LineTypeScale, bool Visible, const TPoint3D& Extrusion,
                 int32_t Slices, double ShaftLength, double ShaftRadius, double HeadRadius, double HeadLength,
                 const TPoint3D& Position, int16_t Color, int32_t LayerId, int32_t LineTypeId,
                 TCAD_EntityList* Owner, uint8_t Kind, const std::string& Handle)
    : TQuadricPoint_(LineWeight, LineTypeScale, Visible, Extrusion, 1.0, 0, Position, Color, LayerId,
                     LineTypeId, Owner, Kind, Handle),
      ShaftLength(ShaftLength), HeadLength(HeadLength), ShaftRadius(ShaftRadius), HeadRadius(HeadRadius),
      Slices(Slices) {}

void TArrow_::BuildList(TRenderContextInfo& rci, uint8_t) {
    TGLCalls& gl = *rci.GL;
    // The push guard restores the GL matrix when the method returns, so the entity matrix does not
    // leak into later entities.
    const TGLPush matrix(gl);
    MultMatrix(rci, GetMatrix());
    TGLQuadric q;
    ApplyQuadricOptions(q, !MaterialName.empty());
    const auto quadric = [&](TGLQuadric::TKind kind, double a, double b, double c) {
        q.Kind = kind;
        q.A = a;
        q.B = b;
        q.C = c;
        q.Slices = Slices;
        // Stacks equal Slices here, and TestParts builds its grids with the same counts, so the
        // hit test follows the drawn mesh.
        q.Stacks = Slices;
        gl.Quadric(q);
    };
    {
        // The inner push is popped at the end of this block, so the shaft below is drawn at the
        // arrow's origin and not at the head's offset.
        const TGLPush head(gl);
        gl.Translated(0, 0, ShaftLength);
        // Cone from HeadRadius down to a point, HeadLength high.
        quadric(TGLQuadric::Cylinder, HeadRadius, 0, HeadLength);
        SetReversedOrientation(q);
        // Annulus under the head, from the shaft's edge out to the head's, drawn facing the other
        // way.
        quadric(TGLQuadric::Disk, ShaftRadius, HeadRadius, 0);
    }
    const TGLPush shaft(gl);
    SetOrientation(q);
    quadric(TGLQuadric::Cylinder, ShaftRadius, ShaftRadius, ShaftLength);
    SetReversedOrientation(q);
    // Disc closing the foot of the shaft.
    quadric(TGLQuadric::Disk, 0, ShaftRadius, 0);
}

void TArrow_::CalcBounds() {
    const double r = HeadRadius;
    // The box uses HeadRadius for x and y along the whole length, from the foot to the cone's tip.
    for (const double z : {0.0, ShaftLength + HeadLength})
        for (const TPoint3D& p :
             {TPoint3D{r, r, z}, TPoint3D{-r, r, z}, TPoint3D{-r, -r, z}, TPoint3D{r, -r, z}})
            WidenBounds(p);
    // Clearing the dirty flag marks the bounds as current.
    State &= static_cast<uint8_t>(~esBoundsDirty);
}

void TArrow_::AssignEntity(const TPersistent* Source) {
    // The arrow fields are copied only from another TArrow_; the base assignment runs for any
    // source.
    if (const auto* s = dynamic_cast<const TArrow_*>(Source)) {
        ShaftLength = s->ShaftLength;
        HeadLength = s->HeadLength;
        ShaftRadius = s->ShaftRadius;
        HeadRadius = s->HeadRadius;
        Slices = s->Slices;
    }
    TQuadricPoint_::AssignEntity(Source);
}

void TArrow_::Snap(const TPoint& Cursor, const TCAD_Projection& Projection, TCAD_SnapState& State) {
    TPoint c1, c2;
    ApertureSquare(Cursor, c1, c2);
    // Only the entity is listed as a candidate; no snap point is offered.
    if (CrossesRect(Projection, c1, c2)) State.Candidates.push_back(this);
}

bool TArrow_::TestParts(const TCAD_Projection& Projection, const TPoint& C1, const TPoint& C2, bool Inside) {
    const TMatrix4x4* m = GetMatrix();
    const TMatrix4x4 shaft = Local(IdentityMatrix4x4, m);
    const TMatrix4x4 head = Local(MakeTranslation(TPoint3D{0, 0, ShaftLength}), m);
    // Grids 0 and 1 are the shaft and its foot disc, 2 and 3 the cone and annulus; the loop below
    // picks the matrix from this order.
    const TGrid grids[4] = {CylinderGrid(ShaftLength, ShaftRadius, ShaftRadius, Slices, Slices),
                            DiskGrid(360, 0, ShaftRadius, 0, Slices, Slices),
                            CylinderGrid(HeadLength, HeadRadius, 0, Slices, Slices),
                            DiskGrid(360, 0, HeadRadius, ShaftRadius, Slices, Slices)};
    for (int i = 0; i < 4; ++i) {
        const bool r = GridTest(grids[i], i < 2 ? shaft : head, Projection, C1, C2, Inside);
        // One part outside fails the inside test, and one part crossing passes the crossing test;
        // otherwise every part is tried.
        if (Inside && !r) return false;
        if (!Inside && r) return true;
    }
    return Inside;
}

bool TArrow_::IsInsideRect(const TCAD_Projection& Projection, const TPoint& Corner1, const TPoint& Corner2) {
    return TestParts(Projection, Corner1, Corner2, true);
}

bool TArrow_::CrossesRect(const TCAD_Projection& Projection, const TPoint& Corner1, const TPoint& Corner2) {
    return TestParts(Projection, Corner1, Corner2, false);
}

void TArrow_::Translate(const TPoint3D& Offset) {
    if (PointsEqual3D(Extrusion, ZAxis3D, kCoincidenceEps)) {
        TQuadricPoint_::Translate(Offset);
        return;
    }
    // The position is in OCS while Offset is added in world space: convert out, add, convert back.
    SetPosition(WcsToOcsPoint(Extrusion, VecAdd3D(OcsToWcsPoint(Extrusion, Position), Offset)));
}

// ---- TRoundArrow_ -------------------------------------------------------------------------

void RingAxes(const TPoint3D& D, TPoint3D& U, TPoint3D& V) {
    // A zero direction has no plane to span, so fixed axes are used.
    if (VecLength(D) < 1e-7) {
        U = XAxis3D;
        V = ZAxis3D;
        return;
    }
    TPoint3D u = VecCross(ZAxis3D, D);
    // When D is parallel to z the cross product with z vanishes, so the x axis is used instead.
    if (VecLength(u) < 1e-7) u = VecCross(XAxis3D, D);
    U = VecNormalize(u);
    V = VecNormalize(VecCross(D, U));
}

TRoundArrow_::TRoundArrow_(uint8_t LineWeight, double LineTypeScale, bool Visible, const TPoint3D& Extrusion,
                           int32_t Segments, double StartAngle, double EndAngle, double ArcRadius,
                           double TubeRadius, double HeadRadius, double HeadLength, const TPoint3D& Position,
                           int16_t Color, int32_t LayerId, int32_t LineTypeId, TCAD_EntityList* Owner,
                           uint8_t Kind, const std::string& Handle)
    : TPoint_(LineWeight, LineTypeScale, Visible, Extrusion, 0, 0, Position, Color, LayerId, LineTypeId,
              Owner, Kind, Handle),
      StartAngle(StartAngle), HeadLength(HeadLength), EndAngle(EndAngle), ArcRadius(ArcRadius),
      TubeRadius(TubeRadius), HeadRadius(HeadRadius), Segments(Segments) {
    // Nodes are built at once, so drawing and hit tests have the arc's points without waiting for
    // a change notice.
    RebuildNodes();
}

double TRoundArrow_::Sweep() const {
    double end = EndAngle;
    // Start 300 and end 30 give 30 + 360 - 300 = 90 degrees; equal angles give 0.
    if (end < StartAngle) end += 360;
    return end - StartAngle;
}

void TRoundArrow_::RebuildNodes() {
    Nodes.clear();
    const double sweep = Sweep() * kDegD;
    // A non-finite angle or no segments leaves Nodes empty, and BuildList then draws nothing.
    if (!std::isfinite(sweep) || !std::isfinite(StartAngle) || Segments <= 0) return;
    // The node count follows the share of a turn: a sweep of 90 degrees with 24 segments gives 6
    // nodes.
    double count = std::nearbyint(sweep / kTwoPiD * Segments);
    // A positive sweep keeps its start and end node (one node would divide by zero).
    if (sweep > 0 && count < 2) count = 2;
    // A zero sweep (count 0), NaN or more than a million nodes leaves Nodes empty.
    if (!(count >= 2) || count > 1e6) return;
    const int32_t n = static_cast<int32_t>(count);
    const double start = StartAngle * kDegD;
    for (int32_t i = 0; i < n; ++i) {
        // Nodes are spread evenly from start to end inclusive: 6 nodes on 90 degrees lie 18
        // degrees apart.
        const double a = start + i * sweep / (n - 1);
        Nodes.push_back(TPoint3D{ArcRadius * std::cos(a), ArcRadius * std::sin(a), 0});
    }
}

TPoint3D TRoundArrow_::NodeDirection(size_t i) const {
    // With fewer than two nodes there is no direction, and the zero vector makes RingAxes fall
    // back to its fixed axes.
    if (Nodes.size() < 2) return Origin3D;
    if (i + 1 < Nodes.size()) return VecSub3D(Nodes[i + 1], Nodes[i]);
    return VecSub3D(Nodes[Nodes.size() - 1], Nodes[Nodes.size() - 2]);
}

void TRoundArrow_::NotifyChange(TPersistent* Sender) {
    TPoint_::NotifyChange(Sender);
    // Nodes are rebuilt after the base change, so edited angles, radius or segment count reach the
    // drawn arc.
    RebuildNodes();
}

void TRoundArrow_::BuildList(TRenderContextInfo& rci, uint8_t) {
    if (Nodes.empty()) return;
    TGLCalls& gl = *rci.GL;
    const TGLPush matrix(gl);
    if (const TMatrix4x4* m = GetMatrix()) {
        const TMatrix4f f = Mat4dToMat4f(*m);
        gl.MultMatrixf(&f.m[0][0]);
    }
    // Rings have at least three sides, even when Segments is smaller.
    const int32_t seg = std::max<int32_t>(Segments, 3);
    const auto ring = [&](const TPoint3D& N, const TPoint3D& D, double r, std::vector<TPoint3D>& points,
                          std::vector<TPoint3D>& normals) {
        TPoint3D U, V;
        RingAxes(D, U, V);
        points.clear();
        normals.clear();
        // Each ring has seg + 1 points, its last repeating its first, so every ring has the same
        // count and the strip below can pair them by index.
        for (int32_t i = 0; i <= seg; ++i) {
            const double a = kTwoPiD * i / seg;
            const TPoint3D nrm = VecAdd3D(VecScale(U, std::cos(a)), VecScale(V, std::sin(a)));
            normals.push_back(nrm);
            points.push_back(VecAdd3D(N, VecScale(nrm, r)));
        }
    };
    // A zero vector is left as it is instead of being normalised.
    const auto unit = [](const TPoint3D& d) { return VecLength(d) > 0 ? VecNormalize(d) : d; };
    const auto fan = [&](const TPoint3D& centre, const std::vector<TPoint3D>& points, const TPoint3D& normal,
                         bool reverse) {
        gl.Begin(GL_TRIANGLE_FAN);
        gl.Normal3d(normal.x, normal.y, normal.z);
        gl.Vertex3d(centre.x, centre.y, centre.z);
        for (size_t k = 0; k < points.size(); ++k) {
            const TPoint3D& p = points[reverse ? points.size() - 1 - k : k];
            gl.Vertex3d(p.x, p.y, p.z);
        }
        gl.End();
    };
    const double tube = DrawnTubeRadius(), head = DrawnHeadRadius();
    std::vector<TPoint3D> prev, prevN, cur, curN;
    for (size_t k = 0; k < Nodes.size(); ++k) {
        const TPoint3D D = unit(NodeDirection(k));
        ring(Nodes[k], D, tube, cur, curN);
        if (k == 0) {
            // The first ring is capped facing backwards along the path, with its winding reversed
            // to match.
            fan(Nodes[k], cur, VecNegate(D), true);
        } else {
            // Each later ring is joined to the previous one by a strip, pairing points of the same
            // index.
            gl.Begin(GL_TRIANGLE_STRIP);
            for (size_t i = 0; i < cur.size(); ++i) {
                gl.Normal3d(prevN[i].x, prevN[i].y, prevN[i].z);
                gl.Vertex3d(prev[i].x, prev[i].y, prev[i].z);
                gl.Normal3d(curN[i].x, curN[i].y, curN[i].z);
                gl.Vertex3d(cur[i].x, cur[i].y, cur[i].z);
            }
            gl.End();
        }
        // After the swap the ring just built is prev for the next node; after the loop prev holds
        // the last ring.
        std::swap(prev, cur);
        std::swap(prevN, curN);
    }
    // The end: the tube capped, the head's base ring capped on both sides, the head cone.
    const TPoint3D last = Nodes.back();
    const TPoint3D D = unit(NodeDirection(Nodes.size() - 1));
    fan(last, prev, D, false);
    ring(last, D, head, cur, curN);
    // The head's base ring is filled from both sides, so it shows whichever way it is seen.
    fan(last, cur, VecNegate(D), true);
    fan(last, cur, D, false);
    // The cone runs from the head's base ring to an apex HeadLength further along the last
    // direction.
    fan(VecAdd3D(last, VecScale(D, HeadLength)), cur, D, true);
}

void TRoundArrow_::CalcBounds() {
    const double r = std::max(DrawnTubeRadius(), DrawnHeadRadius());
    // The box covers the whole circle of the arc, whatever the sweep, widened by the larger drawn
    // radius and as deep as that radius above and below z = 0.
    const double xy = ArcRadius + r;
    for (const TPoint3D& p : BoxCorners(TPoint3D{xy, xy, r}, TPoint3D{-xy, -xy, -r})) WidenBounds(p);
    State &= static_cast<uint8_t>(~esBoundsDirty);
}

void TRoundArrow_::AssignEntity(const TPersistent* Source) {
    if (const auto* s = dynamic_cast<const TRoundArrow_*>(Source)) {
        StartAngle = s->StartAngle;
        HeadLength = s->HeadLength;
        EndAngle = s->EndAngle;
        ArcRadius = s->ArcRadius;
        TubeRadius = s->TubeRadius;
        HeadRadius = s->HeadRadius;
        Segments = s->Segments;
        Position = s->Position;
    }
    TPoint_::AssignEntity(Source);
}

void TRoundArrow_::Snap(const TPoint& Cursor, const TCAD_Projection& Projection, TCAD_SnapState& State) {
    TPoint c1, c2;
    ApertureSquare(Cursor, c1, c2);
    if (CrossesRect(Projection, c1, c2)) State.Candidates.push_back(this);
}

bool TRoundArrow_::IsInsideRect(const TCAD_Projection& Projection, const TPoint& Corner1,
                                const TPoint& Corner2) {
    // The maximum starts at the lowest 32-bit integer value and the minimum at the highest, ready
    // for GetBounds to fill them.
    TPoint3D mx{-2147483647.0, -2147483647.0, -2147483647.0}, mn{2147483647.0, 2147483647.0, 2147483647.0};
    if (!GetBounds(mx, mn) || !Projection.WorldToScreen) return false;
    TPoint tl, br;
    NormalizeRect(Corner1, Corner2, tl, br);
    for (const TPoint3D& p : BoxCorners(mx, mn)) {
        const TPoint s = Projection.WorldToScreen(p, Projection.Transform);
        // The test is strict: a box corner exactly on the rectangle's edge fails it.
        if (!(s.X > tl.X && s.X < br.X && s.Y > tl.Y && s.Y < br.Y)) return false;
    }
    return true;
}

bool TRoundArrow_::CrossesRect(const TCAD_Projection& Projection, const TPoint& Corner1,
                               const TPoint& Corner2) {
    const TMatrix4x4* m = GetMatrix();
    const TMatrix4x4 local = Local(IdentityMatrix4x4, m);
    // The tube is tested as a torus grid with the same start, sweep and radii the tube is drawn
    // with.
    if (GridTest(TorusGrid(StartAngle, Sweep(), DrawnTubeRadius(), ArcRadius, std::max<int32_t>(Segments, 3)),
                 local, Projection, Corner1, Corner2, false))
        return true;
    if (Nodes.empty()) return false;
    // The head cone stands on the last node along the path direction, as it is drawn.
    TPoint3D D = NodeDirection(Nodes.size() - 1);
    if (VecLength(D) > 0) D = VecNormalize(D);
    TPoint3D U, V;
    RingAxes(D, U, V);
    // The cone's local z is the path direction, and its translation row puts its base on the last
    // node.
    TMatrix4x4 cone = MakeBasisMatrix(U, V, D);
    cone.m[3][0] = Nodes.back().x;
    cone.m[3][1] = Nodes.back().y;
    cone.m[3][2] = Nodes.back().z;
    const int32_t s = std::max<int32_t>(Segments, 3);
    // One stack gives two rows: the base ring and the apex.
    return GridTest(CylinderGrid(HeadLength, DrawnHeadRadius(), 0, s, 1), Local(cone, m), Projection, Corner1,
                    Corner2, false);
}

// ---- factory and constructors -------------------------------------------------------------

TCAD_Entity* MakeArrowEntity(TCAD_EntityList* Owner) {
    // Geometry is all zero, with z extrusion, line weight 1, visible and an empty handle.
    return new TArrow_(1, 1.0, true, ZAxis3D, 0, 0, 0, 0, 0, Origin3D, 0, 0, 0, Owner, ekArrow, "");
}

TCAD_Entity* MakeRoundArrowEntity(TCAD_EntityList* Owner) {
    return new TRoundArrow_(1, 1.0, true, ZAxis3D, 0, 0, 0, 0, 0, 0, 0, Origin3D, 0, 0, 0, Owner,
                            ekRoundArrow, "");
}

TCAD_Entity* TCAD_EntityList::AddArrow(uint8_t LineWeight, bool Hidden, double LineTypeScale,
                                       const TPoint3D& Extrusion, int32_t Slices, double ShaftRadius,
                                       double HeadRadius, double HeadLength, double ShaftLength,
                                       const TPoint3D& Position) {
    int16_t color = 0;
    int32_t layer = 0, lineType = 0;
    std::string handle;
    GetCurrentDefaults(color, layer, lineType, handle);
    // AddArrow lists the sizes in another order than the constructor; they are passed by name into
    // the constructor's order, and Hidden is inverted into Visible.
    auto* e = new TArrow_(LineWeight, LineTypeScale, !Hidden, Extrusion, Slices, ShaftLength, ShaftRadius,
                          HeadRadius, HeadLength, Position, color, layer, lineType, this, ekArrow, handle);
    // The new entity goes into this list and is also returned to the caller.
    Add(e);
    return e;
}

TCAD_Entity* TCAD_EntityList::AddRoundArrow(uint8_t LineWeight, bool Hidden, double LineTypeScale,
                                            const TPoint3D& Extrusion, int32_t Segments, double StartAngle,
                                            double EndAngle, double ArcRadius, double TubeRadius,
                                            double HeadRadius, double HeadLength, const TPoint3D& Position) {
    int16_t color = 0;
    int32_t layer = 0, lineType = 0;
    std::string handle;
    GetCurrentDefaults(color, layer, lineType, handle);
    // Same pattern as AddArrow: the defaults from the list, the arguments in constructor order,
    // Hidden inverted.
    auto* e = new TRoundArrow_(LineWeight, LineTypeScale, !Hidden, Extrusion, Segments, StartAngle, EndAngle,
                               ArcRadius, TubeRadius, HeadRadius, HeadLength, Position, color, layer,
                               lineType, this, ekRoundArrow, handle);
    Add(e);
    return e;
}
