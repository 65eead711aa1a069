#include "geometry/CADUtilities.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

namespace {

const double kPiD = 3.14159265358979323846;

void ExpectNear3(const TPoint3D& actual, const TPoint3D& expected, double tol, int index = -1) {
    EXPECT_NEAR(actual.x, expected.x, tol) << "point " << index;
    EXPECT_NEAR(actual.y, expected.y, tol) << "point " << index;
    EXPECT_NEAR(actual.z, expected.z, tol) << "point " << index;
}

TPoint3D Item(const TPoint3DList& list, int32_t i) {
    TPoint3D p{1e300, 1e300, 1e300};
    list.GetItem(i, p);
    return p;
}

} // namespace

TEST(CirclePolygons, FourSegments) {
    const TPointList expected{{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}, {1, 0, 0}};
    TPointList a, b, c;
    MakeCirclePolygon(4, a, 1);
    MakeCirclePolygonD(4, b, 2);
    RegularPolygon(4, c, 2);
    for (const TPointList* pts : {&a, &b, &c}) {
        ASSERT_EQ(pts->size(), 5u);
        for (size_t i = 0; i < 5; ++i) ExpectNear3((*pts)[i], expected[i], 1e-15, int(i));
    }
    // The caller's array is resized, not appended to.
    MakeCirclePolygon(3, a, 2);
    ASSERT_EQ(a.size(), 4u);
    ExpectNear3(a[1], TPoint3D{-1, std::sqrt(3.0), 0}, 1e-15);
}

// The unit circle of a segment count is computed once and shared: radii, centres, threads and
// counts beyond the kept range all give the points of the formula.
TEST(CirclePolygons, SharedUnitCircle) {
    struct TRow {
        int32_t Segments;
        double Radius;
    };
    const TRow rows[] = {{32, 5}, {32, 0.5}, {7, 2}, {32, -3}, {5000, 1}, {5000, 10}};
    for (const TRow& r : rows) {
        TPointList pts;
        MakeCirclePolygonAt(TPoint3D{1, 2, 3}, r.Segments, pts, r.Radius);
        ASSERT_EQ(pts.size(), size_t(r.Segments) + 1) << r.Segments;
        for (int32_t i = 0; i <= r.Segments; i += std::max(1, r.Segments / 16)) {
            const double a = 2 * kPiD * i / r.Segments;
            ExpectNear3(pts[size_t(i)], TPoint3D{1 + r.Radius * std::cos(a), 2 + r.Radius * std::sin(a), 3},
                        1e-12 * std::max(1.0, std::fabs(r.Radius)), i);
        }
    }
    // Threads asking for the same new count at once all get the same points.
    TPointList first;
    MakeCirclePolygonAt(Origin3D, 97, first, 4);
    std::vector<TPointList> seen(8);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < seen.size(); ++t)
        threads.emplace_back(
            [&seen, t] { MakeCirclePolygonAt(Origin3D, 97 + int32_t(t % 2) * 4, seen[t], 4); });
    for (std::thread& t : threads) t.join();
    for (size_t t = 0; t < seen.size(); t += 2) EXPECT_EQ(seen[t], first) << t;
    for (size_t t = 1; t < seen.size(); t += 2) EXPECT_EQ(seen[t].size(), 102u) << t;
}

TEST(CirclePolygons, AtCentreAndPlateShapes) {
    TPointList pts;
    const TPoint3D C{10, 20, 3};
    MakeCirclePolygonAt(C, 32, pts, 5);
    ASSERT_EQ(pts.size(), 33u);
    ExpectNear3(pts[0], TPoint3D{15, 20, 3}, 1e-12);
    ExpectNear3(pts[8], TPoint3D{10, 25, 3}, 1e-12);
    ExpectNear3(pts[32], pts[0], 1e-12);
    TPointList same;
    CirclePolygonAt(C, 32, same, 5);
    EXPECT_EQ(same, pts);
    // More segments than a byte holds are honoured.
    MakeCirclePolygonAt(Origin3D, 300, pts, 1);
    EXPECT_EQ(pts.size(), 301u);
    // No segments: the single starting point instead of a division by zero.
    MakeCirclePolygon(0, pts, 2);
    ASSERT_EQ(pts.size(), 1u);
    EXPECT_EQ(pts[0], (TPoint3D{2, 0, 0}));

    // Octagon of across-flats width W: diameter W / cos 22.5 deg, turned by 22.5 deg: the flat
    // sides are W apart (the first edge midpoint lies at x = W/2).
    const double W = 300;
    RegularPolygon(8, pts, W / std::cos(22.5 * kPiD / 180));
    ASSERT_EQ(pts.size(), 9u);
    for (auto& p : pts) p = RotatePointXY(Origin3D, p, 22.5);
    const TPoint3D mid = Midpoint3D(pts[0], pts[7]);
    EXPECT_NEAR(mid.x, W / 2, 1e-9);
    EXPECT_NEAR(mid.y, 0, 1e-9);
}

TEST(Arcs, ArcPointCounts) {
    struct Row {
        double start, end;
        int32_t count;
        TPoint3D first, last;
    } rows[] = {
        {0, 2 * kPiD, 32, {1, 0, 0}, {1, 0, 0}},
        {0, 0.1, 4, {1, 0, 0}, {std::cos(0.1), std::sin(0.1), 0}},
        // End below start: the sweep wraps, pi counter-clockwise through angle 0.
        {1.5 * kPiD, 0.5 * kPiD, 16, {0, -1, 0}, {0, 1, 0}},
        // Both above 2 pi: brought down by 2 pi; sweep 1 rad -> rounded(32/2pi) = 5.
        {2 * kPiD + 1, 2 * kPiD + 2, 5, {std::cos(1.0), std::sin(1.0), 0}, {std::cos(2.0), std::sin(2.0), 0}},
        {0, kPiD / 2, 8, {1, 0, 0}, {0, 1, 0}},
    };
    for (const Row& r : rows) {
        const TPoint3DList arc = ArcPoints(1, r.start, r.end);
        ASSERT_EQ(arc.Count, r.count) << r.start << " " << r.end;
        ExpectNear3(Item(arc, 0), r.first, 1e-12, 0);
        ExpectNear3(Item(arc, arc.Count - 1), r.last, 1e-12, arc.Count - 1);
    }
    // The wrapped half circle passes through angle 0.
    const TPoint3DList half = ArcPoints(1, 1.5 * kPiD, 0.5 * kPiD);
    bool throughZero = false;
    for (int i = 0; i < half.Count; ++i)
        throughZero |= std::fabs(Item(half, i).y) < 0.11 && Item(half, i).x > 0.99;
    EXPECT_TRUE(throughZero);

    const TPoint3DList moved = ArcPointsAt(TPoint3D{5, 5, 2}, 2, 0, kPiD);
    ASSERT_EQ(moved.Count, 16);
    ExpectNear3(Item(moved, 0), TPoint3D{7, 5, 2}, 1e-12);
    ExpectNear3(Item(moved, 15), TPoint3D{3, 5, 2}, 1e-12);
}

TEST(Arcs, UncountableSweepsGiveNoPoints) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(ArcPoints(1, 0, nan).Count, 0);
    EXPECT_EQ(ArcPoints(1, 0, inf).Count, 0);
    EXPECT_EQ(ArcPoints(1, 0, 1e300).Count, 0);
    EXPECT_EQ(CentredArcPoints(Origin3D, 1, nan, 1).Count, 0);
    TPointList pts{{1, 2, 3}};
    EllipseArcPoints(TPoint3D{1, 0, 0}, pts, 0.5, 0, 1e300);
    EXPECT_TRUE(pts.empty());
}

TEST(Arcs, CentredArcPointsRunClockwiseOnNegativeSweep) {
    const TPoint3D C{1, 1, 2};
    const TPoint3DList arc = CentredArcPoints(C, 1, kPiD / 2, 0);
    ASSERT_EQ(arc.Count, 4);
    ExpectNear3(Item(arc, 0), TPoint3D{1, 2, 2}, 1e-6);
    ExpectNear3(Item(arc, 1), TPoint3D{1 + std::cos(kPiD / 3), 1 + std::sin(kPiD / 3), 2}, 1e-6);
    ExpectNear3(Item(arc, 3), TPoint3D{2, 1, 2}, 1e-6);
    const TPoint3DList full = CentredArcPoints(C, 1, 0, 2 * kPiD);
    EXPECT_EQ(full.Count, 32);
}

TEST(Arcs, EllipseHalfArc) {
    TPointList pts;
    EllipseArcPoints(TPoint3D{2, 0, 0}, pts, 0.5, 0, kPiD);
    ASSERT_EQ(pts.size(), 16u);
    ExpectNear3(pts.front(), TPoint3D{2, 0, 0}, 1e-12);
    ExpectNear3(pts.back(), TPoint3D{-2, 0, 0}, 1e-12);
    for (size_t i = 0; i < pts.size(); ++i) {
        EXPECT_NEAR(pts[i].x * pts[i].x / 4 + pts[i].y * pts[i].y, 1, 1e-12) << i;
        EXPECT_GE(pts[i].y, -1e-12) << i;
        EXPECT_EQ(pts[i].z, 0);
    }
}

TEST(Arcs, EllipsePlateOutline) {
    // Major axis (0, H/2), ratio W/H, 0..2pi: 32 points of the ellipse with semi-axes W/2 along
    // x and H/2 along y, from (0, H/2) counter-clockwise, the last equal to the first.
    const double W = 300, H = 200;
    TPointList pts;
    EllipseArcPoints(TPoint3D{0, H / 2, 0}, pts, W / H, 0, 2 * kPiD);
    ASSERT_EQ(pts.size(), 32u);
    ExpectNear3(pts.front(), TPoint3D{0, H / 2, 0}, 1e-9);
    ExpectNear3(pts.back(), pts.front(), 1e-9);
    EXPECT_LT(pts[1].x, 0); // counter-clockwise from the top goes left
    double area2 = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        EXPECT_NEAR(pts[i].x * pts[i].x / (W * W / 4) + pts[i].y * pts[i].y / (H * H / 4), 1, 1e-12) << i;
        const TPoint3D& a = pts[i];
        const TPoint3D& b = pts[(i + 1) % pts.size()];
        area2 += a.x * b.y - b.x * a.y;
    }
    EXPECT_GT(area2, 0);
    TPointList moved;
    EllipseArcPointsAt(TPoint3D{10, 20, 0}, TPoint3D{0, H / 2, 0}, moved, W / H, 0, 2 * kPiD);
    ASSERT_EQ(moved.size(), 32u);
    ExpectNear3(moved[0], TPoint3D{10, 20 + H / 2, 0}, 1e-9);
}

TEST(Bulges, ArcFromBulge) {
    struct Row {
        TPoint3D p1, p2;
        double bulge;
        TPoint3D centre;
        double radius;
    } rows[] = {
        {{0, 0, 0}, {2, 0, 0}, 1, {1, 0, 0}, 1},                   // half circle below the chord
        {{0, 0, 0}, {2, 0, 0}, -1, {1, 0, 0}, 1},                  // half circle above
        {{1, 0, 5}, {0, 1, 5}, std::tan(kPiD / 8), {0, 0, 5}, 1},  // quarter, counter-clockwise
        {{0, 1, 0}, {1, 0, 0}, -std::tan(kPiD / 8), {0, 0, 0}, 1}, // quarter, clockwise
        // Bulge 0.5 on a chord of 4: sagitta 1, radius (4 + 1) / 2 = 2.5, centre 1.5 above.
        {{0, 0, 0}, {4, 0, 0}, 0.5, {2, 1.5, 0}, 2.5},
    };
    for (const Row& r : rows) {
        TPoint3D centre{-9, -9, -9};
        double radius = -1;
        ArcFromBulge(r.p1, r.p2, centre, r.bulge, radius);
        ExpectNear3(centre, r.centre, 1e-9);
        EXPECT_NEAR(radius, r.radius, 1e-9) << r.bulge;
    }
    TPoint3D centre{-9, -9, -9};
    double radius = -1;
    ArcFromBulge(TPoint3D{0, 0, 0}, TPoint3D{2, 0, 0}, centre, 0, radius);
    EXPECT_EQ(centre, (TPoint3D{-9, -9, -9}));
    EXPECT_EQ(radius, -1);
}

TEST(Bulges, ArcAnglesFromCentre) {
    double endAngle = -1, startAngle = -1;
    ArcAnglesFromCentre(Origin3D, TPoint3D{0, -1, 0}, TPoint3D{1, 0, 0}, endAngle, startAngle);
    EXPECT_NEAR(startAngle, 1.5 * kPiD, 1e-12);
    EXPECT_NEAR(endAngle, 2 * kPiD, 1e-12); // 0 raised by 2 pi
    ArcAnglesFromCentre(TPoint3D{1, 1, 0}, TPoint3D{2, 1, 0}, TPoint3D{1, 2, 0}, endAngle, startAngle);
    // Directions come from the law of cosines, which is coarse close to 0.
    EXPECT_NEAR(startAngle, 0, 1e-8);
    EXPECT_NEAR(endAngle, kPiD / 2, 1e-12);
    ArcAnglesFromCentre(Origin3D, TPoint3D{1, 1, 0}, TPoint3D{1, 1, 0}, endAngle, startAngle);
    EXPECT_EQ(startAngle, 0);
    EXPECT_EQ(endAngle, 0);
}

TEST(Bulges, BulgeOutline) {
    const TPointList two{{0, 0, 0}, {2, 0, 0}};
    // Straight segments, closed: the two vertices and the first again.
    const TBulgelist zeros{0, 0};
    for (const TBulgelist* bulges : {static_cast<const TBulgelist*>(nullptr), &zeros}) {
        const TPoint3DList out = BulgeOutline(two, bulges, 1);
        ASSERT_EQ(out.Count, 3);
        EXPECT_EQ(Item(out, 0), two[0]);
        EXPECT_EQ(Item(out, 1), two[1]);
        EXPECT_EQ(Item(out, 2), two[0]);
    }
    // Bulge 1: the first vertex, then the 16 arc points (the first repeats it) below the chord.
    const TBulgelist positive{1, 0};
    const TPoint3DList down = BulgeOutline(two, &positive, 0);
    ASSERT_EQ(down.Count, 17);
    ExpectNear3(Item(down, 1), two[0], 1e-6);
    ExpectNear3(Item(down, 16), two[1], 1e-6);
    for (int i = 1; i < down.Count; ++i) EXPECT_LE(Item(down, i).y, 1e-6) << i;
    // Bulge -1: the arc above the chord, still running from the first vertex to the second.
    const TBulgelist negative{-1, 0};
    const TPoint3DList up = BulgeOutline(two, &negative, 0);
    ASSERT_EQ(up.Count, 17);
    ExpectNear3(Item(up, 1), two[0], 1e-6);
    ExpectNear3(Item(up, 16), two[1], 1e-6);
    for (int i = 1; i < up.Count; ++i) EXPECT_GE(Item(up, i).y, -1e-6) << i;
    // Closing segment with the last bulge.
    const TBulgelist closing{0, 1};
    const TPoint3DList closed = BulgeOutline(two, &closing, 1);
    ASSERT_EQ(closed.Count, 2 + 16);
    ExpectNear3(Item(closed, 17), two[0], 1e-6);
    // A bulge array shorter than the vertices counts the missing bulges as 0.
    const TBulgelist shortList;
    EXPECT_EQ(BulgeOutline(two, &shortList, 1).Count, 3);
    EXPECT_EQ(BulgeOutline(TPointList{}, nullptr, 1).Count, 0);
}

TEST(PixelTests, RectangleRules) {
    const TPoint tl{0, 0}, br{10, 10};
    EXPECT_TRUE(PointInRectPixels(TPoint{10, 5}, br, tl)); // right edge included, corners sorted
    EXPECT_TRUE(PointInRectPixels(TPoint{0, 0}, tl, br));
    EXPECT_FALSE(PointInRectPixels(TPoint{11, 5}, tl, br));
    EXPECT_TRUE(SegmentInRect(TPoint{0, 0}, TPoint{9, 9}, tl, br));
    EXPECT_FALSE(SegmentInRect(TPoint{10, 5}, TPoint{5, 5}, tl, br)); // right edge excluded
    EXPECT_FALSE(SegmentInRect(TPoint{5, 10}, TPoint{5, 5}, tl, br)); // bottom edge excluded
    EXPECT_FALSE(SegmentInRect(TPoint{5, 5}, TPoint{6, 6}, br, tl));  // corners not sorted
}

TEST(PixelTests, SegmentCrossesRect) {
    struct Row {
        TPoint a, b;
        bool crosses;
    } rows[] = {
        {{-5, -5}, {15, 15}, true}, // diagonal through
        {{-5, 5}, {15, 5}, true},   // horizontal through
        {{5, -5}, {5, 15}, true},   // vertical through
        {{3, 3}, {7, 7}, true},     // inside: the carrying line meets the left edge
        {{12, 0}, {20, 10}, false}, // x ranges apart
        {{0, 12}, {10, 20}, false}, // y ranges apart
        {{-2, 5}, {1, 15}, false},  // boxes overlap, the line passes the corner
        {{5, 5}, {5, 5}, true},     // a point inside
        {{10, 10}, {10, 10}, true}, // a point on the corner
        {{11, 5}, {11, 5}, false},  // a point outside
    };
    for (const Row& r : rows)
        EXPECT_EQ(SegmentCrossesRect(r.a, r.b, TPoint{10, 10}, TPoint{0, 0}), r.crosses)
            << r.a.X << "," << r.a.Y << " " << r.b.X << "," << r.b.Y;
}

TEST(PolygonTests, PointInBoxAndPolygon) {
    const TBox2D box{0, 0, 2, 1};
    EXPECT_TRUE(PointInBox2D(TPoint2D{2, 1}, box));
    EXPECT_TRUE(PointInBox2D(TPoint2D{0, 0.5}, box));
    EXPECT_FALSE(PointInBox2D(TPoint2D{2.01, 0.5}, box));

    const TPointList square{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    // L-shaped concave polygon.
    const TPointList ell{{0, 0, 0}, {4, 0, 0}, {4, 1, 0}, {1, 1, 0}, {1, 4, 0}, {0, 4, 0}};
    struct Row {
        const TPointList* polygon;
        TPoint2D p;
        bool inside;
    } rows[] = {
        {&square, {0.5, 0.5}, true},  {&square, {0.5, 0}, true},  // edge of smallest y: inside
        {&square, {0.5, 1}, false},                               // edge of largest y: outside
        {&square, {0, 0.5}, true},    {&square, {1, 0.5}, false}, // left edge in, right edge out
        {&square, {1.5, 0.5}, false}, {&square, {-0.5, 0.5}, false}, {&ell, {0.5, 3}, true},
        {&ell, {3, 0.5}, true},       {&ell, {2, 2}, false},         {&ell, {0.5, 0.5}, true},
    };
    for (const Row& r : rows) EXPECT_EQ(PointInPolygon2D(r.p, *r.polygon), r.inside) << r.p.x << "," << r.p.y;
    // Clockwise order gives the same answers.
    const TPointList clockwise{{0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0}};
    EXPECT_TRUE(PointInPolygon2D(TPoint2D{0.5, 0.5}, clockwise));
    EXPECT_FALSE(PointInPolygon2D(TPoint2D{0.5, 1.5}, clockwise));
    EXPECT_FALSE(PointInPolygon2D(TPoint2D{0, 0}, TPointList{}));
}

TEST(PolygonTests, PointLeftOfLine) {
    const TPoint3D A{0, 0, 0}, B{1, 0, 0};
    struct Row {
        TPoint3D p, a, b;
        bool left;
    } rows[] = {
        {{0.5, 1, 0}, A, B, true},          {{0.5, -1, 0}, A, B, false},
        {{5, 0, 0}, A, B, false},           {{0.5, 1, 0}, B, A, false},
        {{0.5, 1, 0}, A, A, false},         {{0.5, 1, 1}, A, B, false},
        {{0.5, 1, 0}, A, {1, 0, 1}, false}, {{-3, 2, 0}, {0, 0, 0}, {1, 1, 0}, true},
    };
    for (const Row& r : rows) EXPECT_EQ(PointLeftOfLine(r.p, r.a, r.b), r.left) << r.p.x << "," << r.p.y;
}
