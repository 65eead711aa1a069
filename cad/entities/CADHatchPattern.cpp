// Pattern generation of the hatch: each line family is placed just outside the boundary, its
// lines that cross the boundary are intersected with the boundary polygons, and the parts
// inside become line entities (continuous family) or dashes and dots (dashed family).
#include "cad/core/CADDocument.h"
#include "cad/entities/CADHatch.h"
#include "geometry/CADIntersections.h"
#include "geometry/CADPolygons.h"

#include <cmath>
#include <limits>

namespace {

// Length of the probe segment used by Meets, and the step along the lines for continuous families
// in the search.
constexpr double kProbe = 100;
// Angle tolerance for an offset parallel to the lines, also used as the smallest sine accepted in
// step 8.
constexpr double kAngleTol = 1e-8;
// Back-off step for continuous families in step 7; dashed families step by the dash period
// instead.
constexpr double kContinuousStep = 10.0;
// Marker meaning that no distance was found.
constexpr double kFar = 1.7e308;
// Caps on the search loops, on lines per family and on dashes per segment, so degenerate input
// ends with nothing added instead of looping.
constexpr int kMaxSearchSteps = 1001;
constexpr int kMaxLines = 1000;
constexpr int kMaxDashSteps = 1000;

TPoint3D Dir(double a) {
    return {std::cos(a), std::sin(a), 0};
}

TPoint3D Along(const TPoint3D& P, double a, double d) {
    return {P.x + std::cos(a) * d, P.y + std::sin(a) * d, 0};
}

// The integer part of a non-negative quotient taken in single precision; false when it is not
// finite or exceeds the integer range.
bool TruncQuotient(double a, double b, int64_t& out) {
    if (!(b > 0)) return false;
    const float q = static_cast<float>(a / b);
    if (!std::isfinite(q) || q < 0 || q >= 2147483647.0f) return false;
    out = static_cast<int64_t>(q);
    return true;
}

// State for one GeneratePattern call. Family overwrites the per-family fields each time, and Clip
// is a reference, so the clip polygon must outlive the run.
class TPatternRun {
public:
    TPatternRun(THatch_& H, const TPointList& Clip) : H(H), Clip(Clip) {}

    void Family(const THatchpatterndata& R);

private:
    THatch_& H;
    const TPointList& Clip;
    // O is the offset from one pattern line to the next, and Origin the base point that the search
    // steps move. Theta is the line angle, Phi the offset angle, OLen the offset length and T the
    // dash period.
    TPoint3D O{};
    TPoint3D Origin{};
    double Theta = 0, Phi = 0, OLen = 0, T = 0;
    bool Dashed = false;
    std::vector<double> Dashes;

    // Whether the probe from P in direction a meets the clip polygon.
    bool Meets(const TPoint3D& P, double a) const {
        TPoint3DList l;
        return LinePolygonPoints(P, Along(P, a, kProbe), Clip, l);
    }
    bool MeetsDir(const TPoint3D& P, const TPoint3D& D) const {
        TPoint3DList l;
        return LinePolygonPoints(P, VecAdd3D(P, D), Clip, l);
    }
    bool Inside(const TPoint3D& P) const { return PointInPolygon2D(TPoint2D{P.x, P.y}, Clip); }
    void AddLine(const TPoint3D& A, const TPoint3D& B) {
        H.PatternEntities->AddLine(1, false, 1.0, ZAxis3D, 0, A, B);
    }
    void AddDot(const TPoint3D& P) { H.PatternEntities->AddPoint(false, ZAxis3D, 1.0, 0, 0, P); }
    void Sort(TPointList& G) const;
    void EmitLineSegments(TPointList& G);
    void EmitDashedSegment(const TPoint3D& S, const TPoint3D& E);
};

// First drops each point that nearly equals its neighbour in input order. It then bubble-sorts by
// descending x, then y, so (1,0), (3,0), (2,5) becomes (3,0), (2,5), (1,0). Last, it reverses the
// whole list when G[1] is nearer than G[0] to the point X that LineLineClosest gives for this line
// and the offset line through Origin.
void TPatternRun::Sort(TPointList& G) const {
    for (size_t i = G.size(); i-- > 1;)
        if (PointsEqual3D(G[i], G[i - 1], kCoincidenceEps)) G.erase(G.begin() + static_cast<long>(i));
    for (size_t pass = 0; pass + 1 < G.size(); ++pass)
        for (size_t i = 0; i + 1 < G.size() - pass; ++i)
            if (G[i].x < G[i + 1].x || (G[i].x == G[i + 1].x && G[i].y < G[i + 1].y))
                std::swap(G[i], G[i + 1]);
    if (G.size() >= 2) {
        TPoint3D X;
        double s = 0, t = 0;
        if (LineLineClosest(G[0], G[1], Origin, VecAdd3D(Origin, O), false, X, s, t) &&
            Distance3D(G[1], X) < Distance3D(G[0], X))
            std::reverse(G.begin(), G.end());
    }
}

// One point gives a zero-length line, and two points give the whole span without an inside test.
// With more points, each consecutive pair is kept only when its midpoint is inside the clip, so
// spans over holes or outside are skipped.
void TPatternRun::EmitLineSegments(TPointList& G) {
    Sort(G);
    if (G.size() == 1) {
        AddLine(G[0], G[0]);
    } else if (G.size() == 2) {
        if (Dashed)
            EmitDashedSegment(G[0], G[1]);
        else
            AddLine(G[0], G[1]);
    } else {
        for (size_t i = 0; i + 1 < G.size(); ++i) {
            if (!Inside(Midpoint3D(G[i], G[i + 1]))) continue;
            if (Dashed)
                EmitDashedSegment(G[i], G[i + 1]);
            else
                AddLine(G[i], G[i + 1]);
        }
    }
}

// The dash phase is counted from a point outside the region. It starts where the segment's line
// meets the offset line through Origin, or at Origin when they do not meet, and steps back by
// whole periods while inside. d1 and d2 are the distances from there to S and E.
void TPatternRun::EmitDashedSegment(const TPoint3D& S, const TPoint3D& E) {
    TPoint3D p = Origin;
    {
        TPoint3D X;
        double s = 0, t = 0;
        if (LineLineClosest(S, E, Origin, VecAdd3D(Origin, O), false, X, s, t)) p = X;
    }
    for (int i = 0; i < kMaxSearchSteps && Inside(p); ++i) p = Along(p, Theta, -T);
    const double d1 = Distance3D(p, S), d2 = Distance3D(p, E);
    int64_t q = 0;
    if (!TruncQuotient(d1, T, q)) return;
    // Whole periods up to S; for example T = 4 and d1 = 10 give q = 2 and run = 8.
    double run = static_cast<double>(q) * T;
    // Forwards when the ray from the origin along the lines meets the perpendicular through the
    // first clip point.
    TPoint3D hit;
    const bool forward =
        !Clip.empty() && LineRayPoint(Clip[0], Along(Clip[0], Theta + kPi / 2, 1), Origin, Dir(Theta), hit);
    // Backwards, the walk goes the opposite way and reads the dash list from its last entry in
    // reverse.
    const double step = forward ? Theta : Theta + kPi;
    p = Along(p, step, run);
    const int n = static_cast<int>(Dashes.size());
    int index = forward ? 0 : n - 1;
    auto next = [&] { index = forward ? (index + 1) % n : (index + n - 1) % n; };
    // Walks dashes until passing S. A dash that straddles S yields a line from S to the dash end,
    // or to E when the dash also passes E.
    for (int i = 0; i < kMaxDashSteps && run < d1; ++i) {
        const double D = Dashes[static_cast<size_t>(index)];
        p = Along(p, step, std::fabs(D));
        run += std::fabs(D);
        if (run > d1 && D > 0) AddLine(run > d2 ? E : p, S);
        next();
    }
    // From S on to E, the last dash is cut at E. Zero entries become dots, and negative gaps add
    // nothing.
    for (int i = 0; i < kMaxDashSteps && run < d2; ++i) {
        const double D = Dashes[static_cast<size_t>(index)];
        const TPoint3D m = p;
        if (run + std::fabs(D) > d2)
            p = E;
        else
            p = Along(p, step, std::fabs(D));
        if (D == 0)
            AddDot(p);
        else if (D > 0)
            AddLine(m, p);
        run += std::fabs(D);
        next();
    }
}

// T is the sum of absolute dash lengths, so dashes {0.5, -0.25} give 0.75. A family with no dashes
// is continuous.
void TPatternRun::Family(const THatchpatterndata& R) {
    Theta = R.Angle;
    O = {R.OffsetX, R.OffsetY, 0};
    OLen = VecLength(O);
    Dashes = R.Dashes;
    T = 0;
    for (double d : Dashes) T += std::fabs(d);
    Dashed = !Dashes.empty();
    // A family without offset, or dashed with dashes of no length, has no lines.
    if (!(OLen > 0) || !std::isfinite(OLen) || (Dashed && !(T > 0)) || !std::isfinite(T) || Clip.empty())
        return;
    Phi = std::atan2(O.y, O.x);
    Origin = {R.BaseX, R.BaseY, 0};
    // False when the lines run along the offset, in either direction, within tolerance.
    const bool crossing = std::fabs(Theta - Phi) > kAngleTol && std::fabs(Theta - (Phi + kPi)) > kAngleTol;
    const double advance = Dashed ? T : kProbe;
    int guard = 0;
    // Step 1 moves by whole offsets until the line through Origin along Theta misses the clip.
    // Every search loop that reaches kMaxSearchSteps drops the family.
    if (crossing) {
        for (guard = 0; guard < kMaxSearchSteps && Meets(Origin, Theta); ++guard)
            Origin = VecAdd3D(Origin, O);
        if (guard == kMaxSearchSteps) return;
    }
    // Step 2 moves along the lines until the perpendicular through Origin misses the clip. It
    // steps by a period when dashed, so the dash phase is kept.
    for (guard = 0; guard < kMaxSearchSteps && Meets(Origin, Theta + kPi / 2); ++guard)
        Origin = Along(Origin, Theta, advance);
    if (guard == kMaxSearchSteps) return;
    // Step 3 moves back along the lines until the offset line through Origin misses the clip.
    if (crossing) {
        for (guard = 0; guard < kMaxSearchSteps && MeetsDir(Origin, O); ++guard)
            Origin = Along(Origin, Theta, -advance);
        if (guard == kMaxSearchSteps) return;
    }
    // Step 5: towards the boundary by whole offsets.
    {
        // A is the least distance from Origin to where its offset line meets the lines through
        // each clip vertex along Theta. Origin jumps by trunc(A/OLen) offsets, for example A = 23
        // and OLen = 5 give 4 offsets, or 20. The sign comes from whether the offset ray meets the
        // line through the last clip vertex.
        double A = kFar;
        for (const TPoint3D& Q : Clip) {
            TPoint3D X;
            double s = 0, t = 0;
            if (LineLineClosest(Q, Along(Q, Theta, 1), Origin, VecAdd3D(Origin, O), false, X, s, t))
                A = std::min(A, Distance3D(Origin, X));
        }
        if (A < kFar) {
            int64_t k = 0;
            if (!TruncQuotient(A, OLen, k)) return;
            TPoint3D hit;
            const bool plus = LineRayPoint(Clip.back(), Along(Clip.back(), Theta, 1), Origin, O, hit);
            Origin = VecAdd3D(Origin, VecScale(O, (plus ? 1.0 : -1.0) * static_cast<double>(k)));
        }
    }
    // Step 6: along the lines towards the boundary.
    {
        // A is the least distance from Origin to the feet of the clip vertices on its line. A
        // dashed family moves only by whole periods, so A = 11 and T = 4 move 8. The move goes
        // back when the last foot lies left of the perpendicular through Origin.
        double A = kFar;
        const TPoint3D ahead = Along(Origin, Theta, 1);
        for (const TPoint3D& Q : Clip)
            A = std::min(A, Distance3D(Origin, PerpendicularFoot(Q, Origin, ahead)));
        const TPoint3D lastFoot = PerpendicularFoot(Clip.back(), Origin, ahead);
        const bool back = PointLeftOfLine(lastFoot, Origin, Along(Origin, Theta + kPi / 2, 1));
        double move = A;
        if (Dashed) {
            int64_t k = 0;
            if (!TruncQuotient(A, T, k)) return;
            move = static_cast<double>(k) * T;
        }
        if (A < kFar) Origin = Along(Origin, Theta, back ? -move : move);
    }
    // Step 7: back off until neither line through the origin touches the boundary.
    {
        // Stepping forward once first makes the first tested position the one step 6 reached.
        const double s = Dashed ? T : kContinuousStep;
        Origin = Along(Origin, Theta, s);
        for (int i = 0; i < kMaxSearchSteps; ++i) {
            Origin = Along(Origin, Theta, -s);
            if (!Meets(Origin, Phi + kPi / 2) && !MeetsDir(Origin, O)) break;
        }
    }
    // Step 8: the band of the boundary across the family, as distances along the offset.
    const TPoint3D lineDir = Dir(Theta);
    // A and Hmax are the least and greatest distances of clip vertices from the line through
    // Origin. Dividing by the sine turns them into distances along the offset, so 3 and 9 with
    // sine 0.5 become 6 and 18.
    double A = kFar, Hmax = -1;
    for (const TPoint3D& Q : Clip) {
        const double d = DistanceToLine(Q, Origin, VecAdd3D(Origin, lineDir));
        A = std::min(A, d);
        Hmax = std::max(Hmax, d);
    }
    TPoint3D hit;
    // This chooses the sign of the offset steps: whether the offset ray from Origin meets the line
    // through Clip[0].
    const bool ahead = LineRayPoint(Clip[0], VecAdd3D(Clip[0], lineDir), Origin, O, hit);
    const double sine = std::fabs(CrossXY(lineDir, VecScale(O, 1 / OLen)));
    if (!(sine > kAngleTol)) return; // offset along the lines: no distinct lines
    A /= sine;
    Hmax /= sine;
    // Step 9: the lines.
    int64_t first = 0, count = 0;
    // With A = 6, Hmax = 18 and OLen = 5, first is 1 and count is 2, so lines k = 2 to 4 are made.
    // Going over kMaxLines drops the family.
    if (!TruncQuotient(A, OLen, first) || !TruncQuotient(Hmax - A, OLen, count)) return;
    if (count < 0 || count >= kMaxLines) return;
    TPoint3DList part;
    for (int64_t k = first + 1; k <= first + count + 1; ++k) {
        const TPoint3D L = VecAdd3D(Origin, VecScale(O, (ahead ? 1.0 : -1.0) * static_cast<double>(k)));
        TPointList G;
        // Each line meets every boundary polygon, not the merged clip, and all the hits together
        // are emitted. A line with no hits adds nothing.
        for (const TPointList& poly : H.BoundaryPolygons) {
            LinePolygonPoints(L, Along(L, Theta, kProbe), poly, part);
            for (int32_t i = 0; i < part.Count; ++i) G.push_back(part.Items[i]);
        }
        if (!G.empty()) EmitLineSegments(G);
    }
}

} // namespace

// Returns empty when there are no polygons, and a missing flag counts as 0.
TPointList THatch_::ClipPolygon() const {
    TPointList clip;
    const size_t n = BoundaryPolygons.size();
    if (n == 0) return clip;
    auto flag = [&](size_t i) { return i < PathTypeFlags.size() ? PathTypeFlags[i] : 0; };
    // The last polygon index carrying the bit, or 0 when none does, so styles 1 and 2 then fall
    // back to the first polygon.
    auto lastWith = [&](int32_t bit) {
        size_t found = 0;
        for (size_t i = 0; i < n; ++i)
            if (flag(i) & bit) found = i;
        return found;
    };
    switch (IslandStyle) {
    case 1: {
        // The last external polygon, followed by the last outermost one when that is a different
        // polygon.
        const size_t ext = lastWith(hpExternal), outer = lastWith(hpOutermost);
        clip = BoundaryPolygons[ext];
        if (outer != ext)
            clip.insert(clip.end(), BoundaryPolygons[outer].begin(), BoundaryPolygons[outer].end());
        break;
    }
    case 2:
        clip = BoundaryPolygons[lastWith(hpExternal)];
        break;
    default:
        // All polygons are joined in order. Then the last point of each polygon but the last is
        // appended, from the last-but-one back to the first: P0, P1, P2 give P0+P1+P2 followed by
        // the last point of P1, then of P0.
        for (const TPointList& p : BoundaryPolygons) clip.insert(clip.end(), p.begin(), p.end());
        if (n > 1)
            for (size_t i = n - 1; i-- > 0;)
                if (!BoundaryPolygons[i].empty()) clip.push_back(BoundaryPolygons[i].back());
        break;
    }
    return clip;
}

// The document's current color is 0 during generation and is restored by Restore's destructor on
// every exit. The list is cleared first, so the pattern is replaced, not added to. The clip is a
// local that outlives the run, which holds it by reference, and families run in PatternLines
// order.
void THatch_::GeneratePattern() {
    TCAD_Document* doc = PatternEntities->Document;
    const int16_t saved = doc ? doc->CurrentColor : 0;
    if (doc) doc->CurrentColor = 0;
    struct Restore {
        TCAD_Document* d;
        int16_t c;
        ~Restore() {
            if (d) d->CurrentColor = c;
        }
    } restore{doc, saved};
    PatternEntities->Clear();
    const TPointList clip = ClipPolygon();
    TPatternRun run(*this, clip);
    for (const THatchpatterndata& r : PatternLines) run.Family(r);
}
