/*
 * Computes the intersection points of lines, segments, rays, planes, circles, arcs and polygons in
 * 3D. Circles and arcs are described in the object coordinate system of their normal. A line is
 * carried into that system and solved against the circle there, and each hit is carried back to
 * world coordinates before AppendPoint, which drops non-finite points. An arc is a circle plus a
 * side-of-chord test, so every arc function first finds the circle hits and then filters them with
 * OnArc. LinePolygonPoints clears the caller's List first; the others append to it and report
 * success as a bool.
 */
#include "geometry/CADIntersections.h"

#include <cmath>

namespace {

constexpr double kPointEps = 1e-10;
constexpr double kElevationEps = 1e-12;
constexpr double kParallelEps = 1e-5;
constexpr double kCollinearEps = 1e-16;
constexpr double kMeetEps = 1e-5;
constexpr double kSegLow = -1e-10;
constexpr double kSegHigh = 1.0000000001;
constexpr double kCircleEps = 1e-5;
constexpr double kCircleSegLow = -0.00001;
constexpr double kCircleSegHigh = 1.00001;
constexpr double kAngleArcSideEps = 1e-5;
constexpr double kArcSideEps = 1e-10;
constexpr double kContactEps = 1e-10;
constexpr double kSamePointEps = 1e-5;
constexpr double kEdgeLow = -1e-8;
constexpr double kEdgeHigh = 1.00000001;
constexpr double kRayLow = -1e-8;
constexpr double kRayHigh = 1.7e308;

bool IsFinite(const TPoint3D& P) {
    return std::isfinite(P.x) && std::isfinite(P.y) && std::isfinite(P.z);
}

// Appends P when it is finite.
bool AppendPoint(TPoint3DList& List, const TPoint3D& P) {
    if (!IsFinite(P)) return false;
    return List.Add(P);
}

bool IsDefaultNormal(const TPoint3D& N) {
    // Normals within kPointEps of +Z skip the OCS conversion, so their points pass through without
    // matrix rounding.
    return PointsEqual3D(N, ZAxis3D, kPointEps);
}

TPoint3D ToOcs(const TPoint3D& N, const TPoint3D& P) {
    return IsDefaultNormal(N) ? P : WcsToOcsPoint(N, P);
}

TPoint3D ToWcs(const TPoint3D& N, const TPoint3D& P) {
    return IsDefaultNormal(N) ? P : OcsToWcsPoint(N, P);
}

// True when the world point X lies on the arc: right of, or on, its chord S->E.
bool OnArc(const TIntersectArc& Arc, const TPoint3D& World, double Eps) {
    // Only meaningful for points on the circle. The chord splits the circle into two arcs, and the
    // counter-clockwise arc from S to E lies to the right of S -> E. For S = (1, 0), E = (-1, 0)
    // and x = (0, 1) the cross product is 2, so the upper half-circle counts.
    const TPoint3D x = ToOcs(Arc.Normal, World);
    const double side = CrossXY(VecSub3D(x, Arc.S), VecSub3D(Arc.E, Arc.S));
    return side > 0 || std::fabs(side) <= Eps;
}

// Removes every point of the list that is not on the arc, from the last to the first.
void KeepOnArc(const TIntersectArc& Arc, double Eps, TPoint3DList& List) {
    // Walking backwards keeps the indices of points not yet visited valid after Delete.
    for (int32_t i = List.Count - 1; i >= 0; --i)
        if (!OnArc(Arc, List.Items[i], Eps)) List.Delete(i);
}

bool ArcPairPoints(const TIntersectArc& A1, const TIntersectArc& A2, TPoint3DList& List) {
    TPoint3DList tmp;
    CircleCirclePoints(A1.Centre, A1.Normal, A1.Radius, A2.Centre, A2.Normal, A2.Radius, tmp);
    bool added = false;
    // Only the first two circle hits are checked. AppendPoint comes first in the ||, so it still
    // runs for each hit once added is true.
    for (int32_t i = 0; i < tmp.Count && i < 2; ++i)
        if (OnArc(A1, tmp.Items[i], kArcSideEps) && OnArc(A2, tmp.Items[i], kArcSideEps))
            added = AppendPoint(List, tmp.Items[i]) || added;
    return added;
}

bool CircleAndArc(const TPoint3D& C1, const TPoint3D& N1, double R1, const TIntersectArc& Arc,
                  TPoint3DList& List) {
    TPoint3DList tmp;
    // Only the new circle hits are filtered here. The result is List.Count > 0, though, so a List
    // that already held points gives true even when nothing was added.
    CircleCirclePoints(C1, N1, R1, Arc.Centre, Arc.Normal, Arc.Radius, tmp);
    for (int32_t i = 0; i < tmp.Count; ++i)
        if (OnArc(Arc, tmp.Items[i], kArcSideEps)) AppendPoint(List, tmp.Items[i]);
    return List.Count > 0;
}

} // namespace

TIntersectArc MakeAngleArc(const TPoint3D& Centre, const TPoint3D& Normal, double Radius, double StartAngle,
                           double EndAngle) {
    TIntersectArc a;
    a.Centre = Centre;
    a.Normal = Normal;
    a.Radius = Radius;
    // S and E lie on the circle at the two angles, in radians, in the plane of Centre. Centre at
    // the origin, Radius 2 and angles 0 and pi/2 give (2, 0, 0) and about (0, 2, 0).
    a.S = PolarPointRad(Centre, Radius, StartAngle);
    a.E = PolarPointRad(Centre, Radius, EndAngle);
    return a;
}

TIntersectArc MakeChordArc(const TPoint3D& Centre, const TPoint3D& Normal, double Radius, const TPoint3D& V1,
                           const TPoint3D& V2, bool CounterClockwise) {
    TIntersectArc a;
    a.Centre = Centre;
    a.Normal = Normal;
    a.Radius = Radius;
    // A clockwise arc swaps its ends, so S -> E always runs counter-clockwise, as OnArc expects.
    a.S = CounterClockwise ? V1 : V2;
    a.E = CounterClockwise ? V2 : V1;
    return a;
}

double CrossXY(const TPoint3D& A, const TPoint3D& B) {
    // The z component of the 3D cross product; z of both inputs is ignored.
    return A.x * B.y - B.x * A.y;
}

bool LineElevationPoint(const TPoint3D& P, const TPoint3D& D, double H, TPoint3D& Point) {
    const double len = VecLength(D);
    // !(len > 0) also rejects NaN. The direction is normalised first, so kElevationEps bounds the
    // z of a unit vector. P at the origin, D = (1, 0, 1) and H = 2 give t of about 2.83 and the
    // point (2, 0, 2).
    if (!(len > 0) || !std::isfinite(len)) return false;
    const TPoint3D u = VecScale(D, 1.0 / len);
    if (std::fabs(u.z) <= kElevationEps) return false;
    const double t = (H - P.z) / u.z;
    const TPoint3D r = VecAdd3D(P, VecScale(u, t));
    if (!IsFinite(r)) return false;
    Point = r;
    return true;
}

bool LineLineClosest(const TPoint3D& P1, const TPoint3D& P2, const TPoint3D& Q1, const TPoint3D& Q2,
                     bool Bounded, TPoint3D& Point, double& s, double& t) {
    // A zero-length segment has no direction and yields no point.
    if (PointsEqual3D(P1, P2, kPointEps) || PointsEqual3D(Q1, Q2, kPointEps)) return false;
    const TPoint3D u = VecSub3D(P2, P1);
    const TPoint3D v = VecSub3D(Q2, Q1);
    const TPoint3D w = VecSub3D(P1, Q1);
    // These solve for the closest points of P1 + s u and Q1 + t v: a..e are the dot products of
    // the normal equations, and g = |ac - b^2| vanishes for parallel lines.
    const Extended a = DotProductExt(u, u), b = DotProductExt(u, v), c = DotProductExt(v, v);
    const Extended d = DotProductExt(u, w), e = DotProductExt(v, w);
    const Extended g = std::fabs(a * c - b * b);
    Extended ss, tt, f;
    if (g < kParallelEps) {
        // For parallel lines, ss = -d / a is the foot of Q1 on the P line, and f = |w|^2 - d^2 / a
        // is the squared gap between the lines. Any gap beyond 1e-16 means no meeting point.
        ss = -d / a;
        tt = 0;
        f = DotProductExt(w, w) + d * ss;
        if (f > kCollinearEps) return false;
    } else {
        // P from (0, 0, 0) to (2, 0, 0) and Q from (1, -1, 0) to (1, 1, 0) give a = c = 4, b = 0,
        // d = -2, e = 2 and g = 16, hence ss = tt = 0.5 and the point (1, 0, 0).
        ss = (b * e - c * d) / g;
        tt = (a * e - b * d) / g;
        const Extended dx = w.x + ss * u.x - tt * v.x;
        const Extended dy = w.y + ss * u.y - tt * v.y;
        const Extended dz = w.z + ss * u.z - tt * v.z;
        f = dx * dx + dy * dy + dz * dz;
    }
    // f is a squared distance, and f^4 <= 1e-5 accepts f up to about 0.056, which is a gap of
    // about 0.24 between skew lines.
    if (f * f * f * f > kMeetEps) return false;
    // The returned point lies on the P line.
    const TPoint3D p{static_cast<double>(P1.x + ss * u.x), static_cast<double>(P1.y + ss * u.y),
                     static_cast<double>(P1.z + ss * u.z)};
    if (!IsFinite(p)) return false;
    // s and t are written before the Bounded test, so a rejected pair still leaves its parameters
    // in the caller's variables while Point stays untouched.
    s = static_cast<double>(ss);
    t = static_cast<double>(tt);
    if (Bounded && !(s >= kSegLow && s <= kSegHigh && t >= kSegLow && t <= kSegHigh)) return false;
    Point = p;
    return true;
}

bool SegmentSegmentPoint(const TPoint3D& P1, const TPoint3D& P2, const TPoint3D& Q1, const TPoint3D& Q2,
                         bool Bounded, TPoint3D& Point) {
    double s = 0, t = 0;
    return LineLineClosest(P1, P2, Q1, Q2, Bounded, Point, s, t);
}

bool LineCirclePoints(const TPoint3D& P0W, const TPoint3D& DW, const TPoint3D& C, double R, const TPoint3D& N,
                      bool Bounded, TPoint3DList& List) {
    // NaN and infinite radii fail the isfinite test, and negative ones fail the second test.
    if (!std::isfinite(R) || R < 0) return false;
    const TPoint3D P0 = ToOcs(N, P0W);
    const TPoint3D D = ToOcs(N, DW);
    bool added = false;
    // In the coplanar case, both the start point and the direction lie in the circle's OCS plane,
    // and |P0 + t D - C|^2 = R^2 is solved as a quadratic in t.
    if (std::fabs(P0.z - C.z) <= kCircleEps && std::fabs(D.z) <= kCircleEps) {
        const TPoint3D W = VecSub3D(P0, C);
        const Extended dd = DotProductExt(D, D);
        if (!(dd > 0)) return false; // a line without direction
        const Extended dw = DotProductExt(D, W);
        const Extended disc = dw * dw - (DotProductExt(W, W) - Extended(R) * R) * dd;
        if (disc < 0) return false;
        const Extended r = std::sqrt(disc);
        // P0 = (-2, 0, 0), D = (1, 0, 0), C at the origin and R = 1 give dd = 1, dw = -2 and disc
        // = 1, so t = 3 or 1. With Bounded only t = 1, the point (-1, 0, 0), is kept, since P0 and
        // P0 + D are the segment's ends. A tangent gives disc = 0 and two equal values of t, each
        // passed to AppendPoint.
        const double t[2] = {static_cast<double>((-dw + r) / dd), static_cast<double>((-dw - r) / dd)};
        for (double ti : t) {
            if (Bounded && !(ti >= kCircleSegLow && ti <= kCircleSegHigh)) continue;
            added = AppendPoint(List, ToWcs(N, VecAdd3D(P0, VecScale(D, ti)))) || added;
        }
        return added;
    }
    TPoint3D X;
    // Otherwise the line meets the circle's plane in one point, which is accepted when its
    // distance from the centre is within kCircleEps of R. A line parallel to the plane but off it
    // gives no point.
    if (!LineElevationPoint(P0, D, C.z, X)) return false;
    if (std::fabs(Distance3D(X, C) - R) <= kCircleEps) added = AppendPoint(List, ToWcs(N, X));
    return added;
}

bool LineArcPoints(const TPoint3D& P0, const TPoint3D& D, const TPoint3D& C, double R, const TPoint3D& N,
                   double StartAngle, double EndAngle, bool Bounded, TPoint3DList& List) {
    // KeepOnArc runs over the whole List, so points it held before this call are tested against
    // this arc too. The result is true whenever anything remains.
    LineCirclePoints(P0, D, C, R, N, Bounded, List);
    KeepOnArc(MakeAngleArc(C, N, R, StartAngle, EndAngle), kAngleArcSideEps, List);
    return List.Count > 0;
}

bool LineChordArcPoints(const TPoint3D& P0, const TPoint3D& D, const TIntersectArc& Arc, bool Bounded,
                        TPoint3DList& List) {
    // The same filtering as LineArcPoints, but with the arc's own S and E and the tighter
    // kArcSideEps.
    LineCirclePoints(P0, D, Arc.Centre, Arc.Radius, Arc.Normal, Bounded, List);
    KeepOnArc(Arc, kArcSideEps, List);
    return List.Count > 0;
}

bool PlanePlaneLine(const TPoint3D& N1, double d1, const TPoint3D& N2, double d2, TPoint3D& Direction,
                    TPoint3D& Point) {
    // Planes are N . x = d. Equal normals give no line, and opposite normals make det exactly
    // zero. N1 = Z, d1 = 0 with N2 = X, d2 = 3 give k = 0, det = -1, c1 = 0 and c2 = 3, hence the
    // point (3, 0, 0) and the direction Z x X = (0, 1, 0).
    if (PointsEqual3D(N1, N2, kPointEps)) return false;
    const Extended k = DotProductExt(N1, N2);
    const Extended n1 = DotProductExt(N1, N1), n2 = DotProductExt(N2, N2);
    const Extended det = k * k - n1 * n2;
    if (det == 0) return false;
    const Extended c1 = (d2 * k - d1 * n2) / det;
    const Extended c2 = (d1 * k - d2 * n2) / det;
    const TPoint3D p = VecAdd3D(VecScale(N1, static_cast<double>(c1)), VecScale(N2, static_cast<double>(c2)));
    const TPoint3D dir = VecCross(N1, N2);
    if (!IsFinite(p) || !IsFinite(dir)) return false;
    Direction = dir;
    Point = p;
    return true;
}

bool CircleCirclePoints(const TPoint3D& C1, const TPoint3D& N1, double R1, const TPoint3D& C2In,
                        const TPoint3D& N2, double R2, TPoint3DList& List) {
    if (!std::isfinite(R1) || !std::isfinite(R2)) return false;
    // Equal or opposite normals put both circles in parallel planes. The centre under an opposite
    // normal is carried through world coordinates into the first circle's OCS, so both centres
    // share one system.
    const bool same = PointsEqual3D(N1, N2, kPointEps);
    const bool opposite = PointsEqual3D(VecNegate(N1), N2, kPointEps);
    if (same || opposite) {
        const TPoint3D C2 = opposite ? ToOcs(N1, ToWcs(N2, C2In)) : C2In;
        const TPoint3D dv = VecSub3D(C2, C1);
        const double d = VecLength(dv);
        const Extended r1 = R1, r2 = R2;
        TPoint3D pts[2];
        int n = 0;
        // External tangency: the point divides the centre line in the ratio r1 : r2.
        if (std::fabs(d - (r1 + r2)) <= kContactEps) {
            pts[n++] = VecAdd3D(C1, VecScale(dv, static_cast<double>(r1 / (r1 + r2))));
        } else if (std::fabs(d - std::fabs(r1 - r2)) <= kContactEps) {
            // Internal tangency: concentric circles have no single point. Otherwise the point lies
            // at r1 / (r1 - r2) along dv; r1 = 3, r2 = 1 and C2 = (2, 0) give a factor of 1.5 and
            // the point (3, 0).
            if (PointsEqual3D(C1, C2, kPointEps)) return false;
            pts[n++] = VecAdd3D(C1, VecScale(dv, static_cast<double>(r1 / (r1 - r2))));
        } else if (std::fabs(r1 - r2) <= d && d <= r1 + r2) {
            // l is the fraction of dv from C1 to the chord's midpoint, and h is the half-chord as
            // a fraction of |dv|, applied along the perpendicular (dv.y, -dv.x). C1 at the origin,
            // C2 = (2, 0) and r1 = r2 = 2 give l = 0.5 and h of about 0.866, hence the points (1,
            // -1.732) and (1, 1.732).
            const Extended dd = Extended(d) * d;
            const Extended l = ((r1 * r1 - r2 * r2) / dd + 1) * 0.5;
            const Extended h = std::sqrt(r1 * r1 / dd - l * l);
            const TPoint3D p{dv.y, -dv.x, 0};
            const TPoint3D m = VecAdd3D(C1, VecScale(dv, static_cast<double>(l)));
            pts[n++] = VecAdd3D(m, VecScale(p, static_cast<double>(h)));
            pts[n++] = VecSub3D(m, VecScale(p, static_cast<double>(h)));
        }
        bool added = false;
        for (int i = 0; i < n; ++i) added = AppendPoint(List, ToWcs(N1, pts[i])) || added;
        return added;
    }
    TPoint3D dir, p;
    // For circles in different planes, the OCS z of each centre serves as its plane's offset. The
    // planes' common line is cut with each circle, and a point counts only when both circles
    // produce it within kSamePointEps.
    if (!PlanePlaneLine(N1, C1.z, N2, C2In.z, dir, p)) return false;
    TPoint3DList l1, l2;
    // If the first circle has no hits, the function returns before the second is tried.
    if (!LineCirclePoints(p, dir, C1, R1, N1, false, l1)) return false;
    if (!LineCirclePoints(p, dir, C2In, R2, N2, false, l2)) return false;
    bool added = false;
    for (int32_t i = 0; i < l1.Count; ++i)
        for (int32_t j = 0; j < l2.Count; ++j)
            if (PointsEqual3D(l1.Items[i], l2.Items[j], kSamePointEps)) {
                added = AppendPoint(List, l1.Items[i]) || added;
                // The break appends each point of l1 at most once, even when several points of l2
                // match it.
                break;
            }
    return added;
}

bool CircleArcPoints(const TPoint3D& C1, const TPoint3D& N1, double R1, const TIntersectArc& Arc,
                     TPoint3DList& List) {
    // Angle and chord arcs carry the same S and E, so these forwards and the paired ones below
    // share one implementation.
    return CircleAndArc(C1, N1, R1, Arc, List);
}

bool CircleChordArcPoints(const TPoint3D& C1, const TPoint3D& N1, double R1, const TIntersectArc& Arc,
                          TPoint3DList& List) {
    return CircleAndArc(C1, N1, R1, Arc, List);
}

bool ArcArcPoints(const TIntersectArc& A1, const TIntersectArc& A2, TPoint3DList& List) {
    return ArcPairPoints(A1, A2, List);
}

bool ArcChordArcPoints(const TIntersectArc& A1, const TIntersectArc& A2, TPoint3DList& List) {
    return ArcPairPoints(A1, A2, List);
}

bool ChordArcChordArcPoints(const TIntersectArc& A1, const TIntersectArc& A2, TPoint3DList& List) {
    return ArcPairPoints(A1, A2, List);
}

bool LinePolygonPoints(const TPoint3D& A, const TPoint3D& B, const TPointList& Polygon, TPoint3DList& List) {
    // Unlike the other functions, this one empties List first. The closing edge joins the last
    // vertex to the first, and an empty polygon leaves the loop with nothing.
    List.Clear();
    const size_t n = Polygon.size();
    for (size_t i = 0; i < n; ++i) {
        const TPoint3D& q1 = Polygon[i];
        const TPoint3D& q2 = Polygon[(i + 1) % n];
        TPoint3D p;
        double s = 0, t = 0;
        // The line through A and B is unbounded, and only t, the position on the edge, is
        // range-checked. A line through a vertex can hit both edges that meet there, so that
        // vertex may be appended twice.
        if (LineLineClosest(A, B, q1, q2, false, p, s, t) && t >= kEdgeLow && t <= kEdgeHigh)
            AppendPoint(List, p);
    }
    return List.Count > 0;
}

bool LineRayPoint(const TPoint3D& P1, const TPoint3D& P2, const TPoint3D& Q, const TPoint3D& Direction,
                  TPoint3D& Point) {
    TPoint3D p;
    double s = 0, t = 0;
    // The ray is the segment from Q to Q + Direction with t extended to kRayHigh; a zero Direction
    // gives no point.
    if (!LineLineClosest(P1, P2, Q, VecAdd3D(Q, Direction), false, p, s, t)) return false;
    if (!(t >= kRayLow && t <= kRayHigh)) return false;
    Point = p;
    return true;
}
