#pragma once
// Shared helpers of the design checks: per-anchor maxima and sums of one load combination,
// tension points, distances to the concrete edges, projected areas, the shear towards an
// edge and the small 2D vector helpers. All are plain functions over a TCalcCase.

#include "calc/CalcCase.h"
#include "geometry/CADGeometry.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// 2D points and vectors of the checks are the geometry library's TPoint2D, built with
// MakePoint2D: x is the plate's y, y the plate's z.

namespace quelvo::calc {

constexpr int32_t NoDistance = 2147483647;

// Product family of the anchor type: decides the cone and splitting variants.
enum class TProductFamily { Standard, Bonded, Wzq };

// Which force of a combination marks an anchor as loaded.
enum class TLoadedBy { Tension, Shear };

// Concrete edges 0..3: c1 left, c2 right, c3 bottom, c4 top.
enum TEdge : int { EdgeC1 = 0, EdgeC2 = 1, EdgeC3 = 2, EdgeC4 = 3 };

// --- numbers ---------------------------------------------------------------------------
// Of three doubles the one with the largest magnitude, sign kept; ties to the earlier one.
double MaxAbs3(double a, double b, double c);
// Nearest integer, halves to the even neighbour.
double RoundHalfEven(double value);

// The failures of the checked helpers below, raised out of line.
[[noreturn]] void ThrowDistanceOutOfRange();
[[noreturn]] void ThrowDivisionByZero(const char* what);
[[noreturn]] void ThrowInvalidResult(const char* what);

// Ceiling as an integer; fails the calculation for values outside the 32-bit range.
inline int64_t CeilToInt(double value) {
    double r = std::ceil(value);
    if (!std::isfinite(r) || r < -2147483648.0 || r > 2147483647.0) ThrowDistanceOutOfRange();
    return static_cast<int64_t>(r);
}
// a / b; fails the calculation on a zero divisor or a result that is not finite.
inline double CheckedDiv(double a, double b, const char* what) {
    if (b == 0.0 || std::isnan(b)) ThrowDivisionByZero(what);
    double r = a / b;
    if (!std::isfinite(r)) ThrowInvalidResult(what);
    return r;
}
// Fails the calculation when value is not finite; answers value.
inline double CheckedFinite(double value, const char* what) {
    if (!std::isfinite(value)) ThrowInvalidResult(what);
    return value;
}

// --- 2D vectors ------------------------------------------------------------------------
void VectorDifference2D(const TPoint2D& a, const TPoint2D& b, TPoint2D& r);
double Distance2D(const TPoint2D& a, const TPoint2D& b);
// Angle in degrees at C between the directions to A and to B.
double AngleAtVertex(const TPoint2D& a, const TPoint2D& b, const TPoint2D& c);
// Direction of V in degrees, 0 to below 360, from +y towards +z.
double DirectionAngle(const TPoint2D& v);

// --- product ---------------------------------------------------------------------------
TProductFamily ProductFamily(const TCalcProduct& product);

// --- per-combination values ------------------------------------------------------------
double MaxAnchorTension(const TCalcCase& c, int k);
double MaxAnchorShear(const TCalcCase& c, int k);
double SumAnchorTension(const TCalcCase& c, int k);
double LoadShearResultant(const TCalcCase& c, int k);
bool TorsionShearPresent(const TCalcCase& c, int k);
TPoint2D TensionResultantPoint(const TCalcCase& c, int k);
TPoint2D TensionAnchorCentroid(const TCalcCase& c, int k);

struct TNearEdges {
    int Count = 0;
    double CMax = 0.0;
};
// Edges closer than cCrN to the loaded anchors, and the largest of those distances.
TNearEdges NearEdgeCount(const TCalcCase& c, int k, TLoadedBy by, double cCrN);
// A cell block [y0, y1) × [z0, z1) on the 0.01 mm grid.
struct TGridBox {
    int64_t y0, y1, z0, z1;
};
// Work vectors of the projected area: one set serves any number of areas in turn, so that
// areas after the first allocate nothing.
struct TAreaScratch {
    std::vector<TGridBox> Boxes;
    std::vector<int64_t> Ys, Zs;
};
// Area in cm² of the union of squares of side s around the loaded anchors, clipped to
// the edge lines; exact on the 0.01 mm grid. Fails for an anchor list without anchors.
double ProjectedAreaByRegions(const TCalcCase& c, int k, TLoadedBy by, double s);
// The same with the caller's work vectors.
double ProjectedAreaByRegions(const TCalcCase& c, int k, TLoadedBy by, double s, TAreaScratch& scratch);

// --- concrete edge ---------------------------------------------------------------------
bool AnchorTakesPart(int edge, int32_t anchorNumber, int32_t layoutCode);
// Shear towards the edge (N, not negative) and its load angle in degrees (0 to 180).
void EdgeShearLoad(const TCalcCase& c, int k, int edge, double& v, double& alpha);
// Extent (y, z) of the shear-loaded anchors.
std::pair<double, double> ShearAnchorExtent(const TCalcCase& c, int k);
// Projected area A_c,V in cm² of edge "c1".."c4"; any other name gives 0.
double EdgeProjectedArea(const TCalcCase& c, int k, const std::string& edgeName, int32_t cEff, int32_t t,
                         int32_t u, int32_t v, int32_t w);
// The same for edge 0..3 (EdgeC1..EdgeC4); any other edge gives 0.
double EdgeProjectedArea(const TCalcCase& c, int k, int edge, int32_t cEff, int32_t t, int32_t u, int32_t v,
                         int32_t w);
// The same with ShearAnchorExtent of the combination already found.
double EdgeProjectedArea(const TCalcCase& c, const std::pair<double, double>& extent, int edge, int32_t cEff,
                         int32_t t, int32_t u, int32_t v, int32_t w);
// Distance (mm, rounded up) of the nearest shear-loaded anchor to the edge.
int32_t NearestShearAnchorDistance(const TCalcCase& c, int k, int edge);
TPoint2D ShearLoadCentre(const TCalcCase& c, int k);
TPoint2D ShearAnchorCentroid(const TCalcCase& c, int k);
// (|e_V,y|, |e_V,z|).
TPoint2D ShearEccentricity(const TCalcCase& c, int k);
double EdgePsiUcrV(const TCalcMaterial& m);

} // namespace quelvo::calc
