/*
 * Helpers for the European concrete design checks: rounding and largest-magnitude picks, plane
 * angles, the product family read from the product's title, per-combination sums and centres of
 * the anchor forces, near-edge counts, projected cone areas, edge shear loads and projected edge
 * areas. Most functions take a combination index k and answer zero, an empty point or NoDistance
 * when k lies outside 0 to 2. The member's edges are placed from the first and last anchor in the
 * list: c1 at first.Y - C1, c2 at last.Y + C2, c3 at last.Z - C3 and c4 at first.Z + C4. Nothing
 * here keeps state; ProjectedAreaByRegions takes its work vectors from the caller so they can be
 * reused.
 */
#include "calc/calc_EUR_Unit.h"

#include "project/AnchorFamilyMarks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <numbers>
#include <string_view>
#include <vector>

namespace quelvo::calc {

// --- numbers ---------------------------------------------------------------------------

double MaxAbs3(double a, double b, double c) {
    // Keeps the sign of the value with the largest magnitude; a tie keeps the earlier one, so (-5,
    // 3, 5) gives -5.
    double r = a;
    if (std::fabs(b) > std::fabs(r)) r = b;
    if (std::fabs(c) > std::fabs(r)) r = c;
    return r;
}

double RoundHalfEven(double value) {
    double lower = std::floor(value);
    double diff = value - lower;
    // Only an exact half reaches the last line: 2.3 gives 2, 2.7 gives 3.
    if (diff < 0.5) return lower;
    if (diff > 0.5) return lower + 1.0;
    // An even lower bound stays and an odd one goes up: 2.5 gives 2 and 3.5 gives 4; for -2.5,
    // fmod(-3, 2) is -1, so it gives -2.
    return std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0;
}

void ThrowDistanceOutOfRange() {
    throw ECalcError("A distance is outside the integer range.");
}

void ThrowDivisionByZero(const char* what) {
    throw ECalcError(std::string("Division by zero: ") + what);
}

void ThrowInvalidResult(const char* what) {
    throw ECalcError(std::string("Invalid result: ") + what);
}

// --- 2D vectors ------------------------------------------------------------------------

void VectorDifference2D(const TPoint2D& a, const TPoint2D& b, TPoint2D& r) {
    r.x = a.x - b.x;
    r.y = a.y - b.y;
}

double Distance2D(const TPoint2D& a, const TPoint2D& b) {
    double dx = b.x - a.x;
    double dy = b.y - a.y;
    return std::sqrt(dx * dx + dy * dy);
}

// Angle in degrees at vertex c between the legs to a and b, by the law of cosines, so always
// within 0 to 180. A leg shorter than 1e-12 gives 0.
double AngleAtVertex(const TPoint2D& a, const TPoint2D& b, const TPoint2D& c) {
    double la = Distance2D(b, c);
    double lb = Distance2D(a, c);
    double lc = Distance2D(a, b);
    if (std::fabs(la) <= 1e-12 || std::fabs(lb) <= 1e-12) return 0.0;
    double cosGamma = (la * la + lb * lb - lc * lc) / (2.0 * la * lb);
    // Rounding can push the cosine slightly past ±1, where acos would answer NaN.
    cosGamma = std::clamp(cosGamma, -1.0, 1.0);
    double angle = std::acos(cosGamma) * 180.0 / std::numbers::pi;
    return angle == 360.0 ? 0.0 : angle;
}

// Direction of v from the +x axis in degrees, 0 up to 360: the angle at the origin between v and a
// point on +x, mirrored when v points below the axis. For v = (0, -1) the angle is 90, and 360 -
// 90 gives 270.
double DirectionAngle(const TPoint2D& v) {
    if (std::fabs(v.x) < 1e-8 && std::fabs(v.y) < 1e-8) return 0.0;
    double len = std::sqrt(v.x * v.x + v.y * v.y);
    // Any positive length on the +x axis gives the same angle; 1 keeps that reference leg above
    // the 1e-12 cutoff of AngleAtVertex.
    if (len < 1e-5) len = 1.0;
    double angle = AngleAtVertex(MakePoint2D(len, 0.0), v, MakePoint2D(0.0, 0.0));
    return v.y < 0.0 ? 360.0 - angle : angle;
}

// --- product ---------------------------------------------------------------------------

TProductFamily ProductFamily(const TCalcProduct& product) {
    // The title "name type", joined in room on the stack when it fits.
    std::array<char16_t, 128> room;
    std::u16string joined;
    std::u16string_view title;
    const size_t length = product.Name.size() + 1 + product.Type.size();
    // A title of up to 128 characters is joined in the stack array; a longer one gets its own
    // string.
    if (length <= room.size()) {
        char16_t* end = std::copy(product.Name.begin(), product.Name.end(), room.data());
        *end++ = u' ';
        std::copy(product.Type.begin(), product.Type.end(), end);
        title = std::u16string_view(room.data(), length);
    } else {
        joined = product.Name + u" " + product.Type;
        title = joined;
    }
    // The bonded marks are tested first, so a title holding both a bonded mark and the undercut
    // mark counts as Bonded.
    for (std::u16string_view bonded : AnchorFamilyMarks::Bonded)
        if (title.find(bonded) != std::u16string_view::npos) return TProductFamily::Bonded;
    if (title.find(AnchorFamilyMarks::Undercut) != std::u16string_view::npos) return TProductFamily::Wzq;
    return TProductFamily::Standard;
}

// --- per-combination values ------------------------------------------------------------

namespace {

double LoadingForce(const TCalcAnchor& a, int k, TLoadedBy by) {
    return by == TLoadedBy::Tension ? a.Tension[k] : a.Shear[k];
}

bool ValidK(int k) {
    return k >= 0 && k <= 2;
}

// The anchors' positions weighted by their tension or shear in combination k; none while
// the forces sum to no more than `zero` in size.
TPoint2D ForceWeightedPoint(const TCalcCase& c, int k, TLoadedBy by, double zero) {
    // Forces are summed with their signs, so opposite forces cancel both in the weights and in the
    // total.
    double sy = 0.0, sz = 0.0, sf = 0.0;
    for (const auto& a : c.Anchors) {
        const double f = LoadingForce(a, k, by);
        sy += a.Y * f;
        sz += a.Z * f;
        sf += f;
    }
    if (std::fabs(sf) <= zero) return {};
    return {sy / sf, sz / sf};
}

// The mean position of the anchors that `counts` picks; none when it picks none.
template <class TCounts> TPoint2D AnchorCentroid(const TCalcCase& c, TCounts counts) {
    double sy = 0.0, sz = 0.0;
    int n = 0;
    for (const auto& a : c.Anchors) {
        if (counts(a)) {
            sy += a.Y;
            sz += a.Z;
            ++n;
        }
    }
    // Divides by the count of picked anchors, not by their forces.
    if (n == 0) return {};
    return {sy / n, sz / n};
}

} // namespace

double MaxAnchorTension(const TCalcCase& c, int k) {
    double m = 0.0;
    if (!ValidK(k)) return m;
    // Starts from 0, so a combination whose tensions are all negative answers 0.
    for (const auto& a : c.Anchors) m = std::max(m, a.Tension[k]);
    return m;
}

double MaxAnchorShear(const TCalcCase& c, int k) {
    double m = 0.0;
    if (!ValidK(k)) return m;
    for (const auto& a : c.Anchors) m = std::max(m, std::fabs(a.Shear[k]));
    return m;
}

double SumAnchorTension(const TCalcCase& c, int k) {
    double s = 0.0;
    if (!ValidK(k)) return s;
    for (const auto& a : c.Anchors) s += a.Tension[k];
    return s;
}

double LoadShearResultant(const TCalcCase& c, int k) {
    if (!ValidK(k)) return 0.0;
    // Taken from the case's design loads, not from the anchor forces.
    double vy = c.Loads.Vy[k];
    double vz = c.Loads.Vz[k];
    return std::sqrt(vy * vy + vz * vz);
}

bool TorsionShearPresent(const TCalcCase& c, int k) {
    if (!ValidK(k)) return false;
    for (const auto& a : c.Anchors)
        if (std::fabs(a.TorsionShearY[k]) > 1e-8 || std::fabs(a.TorsionShearZ[k]) > 1e-8) return true;
    return false;
}

TPoint2D TensionResultantPoint(const TCalcCase& c, int k) {
    if (!ValidK(k)) return {};
    return ForceWeightedPoint(c, k, TLoadedBy::Tension, 1e-8);
}

TPoint2D TensionAnchorCentroid(const TCalcCase& c, int k) {
    if (!ValidK(k)) return {};
    return AnchorCentroid(c, [k](const TCalcAnchor& a) { return a.Tension[k] > 0.0; });
}

// For each edge, finds the nearest anchor loaded by `by` (force above 0), then counts the edges
// nearer than cCrN and keeps the largest such distance in CMax. An edge that no loaded anchor
// reaches keeps NoDistance.
TNearEdges NearEdgeCount(const TCalcCase& c, int k, TLoadedBy by, double cCrN) {
    TNearEdges result;
    if (!ValidK(k) || c.Anchors.empty()) return result;
    const auto& g = c.Geometry;
    const TCalcAnchor& first = c.Anchors.front();
    const TCalcAnchor& last = c.Anchors.back();
    int64_t dist[4] = {NoDistance, NoDistance, NoDistance, NoDistance};
    for (const auto& a : c.Anchors) {
        // The negated test also skips a NaN force.
        if (!(LoadingForce(a, k, by) > 0.0)) continue;
        // Signed offsets from the anchor to the four edges. With first.Y = 0, C1 = 100 and a.Y =
        // 50, the c1 offset is -150, which gives a distance of 150.
        const double p[4] = {(first.Y - g.C1) - a.Y, (last.Y + g.C2) - a.Y, (last.Z - g.C3) - a.Z,
                             (first.Z + g.C4) - a.Z};
        // Intended: ceiling before the magnitude (-149.6 reads 149), because the rule rounds towards +inf.
        for (int e = 0; e < 4; ++e) dist[e] = std::min<int64_t>(dist[e], std::llabs(CeilToInt(p[e])));
    }
    for (int e = 0; e < 4; ++e) {
        if (static_cast<double>(dist[e]) < cCrN) {
            ++result.Count;
            result.CMax = std::max(result.CMax, static_cast<double>(dist[e]));
        }
    }
    return result;
}

namespace {

// Grid coordinate from a value already scaled by 100: rounded, halves to even.
int64_t GridCoordinate(double scaled) {
    // The grid counts hundredths of a length unit, so each axis is multiplied by 100 before
    // rounding.
    double r = RoundHalfEven(scaled);
    // The bound keeps the coordinate, and the differences UnionCells multiplies, inside 64-bit
    // integers.
    if (!std::isfinite(r) || std::fabs(r) > 4.0e15) throw ECalcError("A coordinate is outside the grid.");
    return static_cast<int64_t>(r);
}

TGridBox MakeBox(int64_t ya, int64_t yb, int64_t za, int64_t zb) {
    // Orders each pair so that y0 <= y1 and z0 <= z1, whichever way the corners were given.
    if (ya > yb) std::swap(ya, yb);
    if (za > zb) std::swap(za, zb);
    return {ya, yb, za, zb};
}

// Number of cells covered by the union of the boxes, by coordinate compression. Counted in
// 128 bits: a cell block of a very large member can hold more cells than 64 bits do. ys and zs
// are work vectors.
__int128 UnionCells(const std::vector<TGridBox>& boxes, std::vector<int64_t>& ys, std::vector<int64_t>& zs) {
    ys.clear();
    zs.clear();
    ys.reserve(2 * boxes.size());
    zs.reserve(2 * boxes.size());
    for (const auto& b : boxes) {
        // A box left empty by clipping adds no split; its y0 >= y1 also keeps it from covering any
        // cell below.
        if (b.y0 >= b.y1 || b.z0 >= b.z1) continue;
        ys.push_back(b.y0);
        ys.push_back(b.y1);
        zs.push_back(b.z0);
        zs.push_back(b.z1);
    }
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    std::sort(zs.begin(), zs.end());
    zs.erase(std::unique(zs.begin(), zs.end()), zs.end());
    __int128 cells = 0;
    // The loops run over all cells against all boxes, so the work grows with the cube of the
    // loaded anchors.
    for (size_t i = 0; i + 1 < ys.size(); ++i) {
        for (size_t j = 0; j + 1 < zs.size(); ++j) {
            for (const auto& b : boxes) {
                if (b.y0 <= ys[i] && ys[i + 1] <= b.y1 && b.z0 <= zs[j] && zs[j + 1] <= b.z1) {
                    cells += static_cast<__int128>(ys[i + 1] - ys[i]) * (zs[j + 1] - zs[j]);
                    break;
                }
            }
        }
    }
    return cells;
}

} // namespace

// Does the same as the overload below with a fresh scratch, so its vectors are not reused between
// calls.
double ProjectedAreaByRegions(const TCalcCase& c, int k, TLoadedBy by, double s) {
    TAreaScratch scratch;
    return ProjectedAreaByRegions(c, k, by, s, scratch);
}

// Area of the union of squares of side s centred on each anchor loaded by `by`, clipped to the
// member's edges. One square unit is 10,000 cells, and the factor 1e-6 turns it into 0.01. A
// single unclipped anchor with s = 300 therefore gives 9e8 cells, that is 900, or s²/100.
double ProjectedAreaByRegions(const TCalcCase& c, int k, TLoadedBy by, double s, TAreaScratch& scratch) {
    // An empty anchor list fails the case even when k is out of range.
    if (c.Anchors.empty()) throw ECalcError("The anchor list holds no anchor.");
    if (!ValidK(k)) return 0.0;
    const auto& g = c.Geometry;
    const TCalcAnchor& first = c.Anchors.front();
    const TCalcAnchor& last = c.Anchors.back();
    const TGridBox clip = MakeBox(
        GridCoordinate(100.0 * first.Y - 100.0 * g.C1), GridCoordinate(100.0 * last.Y + 100.0 * g.C2),
        GridCoordinate(100.0 * last.Z - 100.0 * g.C3), GridCoordinate(100.0 * first.Z + 100.0 * g.C4));
    std::vector<TGridBox>& boxes = scratch.Boxes;
    boxes.clear();
    boxes.reserve(c.Anchors.size());
    for (const auto& a : c.Anchors) {
        if (!(LoadingForce(a, k, by) > 0.0)) continue;
        const double h = 100.0 * s / 2.0;
        TGridBox b = MakeBox(GridCoordinate(100.0 * a.Y - h), GridCoordinate(100.0 * a.Y + h),
                             GridCoordinate(100.0 * a.Z - h), GridCoordinate(100.0 * a.Z + h));
        // A square reaching past an edge is cut at it; a square wholly outside becomes empty and
        // adds nothing.
        b.y0 = std::max(b.y0, clip.y0);
        b.y1 = std::min(b.y1, clip.y1);
        b.z0 = std::max(b.z0, clip.z0);
        b.z1 = std::min(b.z1, clip.z1);
        boxes.push_back(b);
    }
    return static_cast<double>(UnionCells(boxes, scratch.Ys, scratch.Zs)) * 1e-6;
}

// --- concrete edge ---------------------------------------------------------------------

namespace {

// Anchor numbers 1 to 8 as a set, bit n - 1 for anchor n.
constexpr uint8_t AnchorSet(std::initializer_list<int32_t> numbers) {
    // Anchor 1 sets bit 0, so {2, 4} gives 0b1010.
    uint8_t bits = 0;
    for (int32_t n : numbers) bits = static_cast<uint8_t>(bits | (1u << (n - 1)));
    return bits;
}

struct TTakesPartRow {
    // Only the first CodeCount entries of Codes hold layout codes.
    std::array<int32_t, 3> Codes;
    int CodeCount;
    std::array<uint8_t, 4> Excluded; // c1, c2, c3, c4
};

// Anchor numbers whose shear along the edge does not count, by layout code.
// Codes 8 and 17 list the same numbers as 7 and 16 although their anchors stand in
// three columns of two: kept as the design method has always computed them.
constexpr TTakesPartRow TakesPartTable[] = {
    {{2, 11, 21}, 3, {AnchorSet({2}), AnchorSet({1}), AnchorSet({}), AnchorSet({})}},
    {{3, 12, 22}, 3, {AnchorSet({}), AnchorSet({}), AnchorSet({1}), AnchorSet({2})}},
    {{4}, 1, {AnchorSet({2, 3}), AnchorSet({1, 2}), AnchorSet({}), AnchorSet({})}},
    {{5}, 1, {AnchorSet({}), AnchorSet({}), AnchorSet({1, 2}), AnchorSet({2, 3})}},
    {{6, 13, 23}, 3, {AnchorSet({2, 4}), AnchorSet({1, 3}), AnchorSet({1, 2}), AnchorSet({3, 4})}},
    {{7, 16},
     2,
     {AnchorSet({2, 4, 6}), AnchorSet({1, 3, 5}), AnchorSet({1, 2, 3, 4}), AnchorSet({3, 4, 5, 6})}},
    {{8, 17},
     2,
     {AnchorSet({2, 4, 6}), AnchorSet({1, 3, 5}), AnchorSet({1, 2, 3, 4}), AnchorSet({3, 4, 5, 6})}},
    {{14, 24}, 2, {AnchorSet({3}), AnchorSet({2}), AnchorSet({1}), AnchorSet({2, 3})}},
    {{15, 25}, 2, {AnchorSet({2}), AnchorSet({1}), AnchorSet({1, 2}), AnchorSet({3})}},
};

// The row of the layout code; nullptr when no row lists it.
const TTakesPartRow* TakesPartRowOf(int32_t layoutCode) {
    // The first row that lists the code wins.
    for (const auto& row : TakesPartTable)
        for (int i = 0; i < row.CodeCount; ++i)
            if (row.Codes[size_t(i)] == layoutCode) return &row;
    return nullptr;
}

bool TakesPartIn(const TTakesPartRow* row, int edge, int32_t anchorNumber) {
    // An unknown layout, an edge outside 0 to 3 or an anchor number outside 1 to 8 all take part,
    // so only the listed numbers are ever left out.
    if (edge < 0 || edge > 3 || row == nullptr) return true;
    if (anchorNumber < 1 || anchorNumber > 8) return true;
    return ((row->Excluded[size_t(edge)] >> (anchorNumber - 1)) & 1u) == 0;
}

// Edge bits of geometry 120 per edge: left 0, right 1, bottom 3, top 2.
constexpr int EdgeBit[4] = {0, 1, 3, 2};

bool HasEdge(const TCalcGeometry& g, int edge) {
    return (g.EdgeFlags >> EdgeBit[edge]) & 1;
}

bool Bit(int32_t mask, int bit) {
    return (static_cast<uint32_t>(mask) >> bit) & 1u;
}

} // namespace

bool AnchorTakesPart(int edge, int32_t anchorNumber, int32_t layoutCode) {
    if (edge < 0 || edge > 3) return true;
    return TakesPartIn(TakesPartRowOf(layoutCode), edge, anchorNumber);
}

// Sums the anchors' shear across the edge into sumP and along it into sumQ, including the torsion
// shear. Answers the size of the resultant in v and its angle in alpha, from 0 to 180.
void EdgeShearLoad(const TCalcCase& c, int k, int edge, double& v, double& alpha) {
    double sumP = 0.0, sumQ = 0.0;
    const bool acrossY = edge == EdgeC1 || edge == EdgeC2;
    if (ValidK(k)) {
        const double design = acrossY ? c.Loads.Vy[k] : c.Loads.Vz[k];
        // A design load of exactly 0 counts as upper for c1 and c3 but not for c2 and c4.
        const bool upper = (edge == EdgeC1 || edge == EdgeC3) ? design >= 0.0 : design > 0.0;
        const TTakesPartRow* row = TakesPartRowOf(c.Geometry.LayoutCode);
        for (const auto& a : c.Anchors) {
            const double sAcross = acrossY ? a.ShearY[k] : a.ShearZ[k];
            const double tAcross = acrossY ? a.TorsionShearY[k] : a.TorsionShearZ[k];
            const double sAlong = acrossY ? a.ShearZ[k] : a.ShearY[k];
            const double tAlong = acrossY ? a.TorsionShearZ[k] : a.TorsionShearY[k];
            // Torsion shear is never let to point against the chosen side: an upper side takes at
            // least |t|, and the other side at most -|t|.
            sumP += upper ? std::max(std::fabs(tAcross), sAcross + tAcross)
                          : std::min(-std::fabs(tAcross), sAcross + tAcross);
            // Along the edge, only anchors the layout's table leaves in are counted.
            if (TakesPartIn(row, edge, a.Number)) sumQ += sAlong + tAlong;
        }
    }
    v = std::sqrt(sumP * sumP + sumQ * sumQ);
    const TPoint2D resultant = acrossY ? MakePoint2D(sumP, sumQ) : MakePoint2D(sumQ, sumP);
    // Turns the direction so that 0 means the resultant points at the edge. For c1 a resultant
    // along -Y has direction 180; adding 180 gives 360, which wraps to 0. A resultant along +Y
    // gives 180.
    static constexpr double Offset[4] = {180.0, 0.0, 90.0, 270.0};
    double a = DirectionAngle(resultant) + Offset[edge];
    if (a < 0.0) a += 360.0;
    if (a >= 360.0) a -= 360.0;
    // Folds the angle onto 0 to 180, so both sides of the edge's normal read alike.
    if (a > 180.0) a = 360.0 - a;
    alpha = a;
}

// Spread in Y and in Z of the anchors with a nonzero shear; (0, 0) when none has one.
std::pair<double, double> ShearAnchorExtent(const TCalcCase& c, int k) {
    if (!ValidK(k)) return {0.0, 0.0};
    double minY = 2147483647.0, minZ = 2147483647.0;
    double maxY = -2147483647.0, maxZ = -2147483647.0;
    bool any = false;
    for (const auto& a : c.Anchors) {
        if (a.Shear[k] == 0.0) continue;
        any = true;
        minY = std::min(minY, a.Y);
        minZ = std::min(minZ, a.Z);
        maxY = std::max(maxY, a.Y);
        maxZ = std::max(maxZ, a.Z);
    }
    if (!any) return {0.0, 0.0};
    return {maxY - minY, maxZ - minZ};
}

double EdgeProjectedArea(const TCalcCase& c, int k, const std::string& edgeName, int32_t cEff, int32_t t,
                         int32_t u, int32_t v, int32_t w) {
    if (edgeName == "c1") return EdgeProjectedArea(c, k, EdgeC1, cEff, t, u, v, w);
    if (edgeName == "c2") return EdgeProjectedArea(c, k, EdgeC2, cEff, t, u, v, w);
    if (edgeName == "c3") return EdgeProjectedArea(c, k, EdgeC3, cEff, t, u, v, w);
    if (edgeName == "c4") return EdgeProjectedArea(c, k, EdgeC4, cEff, t, u, v, w);
    // A name other than c1 to c4 gives an area of 0.
    return 0.0;
}

double EdgeProjectedArea(const TCalcCase& c, int k, int edge, int32_t cEff, int32_t t, int32_t u, int32_t v,
                         int32_t w) {
    if (edge < EdgeC1 || edge > EdgeC4) return 0.0;
    return EdgeProjectedArea(c, ShearAnchorExtent(c, k), edge, cEff, t, u, v, w);
}

double EdgeProjectedArea(const TCalcCase& c, const std::pair<double, double>& extent, int edge, int32_t cEff,
                         int32_t t, int32_t u, int32_t v, int32_t w) {
    if (edge < EdgeC1 || edge > EdgeC4) return 0.0;
    const auto& g = c.Geometry;
    const double c15 = 1.5 * cEff;
    const bool acrossY = edge == EdgeC1 || edge == EdgeC2;
    // Side parts: for c1 and c2 the c3 and c4 sides, for c3 and c4 the c1 and c2 sides.
    double side1 = acrossY ? std::min(c15, static_cast<double>(v)) : std::min(c15, static_cast<double>(t));
    double side2 = acrossY ? std::min(c15, static_cast<double>(w)) : std::min(c15, static_cast<double>(u));

    // Multiplied in 64 bits, so a large cEff cannot overflow int32 before the conversion.
    const double c3x = static_cast<double>(3 * static_cast<int64_t>(cEff));
    const double c6x = static_cast<double>(6 * static_cast<int64_t>(cEff));
    const auto [ey, ez] = extent;
    const int32_t m = g.SlottedMask;
    const double sy1 = g.SpacingY1;
    double width = 0.0;
    switch (g.LayoutCode) {
    case 2:
    case 11:
    case 21:
        width = acrossY ? 0.0 : std::min(c3x, ey);
        break;
    case 3:
    case 12:
    case 22:
        width = acrossY ? std::min(c3x, ez) : 0.0;
        break;
    case 4:
        width = acrossY ? 0.0 : std::min(c6x, ey);
        break;
    case 5:
        width = acrossY ? std::min(c6x, ez) : 0.0;
        break;
    case 6:
    case 13:
    case 23:
        if (acrossY) {
            bool allSlotted = true;
            for (int n = 1; n <= 4; ++n)
                if (!Bit(m, n - 1) && !Bit(m, n + 5)) allSlotted = false;
            width = allSlotted ? 0.0 : std::min(c3x, ez);
        } else {
            width = std::min(c3x, ey);
        }
        break;
    case 7:
    case 16:
        width = acrossY ? std::min(c6x, ez) : std::min(c3x, ey);
        break;
    case 8:
    case 17:
        width = acrossY ? std::min(c3x, ez) : std::min(c6x, ey);
        break;
    case 14:
    case 24:
        if (edge == EdgeC3)
            width = (Bit(m, 7) && Bit(m, 8)) ? 0.0 : std::min(c3x, sy1);
        else if (edge == EdgeC4)
            width = Bit(m, 6) ? std::min(c3x, sy1) : 0.0;
        break;
    case 15:
    case 25:
        if (edge == EdgeC3)
            width = Bit(m, 8) ? std::min(c3x, sy1) : 0.0;
        else if (edge == EdgeC4)
            width = (Bit(m, 6) && Bit(m, 7)) ? 0.0 : std::min(c3x, sy1);
        break;
    case 100:
        // Layout 100 narrows one side part to half the first spacing instead of adding a middle
        // width.
        if (acrossY)
            side1 = std::min(side1, 0.5 * g.SpacingY1);
        else
            side2 = std::min(side2, 0.5 * g.SpacingZ1);
        break;
    default:
        break;
    }
    const double height = std::min(c15, static_cast<double>(g.MemberThickness));
    return (side1 + width + side2) * height * 0.01;
}

// Distance from the given edge, when the member has it, to the nearest anchor with a shear above
// 1e-12 in size. It is the edge distance plus the anchor's offset from the anchor that edge is
// measured from, rounded up.
int32_t NearestShearAnchorDistance(const TCalcCase& c, int k, int edge) {
    if (!ValidK(k) || edge < 0 || edge > 3 || c.Anchors.empty()) return NoDistance;
    const auto& g = c.Geometry;
    // A member without this edge answers NoDistance, as does a combination without any shear
    // anchor.
    if (!HasEdge(g, edge)) return NoDistance;
    const TCalcAnchor& first = c.Anchors.front();
    const TCalcAnchor& last = c.Anchors.back();
    int64_t best = NoDistance;
    for (const auto& a : c.Anchors) {
        if (std::fabs(a.Shear[k]) <= 1e-12) continue;
        double d = 0.0;
        switch (edge) {
        case EdgeC1:
            d = g.C1 + std::fabs(a.Y - first.Y);
            break;
        case EdgeC2:
            d = g.C2 + std::fabs(a.Y - last.Y);
            break;
        case EdgeC3:
            d = g.C3 + std::fabs(a.Z - last.Z);
            break;
        default:
            d = g.C4 + std::fabs(a.Z - first.Z);
            break;
        }
        best = std::min(best, CeilToInt(d));
    }
    return static_cast<int32_t>(best);
}

TPoint2D ShearLoadCentre(const TCalcCase& c, int k) {
    if (!ValidK(k)) return {};
    // Weighted by the signed shear with a zero band of 1e-12, tighter than the 1e-8 of the tension
    // point.
    return ForceWeightedPoint(c, k, TLoadedBy::Shear, 1e-12);
}

TPoint2D ShearAnchorCentroid(const TCalcCase& c, int k) {
    if (!ValidK(k)) return {};
    return AnchorCentroid(c, [k](const TCalcAnchor& a) { return a.Shear[k] != 0.0; });
}

TPoint2D ShearEccentricity(const TCalcCase& c, int k) {
    const TPoint2D centre = ShearLoadCentre(c, k);
    const TPoint2D centroid = ShearAnchorCentroid(c, k);
    // Distance per axis between the shear's centre and the shear anchors' centroid, without sign.
    return {std::fabs(centre.x - centroid.x), std::fabs(centre.y - centroid.y)};
}

double EdgePsiUcrV(const TCalcMaterial& m) {
    // Uncracked concrete takes 1.4 whatever the edge reinforcement. Cracked concrete takes 1.4 for
    // code 3, 1.2 for code 2 and 1.0 otherwise.
    if (!m.Cracked) return 1.4;
    if (m.EdgeReinforcement == 3) return 1.4;
    if (m.EdgeReinforcement == 2) return 1.2;
    return 1.0;
}

} // namespace quelvo::calc
