/*
 * Draws, bounds, hit-tests and snaps the 3D polyline and its two mesh kinds from one vertex list.
 * TPolyline_ turns the vertices into Outline (and, for fitted polylines, FramePoints) in
 * BuildOutline. Every draw and pixel test then works from that Outline, and walls and caps are
 * added when Thickness is nonzero. TPolygon_mesh_ reads the same Outline as a row-major grid whose
 * size GridSize derives. TPolyface_mesh_ replaces Outline with the leading vertex table and reads
 * the remaining vertices as face records in BuildFaces, which its NotifyChange reruns after each
 * change.
 */
#include "cad/entities/CADPolyline.h"

#include "cad/core/CADDocument.h"
#include "cad/core/CADLineTypes.h"
#include "cad/entities/CADShapeHelpers.h"

#include <algorithm>
#include <cmath>

using namespace CADShape;

namespace {

// Compares only x and y within kCoincidenceEps; z is dropped, so a start and end lying over each
// other at different heights count as equal.
bool SameXY(const TPoint3D& a, const TPoint3D& b) {
    return PointsEqual3D(TPoint3D{a.x, a.y, 0}, TPoint3D{b.x, b.y, 0}, kCoincidenceEps);
}

// Fewer than three nodes enclose no area, so nothing is drawn. Invert negates the normal given and
// is also passed on to RenderTessellated.
void Cap(TRenderContextInfo& rci, const TGLPolyLineNodes& Nodes, const TPoint3D& Normal, bool Invert) {
    if (Nodes.Count() < 3) return;
    Nodes.RenderTessellated(rci, Invert ? VecNegate(Normal) : Normal, Invert, 0);
}

// Without KeepZ every point is put at height Z; with Close the first point is repeated at the end
// so the strip returns to its start.
void Strip(TGLCalls& gl, const TPointList& Points, bool Close, bool KeepZ, double Z) {
    gl.Begin(GL_LINE_STRIP);
    for (const TPoint3D& p : Points) gl.Vertex3d(p.x, p.y, KeepZ ? p.z : Z);
    if (Close && !Points.empty()) gl.Vertex3d(Points[0].x, Points[0].y, KeepZ ? Points[0].z : Z);
    gl.End();
}

// One wall quad from A to B at z 0 up to z T, with its normal and texture coordinates.
void WallQuad(TGLCalls& gl, const TPoint3D& A, const TPoint3D& B, double T) {
    // Walls always start at z 0 whatever the vertices' own z, and rise to T.
    const TPoint3D a{A.x, A.y, 0}, b{B.x, B.y, 0};
    // Z x (b - a) is horizontal and points to the left of a -> b: for a segment along +x it is +y.
    // When the result is not finite, no normal is sent.
    const TPoint3D n = VecNormalize(VecCross(ZAxis3D, VecSub3D(b, a)));
    if (IsFinitePoint(n)) gl.Normal3d(n.x, n.y, n.z);
    gl.TexCoord2d(0, 0);
    gl.Vertex3d(a.x, a.y, 0);
    gl.TexCoord2d(0, 1);
    gl.Vertex3d(a.x, a.y, T);
    gl.TexCoord2d(1, 1);
    gl.Vertex3d(b.x, b.y, T);
    gl.TexCoord2d(1, 0);
    gl.Vertex3d(b.x, b.y, 0);
}

} // namespace

// ---- TPolyline_ -----------------------------------------------------------------------------

TPolyline_::TPolyline_(TCAD_EntityList* Owner, const std::string& Handle, int16_t Color, int32_t LayerId,
                       int32_t LineTypeId, double LineTypeScale, bool Visible, int32_t Flags,
                       const std::array<int32_t, 4>& Counts, const TVertexList* Vertices, double Thickness,
                       const TPoint3D& ElevationPoint, const TPoint3D& Extrusion, uint8_t LineWeight,
                       uint8_t Kind)
    : TCAD_Entity(LineWeight, LineTypeScale, Visible, Extrusion, Color, LayerId, LineTypeId, Thickness, Owner,
                  Kind, Handle),
      ElevationPoint(ElevationPoint), Flags(Flags), Counts(Counts),
      VertexList(std::make_unique<TVertexList>()) {
    // With no vertices given the list stays empty, and RebuildOutline then leaves Outline empty.
    if (Vertices) VertexList->Assign(*Vertices);
    RebuildOutline();
}

TPolyline_::~TPolyline_() = default;

// Without a curve-fit or spline-fit flag every vertex goes to the curve and FramePoints ends up
// empty.
void TPolyline_::BuildOutline(TPointList& Out) {
    TPointList curve, frame;
    const int32_t n = VertexList->Count();
    const bool fitted = (Flags & (plCurveFit | plSplineFit)) != 0;
    for (int32_t i = 0; i < n; ++i) {
        const TDqxVertex* v = VertexList->GetItem(i);
        if (fitted && (v->Flags & kVertexFrameControl)) {
            frame.push_back(v->Location);
            // Example: an open fitted polyline whose vertices 0, 1 and 4 are frame controls and 2,
            // 3 are not gives curve 0, 2, 3, 4 and frame 0, 1, 4; the open ends stay on the curve
            // so it reaches the end vertices.
            if (!IsClosed() && (i == 0 || i == n - 1)) curve.push_back(v->Location);
        } else {
            curve.push_back(v->Location);
        }
    }
    Out = std::move(curve);
    FramePoints = std::move(frame);
}

void TPolyline_::RebuildOutline() {
    // With no vertices nothing is rebuilt, so Outline and FramePoints keep their previous points.
    if (VertexList->Count() > 0) BuildOutline(Outline);
}

void TPolyline_::NotifyChange(TPersistent* Sender) {
    // The outline is rebuilt before the base notification, so whatever that notification triggers
    // already sees the new points.
    RebuildOutline();
    TCAD_Entity::NotifyChange(Sender);
}

void TPolyline_::DrawWallsAndCaps(TRenderContextInfo& rci) {
    TGLCalls& gl = *rci.GL;
    const size_t n = Outline.size();
    // An empty outline draws nothing.
    if (n == 0) return;
    const bool closed = IsClosed();
    const double t = Thickness;
    const bool ends = SameXY(Outline.front(), Outline.back());
    // ends compares x and y only, openEnded all three coordinates: a closed outline whose last
    // point differs from its first in 3D gets its first point appended to each cap ring.
    const bool openEnded = !PointsEqual3D(Outline.front(), Outline.back(), kCoincidenceEps);
    if (t != 0) {
        // Bit 4 of DrawFlags selects solid wall quads; without it each vertex gets only a vertical
        // line from its own z up to z equal to Thickness.
        if (!(DrawFlags & 4)) {
            for (const TPoint3D& p : Outline) {
                gl.Begin(GL_LINE_STRIP);
                gl.Vertex3d(p.x, p.y, p.z);
                gl.Vertex3d(p.x, p.y, t);
                gl.End();
            }
        } else {
            // The closing wall is added only for a closed outline of more than two points whose
            // ends do not already meet in x and y.
            const bool closing = closed && n > 2 && !ends;
            gl.Begin(GL_QUADS);
            for (size_t i = 0; i + 1 < n; ++i) WallQuad(gl, Outline[i], Outline[i + 1], t);
            if (closing) WallQuad(gl, Outline[n - 1], Outline[0], t);
            gl.End();
            gl.Begin(GL_QUADS);
            // Each wall is emitted a second time from B back to A, which flips its normal and
            // winding, so the wall has a face towards either side.
            for (size_t i = n - 1; i >= 1; --i) WallQuad(gl, Outline[i], Outline[i - 1], t);
            if (closing) WallQuad(gl, Outline[0], Outline[n - 1], t);
            gl.End();
        }
        // Caps need an enclosed ring: the closed flag or ends meeting in x and y, and at least
        // three points.
        if ((closed || ends) && n > 2) {
            TGLPolyLineNodes nodes(nullptr);
            // fill rebuilds the ring flat at height z; the one node list is reused for the bottom
            // and then the top.
            const auto fill = [&](double z) {
                nodes.Items.clear();
                for (const TPoint3D& p : Outline) nodes.Items.push_back(TPoint3D{p.x, p.y, z});
                if (closed && openEnded) nodes.Items.push_back(TPoint3D{Outline[0].x, Outline[0].y, z});
            };
            // Bit 2 fills the bottom at z 0, drawn twice, the second time with Invert set; without
            // it the bottom is outlined by a closed strip. Bit 1 does the same for the top at z
            // equal to Thickness.
            if (DrawFlags & 2) {
                fill(0);
                Cap(rci, nodes, TPoint3D{0, 0, -1}, false);
                Cap(rci, nodes, TPoint3D{0, 0, 1}, true);
            } else {
                Strip(gl, Outline, true, false, 0);
            }
            if (DrawFlags & 1) {
                fill(t);
                Cap(rci, nodes, TPoint3D{0, 0, 1}, false);
                Cap(rci, nodes, TPoint3D{0, 0, -1}, true);
            } else {
                Strip(gl, Outline, true, false, t);
            }
        }
        return;
    }
    // Zero thickness: an open outline whose ends don't meet, or one of fewer than three points, is
    // a plain strip keeping each point's z.
    if ((!closed && !ends) || n < 3) {
        Strip(gl, Outline, false, true, 0);
    } else if (DrawFlags & 3) {
        TGLPolyLineNodes nodes(nullptr);
        nodes.Items = Outline;
        if (closed && openEnded) nodes.Items.push_back(TPoint3D{Outline[0].x, Outline[0].y, 0});
        if (DrawFlags & 1) Cap(rci, nodes, TPoint3D{0, 0, -1}, false);
        if (DrawFlags & 2) Cap(rci, nodes, TPoint3D{0, 0, 1}, true);
    } else {
        // Otherwise the enclosed outline is drawn as a closed strip keeping each point's z.
        Strip(gl, Outline, true, true, 0);
    }
}

void TPolyline_::BuildList(TRenderContextInfo& rci, uint8_t Mode) {
    // The scope object lives until return, so it covers both the patterned branch and the matrix
    // multiplied below.
    const TGLPush matrix(*rci.GL);
    // A line type with a pattern hands the whole drawing to DrawLinePattern; the entity matrix,
    // walls and caps of this method are then skipped.
    if (TCAD_LType* lt = Owner ? Owner->ResolveLineType(this) : nullptr; lt && lt->HasPattern()) {
        DrawLinePattern(lt, rci, Mode);
        return;
    }
    MultMatrix(rci, GetMatrix());
    TCAD_Document* doc = Document();
    // The frame of a spline-fit polyline is shown only when the document's spline-frame setting is
    // 1; it keeps each point's z and closes when the polyline is closed.
    if ((Flags & plSplineFit) && doc && doc->Globals->GetSplineFrame() == 1 && !FramePoints.empty())
        Strip(*rci.GL, FramePoints, IsClosed(), true, 0);
    DrawWallsAndCaps(rci);
}

void TPolyline_::CalcBounds() {
    for (const TPoint3D& p : Outline) {
        WidenBounds(p);
        // With a thickness above 1e-12 in size each point's copy raised by Thickness widens the
        // bounds too, so the walls' tops lie inside them.
        if (std::fabs(Thickness) > 1e-12) WidenBounds(TPoint3D{p.x, p.y, p.z + Thickness});
    }
    State &= static_cast<uint8_t>(~esBoundsDirty);
}

void TPolyline_::AssignEntity(const TPersistent* Source) {
    // A source of another class leaves the polyline fields as they are; only the base part is
    // copied.
    if (const auto* s = dynamic_cast<const TPolyline_*>(Source)) {
        ElevationPoint = s->ElevationPoint;
        Flags = s->Flags;
        Counts = s->Counts;
        if (s->VertexList) VertexList->Assign(*s->VertexList);
    }
    TCAD_Entity::AssignEntity(Source);
    // NotifyChange is virtual, so on a polyface mesh this rebuilds its faces rather than a
    // polyline outline.
    NotifyChange(nullptr);
}

void TPolyline_::Snap(const TPoint& Cursor, const TCAD_Projection& Projection, TCAD_SnapState& State) {
    const int32_t n = VertexList->Count();
    // Snapping needs at least one segment and a projection that can map to the screen.
    if (n < 2 || !Projection.WorldToScreen) return;
    TPoint c1, c2;
    ApertureSquare(Cursor, c1, c2);
    // Only an entity whose outline crosses the aperture square becomes a candidate.
    if (!CrossesRect(Projection, c1, c2)) return;
    State.Candidates.push_back(this);
    const int32_t modes = SnapModes();
    const auto at = [&](int32_t i) { return VertexList->GetItem(i); };
    // Snap points come from the vertex list, not Outline, so frame control vertices of a fitted
    // polyline are offered as well. Mode 1 offers each vertex.
    if (modes & 1)
        for (int32_t i = 0; i < n; ++i) OfferLocalPoint(*this, Projection, Cursor, State, 1, at(i)->Location);
    if (modes & 2) {
        // Mode 2 offers midpoints only of segments whose start vertex has no bulge, so arc
        // segments get none; the closing segment counts when closed.
        for (int32_t i = 0; i + 1 < n; ++i)
            if (at(i)->Bulge == 0)
                OfferLocalPoint(*this, Projection, Cursor, State, 2,
                                Midpoint3D(at(i)->Location, at(i + 1)->Location));
        if (IsClosed() && at(n - 1)->Bulge == 0)
            OfferLocalPoint(*this, Projection, Cursor, State, 2,
                            Midpoint3D(at(n - 1)->Location, at(0)->Location));
    }
}

bool TPolyline_::IsInsideRect(const TCAD_Projection& Projection, const TPoint& Corner1,
                              const TPoint& Corner2) {
    // Every projected outline point must lie in the rectangle; an empty outline passes.
    for (const TPoint3D& p : ProjectPolygon(*this, Projection, Outline))
        if (!PointInRectPixels(ToPixel(p), Corner1, Corner2)) return false;
    return true;
}

bool TPolyline_::ContainsPoint(const TPoint& Point, const TCAD_Projection& Projection) {
    // Fewer than two points give no area; PixelInPolygon itself also rejects fewer than three.
    if (Outline.size() < 2) return false;
    return PixelInPolygon(Point, ProjectPolygon(*this, Projection, Outline));
}

bool TPolyline_::CrossesRect(const TCAD_Projection& Projection, const TPoint& Corner1,
                             const TPoint& Corner2) {
    const size_t n = Outline.size();
    if (n < 2) return false;
    const TPointList low = ProjectPolygon(*this, Projection, Outline);
    // The raised outline is projected only when there is a thickness.
    const TPointList high =
        Thickness != 0 ? ProjectPolygon(*this, Projection, Outline, Thickness) : TPointList{};
    // Each segment, then the vertical edge at its start point, is tested; the first hit returns.
    for (size_t i = 0; i + 1 < n; ++i) {
        if (SegmentCrossesRect(ToPixel(low[i]), ToPixel(low[i + 1]), Corner1, Corner2)) return true;
        if (Thickness != 0 && SegmentCrossesRect(ToPixel(low[i]), ToPixel(high[i]), Corner1, Corner2))
            return true;
    }
    // The closing segment counts only for a closed polyline.
    return IsClosed() && SegmentCrossesRect(ToPixel(low[n - 1]), ToPixel(low[0]), Corner1, Corner2);
}

void TPolyline_::Translate(const TPoint3D& Offset) {
    for (int32_t i = 0; i < VertexList->Count(); ++i) {
        TDqxVertex* v = VertexList->GetItem(i);
        // Vertices are stored in the OCS of Extrusion while Offset is a world vector, so each
        // vertex goes to world coordinates, moves there, and comes back.
        v->Location = WcsToOcsPoint(Extrusion, VecAdd3D(OcsToWcsPoint(Extrusion, v->Location), Offset));
    }
    RebuildOutline();
    // A moved polyline is a changed one: bounds, pattern pieces and its node follow.
    NotifyChange(this);
}

// ---- TPolygon_mesh_ -------------------------------------------------------------------------

TPolygon_mesh_::TPolygon_mesh_(TCAD_EntityList* Owner, const std::string& Handle, int16_t Color,
                               int32_t LayerId, int32_t LineTypeId, double LineTypeScale, bool Visible,
                               int32_t Flags, const std::array<int32_t, 4>& Counts,
                               const TVertexList* Vertices, double Thickness, const TPoint3D& ElevationPoint,
                               const TPoint3D& Extrusion, uint8_t LineWeight, uint8_t MCount, uint8_t NCount,
                               uint8_t MDensity, uint8_t NDensity, uint8_t SurfaceType)
    : TPolyline_(Owner, Handle, Color, LayerId, LineTypeId, LineTypeScale, Visible, Flags, Counts, Vertices,
                 Thickness, ElevationPoint, Extrusion, LineWeight, ekPolygonMesh),
      MCount(MCount), NCount(NCount), MDensity(MDensity), NDensity(NDensity), SurfaceType(SurfaceType) {}

void TPolygon_mesh_::GridSize(int32_t& M, int32_t& N) const {
    // A nonzero surface type draws the densities, otherwise the vertex counts.
    M = SurfaceType != 0 ? MDensity : MCount;
    N = SurfaceType != 0 ? NDensity : NCount;
    const int32_t size = static_cast<int32_t>(Outline.size());
    // Only the rows and columns the outline holds are drawn.
    N = std::min(N, size);
    // For MCount 4, NCount 5 and an outline of 12 points: N = 5, M = min(4, 12 / 5) = 2, so two
    // rows of five are drawn and the last two points stay unused.
    M = N > 0 ? std::min(M, size / N) : 0;
    // A zero on either side empties the whole grid.
    if (M <= 0 || N <= 0) M = N = 0;
}

void TPolygon_mesh_::BuildList(TRenderContextInfo& rci, uint8_t) {
    // A patterned line type has no pieces for a mesh: the net is drawn solid, so it stays seen.
    TGLCalls& gl = *rci.GL;
    const TGLPush matrix(gl);
    MultMatrix(rci, GetMatrix());
    int32_t M = 0, N = 0;
    GridSize(M, N);
    const auto vertex = [&](int32_t i) {
        const TPoint3D& p = Outline[static_cast<size_t>(i)];
        gl.Vertex3d(p.x, p.y, p.z);
    };
    // Outline is row-major: row r, column c is point r * N + c. Each row is a strip, closed back
    // to its first point when plClosedN is set.
    for (int32_t r = 0; r < M; ++r) {
        gl.Begin(GL_LINE_STRIP);
        for (int32_t c = 0; c < N; ++c) vertex(r * N + c);
        if (Flags & plClosedN) vertex(r * N);
        gl.End();
    }
    // Each column is a strip down the rows, closed back to its top point when plClosed is set.
    for (int32_t c = 0; c < N; ++c) {
        gl.Begin(GL_LINE_STRIP);
        for (int32_t r = 0; r < M; ++r) vertex(c + r * N);
        if (Flags & plClosed) vertex(c);
        gl.End();
    }
}

void TPolygon_mesh_::CalcBounds() {
    // Mesh bounds take the points only; Thickness raises none of them.
    for (const TPoint3D& p : Outline) WidenBounds(p);
    State &= static_cast<uint8_t>(~esBoundsDirty);
}

void TPolygon_mesh_::AssignEntity(const TPersistent* Source) {
    // The polyline part and its notification come first; the grid fields are copied after it.
    TPolyline_::AssignEntity(Source);
    if (const auto* s = dynamic_cast<const TPolygon_mesh_*>(Source)) {
        MCount = s->MCount;
        NCount = s->NCount;
        MDensity = s->MDensity;
        NDensity = s->NDensity;
        SurfaceType = s->SurfaceType;
    }
}

bool TPolygon_mesh_::CrossesRect(const TCAD_Projection& Projection, const TPoint& Corner1,
                                 const TPoint& Corner2) {
    if (Outline.size() < 2) return false;
    const TPointList p = ProjectPolygon(*this, Projection, Outline);
    int32_t M = 0, N = 0;
    GridSize(M, N);
    const auto hit = [&](int32_t a, int32_t b) {
        return SegmentCrossesRect(ToPixel(p[static_cast<size_t>(a)]), ToPixel(p[static_cast<size_t>(b)]),
                                  Corner1, Corner2);
    };
    // Edges between neighbouring points in each row, then in each column, are tested with the same
    // indexing BuildList uses.
    for (int32_t r = 0; r < M; ++r)
        for (int32_t c = 0; c + 1 < N; ++c)
            if (hit(r * N + c, r * N + c + 1)) return true;
    for (int32_t c = 0; c < N; ++c)
        for (int32_t r = 0; r + 1 < M; ++r)
            if (hit(c + r * N, c + (r + 1) * N)) return true;
    return false;
}

// ---- TPolyface_mesh_ ------------------------------------------------------------------------

TPolyface_mesh_::TPolyface_mesh_(TCAD_EntityList* Owner, const std::string& Handle, int16_t Color,
                                 int32_t LayerId, int32_t LineTypeId, double LineTypeScale, bool Visible,
                                 int32_t Flags, const std::array<int32_t, 4>& Counts,
                                 const TVertexList* Vertices, const TPoint3D& Extrusion, int32_t VertexCount,
                                 int32_t FaceCount, uint8_t LineWeight)
    : TPolyline_(Owner, Handle, Color, LayerId, LineTypeId, LineTypeScale, Visible, Flags, Counts, Vertices,
                 0, Origin3D, Extrusion, LineWeight, ekPolyfaceMesh),
      VertexCount(VertexCount), FaceCount(FaceCount) {
    // Runs after the polyline constructor built an outline from all vertices; BuildFaces replaces
    // it with the vertex table alone.
    BuildFaces();
}

void TPolyface_mesh_::BuildFaces() {
    const int32_t total = VertexList->Count();
    // Example: with 10 vertices, VertexCount 6 and FaceCount 5, Outline gets vertices 0 to 5 and
    // faces come from vertices 6 to 9, four faces, as the loop stops at the list's end.
    const int32_t nv = std::clamp(VertexCount, 0, total);
    Outline.clear();
    for (int32_t i = 0; i < nv; ++i) Outline.push_back(VertexList->GetItem(i)->Location);
    Faces.clear();
    for (int32_t j = 0; j < FaceCount && nv + j < total; ++j) {
        const TDqxVertex* v = VertexList->GetItem(nv + j);
        Faces.push_back({v->FaceIndex1, v->FaceIndex2, v->FaceIndex3, v->Flags});
    }
}

bool TPolyface_mesh_::FacePoints(const TPolyfaceFace& F, TPoint3D& P, TPoint3D& Q, TPoint3D& R) const {
    const int32_t n = static_cast<int32_t>(Outline.size());
    // Face indices are 1-based, so index 1 is Outline[0]; zero, negative and indices past the
    // table are rejected.
    const auto ok = [&](int32_t i) { return i >= 1 && i <= n && i <= VertexCount; };
    if (!ok(F.V1) || !ok(F.V2) || !ok(F.V3)) return false;
    P = Outline[static_cast<size_t>(F.V1 - 1)];
    Q = Outline[static_cast<size_t>(F.V2 - 1)];
    R = Outline[static_cast<size_t>(F.V3 - 1)];
    return true;
}

void TPolyface_mesh_::NotifyChange(TPersistent* Sender) {
    // The polyline's NotifyChange is not used: RebuildOutline would put every vertex, face records
    // included, into Outline.
    BuildFaces();
    TCAD_Entity::NotifyChange(Sender);
}

void TPolyface_mesh_::BuildList(TRenderContextInfo& rci, uint8_t) {
    TGLCalls& gl = *rci.GL;
    const TGLPush matrix(gl);
    MultMatrix(rci, GetMatrix());
    // With a material the texture coordinates are generated for the whole mesh, each face's
    // planes along the x and y axes of the coordinate system its normal defines.
    const bool tex = !MaterialName.empty() && GetPolygonMode() == GL_FILL;
    // Texture generation only runs with a material name and filled polygons.
    if (tex) {
        gl.TexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
        gl.TexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
        gl.Enable(GL_TEXTURE_GEN_S);
        gl.Enable(GL_TEXTURE_GEN_T);
    }
    for (const TPolyfaceFace& f : Faces) {
        TPoint3D p, q, r;
        if (!FacePoints(f, p, q, r)) continue; // an index outside the vertex table
        // The normal follows the winding p, q, r; when it is not finite, neither a normal nor
        // texture planes are set for that face.
        const TPoint3D n = VecNormalize(VecCross(VecSub3D(q, p), VecSub3D(r, p)));
        const bool hasNormal = IsFinitePoint(n);
        if (hasNormal) gl.Normal3d(n.x, n.y, n.z);
        if (tex && hasNormal) {
            // The s and t planes are the x and y axes of the OCS that n defines, in world
            // coordinates, with zero offset.
            const TPoint3D ax = OcsToWcsPoint(n, XAxis3D), ay = OcsToWcsPoint(n, YAxis3D);
            const float ps[4] = {float(ax.x), float(ax.y), float(ax.z), 0};
            const float pt[4] = {float(ay.x), float(ay.y), float(ay.z), 0};
            gl.TexGenfv(GL_S, GL_OBJECT_PLANE, ps);
            gl.TexGenfv(GL_T, GL_OBJECT_PLANE, pt);
        }
        gl.Begin(GL_TRIANGLES);
        gl.Vertex3d(p.x, p.y, p.z);
        gl.Vertex3d(q.x, q.y, q.z);
        gl.Vertex3d(r.x, r.y, r.z);
        gl.End();
    }
    // Turning generation off again keeps it from reaching what is drawn after this mesh.
    if (tex) {
        gl.Disable(GL_TEXTURE_GEN_S);
        gl.Disable(GL_TEXTURE_GEN_T);
    }
}

void TPolyface_mesh_::CalcBounds() {
    for (const TPoint3D& p : Outline) WidenBounds(p);
    State &= static_cast<uint8_t>(~esBoundsDirty);
}

void TPolyface_mesh_::AssignEntity(const TPersistent* Source) {
    // The counts are copied before the base assignment because that calls NotifyChange, whose
    // BuildFaces reads them.
    if (const auto* s = dynamic_cast<const TPolyface_mesh_*>(Source)) {
        VertexCount = s->VertexCount;
        FaceCount = s->FaceCount;
    }
    TPolyline_::AssignEntity(Source);
}

bool TPolyface_mesh_::IsInsideRect(const TCAD_Projection& Projection, const TPoint& Corner1,
                                   const TPoint& Corner2) {
    // Unlike the polyline, one vertex inside the rectangle is enough; an empty table gives false.
    for (const TPoint3D& p : ProjectPolygon(*this, Projection, Outline))
        if (PointInRectPixels(ToPixel(p), Corner1, Corner2)) return true;
    return false;
}

bool TPolyface_mesh_::ContainsPoint(const TPoint& Point, const TCAD_Projection& Projection) {
    // A pixel inside any projected face triangle is inside the mesh; faces with bad indices are
    // skipped.
    for (const TPolyfaceFace& f : Faces) {
        TPoint3D p, q, r;
        if (FacePoints(f, p, q, r) && PixelInPolygon(Point, ProjectPolygon(*this, Projection, {p, q, r})))
            return true;
    }
    return false;
}

bool TPolyface_mesh_::CrossesRect(const TCAD_Projection& Projection, const TPoint& Corner1,
                                  const TPoint& Corner2) {
    for (const TPolyfaceFace& f : Faces) {
        TPoint3D p, q, r;
        if (!FacePoints(f, p, q, r)) continue;
        const TPointList s = ProjectPolygon(*this, Projection, {p, q, r});
        // Each face's three edges are tested; the first crossing returns.
        if (SegmentCrossesRect(ToPixel(s[0]), ToPixel(s[1]), Corner1, Corner2) ||
            SegmentCrossesRect(ToPixel(s[1]), ToPixel(s[2]), Corner1, Corner2) ||
            SegmentCrossesRect(ToPixel(s[0]), ToPixel(s[2]), Corner1, Corner2))
            return true;
    }
    return false;
}

// ---- factory ----------------------------------------------------------------------------------

TCAD_Entity* MakePolylineEntity(TCAD_EntityList* Owner) {
    // Each factory builds an empty default entity: no handle, colour 0, layer 0, line type 0,
    // scale 1, visible, no flags, no vertices, Z extrusion, line weight 1.
    return new TPolyline_(Owner, "", 0, 0, 0, 1.0, true, 0, {}, nullptr, 0, Origin3D, ZAxis3D, 1, ekPolyline);
}

TCAD_Entity* MakePolygonMeshEntity(TCAD_EntityList* Owner) {
    return new TPolygon_mesh_(Owner, "", 0, 0, 0, 1.0, true, 0, {}, nullptr, 0, Origin3D, ZAxis3D, 1, 0, 0, 0,
                              0, 0);
}

TCAD_Entity* MakePolyfaceMeshEntity(TCAD_EntityList* Owner) {
    return new TPolyface_mesh_(Owner, "", 0, 0, 0, 1.0, true, 0, {}, nullptr, ZAxis3D, 0, 0, 1);
}
