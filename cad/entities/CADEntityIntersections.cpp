/*
 * Finds the points where two CAD entities meet and offers them as intersection snaps. Each entity
 * is reduced to world geometry: a segment for a line, a centre, normal, radius and angles for a
 * circle or arc, and a list of straight or bulge-arc pieces for polylines and 3D faces. Entities
 * owned by a block list are first carried through that list's BlockMatrix. A kind-pair table picks
 * the routine for an (Own, Other) pair, and inserts recurse through their block's entities.
 * SnapEntityIntersections runs the table over the snap candidates, projects each finite point to
 * the screen and offers it to the snap state.
 */
#include "cad/entities/CADEntityIntersections.h"

#include "cad/core/CADTables.h"
#include "cad/entities/CAD3DFace.h"
#include "cad/entities/CADArc.h"
#include "cad/entities/CADBasicEntities.h"
#include "cad/entities/CADInsert.h"
#include "cad/entities/CADLWPolyline.h"
#include "cad/entities/CADPolyline.h"
#include "geometry/CADPolygons.h"

#include <cmath>
#include <vector>

namespace {

// A normal within kCoincidenceEps of the Z axis means the object coordinate system is the world
// system, so the conversions below skip the transform.
bool IsDefault(const TPoint3D& N) {
    return PointsEqual3D(N, ZAxis3D, kCoincidenceEps);
}
TPoint3D ToOcs(const TPoint3D& N, const TPoint3D& P) {
    return IsDefault(N) ? P : WcsToOcsPoint(N, P);
}
TPoint3D ToWcs(const TPoint3D& N, const TPoint3D& P) {
    return IsDefault(N) ? P : OcsToWcsPoint(N, P);
}
// A null Owner counts as not in a block, so Carry and CarryDirection leave such an entity's values
// unchanged.
bool InBlock(const TCAD_Entity& E) {
    return E.Owner && E.Owner->ListKind == lkBlock;
}
// A world point of the entity taken through its block list's insertion matrix.
TPoint3D Carry(const TCAD_Entity& E, const TPoint3D& P) {
    return InBlock(E) ? TransformPoint4x4(P, E.Owner->BlockMatrix) : P;
}
// A direction of the entity carried likewise (normalised).
TPoint3D CarryDirection(const TCAD_Entity& E, const TPoint3D& D, bool Normalise) {
    // Both D and the origin are transformed and then subtracted, so the matrix's translation
    // cancels. For example, a matrix that scales by 2 and moves by (5,0,0) maps D = (1,0,0) to
    // (7,0,0) minus (5,0,0), giving (2,0,0), or (1,0,0) when normalised.
    if (!InBlock(E)) return D;
    const TPoint3D r = VecSub3D(TransformPoint4x4(D, E.Owner->BlockMatrix),
                                TransformPoint4x4(Origin3D, E.Owner->BlockMatrix));
    return Normalise ? VecNormalize(r) : r;
}

// End points already carried to world space, so the segment routines never need the entity again.
struct TSegment {
    TPoint3D P, Q; // world
};

// Start and End stay 0 for a plain circle and are read only when the geometry is used as an arc.
struct TCircleGeo {
    TPoint3D C; // OCS of N
    TPoint3D N;
    double R = 0;
    double Start = 0, End = 0; // arcs
    TIntersectArc Arc() const { return MakeAngleArc(C, N, R, Start, End); }
};

// One piece of a composite: a straight segment, or a bulge arc between the same end points.
struct TPiece {
    TSegment Seg;
    bool Bulged = false;
    TIntersectArc Arc;
};

TSegment LineGeo(TLine_& L) {
    return {Carry(L, L.StartPoint), Carry(L, L.EndPoint)};
}

// A block entity's centre goes from its own OCS to world, through the block matrix, and back into
// the OCS of the carried normal. C and N therefore always describe the same plane. The radius is
// used as stored.
TCircleGeo CircleGeo(TCircle_& C) {
    TCircleGeo g;
    g.R = C.Radius;
    if (!InBlock(C)) {
        g.C = C.Position;
        g.N = C.Extrusion;
    } else {
        g.N = CarryDirection(C, C.Extrusion, true);
        g.C = ToOcs(g.N, Carry(C, ToWcs(C.Extrusion, C.Position)));
    }
    // The parameter is a circle reference, so an arc arrives here through its base class and only
    // then gets its angles.
    if (auto* a = dynamic_cast<TArc_*>(&C)) {
        g.Start = a->StartAngle();
        g.End = a->EndAngle;
    }
    return g;
}

// Pieces of an outline given by OCS vertices with bulges in the plane of normal N.
std::vector<TPiece> PiecesOf(TCAD_Entity& E, const std::vector<TPoint3D>& Ocs,
                             const std::vector<double>& Bulges, bool Closed, const TPoint3D& N) {
    // Vertices go to world space for the straight pieces. "local" holds them in the OCS of the
    // carried normal, the plane where ArcFromBulge works. With no vertices there are no pieces.
    // One vertex gives none either, because a closed outline's edge from 0 to 0 has zero length.
    std::vector<TPiece> out;
    const size_t n = Ocs.size();
    if (n == 0) return out;
    const TPoint3D carried = CarryDirection(E, N, true);
    std::vector<TPoint3D> world(n), local(n);
    for (size_t i = 0; i < n; ++i) {
        world[i] = Carry(E, ToWcs(N, Ocs[i]));
        local[i] = InBlock(E) ? ToOcs(carried, world[i]) : Ocs[i];
    }
    // Builds the piece from vertex i to vertex j. The bulge of the start vertex i decides whether
    // it is an arc, and b > 0 passes the arc's turning sense to MakeChordArc. For example, three
    // closed vertices give pieces 0-1, 1-2 and 2-0, using bulges 0, 1 and 2.
    const auto add = [&](size_t i, size_t j) {
        TPiece p;
        p.Seg = {world[i], world[j]};
        if (PointsEqual3D(world[i], world[j], kCoincidenceEps)) return; // zero length: nothing
        // A bulge list shorter than the vertex list counts the missing bulges as 0. The 3D face
        // passes an empty list, so all its edges stay straight.
        const double b = i < Bulges.size() ? Bulges[i] : 0;
        if (b != 0 && std::isfinite(b)) {
            TPoint3D c;
            double r = 0;
            ArcFromBulge(local[i], local[j], c, b, r);
            p.Bulged = true;
            p.Arc = MakeChordArc(c, carried, r, local[i], local[j], b > 0);
        }
        out.push_back(p);
    };
    // Open outlines give n - 1 pieces. Closed ones add the wrap-around piece from the last vertex
    // to the first.
    for (size_t i = 0; i + 1 < n; ++i) add(i, i + 1);
    if (Closed) add(n - 1, 0);
    return out;
}

std::vector<TPiece> Pieces(TLWPolyline_& P) {
    std::vector<TPoint3D> v;
    // Lightweight vertices are 2D in the OCS, so the polyline's single Elevation becomes every
    // vertex's z.
    for (const TPoint3D& p : P.Vertices) v.push_back({p.x, p.y, P.Elevation});
    return PiecesOf(P, v, P.Bulges, P.IsClosed(), P.Extrusion);
}

std::vector<TPiece> Pieces(TPolyline_& P) {
    std::vector<TPoint3D> v;
    std::vector<double> b;
    // Each vertex carries its own location and bulge, copied into parallel lists for PiecesOf.
    for (int32_t i = 0; i < P.VertexList->Count(); ++i) {
        const TDqxVertex* x = P.VertexList->GetItem(i);
        v.push_back(x->Location);
        b.push_back(x->Bulge);
    }
    return PiecesOf(P, v, b, P.IsClosed(), P.Extrusion);
}

// The four edges of a face (straight; a repeated corner gives a zero edge, dropped).
std::vector<TPiece> Pieces(T3DFace_& F) {
    // Only the outline edges are produced, so the face's interior never takes part in any
    // intersection.
    return PiecesOf(F, F.Corners, {}, true, F.Extrusion);
}

TPoint3D Dir(const TSegment& s) {
    return VecSub3D(s.Q, s.P);
}

// Always bounded, so only points lying within both segments are kept.
bool AddSegmentSegment(const TSegment& a, const TSegment& b, TPoint3DList& List) {
    TPoint3D p;
    if (!SegmentSegmentPoint(a.P, a.Q, b.P, b.Q, true, p)) return false;
    return List.Add(p);
}

// A straight segment against a piece (the segment first).
void SegmentPiece(const TSegment& s, const TPiece& p, TPoint3DList& List) {
    // Points are gathered in a local list first and then appended, so List receives them in one
    // step.
    TPoint3DList tmp;
    if (p.Bulged)
        LineChordArcPoints(s.P, Dir(s), p.Arc, true, tmp);
    else
        AddSegmentSegment(s, p.Seg, tmp);
    List.AddList(tmp);
}

void PiecePiece(const TPiece& a, const TPiece& b, TPoint3DList& List) {
    TPoint3DList tmp;
    // A straight a reuses SegmentPiece. A straight b with a bulged a meets b's line with a's arc.
    // Only two bulged pieces use the arc-arc routine.
    if (!a.Bulged)
        SegmentPiece(a.Seg, b, tmp);
    else if (!b.Bulged)
        LineChordArcPoints(b.Seg.P, Dir(b.Seg), a.Arc, true, tmp);
    else
        ChordArcChordArcPoints(a.Arc, b.Arc, tmp);
    List.AddList(tmp);
}

void CirclePiece(const TCircleGeo& c, const TPiece& p, TPoint3DList& List) {
    TPoint3DList tmp;
    if (p.Bulged)
        CircleChordArcPoints(c.C, c.N, c.R, p.Arc, tmp);
    else
        LineCirclePoints(p.Seg.P, Dir(p.Seg), c.C, c.R, c.N, true, tmp);
    List.AddList(tmp);
}

void ArcPiece(const TCircleGeo& a, const TPiece& p, TPoint3DList& List) {
    TPoint3DList tmp;
    if (p.Bulged)
        ArcChordArcPoints(a.Arc(), p.Arc, tmp);
    else
        LineArcPoints(p.Seg.P, Dir(p.Seg), a.C, a.R, a.N, a.Start, a.End, true, tmp);
    List.AddList(tmp);
}

// Rotates the ellipse's OCS so the major axis lies on x, then divides y by the ratio. This turns
// the ellipse into a circle whose radius is the major axis length. Lines stay lines under this
// map, so line-circle points mapped back are the line-ellipse points. For example, major axis
// (4,0) and ratio 0.5: the ellipse point (0,2) maps to (0,4) on the circle of radius 4. The whole
// ellipse is used; its angles are not read.
bool LineEllipse(const TSegment& L, TEllipse_& E, bool Bounded, TPoint3DList& List) {
    const double ratio = E.Ratio();
    TPoint3D n = E.Extrusion, c = E.Position, m = E.MajorAxis;
    if (InBlock(E)) {
        n = CarryDirection(E, E.Extrusion, true);
        c = ToOcs(n, Carry(E, ToWcs(E.Extrusion, E.Position)));
        m = CarryDirection(E, E.MajorAxis, false);
    }
    // The major axis is stored in world terms, so it is taken into the OCS before its length and
    // angle are read.
    m = ToOcs(n, m);
    const double len = std::hypot(m.x, m.y);
    // A factory-made ellipse has neither axis nor ratio: no curve to meet.
    if (!(len > 0) || !(ratio > 0) || !std::isfinite(len) || !std::isfinite(ratio) || !IsFinitePoint(c))
        return false;
    const double cs = m.x / len, sn = m.y / len;
    // z is dropped, so a line is met with the ellipse as it appears projected along the normal.
    // Unmapped points are placed at the centre's elevation c.z.
    const auto map = [&](const TPoint3D& w) {
        const TPoint3D p = VecSub3D(ToOcs(n, w), c);
        return TPoint3D{p.x * cs + p.y * sn, (-p.x * sn + p.y * cs) / ratio, 0};
    };
    const auto unmap = [&](const TPoint3D& q) {
        const double y = q.y * ratio;
        return ToWcs(n, TPoint3D{q.x * cs - y * sn + c.x, q.x * sn + y * cs + c.y, c.z});
    };
    const TPoint3D a = map(L.P), b = map(L.Q);
    TPoint3DList tmp;
    LineCirclePoints(a, VecSub3D(b, a), Origin3D, len, ZAxis3D, Bounded, tmp);
    bool added = false;
    // Non-finite points are skipped. The result is true only if this call got List to accept at
    // least one point.
    for (int32_t i = 0; i < tmp.Count; ++i) {
        const TPoint3D w = unmap(tmp.Items[i]);
        if (IsFinitePoint(w)) added = List.Add(w) || added;
    }
    return added;
}

// Counts points already in List before the call too. Routines returning Has(List) therefore report
// whether List holds any point at all, not only new ones.
bool Has(const TPoint3DList& L) {
    return L.Count > 0;
}

} // namespace

// Bounded false lets SegmentSegmentPoint work on the lines through the two segments instead of the
// segments alone.
bool IntersectLineLine(TLine_& A, TLine_& B, bool Bounded, TPoint3DList& List) {
    const TSegment a = LineGeo(A), b = LineGeo(B);
    TPoint3D p;
    if (!SegmentSegmentPoint(a.P, a.Q, b.P, b.Q, Bounded, p)) return false;
    return List.Add(p);
}

bool IntersectLineCircle(TLine_& L, TCircle_& C, bool Bounded, TPoint3DList& List) {
    const TSegment s = LineGeo(L);
    const TCircleGeo g = CircleGeo(C);
    return LineCirclePoints(s.P, Dir(s), g.C, g.R, g.N, Bounded, List);
}

// The arc's Start and End limit the points kept on the circle.
bool IntersectLineArc(TLine_& L, TArc_& A, bool Bounded, TPoint3DList& List) {
    const TSegment s = LineGeo(L);
    const TCircleGeo g = CircleGeo(A);
    TPoint3DList tmp;
    LineArcPoints(s.P, Dir(s), g.C, g.R, g.N, g.Start, g.End, Bounded, tmp);
    List.AddList(tmp);
    return Has(List);
}

// Both arcs go through CircleGeo, so block arcs are carried before they are compared.
bool IntersectArcArc(TArc_& A, TArc_& B, TPoint3DList& List) {
    return ArcArcPoints(CircleGeo(A).Arc(), CircleGeo(B).Arc(), List);
}

bool IntersectLineEllipse(TLine_& L, TEllipse_& E, bool Bounded, TPoint3DList& List) {
    return LineEllipse(LineGeo(L), E, Bounded, List);
}

bool IntersectCircleCircle(TCircle_& A, TCircle_& B, TPoint3DList& List) {
    const TCircleGeo a = CircleGeo(A), b = CircleGeo(B);
    return CircleCirclePoints(a.C, a.N, a.R, b.C, b.N, b.R, List);
}

bool IntersectCircleArc(TCircle_& C, TArc_& A, TPoint3DList& List) {
    const TCircleGeo c = CircleGeo(C);
    return CircleArcPoints(c.C, c.N, c.R, CircleGeo(A).Arc(), List);
}

// Each face edge is tried in turn, and misses add nothing.
bool IntersectLine3DFace(TLine_& L, T3DFace_& F, TPoint3DList& List) {
    const TSegment s = LineGeo(L);
    for (const TPiece& e : Pieces(F)) AddSegmentSegment(s, e.Seg, List);
    return Has(List);
}

bool IntersectArc3DFace(TArc_& A, T3DFace_& F, TPoint3DList& List) {
    const TCircleGeo g = CircleGeo(A);
    for (const TPiece& e : Pieces(F)) ArcPiece(g, e, List);
    return Has(List);
}

bool IntersectCircle3DFace(TCircle_& C, T3DFace_& F, TPoint3DList& List) {
    const TCircleGeo g = CircleGeo(C);
    for (const TPiece& e : Pieces(F)) CirclePiece(g, e, List);
    return Has(List);
}

// Every edge of A is tried against every edge of B. B's edges are built once outside the loop.
bool Intersect3DFace3DFace(T3DFace_& A, T3DFace_& B, TPoint3DList& List) {
    const auto eb = Pieces(B);
    for (const TPiece& a : Pieces(A))
        for (const TPiece& b : eb) AddSegmentSegment(a.Seg, b.Seg, List);
    return Has(List);
}

namespace {
template <class P> bool LineComposite(TLine_& L, P& Poly, TPoint3DList& List) {
    const TSegment s = LineGeo(L);
    for (const TPiece& p : Pieces(Poly)) SegmentPiece(s, p, List);
    return Has(List);
}
template <class P> bool CircleComposite(TCircle_& C, P& Poly, TPoint3DList& List) {
    // An arc takes part as its full circle.
    const TCircleGeo g = CircleGeo(C);
    for (const TPiece& p : Pieces(Poly)) CirclePiece(g, p, List);
    return Has(List);
}
template <class P> bool FaceComposite(T3DFace_& F, P& Poly, TPoint3DList& List) {
    // The face's edges are built once, then each is tried as a straight segment against every
    // piece of the outline.
    const auto edges = Pieces(F);
    for (const TPiece& p : Pieces(Poly))
        for (const TPiece& e : edges) SegmentPiece(e.Seg, p, List);
    return Has(List);
}
// Both outlines are of the same type P. Every piece of A meets every piece of B, so the work grows
// with the product of their piece counts.
template <class P> bool CompositeComposite(P& A, P& B, TPoint3DList& List) {
    const auto pb = Pieces(B);
    for (const TPiece& a : Pieces(A))
        for (const TPiece& b : pb) PiecePiece(a, b, List);
    return Has(List);
}
template <class P> bool EllipseComposite(TEllipse_& E, P& Poly, TPoint3DList& List) {
    // Each piece as its straight chord.
    for (const TPiece& p : Pieces(Poly)) LineEllipse(p.Seg, E, true, List);
    return Has(List);
}
} // namespace

bool IntersectLineLWPolyline(TLine_& L, TLWPolyline_& P, TPoint3DList& List) {
    return LineComposite(L, P, List);
}
bool IntersectLinePolyline(TLine_& L, TPolyline_& P, TPoint3DList& List) {
    return LineComposite(L, P, List);
}
// Unlike CircleComposite, this keeps the arc's angles, so points off the arc's span are not
// gathered.
bool IntersectArcPolyline(TArc_& A, TPolyline_& P, TPoint3DList& List) {
    const TCircleGeo g = CircleGeo(A);
    for (const TPiece& p : Pieces(P)) ArcPiece(g, p, List);
    return Has(List);
}
bool IntersectCircleLWPolyline(TCircle_& C, TLWPolyline_& P, TPoint3DList& List) {
    return CircleComposite(C, P, List);
}
bool IntersectCirclePolyline(TCircle_& C, TPolyline_& P, TPoint3DList& List) {
    return CircleComposite(C, P, List);
}
bool Intersect3DFaceLWPolyline(T3DFace_& F, TLWPolyline_& P, TPoint3DList& List) {
    return FaceComposite(F, P, List);
}
bool Intersect3DFacePolyline(T3DFace_& F, TPolyline_& P, TPoint3DList& List) {
    return FaceComposite(F, P, List);
}
bool IntersectLWPolylineLWPolyline(TLWPolyline_& A, TLWPolyline_& B, TPoint3DList& List) {
    return CompositeComposite(A, B, List);
}
bool IntersectPolylinePolyline(TPolyline_& A, TPolyline_& B, TPoint3DList& List) {
    return CompositeComposite(A, B, List);
}
bool IntersectEllipsePolyline(TEllipse_& E, TPolyline_& P, TPoint3DList& List) {
    return EllipseComposite(E, P, List);
}
bool IntersectEllipse3DFace(TEllipse_& E, T3DFace_& F, TPoint3DList& List) {
    return EllipseComposite(E, F, List);
}

// ---- the kind-pair table ----------------------------------------------------------------------

namespace {

// Any matches every entity and is used only by the insert row.
enum class TKindClass { Line, Face, Ellipse, Arc, Circle, LWPolyline, Polyline, Insert, Any };

// dynamic_cast also succeeds for derived classes. That is why the order of rows and entries
// decides which class an entity is tested as.
bool IsOfClass(TCAD_Entity& E, TKindClass C) {
    switch (C) {
    case TKindClass::Line:
        return dynamic_cast<TLine_*>(&E) != nullptr;
    case TKindClass::Face:
        return dynamic_cast<T3DFace_*>(&E) != nullptr;
    case TKindClass::Ellipse:
        return dynamic_cast<TEllipse_*>(&E) != nullptr;
    case TKindClass::Arc:
        return dynamic_cast<TArc_*>(&E) != nullptr;
    case TKindClass::Circle:
        return dynamic_cast<TCircle_*>(&E) != nullptr;
    case TKindClass::LWPolyline:
        return dynamic_cast<TLWPolyline_*>(&E) != nullptr;
    case TKindClass::Polyline:
        return dynamic_cast<TPolyline_*>(&E) != nullptr;
    case TKindClass::Insert:
        return dynamic_cast<TInsert_*>(&E) != nullptr;
    case TKindClass::Any:
        return true;
    }
    return false;
}

// Declared ahead so OverBlock can recurse into the table for nested inserts before the table is
// defined.
bool ByKindPair(TCAD_Entity& Own, TCAD_Entity& Other, TPoint3DList& List);

// Own's operation against every entity of the insert's block, the block's list taken through
// the insert's matrix for the time of the call. An insert reached again inside its own block
// yields nothing.
bool OverBlock(TCAD_Entity& Own, TInsert_& Insert, TPoint3DList& List) {
    // No block, no entity list, or an insert whose Drawing flag is set adds nothing. The return
    // then only reports points already in List.
    TCAD_Block* b = Insert.ResolveBlock();
    if (!b || !b->Entities || Insert.Drawing) return Has(List);
    // The pass object lasts until the function returns, so the block matrix is applied only while
    // the loop runs.
    TInsertBlockPass pass(Insert, *b);
    for (const auto& e : b->Entities->Items)
        if (e.get() != &Own) ByKindPair(Own, *e, List);
    return Has(List);
}

using TPairRoutine = bool (*)(TCAD_Entity& Own, TCAD_Entity& Other, TPoint3DList& List);

struct TPairEntry {
    TKindClass Other;
    // A matching entry with a null routine still ends the search, so later entries are never tried
    // for that Other.
    TPairRoutine Routine; // nullptr: the pair yields nothing
};

struct TPairRow {
    TKindClass Own;
    std::vector<TPairEntry> Entries;
};

// Unchecked cast, valid only because IsOfClass has already matched the class for this entry.
template <class T> T& As(TCAD_Entity& E) {
    return static_cast<T&>(E);
}

// One row per own kind, the other entity's classes in test order (a class matches its
// descendants: an ellipse is an arc, an arc a circle, a ray a line, a solid a face, a mesh a
// polyline). The rows are tested in this order too, so the own class is the most derived one.
const std::vector<TPairRow>& KindPairTable() {
    using K = TKindClass;
    // Built once on first use as a function-local static and shared by every later call.
    static const std::vector<TPairRow> table = {
        {K::Ellipse,
         {{K::Face,
           [](TCAD_Entity& o, TCAD_Entity& x, TPoint3DList& l) {
               return IntersectEllipse3DFace(As<TEllipse_>(o), As<T3DFace_>(x), l);
           }},
          {K::Line,
           [](TCAD_Entity& o, TCAD_Entity& x, TPoint3DList& l) {
               // The routines take the line first, so the row's own ellipse is passed second.
               return IntersectLineEllipse(As<TLine_>(x), As<TEllipse_>(o), true, l);
           }},
          {K::Ellipse, nullptr},
          {K::Arc, nullptr},
          {K::Circle, nullptr},
          {K::Polyline,
           [](TCAD_Entity& o, TCAD_Entity& x, TPoint3DList& l) {
               // An ellipse meets a full polyline, but an LWPolyline entry below yields nothing.
               return IntersectEllipsePolyline(As<TEllipse_>(o), As<TPolyline_>(x), l);
           }},
          {K::LWPolyline, nullptr}}},
        {K::Arc,
         {{K::Line, [](TCAD_Entity& o, TCAD_Entity& x,
                       TPoint3DList& l) { return IntersectLineArc(As<TLine_>(x), As<TArc_>(o), true, l); }},
          {K::Ellipse, nullptr},
          {K::Arc, [](TCAD_Entity& o, TCAD_Entity& x,
                      TPoint3DList& l) { return IntersectArcArc(As<TArc_>(o), As<TArc_>(x), l); }},
          {K::Circle, [](TCAD_Entity& o, TCAD_Entity& x,
                         TPoint3DList& l) { return IntersectCircleArc(As<TCircle_>(x), As<TArc_>(o), l); }},
          {K::Face, [](TCAD_Entity& o, TCAD_Entity& x,
                       TPoint3DList& l) { return IntersectArc3DFace(As<TArc_>(o), As<T3DFace_>(x), l); }},
          {K::Polyline,
           [](TCAD_Entity& o, TCAD_Entity& x, TPoint3DList& l) {
               // An arc's own row keeps its angles against polylines. An LWPolyline other gives
               // nothing.
               return IntersectArcPolyline(As<TArc_>(o), As<TPolyline_>(x), l);
           }},
          {K::LWPolyline, nullptr}}},
        {K::Circle,
         {{K::Ellipse, nullptr},
          {K::Line,
           [](TCAD_Entity& o, TCAD_Entity& x, TPoint3DList& l) {
               // The Ellipse entry comes first because an ellipse is also an arc and a circle, so
               // it is caught here and yields nothing. Arc comes before Circle so an arc other
               // keeps its angles.
               return IntersectLineCircle(As<TLine_>(x), As<TCircle_>(o), true, l);
           }},
          {K::Arc, [](TCAD_Entity& o, TCAD_Entity& x,
                      TPoint3DList& l) { return IntersectCircleArc(As<TCircle_>(o), As<TArc_>(x), l); }},
          {K::Circle,
           [](TCAD_Entity& o, TCAD_Entity& x, TPoint3DList& l) {
               // Two full circles, each in its own plane and OCS.
               return IntersectCircleCircle(As<TCircle_>(o), As<TCircle_>(x), l);
           }},
          {K::LWPolyline,
           [](TCAD_Entity& o, TCAD_Entity& x, TPoint3DList& l) {
               return IntersectCircleLWPolyline(As<TCircle_>(o), As<TLWPolyline_>(x), l);
           }},
          {K::Polyline,
           [](TCAD_Entity& o, TCAD_Entity& x, TPoint3DList& l) {
               return IntersectCirclePolyline(As<TCircle_>(o), As<TPolyline_>(x), l);
           }},
          {K::Face,
           [](TCAD_Entity& o, TCAD_Entity& x, TPoint3DList& l) {
               return IntersectCircle3DFace(As<TCircle_>(o), As<T3DFace_>(x), l);
           }}}},
        {K::Line,
         {{K::Line, [](TCAD_Entity& o, TCAD_Entity& x,
                       TPoint3DList& l) { return IntersectLineLine(As<TLine_>(o), As<TLine_>(x), true, l); }},
          {K::Face, [](TCAD_Entity& o, TCAD_Entity& x,
                       TPoint3DList& l) { return IntersectLine3DFace(As<TLine_>(o), As<T3DFace_>(x), l); }},
          {K::Ellipse,
           [](TCAD_Entity& o, TCAD_Entity& x, TPoint3DList& l) {
               // In the line row, Ellipse precedes Arc and Circle, so an ellipse other gets the
               // ellipse routine.
               return IntersectLineEllipse(As<TLine_>(o), As<TEllipse_>(x), true, l);
           }},
          {K::Arc, [](TCAD_Entity& o, TCAD_Entity& x,
                      TPoint3DList& l) { return IntersectLineArc(As<TLine_>(o), As<TArc_>(x), true, l); }},
          {K::Circle,
           [](TCAD_Entity& o, TCAD_Entity& x, TPoint3DList& l) {
               return IntersectLineCircle(As<TLine_>(o), As<TCircle_>(x), true, l);
           }},
          {K::LWPolyline,
           [](TCAD_Entity& o, TCAD_Entity& x, TPoint3DList& l) {
               return IntersectLineLWPolyline(As<TLine_>(o), As<TLWPolyline_>(x), l);
           }},
          {K::Polyline,
           [](TCAD_Entity& o, TCAD_Entity& x, TPoint3DList& l) {
               // Only the line row also has an Insert entry, so a line is the one own kind that
               // reaches into a block when the other is an insert.
               return IntersectLinePolyline(As<TLine_>(o), As<TPolyline_>(x), l);
           }},
          {K::Insert, [](TCAD_Entity& o, TCAD_Entity& x,
                         TPoint3DList& l) { return OverBlock(o, As<TInsert_>(x), l); }}}},
        {K::Polyline,
         {{K::Ellipse,
           [](TCAD_Entity& o, TCAD_Entity& x, TPoint3DList& l) {
               // Polyline rows swap the arguments so the helper sees the other entity first, as
               // its signature needs.
               return IntersectEllipsePolyline(As<TEllipse_>(x), As<TPolyline_>(o), l);
           }},
          {K::Line,
           [](TCAD_Entity& o, TCAD_Entity& x, TPoint3DList& l) {
               return IntersectLinePolyline(As<TLine_>(x), As<TPolyline_>(o), l);
           }},
          {K::Arc, [](TCAD_Entity& o, TCAD_Entity& x,
                      TPoint3DList& l) { return IntersectArcPolyline(As<TArc_>(x), As<TPolyline_>(o), l); }},
          {K::Circle,
           [](TCAD_Entity& o, TCAD_Entity& x, TPoint3DList& l) {
               return IntersectCirclePolyline(As<TCircle_>(x), As<TPolyline_>(o), l);
           }},
          {K::Face,
           [](TCAD_Entity& o, TCAD_Entity& x, TPoint3DList& l) {
               // The face other is passed first because Intersect3DFacePolyline takes the face
               // first.
               return Intersect3DFacePolyline(As<T3DFace_>(x), As<TPolyline_>(o), l);
           }},
          {K::Polyline,
           [](TCAD_Entity& o, TCAD_Entity& x, TPoint3DList& l) {
               return IntersectPolylinePolyline(As<TPolyline_>(o), As<TPolyline_>(x), l);
           }},
          {K::LWPolyline, nullptr}}},
        {K::LWPolyline,
         {{K::Ellipse, nullptr},
          {K::Line,
           [](TCAD_Entity& o, TCAD_Entity& x, TPoint3DList& l) {
               // This row has no Arc entry. An arc other matches the Circle entry below and is met
               // as its full circle.
               return IntersectLineLWPolyline(As<TLine_>(x), As<TLWPolyline_>(o), l);
           }},
          {K::Circle,
           [](TCAD_Entity& o, TCAD_Entity& x, TPoint3DList& l) {
               return IntersectCircleLWPolyline(As<TCircle_>(x), As<TLWPolyline_>(o), l);
           }},
          {K::Face,
           [](TCAD_Entity& o, TCAD_Entity& x, TPoint3DList& l) {
               return Intersect3DFaceLWPolyline(As<T3DFace_>(x), As<TLWPolyline_>(o), l);
           }},
          {K::LWPolyline,
           [](TCAD_Entity& o, TCAD_Entity& x, TPoint3DList& l) {
               // An LWPolyline against an LWPolyline, piece by piece.
               return IntersectLWPolylineLWPolyline(As<TLWPolyline_>(o), As<TLWPolyline_>(x), l);
           }}}},
        {K::Face,
         {{K::Ellipse,
           [](TCAD_Entity& o, TCAD_Entity& x, TPoint3DList& l) {
               return IntersectEllipse3DFace(As<TEllipse_>(x), As<T3DFace_>(o), l);
           }},
          {K::Line, [](TCAD_Entity& o, TCAD_Entity& x,
                       TPoint3DList& l) { return IntersectLine3DFace(As<TLine_>(x), As<T3DFace_>(o), l); }},
          {K::Circle,
           [](TCAD_Entity& o, TCAD_Entity& x, TPoint3DList& l) {
               // The face row also lacks an Arc entry, so an arc other reaches this Circle entry
               // and counts as its full circle.
               return IntersectCircle3DFace(As<TCircle_>(x), As<T3DFace_>(o), l);
           }},
          {K::Face,
           [](TCAD_Entity& o, TCAD_Entity& x, TPoint3DList& l) {
               return Intersect3DFace3DFace(As<T3DFace_>(o), As<T3DFace_>(x), l);
           }},
          {K::LWPolyline,
           [](TCAD_Entity& o, TCAD_Entity& x, TPoint3DList& l) {
               return Intersect3DFaceLWPolyline(As<T3DFace_>(o), As<TLWPolyline_>(x), l);
           }},
          {K::Polyline,
           [](TCAD_Entity& o, TCAD_Entity& x, TPoint3DList& l) {
               // A 3D face against a full polyline, using the face's straight edges.
               return Intersect3DFacePolyline(As<T3DFace_>(o), As<TPolyline_>(x), l);
           }}}},
        // Any other entity's own operation over the insert's block.
        {K::Insert,
         {{K::Any, [](TCAD_Entity& o, TCAD_Entity& x,
                      TPoint3DList& l) { return OverBlock(x, As<TInsert_>(o), l); }}}},
    };
    // A reference to the static table, so callers never copy it.
    return table;
}

} // namespace

namespace {
// Forwards to the public dispatcher, so OverBlock can run it on each block entity.
bool ByKindPair(TCAD_Entity& Own, TCAD_Entity& Other, TPoint3DList& List) {
    return IntersectByKindPair(Own, Other, List);
}
} // namespace

// Only the first row whose own class matches is used. An Other that matches none of its entries,
// or a null routine, returns false without touching List.
bool IntersectByKindPair(TCAD_Entity& Own, TCAD_Entity& Other, TPoint3DList& List) {
    for (const TPairRow& row : KindPairTable()) {
        if (!IsOfClass(Own, row.Own)) continue;
        for (const TPairEntry& e : row.Entries)
            if (IsOfClass(Other, e.Other)) return e.Routine ? e.Routine(Own, Other, List) : false;
        return false;
    }
    return false;
}

bool SnapEntityIntersections(TCAD_Entity& Own, const TPoint& Cursor, int32_t FirstCandidate,
                             TCAD_SnapState& State, const TCAD_Projection& Projection) {
    // Without a projection, no point can be compared with the cursor.
    if (!Projection.WorldToScreen) return false;
    bool accepted = false;
    const int32_t n = static_cast<int32_t>(State.Candidates.size());
    // Candidates before FirstCandidate are skipped, and a negative index starts at 0.
    for (int32_t i = FirstCandidate < 0 ? 0 : FirstCandidate; i < n; ++i) {
        TCAD_Entity* other = State.Candidates[static_cast<size_t>(i)];
        if (!other || other == &Own) continue; // an entity does not cross itself
        // A fresh list per candidate, so each point is offered once for the pair that produced it.
        TPoint3DList points;
        IntersectByKindPair(Own, *other, points);
        for (int32_t k = 0; k < points.Count; ++k) {
            const TPoint3D& w = points.Items[k];
            if (!IsFinitePoint(w)) continue;
            const TPoint screen = Projection.WorldToScreen(w, Projection.Transform);
            // An accepted offer records Own as the snapped entity. Later accepted offers replace
            // it, and the result is true if any offer was taken.
            if (Own.OfferSnapPoint(screen, Cursor, State, 32, w)) {
                State.Entity = &Own;
                accepted = true;
            }
        }
    }
    return accepted;
}

// ---- the kinds' intersection snap -------------------------------------------------------------

bool TArc_::SnapIntersections(const TPoint& Cursor, int32_t FirstCandidate, TCAD_SnapState& State,
                              const TCAD_Projection& Projection) {
    // Each kind's snap hands itself to the shared routine as Own. The kind-pair table then decides
    // which candidates it can meet.
    return SnapEntityIntersections(*this, Cursor, FirstCandidate, State, Projection);
}
bool TEllipse_::SnapIntersections(const TPoint& Cursor, int32_t FirstCandidate, TCAD_SnapState& State,
                                  const TCAD_Projection& Projection) {
    return SnapEntityIntersections(*this, Cursor, FirstCandidate, State, Projection);
}
bool TPolyline_::SnapIntersections(const TPoint& Cursor, int32_t FirstCandidate, TCAD_SnapState& State,
                                   const TCAD_Projection& Projection) {
    return SnapEntityIntersections(*this, Cursor, FirstCandidate, State, Projection);
}
bool TLine_::SnapIntersections(const TPoint& Cursor, int32_t FirstCandidate, TCAD_SnapState& State,
                               const TCAD_Projection& Projection) {
    return SnapEntityIntersections(*this, Cursor, FirstCandidate, State, Projection);
}
bool TCircle_::SnapIntersections(const TPoint& Cursor, int32_t FirstCandidate, TCAD_SnapState& State,
                                 const TCAD_Projection& Projection) {
    return SnapEntityIntersections(*this, Cursor, FirstCandidate, State, Projection);
}
bool TLWPolyline_::SnapIntersections(const TPoint& Cursor, int32_t FirstCandidate, TCAD_SnapState& State,
                                     const TCAD_Projection& Projection) {
    return SnapEntityIntersections(*this, Cursor, FirstCandidate, State, Projection);
}
bool T3DFace_::SnapIntersections(const TPoint& Cursor, int32_t FirstCandidate, TCAD_SnapState& State,
                                 const TCAD_Projection& Projection) {
    return SnapEntityIntersections(*this, Cursor, FirstCandidate, State, Projection);
}
