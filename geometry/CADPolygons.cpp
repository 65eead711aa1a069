/*
 * Turns circles, arcs, elliptical arcs and bulged polyline segments into point sequences, and
 * answers the point, segment and polygon hit tests. Arc and ellipse point counts all come from
 * ArcPointCount, which scales 32 points per full turn and rounds halves to even through
 * RoundHalfEven. Full circles instead read a unit-circle table that UnitCircle builds once per
 * segment count and shares under a mutex. BulgeOutline chains ArcFromBulge, ArcAnglesFromCentre
 * and CentredArcPoints to turn each bulged edge into arc points.
 */
#include "geometry/CADPolygons.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace {

// Rounds to the nearest integer, halves to the even neighbour; false when x is not finite or
// does not fit a 32-bit count.
bool RoundHalfEven(Extended x, int64_t& result) {
    // A NaN or infinity has no integer to round to, and the range test keeps the later cast to
    // int64_t defined.
    if (!std::isfinite(x)) return false;
    if (x > Extended(std::numeric_limits<int32_t>::max()) ||
        x < Extended(std::numeric_limits<int32_t>::min()))
        return false;
    // Example: 2.5 has floor 2 and diff 0.5 with an even floor, so it stays 2; 3.5 rises to 4;
    // -2.5 has floor -3, and since -3 % 2 is -1 it rises to -2.
    const Extended f = std::floor(x);
    const Extended diff = x - f;
    int64_t r = static_cast<int64_t>(f);
    if (diff > 0.5L || (diff == 0.5L && (r % 2 != 0))) ++r;
    result = r;
    return true;
}

// Number of points of an arc of the sweep: 32 for a full turn (within Tolerance), otherwise
// the rounded share of 32, at least 4. False for a sweep that cannot be counted.
bool ArcPointCount(double Sweep, double Tolerance, int32_t& n) {
    if (!std::isfinite(Sweep)) return false;
    if (std::fabs(Sweep - kTwoPi) < Tolerance) {
        n = 32;
        return true;
    }
    int64_t r = 0;
    // Example: a quarter turn (pi/2) gives 32 * 0.25 = 8 points and a half turn 16; pi/8 rounds to
    // 2 and is raised to 4, and any negative sweep rounds below 4 and also gets 4.
    if (!RoundHalfEven(32 * Extended(Sweep) / kTwoPi, r)) return false;
    if (r < 4) r = 4;
    if (r > std::numeric_limits<int32_t>::max()) return false;
    n = static_cast<int32_t>(r);
    return true;
}

// Cosine and sine of the angles i * (2*pi / Segments), i = 0 .. Segments, in extended precision.
using TUnitCircle = std::vector<std::pair<Extended, Extended>>;

TUnitCircle ComputeUnitCircle(int32_t Segments) {
    // The step is rounded to double before the angles are multiplied out in extended precision.
    // Segments is positive here because CirclePoints handles the other counts. The table has
    // Segments + 1 rows, so the last angle is a full turn up to rounding.
    const double step = static_cast<double>(kTwoPi / Segments);
    TUnitCircle table(static_cast<size_t>(Segments) + 1);
    for (int32_t i = 0; i <= Segments; ++i) {
        const Extended a = Extended(i) * step;
        table[static_cast<size_t>(i)] = {std::cos(a), std::sin(a)};
    }
    return table;
}

// The unit circle of a segment count, computed once per count and shared between threads. Counts
// beyond the kept range are computed for the call alone, so that odd requests hold no memory.
std::shared_ptr<const TUnitCircle> UnitCircle(int32_t Segments) {
    constexpr int32_t KeptSegments = 1024;
    if (Segments > KeptSegments) return std::make_shared<const TUnitCircle>(ComputeUnitCircle(Segments));
    static std::mutex guard;
    static std::map<int32_t, std::shared_ptr<const TUnitCircle>> kept;
    std::lock_guard<std::mutex> lock(guard);
    // operator[] inserts an empty pointer for a new count, which the next line fills. Entries stay
    // until the program ends, and the returned shared_ptr keeps the table alive for the caller
    // after the lock is released.
    std::shared_ptr<const TUnitCircle>& table = kept[Segments];
    if (!table) table = std::make_shared<const TUnitCircle>(ComputeUnitCircle(Segments));
    return table;
}

void CirclePoints(int32_t Segments, TPointList& Points, double Radius) {
    if (Segments <= 0) {
        // No step to take: the single starting point.
        Points.assign(1, TPoint3D{Radius, 0, 0});
        return;
    }
    const std::shared_ptr<const TUnitCircle> circle = UnitCircle(Segments);
    // The output takes the table's size, Segments + 1, replacing whatever Points held; Radius * c
    // is formed in extended precision and only then narrowed.
    Points.resize(circle->size());
    for (size_t i = 0; i < circle->size(); ++i) {
        const auto& [c, s] = (*circle)[i];
        Points[i] = {static_cast<double>(Radius * c), static_cast<double>(Radius * s), 0};
    }
}

} // namespace

// A uint8_t count limits this entry point to 0..255, whereas MakeCirclePolygonAt accepts any
// int32_t count.
void MakeCirclePolygon(uint8_t Segments, TPointList& Points, double Radius) {
    CirclePoints(Segments, Points, Radius);
}

void MakeCirclePolygonAt(const TPoint3D& Centre, int32_t Segments, TPointList& Points, double Radius) {
    CirclePoints(Segments, Points, Radius);
    for (auto& p : Points) p = VecAdd3D(p, Centre);
}

void MakeCirclePolygonD(uint8_t Segments, TPointList& Points, double Diameter) {
    CirclePoints(Segments, Points, Diameter / 2);
}

TPoint3DList ArcPoints(double Radius, double Start, double End) {
    TPoint3DList list;
    // Only one turn is taken off, and only when both angles exceed 2*pi: Start = 7 and End = 7.5
    // become about 0.717 and 1.217, while Start = 1 and End = 7 stay as they are.
    if (Start > kTwoPi && End > kTwoPi) {
        Start = static_cast<double>(Start - kTwoPi);
        End = static_cast<double>(End - kTwoPi);
    }
    // An End below Start wraps forward a turn, keeping the arc counter-clockwise. Start = 3*pi/2
    // and End = pi/2 sweep pi and get 16 points, while Start equal to End sweeps 0 and gets 4
    // points, all at Start.
    const double sweep = End >= Start ? End - Start : static_cast<double>(End + kTwoPi - Start);
    int32_t n = 0;
    if (!ArcPointCount(sweep, 1e-6, n)) return list;
    try {
        // Reserving up front means the Add calls below need not grow. A failed allocation (any
        // std::exception) yields the empty list instead of propagating.
        list.SetCapacity(n);
    } catch (const std::exception&) {
        return list;
    }
    for (int32_t i = 0; i < n; ++i) {
        // Dividing by n - 1 puts point 0 at Start and point n - 1 exactly at End. If Add fails,
        // the points added so far are returned.
        const Extended a = Start + Extended(i) * sweep / (n - 1);
        if (!list.Add(
                {static_cast<double>(Radius * std::cos(a)), static_cast<double>(Radius * std::sin(a)), 0}))
            break;
    }
    return list;
}

TPoint3DList ArcPointsAt(const TPoint3D& Centre, double Radius, double Start, double End) {
    TPoint3DList list = ArcPoints(Radius, Start, End);
    list.Offset(Centre);
    return list;
}

TPoint3DList CentredArcPoints(const TPoint3D& Centre, double Radius, double Start, double End) {
    TPoint3DList list;
    // Without wrapping, a negative sweep steps backwards, but its rounded share is below 4, so it
    // always gets 4 points: -pi gives 4 points where +pi gives 16.
    const double sweep = End - Start;
    int32_t n = 0;
    if (!ArcPointCount(sweep, 1e-6, n)) return list;
    const double step = static_cast<double>(Extended(sweep) / (n - 1));
    const TMatrix4x4 move = MakeTranslation(Centre);
    for (int32_t i = 0; i < n; ++i) {
        const Extended a = Start + Extended(i) * step;
        const TPoint3D p{static_cast<double>(Radius * std::cos(a)), static_cast<double>(Radius * std::sin(a)),
                         0};
        if (!list.Add(TransformPoint4x4(p, move))) break;
    }
    return list;
}

void EllipseArcPoints(const TPoint3D& MajorAxis, TPointList& Points, double Ratio, double Start, double End) {
    // The quarter-turn shift pairs with the -270 degree turn below, so that parameter 0 lands on
    // the major axis.
    double s = static_cast<double>(Start - kPi / 2);
    double e = static_cast<double>(End - kPi / 2);
    if (s > kTwoPi && e > kTwoPi) {
        s = static_cast<double>(s - kTwoPi);
        e = static_cast<double>(e - kTwoPi);
    }
    const double sweep = e - s;
    int32_t n = 0;
    if (!ArcPointCount(sweep, 1e-5, n)) {
        Points.clear();
        return;
    }
    const double step = static_cast<double>(Extended(sweep) / (n - 1));
    const double L = VecLength(MajorAxis);
    // Trace: when VectorAngleDeg(MajorAxis) is 0, turn is -270 degrees, so ct = 0 and st = 1.
    // Start = 0 gives t = -pi/2, x = 0, y = -L, which rotates to (L, 0); Start = pi/2 gives (0,
    // Ratio * L).
    const Extended turn = (Extended(VectorAngleDeg(MajorAxis)) - 270) * kDegToRad;
    const Extended ct = std::cos(turn), st = std::sin(turn);
    Points.resize(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        const Extended t = s + Extended(i) * step;
        // Before the rotation, the major semi-axis L lies on y and the minor semi-axis Ratio * L
        // lies on x.
        const Extended x = std::cos(t) * Ratio * L;
        const Extended y = std::sin(t) * L;
        Points[i] = {static_cast<double>(x * ct - y * st), static_cast<double>(x * st + y * ct), 0};
    }
}

void EllipseArcPointsAt(const TPoint3D& Centre, const TPoint3D& MajorAxis, TPointList& Points, double Ratio,
                        double Start, double End) {
    EllipseArcPoints(MajorAxis, Points, Ratio, Start, End);
    for (auto& p : Points) p = VecAdd3D(p, Centre);
}

void ArcFromBulge(const TPoint3D& P1, const TPoint3D& P2, TPoint3D& Centre, double Bulge, double& Radius) {
    if (Bulge == 0) return;
    const double c = Distance3D(P1, P2);
    const TPoint3D M = Midpoint3D(P1, P2);
    // theta is the unsigned angle, in degrees, at P1 from the +x direction to P2. When P2 is not
    // above P1 it becomes 360 - theta, so it covers a full turn; normal is that direction plus 90
    // degrees.
    double theta = AngleAtVertex(VecAdd3D(P1, TPoint3D{c, 0, 0}), P2, P1);
    if (!(P2.y > P1.y)) theta = 360 - theta;
    const double normal = theta + 90;
    // S is offset from the chord midpoint along the normal by -c * Bulge / 2, the arc's sagitta,
    // since a bulge is the tangent of a quarter of the included angle. Chord 2 and bulge 1 give
    // sagitta 1, a half circle of radius 1.
    const TPoint3D S = PolarPoint(M, static_cast<double>(-Extended(c) * Bulge / 2), normal);
    Radius = CircumRadius(P1, P2, S);
    // From S the centre lies one radius back along the normal, with the offset's sign following
    // the bulge's; the chord midpoint's z is kept.
    Centre = PolarPoint(S, Bulge > 0 ? Radius : -Radius, normal);
    Centre.z = M.z;
}

void ArcAnglesFromCentre(const TPoint3D& Centre, const TPoint3D& P1, const TPoint3D& P2, double& EndAngle,
                         double& StartAngle) {
    const double c = Distance3D(P1, P2);
    // Coincident ends would also make c zero and put the reference point on Centre, leaving no
    // direction to measure from.
    if (PointsEqual3D(P1, P2, kCoincidenceEps)) {
        StartAngle = 0;
        EndAngle = 0;
        return;
    }
    const TPoint3D reference = VecAdd3D(Centre, TPoint3D{c, 0, 0});
    auto direction = [&](const TPoint3D& P) {
        // The unsigned angle from +x is at most pi; points below Centre take 2*pi - a, so
        // directions run counter-clockwise over [0, 2*pi).
        double a = static_cast<double>(AngleAtVertex(reference, P, Centre) * kDegToRad);
        if (P.y < Centre.y) a = static_cast<double>(kTwoPi - a);
        return a;
    };
    StartAngle = direction(P1);
    EndAngle = direction(P2);
    // Example: start 3*pi/2 and end pi/2 become 3*pi/2 to 5*pi/2, a counter-clockwise half turn.
    if (EndAngle < StartAngle) EndAngle = static_cast<double>(EndAngle + kTwoPi);
}

TPoint3DList BulgeOutline(const TPointList& Vertices, const TBulgelist* Bulges, int32_t Flags) {
    TPoint3DList out;
    if (Vertices.empty()) return out;
    const size_t n = Vertices.size();
    auto bulgeAt = [&](size_t i) { return (Bulges != nullptr && i < Bulges->size()) ? (*Bulges)[i] : 0.0; };
    auto addSegment = [&](const TPoint3D& a, const TPoint3D& b, double bulge) {
        // A straight segment appends only b, because its start is already in the list from the
        // first vertex or the previous segment.
        if (bulge == 0) {
            out.Add(b);
            return;
        }
        TPoint3D centre;
        double radius = 0, startAngle = 0, endAngle = 0;
        ArcFromBulge(a, b, centre, bulge, radius);
        if (bulge > 0) {
            ArcAnglesFromCentre(centre, a, b, endAngle, startAngle);
            out.AddList(CentredArcPoints(centre, radius, startAngle, endAngle));
        } else {
            // A negative bulge runs clockwise from a to b. The counter-clockwise arc from b to a
            // is built instead and appended in reverse, so the outline still proceeds from a to b.
            ArcAnglesFromCentre(centre, b, a, endAngle, startAngle);
            const TPoint3DList arc = CentredArcPoints(centre, radius, startAngle, endAngle);
            for (int32_t i = arc.Count - 1; i >= 0; --i) {
                TPoint3D p;
                arc.GetItem(i, p);
                out.Add(p);
            }
        }
    };
    out.Add(Vertices[0]);
    for (size_t i = 0; i + 1 < n; ++i) addSegment(Vertices[i], Vertices[i + 1], bulgeAt(i));
    // Closing uses the last vertex's bulge for the edge back to the first vertex.
    if (Flags & 1) addSegment(Vertices[n - 1], Vertices[0], bulgeAt(n - 1));
    return out;
}

bool PointInRectPixels(const TPoint& P, const TPoint& R1, const TPoint& R2) {
    TPoint tl, br;
    NormalizeRect(R1, R2, tl, br);
    return P.X >= tl.X && P.X <= br.X && P.Y >= tl.Y && P.Y <= br.Y;
}

bool SegmentInRect(const TPoint& A, const TPoint& B, const TPoint& TopLeft, const TPoint& BottomRight) {
    auto inside = [&](const TPoint& P) {
        // The corners are used as given, not sorted, so TopLeft must hold the smaller coordinates;
        // otherwise no point counts as inside.
        return P.X >= TopLeft.X && P.X < BottomRight.X && P.Y >= TopLeft.Y && P.Y < BottomRight.Y;
    };
    return inside(A) && inside(B);
}

bool SegmentCrossesRect(const TPoint& A, const TPoint& B, const TPoint& R1, const TPoint& R2) {
    TPoint mn, mx;
    NormalizeRect(R1, R2, mn, mx);
    // Bounding boxes are rejected first, with edges inclusive; whatever remains is tested against
    // the carrying line.
    if (std::max(A.X, B.X) < mn.X || std::min(A.X, B.X) > mx.X) return false;
    if (std::max(A.Y, B.Y) < mn.Y || std::min(A.Y, B.Y) > mx.Y) return false;
    const double dx = double(B.X) - A.X;
    const double dy = double(B.Y) - A.Y;
    auto yAt = [&](int32_t x) { return static_cast<double>(A.Y + (Extended(x) - A.X) * dy / dx); };
    auto xAt = [&](int32_t y) { return static_cast<double>(A.X + (Extended(y) - A.Y) * dx / dy); };
    // The line is tested at the left, top and right edges. A line meeting the rectangle meets its
    // boundary twice or at a corner, so three edges suffice. Example: A = (0, 5) and B = (10, 5)
    // against corners (2, 0) and (8, 10) give y = 5 at x = 2, so the answer is true.
    if (dx != 0) {
        const double y = yAt(mn.X);
        if (y >= mn.Y && y <= mx.Y) return true;
    }
    if (dy != 0) {
        // For a vertical segment only this test runs; x at the top edge is A.X, which the
        // rejection already placed in range, so the answer is true.
        const double x = xAt(mn.Y);
        if (x >= mn.X && x <= mx.X) return true;
    }
    if (dx != 0) {
        const double y = yAt(mx.X);
        if (y >= mn.Y && y <= mx.Y) return true;
    }
    // Only a segment of zero length reaches the point test.
    if (dx != 0 || dy != 0) return false;
    return PointInRectPixels(A, mn, mx);
}

bool PointInBox2D(const TPoint2D& P, const TBox2D& Box) {
    return Box.x1 <= P.x && P.x <= Box.x2 && Box.y1 <= P.y && P.y <= Box.y2;
}

bool PointInPolygon2D(const TPoint2D& P, const TPointList& Polygon) {
    bool inside = false;
    const size_t n = Polygon.size();
    // j trails i, starting at the last vertex, so the edge from the last to the first vertex
    // closes the polygon. An empty polygon answers false, because the loop never runs and the
    // wrapped n - 1 is never read.
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const TPoint3D& vi = Polygon[i];
        const TPoint3D& vj = Polygon[j];
        // The half-open span counts a vertex lying exactly at P.y for only one of its two edges,
        // and it skips horizontal edges.
        const bool spans = (vi.y <= P.y && P.y < vj.y) || (vj.y <= P.y && P.y < vi.y);
        if (!spans) continue;
        // Crossing x right of P, compared without division: the sense of the comparison
        // follows the sign of (vj.y - vi.y).
        const Extended lhs = (Extended(P.x) - vi.x) * (Extended(vj.y) - vi.y);
        const Extended rhs = (Extended(P.y) - vi.y) * (Extended(vj.x) - vi.x);
        // Example: for the square (0,0), (2,0), (2,2), (0,2) with P = (1,1), the edge from (2,0)
        // to (2,2) gives lhs 2 and rhs 0 with vj.y below vi.y, so lhs > rhs toggles. The edge from
        // (0,2) to (0,0) gives the same values with vj.y above, so it does not toggle, and P is
        // inside.
        const bool right = vj.y > vi.y ? lhs < rhs : lhs > rhs;
        if (right) inside = !inside;
    }
    return inside;
}

bool PointLeftOfLine(const TPoint3D& P, const TPoint3D& A, const TPoint3D& B) {
    if (P.z != 0 || A.z != 0 || B.z != 0) return false;
    // The cross product's z is positive when the offset from the foot to P turns counter-clockwise
    // from A->B; a point on the line has a zero offset and answers false.
    const TPoint3D cross = VecCross(VecSub3D(B, A), VecSub3D(P, PerpendicularFoot(P, A, B)));
    return cross.z > 0;
}
