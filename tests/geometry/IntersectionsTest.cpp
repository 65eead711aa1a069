// Intersection primitives: one table of cases, each with the points as worked out by hand.
#include "geometry/CADIntersections.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

// The unit normal of the XY plane, used for most of the circles and arcs below.
constexpr TPoint3D Z{0, 0, 1};
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kPiD = 3.141592653589793;
const double kR2 = 7.0710678118654755; // 10 / sqrt(2)

// name labels the case through SCOPED_TRACE, run fills the list and returns the function's result,
// and points is the expected list content in order.
struct Row {
    std::string name;
    std::function<bool(TPoint3DList&)> run;
    bool result;
    std::vector<TPoint3D> points;
};

// The lambdas capture nothing, so every call builds a fresh table with independent cases.
std::vector<Row> Rows() {
    return {
        {"line tangent to a circle gives the touching point twice",
         [](TPoint3DList& l) {
             // Along y = 5 the circle x² + 25 = 25 has a double root at x = 0, so the touching
             // point is reported twice, as equal entries.
             return LineCirclePoints({-10, 5, 0}, {20, 0, 0}, {0, 0, 0}, 5, Z, true, l);
         },
         true,
         {{0, 5, 0}, {0, 5, 0}}},
        {"segment ending on the circle keeps that end only",
         [](TPoint3DList& l) {
             // The point is start + t·direction: t = 1 reaches (-5, 0, 0) on the circle, while the
             // other root x = 5 lies at t = 3, outside the bounded segment.
             return LineCirclePoints({-10, 0, 0}, {5, 0, 0}, {0, 0, 0}, 5, Z, true, l);
         },
         true,
         {{-5, 0, 0}}},
        {"unbounded line through the circle gives both points, X1 first",
         [](TPoint3DList& l) {
             // Unbounded, both roots are kept, the one at x = 5 listed first.
             return LineCirclePoints({-10, 0, 0}, {5, 0, 0}, {0, 0, 0}, 5, Z, false, l);
         },
         true,
         {{5, 0, 0}, {-5, 0, 0}}},
        {"line missing the circle",
         [](TPoint3DList& l) {
             // The line passes 6 from the centre, more than the radius 5.
             return LineCirclePoints({-10, 6, 0}, {20, 0, 0}, {0, 0, 0}, 5, Z, true, l);
         },
         false,
         {}},
        {"segment piercing the plane on the circle beyond its ends",
         [](TPoint3DList& l) {
             // The segment (5, 0, 10) moving along (0, 0, 1) reaches z = 0 only at t = -10, yet
             // the point is returned with the bound flag set, so a line crossing the circle's
             // plane is judged only by where it meets the plane.
             return LineCirclePoints({5, 0, 10}, {0, 0, 1}, {0, 0, 0}, 5, Z, true, l);
         },
         true,
         {{5, 0, 0}}},
        {"segment piercing the plane off the circle",
         [](TPoint3DList& l) {
             // The plane is crossed at (4, 0, 0), which is 4 from the centre rather than 5.
             return LineCirclePoints({4, 0, 10}, {0, 0, 1}, {0, 0, 0}, 5, Z, true, l);
         },
         false,
         {}},
        {"circle with the opposite normal: points in world coordinates",
         [](TPoint3DList& l) {
             // The expected points show that the centre is read in the circle's own axes: with
             // normal (0, 0, -1) the local x runs along world -x, so the centre is at world (-3,
             // 0, 0) and the crossings are -2 and -4.
             return LineCirclePoints({-10, 0, 0}, {20, 0, 0}, {3, 0, 0}, 1, {0, 0, -1}, true, l);
         },
         true,
         {{-2, 0, 0}, {-4, 0, 0}}},
        {"line without direction yields nothing",
         [](TPoint3DList& l) {
             // A zero direction gives no line, so the result is false with an empty list.
             return LineCirclePoints({0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 5, Z, false, l);
         },
         false,
         {}},
        {"circle with NaN radius yields nothing",
         [](TPoint3DList& l) {
             // A NaN radius fails every comparison, so nothing is added.
             return LineCirclePoints({-10, 0, 0}, {20, 0, 0}, {0, 0, 0}, NAN, Z, true, l);
         },
         false,
         {}},
        {"arc 0..90 degrees keeps the crossing in the first quadrant",
         [](TPoint3DList& l) {
             // The diagonal meets the circle at ±(kR2, kR2); only the positive point lies in the
             // sweep from 0 to π/2.
             return LineArcPoints({-20, -20, 0}, {40, 40, 0}, {0, 0, 0}, 10, Z, 0, kHalfPi, true, l);
         },
         true,
         {{kR2, kR2, 0}}},
        {"arc with equal angles keeps every point of its circle",
         [](TPoint3DList& l) {
             // Equal start and end angles stand for the full circle.
             return LineArcPoints({-20, 0, 0}, {40, 0, 0}, {0, 0, 0}, 10, Z, 1, 1, true, l);
         },
         true,
         {{10, 0, 0}, {-10, 0, 0}}},
        {"arc 0..90 and a line through its missing half",
         [](TPoint3DList& l) {
             // The line y = -5 crosses at x = ±√75, both in the lower half and outside the 0 to 90
             // degree sweep, so nothing is kept.
             return LineArcPoints({-20, -5, 0}, {40, 0, 0}, {0, 0, 0}, 10, Z, 0, kHalfPi, true, l);
         },
         false,
         {}},
        {"counter-clockwise bulge arc (upper half) against a vertical line",
         [](TPoint3DList& l) {
             // The arc runs from (10, 0, 0) to (-10, 0, 0); a true last flag sweeps it
             // counter-clockwise over (0, 10, 0), and false sweeps it through (0, -10, 0).
             return LineChordArcPoints({0, -20, 0}, {0, 40, 0},
                                       MakeChordArc({0, 0, 0}, Z, 10, {10, 0, 0}, {-10, 0, 0}, true), true,
                                       l);
         },
         true,
         {{0, 10, 0}}},
        {"clockwise bulge arc (lower half) against a vertical line",
         [](TPoint3DList& l) {
             return LineChordArcPoints({0, -20, 0}, {0, 40, 0},
                                       MakeChordArc({0, 0, 0}, Z, 10, {10, 0, 0}, {-10, 0, 0}, false), true,
                                       l);
         },
         true,
         {{0, -10, 0}}},
        {"circles touching from outside",
         [](TPoint3DList& l) {
             // The centres are 5 apart, which equals 3 + 2, so the circles touch once, at (3, 0,
             // 0).
             return CircleCirclePoints({0, 0, 0}, Z, 3, {5, 0, 0}, Z, 2, l);
         },
         true,
         {{3, 0, 0}}},
        {"circles touching from inside",
         [](TPoint3DList& l) {
             // The centres are 2 apart, which equals 5 - 3, so the inner circle touches at (5, 0,
             // 0).
             return CircleCirclePoints({0, 0, 0}, Z, 5, {2, 0, 0}, Z, 3, l);
         },
         true,
         {{5, 0, 0}}},
        {"concentric circles of equal radius",
         [](TPoint3DList& l) {
             // Identical circles share every point, and the function reports none.
             return CircleCirclePoints({1, 1, 0}, Z, 5, {1, 1, 0}, Z, 5, l);
         },
         false,
         {}},
        {"small circle wholly inside a larger one",
         [](TPoint3DList& l) {
             // The centre distance 1 is below 5 - 1, so no crossing exists.
             return CircleCirclePoints({0, 0, 0}, Z, 5, {1, 0, 0}, Z, 1, l);
         },
         false,
         {}},
        {"crossing circles: the point right of C1->C2 first",
         [](TPoint3DList& l) {
             // a = (25 - 25 + 36) / 12 = 3 along C1→C2 and h = √(25 - 9) = 4 across; moving along
             // +x, the right side is -y, so (3, -4, 0) comes first.
             return CircleCirclePoints({0, 0, 0}, Z, 5, {6, 0, 0}, Z, 5, l);
         },
         true,
         {{3, -4, 0}, {3, 4, 0}}},
        {"zero circles at one centre yield no point",
         [](TPoint3DList& l) {
             return CircleCirclePoints({0, 0, 0}, Z, 0, {0, 0, 0}, Z, 0, l);
         },
         false,
         {}},
        {"circles in crossing planes, both through the common line twice",
         [](TPoint3DList& l) {
             // The planes z = 0 and x = 0 meet in the y axis, and both circles of radius 5 around
             // the origin pass through (0, ±5, 0).
             return CircleCirclePoints({0, 0, 0}, Z, 5, {0, 0, 0}, {1, 0, 0}, 5, l);
         },
         true,
         {{0, 5, 0}, {0, -5, 0}}},
        {"circles in crossing planes, only one common point",
         [](TPoint3DList& l) {
             // Read in the second circle's own axes, (3, 4, 0) with normal (1, 0, 0) is world (0,
             // 3, 4); of the first circle's points (0, ±5, 0) on the common y axis, only (0, 5, 0)
             // lies √20 from it.
             return CircleCirclePoints({0, 0, 0}, Z, 5, {3, 4, 0}, {1, 0, 0}, std::sqrt(20.0), l);
         },
         true,
         {{0, 5, 0}}},
        {"circle and arc: only the point on the arc (180..270 degrees)",
         [](TPoint3DList& l) {
             // Angles are in radians, from the local x axis. Relative to the arc centre (6, 0) the
             // crossings are (-3, ±4); only (-3, -4) falls in the sweep from π to 1.5π.
             return CircleArcPoints({0, 0, 0}, Z, 5, MakeAngleArc({6, 0, 0}, Z, 5, kPiD, 1.5 * kPiD), l);
         },
         true,
         {{3, -4, 0}}},
        {"arc and arc: the point on both sweeps",
         [](TPoint3DList& l) {
             // (3, 4) is at about 53 degrees on the first arc and about 127 degrees on the second,
             // inside both sweeps; (3, -4) falls outside the first.
             return ArcArcPoints(MakeAngleArc({0, 0, 0}, Z, 5, 0, kHalfPi),
                                 MakeAngleArc({6, 0, 0}, Z, 5, kHalfPi, 1.5 * kPiD), l);
         },
         true,
         {{3, 4, 0}}},
        {"arc and arc on the far sides of their circles",
         [](TPoint3DList& l) {
             // (3, -4) lies on the lower first arc, but seen from (6, 0) it is at about 233
             // degrees, outside -90 to 90; (3, 4) fails the first arc.
             return ArcArcPoints(MakeAngleArc({0, 0, 0}, Z, 5, kPiD, 2 * kPiD),
                                 MakeAngleArc({6, 0, 0}, Z, 5, -kHalfPi, kHalfPi), l);
         },
         false,
         {}},
        {"two bulge arcs (upper halves) meet above",
         [](TPoint3DList& l) {
             // Both arcs run counter-clockwise from their right end to their left end, so each is
             // an upper half, and they share (3, 4, 0).
             return ChordArcChordArcPoints(MakeChordArc({0, 0, 0}, Z, 5, {5, 0, 0}, {-5, 0, 0}, true),
                                           MakeChordArc({6, 0, 0}, Z, 5, {11, 0, 0}, {1, 0, 0}, true), l);
         },
         true,
         {{3, 4, 0}}},
        {"hatch line through a square's corners reports each twice",
         [](TPoint3DList& l) {
             // The line is extended beyond its two points, and each edge is tested in turn, the
             // closing edge included: edges 1 to 4 give (0, 0), (10, 10), (10, 10) and (0, 0),
             // because every corner belongs to two edges.
             return LinePolygonPoints({-5, -5, 0}, {5, 5, 0},
                                      {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, l);
         },
         true,
         {{0, 0, 0}, {10, 10, 0}, {10, 10, 0}, {0, 0, 0}}},
        {"hatch line and a polygon repeating its first point: the closing edge adds nothing",
         [](TPoint3DList& l) {
             // The right and left edges give (10, 5) and (0, 5); the last edge from (0, 0) back to
             // (0, 0) has no length and adds no point.
             return LinePolygonPoints({-5, 5, 0}, {5, 5, 0},
                                      {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}}, l);
         },
         true,
         {{10, 5, 0}, {0, 5, 0}}},
    };
}

TEST(Intersections, TableOfCases) {
    for (const Row& r : Rows()) {
        SCOPED_TRACE(r.name);
        TPoint3DList l;
        // The result is checked first; the count ASSERT protects the indexing below, and a
        // mismatch ends the whole test, so later rows are not checked until it passes.
        EXPECT_EQ(r.run(l), r.result);
        ASSERT_EQ(l.Count, static_cast<int32_t>(r.points.size()));
        for (size_t i = 0; i < r.points.size(); ++i) {
            EXPECT_NEAR(l.Items[i].x, r.points[i].x, 1e-5) << i;
            EXPECT_NEAR(l.Items[i].y, r.points[i].y, 1e-5) << i;
            EXPECT_NEAR(l.Items[i].z, r.points[i].z, 1e-5) << i;
        }
    }
}

// bounded selects segments rather than infinite lines, and point is compared only when meets is
// true.
struct LineRow {
    const char* name;
    TPoint3D p1, p2, q1, q2;
    bool bounded;
    bool meets;
    TPoint3D point;
};

TEST(Intersections, LineLineTable) {
    // The skew rows place the meeting tolerance between 0.2 and 0.3, with the point taken on the
    // first line. For collinear input the second start is returned when it lies on the first
    // segment, or always when unbounded; a point-like segment never meets.
    const LineRow rows[] = {
        {"crossing segments", {0, 0, 0}, {10, 0, 0}, {5, -5, 0}, {5, 5, 0}, true, true, {5, 0, 0}},
        {"skew lines 0.2 apart meet on the first",
         {-1, 0, 0},
         {1, 0, 0},
         {0, -1, 0.2},
         {0, 1, 0.2},
         true,
         true,
         {0, 0, 0}},
        {"skew lines 0.3 apart", {-1, 0, 0}, {1, 0, 0}, {0, -1, 0.3}, {0, 1, 0.3}, true, false, {}},
        {"collinear overlap gives the second start",
         {0, 0, 0},
         {10, 0, 0},
         {5, 0, 0},
         {15, 0, 0},
         true,
         true,
         {5, 0, 0}},
        {"collinear, second start off the first",
         {0, 0, 0},
         {10, 0, 0},
         {-5, 0, 0},
         {5, 0, 0},
         true,
         false,
         {}},
        {"collinear unbounded keeps the second start",
         {0, 0, 0},
         {10, 0, 0},
         {-5, 0, 0},
         {5, 0, 0},
         false,
         true,
         {-5, 0, 0}},
        {"parallel lines apart", {0, 0, 0}, {10, 0, 0}, {0, 1, 0}, {10, 1, 0}, false, false, {}},
        {"crossing beyond the segment end", {0, 0, 0}, {10, 0, 0}, {12, -5, 0}, {12, 5, 0}, true, false, {}},
        {"same, unbounded", {0, 0, 0}, {10, 0, 0}, {12, -5, 0}, {12, 5, 0}, false, true, {12, 0, 0}},
        {"segment end on the other within 1e-10",
         {0, 0, 0},
         {10, 0, 0},
         {10.0000000005, -5, 0},
         {10.0000000005, 5, 0},
         true,
         true,
         {10.0000000005, 0, 0}},
        {"degenerate first segment", {1, 1, 0}, {1, 1, 0}, {0, 0, 0}, {2, 2, 0}, false, false, {}},
        {"degenerate second segment", {0, 0, 0}, {2, 2, 0}, {1, 1, 0}, {1, 1, 0}, false, false, {}},
    };
    for (const LineRow& r : rows) {
        SCOPED_TRACE(r.name);
        // The -99 preset shows whether the function wrote a point; it is compared only in rows
        // that meet.
        TPoint3D p{-99, -99, -99};
        EXPECT_EQ(SegmentSegmentPoint(r.p1, r.p2, r.q1, r.q2, r.bounded, p), r.meets);
        if (r.meets) {
            EXPECT_NEAR(p.x, r.point.x, 1e-9);
            EXPECT_NEAR(p.y, r.point.y, 1e-9);
            EXPECT_NEAR(p.z, r.point.z, 1e-9);
        }
    }
}

TEST(Intersections, ElevationPlaneAndRay) {
    TPoint3D p;
    // The line moves from (1, 2, 0) along (0, 0, 2) until z = 5, keeping x and y.
    EXPECT_TRUE(LineElevationPoint({1, 2, 0}, {0, 0, 2}, 5, p));
    EXPECT_EQ(p, (TPoint3D{1, 2, 5}));
    // A z step of 1e-13 counts as parallel to the plane, and so does a zero direction.
    EXPECT_FALSE(LineElevationPoint({1, 2, 0}, {1, 0, 1e-13}, 5, p));
    EXPECT_FALSE(LineElevationPoint({1, 2, 0}, {0, 0, 0}, 5, p));

    TPoint3D dir, pt;
    // Planes are given as a normal and an offset along it (n · p = d), so z = 0 and z = 3 are
    // parallel; opposite normals count as parallel too.
    EXPECT_FALSE(PlanePlaneLine(Z, 0, Z, 3, dir, pt));
    EXPECT_FALSE(PlanePlaneLine(Z, 0, {0, 0, -1}, 3, dir, pt)); // parallel planes meet nowhere
    // z = 2 and x = 3 meet along Z × X = (0, 1, 0) through (3, 0, 2).
    ASSERT_TRUE(PlanePlaneLine(Z, 2, {1, 0, 0}, 3, dir, pt));
    EXPECT_EQ(dir, (TPoint3D{0, 1, 0}));
    EXPECT_NEAR(pt.x, 3, 1e-12);
    EXPECT_NEAR(pt.y, 0, 1e-12);
    EXPECT_NEAR(pt.z, 2, 1e-12);

    // The ray starts at the origin and runs along +x: the line x = 5 meets it at (5, 0), but x =
    // -5 lies behind the start.
    EXPECT_TRUE(LineRayPoint({5, -1, 0}, {5, 1, 0}, {0, 0, 0}, {1, 0, 0}, p));
    EXPECT_NEAR(p.x, 5, 1e-12);
    EXPECT_NEAR(p.y, 0, 1e-12);
    EXPECT_FALSE(LineRayPoint({-5, -1, 0}, {-5, 1, 0}, {0, 0, 0}, {1, 0, 0}, p));
    // Only x and y enter: 2·11 - 5·3 = 7.
    EXPECT_EQ(CrossXY({2, 3, 7}, {5, 11, -1}), 2 * 11 - 5 * 3);
}

// The arc filter runs over the whole list, entries from before the call included. (-10, 0, 0) at
// 180 degrees is removed and the end point at 90 degrees stays, so the end is inclusive. The line
// y = 50 misses the circle, yet the result is true because a point remains.
TEST(Intersections, ArcTestRemovesPointsAlreadyInTheList) {
    TPoint3DList l;
    l.Add({-10, 0, 0}); // on the circle, outside the arc 0..90 degrees
    l.Add({0, 10, 0});  // the arc's end
    EXPECT_TRUE(LineArcPoints({50, 50, 0}, {1, 0, 0}, {0, 0, 0}, 10, Z, 0, kHalfPi, true, l));
    ASSERT_EQ(l.Count, 1);
    EXPECT_EQ(l.Items[0], (TPoint3D{0, 10, 0}));
}

} // namespace
