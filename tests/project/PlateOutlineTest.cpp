// Plate outline of each shape band and the anchors-inside test.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "project/PlateOutline.h"

namespace {

constexpr double Pi = 3.14159265358979323846;

TPoint3DList ToList(const TPointList& points) {
    TPoint3DList list;
    for (const TPoint3D& p : points) list.Add(p);
    return list;
}

TPoint3DList Outline(uint8_t code, double w, double h) {
    TPointList points;
    PlateOutline(code, points, w, h);
    return ToList(points);
}

double MaxAbsX(const TPointList& p) {
    double m = 0;
    for (const auto& q : p) m = std::max(m, std::fabs(q.x));
    return m;
}
double MaxAbsY(const TPointList& p) {
    double m = 0;
    for (const auto& q : p) m = std::max(m, std::fabs(q.y));
    return m;
}

struct TShapeCase {
    uint8_t Code;
    double W, H;
    size_t Points;
    bool Closed;
    TPoint3D First;
    double HalfExtentX; // largest |x|
    double HalfExtentY; // largest |y|
};

} // namespace

TEST(PlateOutline, EveryShapeBandHasItsPoints) {
    const double r8 = 150 / std::cos(22.5 * Pi / 180); // octagon corner radius for W = 300
    const std::vector<TShapeCase> cases = {
        // rectangle: the four corners, not closed
        {6, 300, 200, 4, false, {-150, 100, 0}, 150, 100},
        {19, 300, 200, 4, false, {-150, 100, 0}, 150, 100},
        // circle: 33 points on the circle of radius W/2 from angle 0; H not used
        {20, 250, 999, 33, true, {125, 0, 0}, 125, 125},
        // ellipse: 32 points from the top, semi-axes W/2 and H/2; 31 steps of 2pi/31 put no point
        // on the x axis: the widest is point 8, at 150 sin(16pi/31)
        {33, 300, 200, 32, true, {0, 100, 0}, 150 * std::sin(16 * Pi / 31), 100},
        // rhombus of diagonal W from (W/2, 0); H not used
        {43, 300, 999, 5, true, {150, 0, 0}, 150, 150},
        // octagon: first corner at 22.5 degrees, flat sides 150 from the centre
        {53,
         300,
         999,
         9,
         true,
         {r8 * std::cos(22.5 * Pi / 180), r8 * std::sin(22.5 * Pi / 180), 0},
         150,
         150},
        // upright hexagon: corners at 30, 90, ... degrees, radius W/sqrt(3); pointed top
        {63, 300, 999, 7, true, {150, 150 / std::sqrt(3.0), 0}, 150, 300 / std::sqrt(3.0)},
        // wide hexagon: corners at 0, 60, ... degrees, radius W/2; pointed left and right
        {73, 300, 999, 7, true, {150, 0, 0}, 150, 150 * std::sin(60 * Pi / 180)},
    };
    for (const TShapeCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Code));
        TPointList p;
        PlateOutline(c.Code, p, c.W, c.H);
        ASSERT_EQ(p.size(), c.Points);
        EXPECT_NEAR(p.front().x, c.First.x, 1e-9);
        EXPECT_NEAR(p.front().y, c.First.y, 1e-9);
        if (c.Closed) {
            EXPECT_NEAR(p.back().x, p.front().x, 1e-9);
            EXPECT_NEAR(p.back().y, p.front().y, 1e-9);
        }
        EXPECT_NEAR(MaxAbsX(p), c.HalfExtentX, 1e-9);
        EXPECT_NEAR(MaxAbsY(p), c.HalfExtentY, 1e-9);
        for (const auto& q : p) EXPECT_EQ(q.z, 0.0);
    }
}

TEST(PlateOutline, RectangleCornersInOrder) {
    TPointList p;
    PlateOutline(6, p, 300, 200);
    const TPointList expected = {{-150, 100, 0}, {-150, -100, 0}, {150, -100, 0}, {150, 100, 0}};
    EXPECT_EQ(p, expected);
}

TEST(PlateOutline, EllipseRunsCounterClockwiseOnTheEllipse) {
    TPointList p;
    PlateOutline(30, p, 300, 200);
    ASSERT_EQ(p.size(), 32u);
    for (size_t k = 0; k < p.size(); ++k) {
        // point k at the parameter t = -pi/2 + k * 2pi/31: (-150 cos t, -100 sin t)
        const double t = -Pi / 2 + k * 2 * Pi / 31;
        EXPECT_NEAR(p[k].x, -150 * std::cos(t), 1e-9);
        EXPECT_NEAR(p[k].y, -100 * std::sin(t), 1e-9);
    }
    EXPECT_LT(p[1].x, 0.0); // from the top towards the left
}

TEST(PlateOutline, EllipseWithoutHeightIsFlatAndHoldsNothing) {
    TPointList p;
    PlateOutline(30, p, 300, 0);
    ASSERT_EQ(p.size(), 32u);
    for (const auto& q : p) {
        EXPECT_TRUE(std::isfinite(q.x));
        EXPECT_EQ(q.y == 0.0 || q.y == -0.0, true);
    }
    EXPECT_FALSE(AnchorInsideOutline(TPoint{0, 0}, ToList(p), 0));
}

TEST(PlateOutline, CodesWithoutShapeLeaveThePointsAlone) {
    for (uint8_t code : {uint8_t(0), uint8_t(80), uint8_t(255)}) {
        TPointList p = {{1, 2, 3}};
        PlateOutline(code, p, 300, 200);
        EXPECT_EQ(p, (TPointList{{1, 2, 3}}));
    }
}

TEST(AnchorInsideOutline, RingAgainstTheOutline) {
    struct TRow {
        const char* Title;
        uint8_t Code;
        double W, H;
        TPoint Centre;
        double Radius;
        bool Inside;
    };
    const std::vector<TRow> rows = {
        // 250 x 250: the ring of 1.2 x 11 reaches x = 88.2 from (75, 75), inside
        {"rectangle, ring inside", 6, 250, 250, {75, 75}, 13.2, true},
        // from (120, 0) it reaches 133.2 > 125
        {"rectangle, ring over the edge", 6, 250, 250, {120, 0}, 13.2, false},
        // octagon W = 300, flat side at y = 150: 135 + 10 inside, 145 + 10 outside
        {"octagon, below the flat side", 53, 300, 0, {0, 135}, 10, true},
        {"octagon, over the flat side", 53, 300, 0, {0, 145}, 10, false},
        // radius 0: the centre alone; the border counts as inside
        {"centre on the right edge", 6, 250, 250, {125, 0}, 0, true},
        {"centre on the top edge", 6, 250, 250, {0, 125}, 0, true},
        {"centre on the left edge", 6, 250, 250, {-125, 0}, 0, true},
        {"centre just outside", 6, 250, 250, {126, 0}, 0, false},
        // circle of diameter 250: the 32-gon's rounded corners (125, 0) and (123, 24);
        // (124, 14) lies inside the circle (124.8 from the centre) but right of that side
        {"circle code uses the 32-gon", 20, 250, 250, {124, 14}, 0, false},
        {"inside the 32-gon", 20, 250, 250, {123, 13}, 0, true},
        // a ring that just touches the edge: centre 112, radius 13 reaches 125 exactly
        {"ring touching the edge", 6, 250, 250, {112, 0}, 13, true},
        // wide hexagon: corner at (150, 0); from (146, 0) a ring of 5 reaches x = 151
        {"wide hexagon corner", 73, 300, 0, {146, 0}, 5, false},
        {"wide hexagon near the corner", 73, 300, 0, {140, 0}, 5, true},
        {"wide hexagon middle", 73, 300, 0, {0, 0}, 100, true},
    };
    for (const TRow& r : rows) {
        SCOPED_TRACE(r.Title);
        EXPECT_EQ(AnchorInsideOutline(r.Centre, Outline(r.Code, r.W, r.H), r.Radius), r.Inside);
    }
}

TEST(AnchorInsideOutline, OutlinesThatHoldNothing) {
    TPoint3DList empty;
    EXPECT_FALSE(AnchorInsideOutline(TPoint{0, 0}, empty, 0));
    EXPECT_FALSE(AnchorInsideOutline(TPoint{0, 0}, empty, 10));

    TPoint3DList line;
    line.Add({-100, 0, 0});
    line.Add({100, 0, 0});
    line.Add({0, 0, 0});
    EXPECT_FALSE(AnchorInsideOutline(TPoint{0, 0}, line, 0));

    TPoint3DList broken = Outline(6, 250, 250);
    broken.SetItem(2, TPoint3D{std::nan(""), 0, 0});
    EXPECT_FALSE(AnchorInsideOutline(TPoint{0, 0}, broken, 0));

    EXPECT_FALSE(AnchorInsideOutline(TPoint{0, 0}, Outline(6, 250, 250), std::nan("")));
}

TEST(AnchorInsideOutline, VerticesRoundHalvesToEven) {
    // Corners at x = +-12.5 round to +-12; the point (13, 0) is then outside, (12, 0) on the border.
    const TPoint3DList square = Outline(6, 25, 100);
    EXPECT_TRUE(AnchorInsideOutline(TPoint{12, 0}, square, 0));
    EXPECT_FALSE(AnchorInsideOutline(TPoint{13, 0}, square, 0));
    // Ring points truncate towards zero: 10 + 2.9 = 12.9 becomes 12, inside.
    EXPECT_TRUE(AnchorInsideOutline(TPoint{10, 0}, square, 2.9));
    EXPECT_FALSE(AnchorInsideOutline(TPoint{10, 0}, square, 3.0));
}

TEST(OutlineRingTest, OnePreparedOutlineForSeveralAnchors) {
    struct TCase {
        TPoint Centre;
        bool Inside;
    };
    struct TRow {
        const char* Title;
        TPoint3DList Outline;
        double Radius;
        std::vector<TCase> Cases;
    };
    const auto list = [](std::vector<TPoint3D> points) {
        TPoint3DList l;
        for (const TPoint3D& p : points) l.Add(p);
        return l;
    };
    const std::vector<TRow> rows = {
        // corners at +-125; ring points 13.2 out, truncated towards zero
        {"rectangle, ring 13.2",
         Outline(6, 250, 250),
         13.2,
         {{{111, 0}, true},     // reaches 124.2 -> 124
          {{112, 0}, true},     // 125.2 -> 125, on the edge
          {{113, 0}, false},    // 126.2 -> 126
          {{0, -112}, true},    // -125.2 -> -125
          {{0, -113}, false},   // -126.2 -> -126
          {{112, 112}, true}}}, // both coordinates at most 125.2
        // rhombus of diagonal 200: |x| + |y| <= 100
        {"rhombus, ring 10",
         Outline(40, 200, 0),
         10,
         {{{0, 0}, true},
          {{85, 0}, true},    // at 45 degrees 92.07 + 7.07 -> 92 + 7 = 99
          {{90, 0}, false}}}, // at 45 degrees 97 + 7 = 104
        {"rhombus, centres alone",
         Outline(40, 200, 0),
         0,
         {{{50, 50}, true}, {{50, 51}, false}, {{100, 0}, true}, {{101, 0}, false}}},
        // a box that starts with a level side
        {"box from a level side",
         list({{-50, -20, 0}, {50, -20, 0}, {50, 20, 0}, {-50, 20, 0}}),
         0,
         {{{50, 20}, true}, {{0, 21}, false}, {{-50, 0}, true}, {{51, 0}, false}, {{0, 0}, true}}},
        // four corners that are no box: the right side runs from (50, -20) to (30, 20)
        {"trapezoid",
         list({{-50, -20, 0}, {50, -20, 0}, {30, 20, 0}, {-30, 20, 0}}),
         0,
         {{{40, 0}, true}, {{41, 0}, false}, {{45, -10}, true}, {{46, -10}, false}}},
    };
    for (const TRow& r : rows) {
        const TOutlineRingTest test(r.Outline, r.Radius);
        for (const TCase& c : r.Cases) {
            SCOPED_TRACE(std::string(r.Title) + " at " + std::to_string(c.Centre.X) + ", " +
                         std::to_string(c.Centre.Y));
            EXPECT_EQ(test.Contains(c.Centre), c.Inside);
        }
    }
}
