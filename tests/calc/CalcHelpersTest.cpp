// Shared helpers of the design checks: maxima, points, near edges, projected areas,
// product family, the shear towards an edge and the edge's projected area.

#include "calc/CalcCause.h"
#include "calc/calc_EUR.h"
#include "calc/calc_EUR_Unit.h"
#include "tests/calc/CalcHelperRows.h"
#include "tests/calc/CalcTestCases.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quelvo::calc;
using namespace quelvo::calc::test;

// The value of largest magnitude is returned with its sign; on equal magnitudes the earlier
// argument wins, so 5, -7, 7 gives -7 and -3, 2, 3 gives -3.
TEST(CalcHelpers, MaxAbs3KeepsSignAndEarlierOnTies) {
    struct Row {
        double a, b, c, expected;
    } rows[] = {{5, -7, 7, -7}, {0, 0, 0, 0}, {1, 2, 3, 3}, {-3, 2, 3, -3}, {2, -9, 4, -9}};
    for (const auto& r : rows)
        EXPECT_EQ(MaxAbs3(r.a, r.b, r.c), r.expected) << r.a << " " << r.b << " " << r.c;
}

// Exact halves go to the even neighbour (2.5 to 2, 3.5 to 4), and other values go to the nearest
// integer (92.7 to 93). For -0.4 the result may be negative zero, which still compares equal to 0.
TEST(CalcHelpers, RoundHalfEven) {
    struct Row {
        double in, out;
    } rows[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {-3.5, -4}, {0.5, 0}, {93.333, 93}, {92.7, 93}, {-0.4, 0}};
    for (const auto& r : rows) EXPECT_EQ(RoundHalfEven(r.in), r.out) << r.in;
}

// With no anchor in tension, every helper must return 0 instead of dividing by a zero sum.
TEST(CalcHelpers, ZeroTensionGivesZeros) {
    TCalcCase c = BaseCase(2, {Anchor(1, -75, 0), Anchor(2, 75, 0)});
    EXPECT_EQ(MaxAnchorTension(c, 0), 0.0);
    EXPECT_EQ(SumAnchorTension(c, 0), 0.0);
    EXPECT_EQ(TensionResultantPoint(c, 0).x, 0.0);
    EXPECT_EQ(TensionAnchorCentroid(c, 0).y, 0.0);
    const TNearEdges near = NearEdgeCount(c, 0, TLoadedBy::Tension, 150);
    EXPECT_EQ(near.Count, 0);
    EXPECT_EQ(near.CMax, 0.0);
    EXPECT_EQ(ProjectedAreaByRegions(c, 0, TLoadedBy::Tension, 300), 0.0);
}

// The sum includes the compression: 10000 - 4000 = 6000. Only the first anchor is in tension, so
// the centroid sits at (0, 0).
TEST(CalcHelpers, TensionAndCompressionOnTwoAnchors) {
    TCalcCase c = BaseCase(2, {Anchor(1, 0, 0), Anchor(2, 100, 0)});
    c.Anchors[0].Tension[0] = 10000;
    c.Anchors[1].Tension[0] = -4000;
    EXPECT_EQ(MaxAnchorTension(c, 0), 10000);
    EXPECT_EQ(SumAnchorTension(c, 0), 6000);
    const TPoint2D centroid = TensionAnchorCentroid(c, 0);
    EXPECT_EQ(centroid.x, 0.0);
    EXPECT_EQ(centroid.y, 0.0);
    const TPoint2D resultant = TensionResultantPoint(c, 0);
    // The resultant is weighted by the signed forces: (10000 * 0 - 4000 * 100) / 6000 = -66.7.
    EXPECT_NEAR(resultant.x, -400000.0 / 6000.0, 1e-9); // beyond the first anchor
    EXPECT_EQ(resultant.y, 0.0);
}

TEST(CalcHelpers, NearEdgeDistanceIsRoundedUp) {
    // The loaded anchor lies 149.6 mm from the edge line of c1 (150 from the first anchor).
    TCalcCase c = BaseCase(2, {Anchor(1, 0, 0), Anchor(2, -0.4, 0)});
    SetEdge(c, EdgeC1, 150);
    // Only the second anchor is loaded, so its distance to c1 alone decides the count.
    c.Anchors[1].Tension[0] = 1000;
    const TNearEdges near = NearEdgeCount(c, 0, TLoadedBy::Tension, 150);
    EXPECT_EQ(near.Count, 1);
    EXPECT_EQ(near.CMax, 149.0);
}

// Areas are in cm² (mm² * 0.01) for squares of side s = 300 centred on the loaded anchors. Two
// anchors 100 apart cover 300 * 400 mm², giving 1200. An edge 50 away cuts a square to 200 * 300,
// giving 600. Anchors 300 or 400 apart cover two full squares, giving 1800. A single loaded anchor
// gives 900.
TEST(CalcHelpers, ProjectedAreaByRegions) {
    struct Row {
        const char* what;
        double y1, y2;
        int32_t c1;
        bool secondLoaded;
        double s, expected;
    } rows[] = {
        {"two anchors 100 apart", 0, 100, -1, true, 300, 1200},
        {"one anchor 50 from c1", 0, 0, 50, false, 300, 600},
        {"overlapping squares", 0, 300, -1, true, 300, 1800},
        {"squares apart", 0, 400, -1, true, 300, 1800},
        {"one of two loaded", 0, 100, -1, false, 300, 900},
    };
    for (const auto& r : rows) {
        TCalcCase c = BaseCase(2, {Anchor(1, r.y1, 0), Anchor(2, r.y2, 0)});
        // A negative c1 in a row means the edge stays unset.
        if (r.c1 >= 0) SetEdge(c, EdgeC1, r.c1);
        // Combination 1 is loaded and evaluated, not combination 0.
        c.Anchors[0].Tension[1] = 5000;
        if (r.secondLoaded) c.Anchors[1].Tension[1] = 5000;
        EXPECT_NEAR(ProjectedAreaByRegions(c, 1, TLoadedBy::Tension, r.s), r.expected, 1e-9) << r.what;
    }
}

TEST(CalcHelpers, ProjectedAreaOfAVeryLargeMemberIsCountedExactly) {
    // One anchor, all four edges 2e9 mm away and squares of 1e9 mm: 1e22 grid cells, more
    // than a 64-bit count holds; the area is still (1e9 mm)² = 1e16 cm².
    TCalcCase c = BaseCase(1, {Anchor(1, 0, 0)});
    // Edges 2e9 away lie far beyond the half-square of 5e8, so nothing is cut off.
    for (int e = 0; e < 4; ++e) SetEdge(c, e, 2000000000);
    c.Anchors[0].Tension[0] = 5000;
    EXPECT_NEAR(ProjectedAreaByRegions(c, 0, TLoadedBy::Tension, 1e9), 1e16, 1e16 * 1e-12);
}

TEST(CalcHelpers, ProjectedAreaNeedsAnAnchor) {
    TCalcCase c = BaseCase(1, {});
    // A case without anchors makes the area calculation throw ECalcError instead of returning 0.
    EXPECT_THROW(ProjectedAreaByRegions(c, 0, TLoadedBy::Tension, 300), ECalcError);
}

// All three combinations are evaluated in turn, and the largest result is returned. If the largest
// did not come from the last call, that combination is evaluated once more so that it is the last
// one run. Ties go to the earlier index: 40, 40, 10 repeats 0, and all zeros repeat 0.
TEST(CalcHelpers, ThreeCombinationEvaluationRepeatsTheGoverningOne) {
    struct Row {
        double r[3];
        std::vector<int> calls;
        double result;
    } rows[] = {
        {{40, 40, 10}, {0, 1, 2, 0}, 40},
        {{10, 40, 40}, {0, 1, 2, 1}, 40},
        {{10, 20, 40}, {0, 1, 2}, 40},
        {{0, 0, 0}, {0, 1, 2, 0}, 0},
    };
    for (const auto& r : rows) {
        std::vector<int> calls;
        const double result = TDesignChecks::EvaluateThreeCombinations([&](int k) {
            calls.push_back(k);
            return r.r[k];
        });
        EXPECT_EQ(calls, r.calls);
        EXPECT_EQ(result, r.result);
    }
}

// The name is matched case-sensitively, and the mark may appear anywhere in it: the upper-case
// forms give Bonded or Wzq whatever the type, while the lower-case spellings fall back to
// Standard.
TEST(CalcHelpers, ProductFamily) {
    struct Row {
        const char16_t* name;
        const char16_t* type;
        TProductFamily family;
    } rows[] = {
        {u"YQZ - VE", u"- ZJV M12", TProductFamily::Bonded},
        {u"Mortar YQZ - VE - TILP", u"M16", TProductFamily::Bonded},
        {u"YQZ - VE - XJQ", u"", TProductFamily::Bonded},
        {u"QUELVO WZQ", u"M10", TProductFamily::Wzq},
        {u"quelvo wzq", u"M10", TProductFamily::Standard},
        {u"yqz - ve - zjv", u"M12", TProductFamily::Standard},
        {u"QUELVO FAZ", u"M12", TProductFamily::Standard},
    };
    for (const auto& r : rows) {
        TCalcProduct p;
        p.Name = r.name;
        p.Type = r.type;
        EXPECT_EQ(ProductFamily(p), r.family);
    }
}

TEST(CalcHelpers, DirectionAndVertexAngles) {
    // Angles are in degrees from 0 up to 360, measured from the positive x axis, so (1, -1) gives
    // 315; the zero vector gives 0.
    EXPECT_NEAR(DirectionAngle(MakePoint2D(1, -1)), 315.0, 1e-9);
    EXPECT_EQ(DirectionAngle(MakePoint2D(0, 0)), 0.0);
    EXPECT_NEAR(DirectionAngle(MakePoint2D(-2, 0)), 180.0, 1e-9);
    EXPECT_NEAR(DirectionAngle(MakePoint2D(0, 3)), 90.0, 1e-9);
    // The first and third points coincide, and the angle comes out as 0.
    EXPECT_EQ(AngleAtVertex(MakePoint2D(1, 1), MakePoint2D(5, 2), MakePoint2D(1, 1)), 0.0);
    TPoint2D r;
    // The result is the first point minus the second: (3 - 1, 5 - 7).
    VectorDifference2D(MakePoint2D(3, 5), MakePoint2D(1, 7), r);
    EXPECT_EQ(r.x, 2.0);
    EXPECT_EQ(r.y, -2.0);
    EXPECT_EQ(Distance2D(MakePoint2D(0, 0), MakePoint2D(3, 4)), 5.0);
}

TEST(CalcHelpers, AnchorTakesPartTable) {
    // Whether an anchor counts depends on both the edge and the layout code: anchor 1 of code 6
    // takes part at c1 and anchor 2 does not, while anchor 2 takes part at c1 for codes 26, 31 and
    // 100.
    const TTakesPartRow rows[] = {
        {EdgeC1, 2, 6, false}, {EdgeC1, 1, 6, true},   {EdgeC2, 3, 13, false}, {EdgeC3, 2, 23, false},
        {EdgeC4, 4, 6, false}, {EdgeC3, 3, 8, false},  {EdgeC4, 5, 17, false}, {EdgeC1, 2, 31, true},
        {EdgeC3, 1, 2, true},  {EdgeC4, 2, 12, false}, {EdgeC1, 3, 14, false}, {EdgeC4, 3, 15, false},
        {EdgeC2, 2, 4, false}, {EdgeC4, 2, 5, false},  {EdgeC1, 2, 26, true},  {EdgeC1, 2, 100, true},
    };
    ExpectTakesPart(rows);
}

TEST(CalcHelpers, EdgeShearLoad) {
    // Each row copies the case when it is pushed, so changing LayoutCode to 31 afterwards affects
    // only the later row.
    std::vector<TEdgeShearRow> rows;
    {
        TCalcCase c = BaseCase(1, {Anchor(1, 0, 0)});
        c.Anchors[0].ShearY[0] = -5000;
        c.Loads.Vy[0] = -5000;
        // A shear of -5000 in y points straight at c1 (alpha 0) and straight away from c2 (alpha
        // 180), with v = 5000 both times.
        rows.push_back({"towards c1", c, EdgeC1, 5000, 0});
        rows.push_back({"away from c2", c, EdgeC2, 5000, 180});
    }
    {
        TCalcCase c =
            BaseCase(6, {Anchor(1, -75, 75), Anchor(2, 75, 75), Anchor(3, -75, -75), Anchor(4, 75, -75)});
        c.Loads.Vz[0] = 10000;
        for (auto& a : c.Anchors) a.ShearZ[0] = 2500;
        // With the four anchors at 2500 each, code 6 counts two of them at c1 (5000), and code 31
        // counts all four (10000).
        rows.push_back({"code 6 along c1", c, EdgeC1, 5000, 90});
        c.Geometry.LayoutCode = 31;
        rows.push_back({"code 31 along c1", c, EdgeC1, 10000, 90});
    }
    {
        TCalcCase c = BaseCase(1, {Anchor(1, 0, 0)});
        c.Anchors[0].ShearY[0] = 2000;
        c.Anchors[0].TorsionShearY[0] = -3000;
        c.Loads.Vy[0] = 0;
        // The torsion part is not netted against the direct shear: v is 3000, not the 1000 of
        // their sum.
        rows.push_back({"torsion kept from cancelling", c, EdgeC1, 3000, 180});
    }
    {
        TCalcCase c = BaseCase(1, {Anchor(1, 0, 0)});
        // The helper starts v and alpha at -1, so even a zero resultant must write both values;
        // only the angle depends on the edge.
        rows.push_back({"zero resultant at c4", c, EdgeC4, 0, 90});
        rows.push_back({"zero resultant at c1", c, EdgeC1, 0, 180});
    }
    ExpectEdgeShear(rows);
}

// c' = 100 and the height is the member thickness up to 1.5 c' = 150, with the area in cm². A
// single anchor gives 300 * 150 * 0.01 = 450. Two sheared anchors 200 apart widen this to 500,
// giving 750, and 400 apart give 900 rather than 1050. A 120 mm member lowers the height. Edge
// names are matched in lower case only, so "C1" gives 0.
TEST(CalcHelpers, EdgeProjectedArea) {
    const int32_t none = NoDistance;
    struct Row {
        const char* what;
        int32_t code;
        std::vector<TCalcAnchor> anchors;
        std::vector<double> shear;
        int32_t h, mask, sy1;
        const char* edge;
        double expected;
    };
    const std::vector<TCalcAnchor> two200 = {Anchor(1, 0, 0), Anchor(2, 200, 0)};
    const std::vector<TCalcAnchor> two400 = {Anchor(1, 0, 0), Anchor(2, 400, 0)};
    const std::vector<TCalcAnchor> four = {Anchor(1, -75, 75), Anchor(2, 75, 75), Anchor(3, -75, -75),
                                           Anchor(4, 75, -75)};
    const std::vector<TCalcAnchor> one = {Anchor(1, 0, 0)};
    const std::vector<TCalcAnchor> triangle = {Anchor(1, 0, 100), Anchor(2, -250, 0), Anchor(3, 250, 0)};
    const Row rows[] = {
        {"single anchor", 1, one, {1}, 300, 0, 0, "c1", 450},
        {"code 2 at c3, 200 apart", 2, two200, {1, 1}, 300, 0, 0, "c3", 750},
        {"code 2 at c3, 400 apart", 2, two400, {1, 1}, 300, 0, 0, "c3", 900},
        {"code 2 at c3, one sheared", 2, two200, {1, 0}, 300, 0, 0, "c3", 450},
        {"code 6 at c1, thin member", 6, four, {1, 1, 1, 1}, 120, 0, 0, "c1", (150 + 150 + 150) * 120 * 0.01},
        {"code 6 at c1, all slotted",
         6,
         four,
         {1, 1, 1, 1},
         300,
         (1 << 0) | (1 << 7) | (1 << 2) | (1 << 9),
         0,
         "c1",
         450},
        {"code 6 at c1, one not slotted",
         6,
         four,
         {1, 1, 1, 1},
         300,
         (1 << 0) | (1 << 7) | (1 << 2),
         0,
         "c1",
         (150 + 150 + 150) * 150 * 0.01},
        {"code 14 at c4 without bit 6", 14, triangle, {1, 1, 1}, 300, 0, 500, "c4", 450},
        {"code 14 at c4 with bit 6", 14, triangle, {1, 1, 1}, 300, 1 << 6, 500, "c4", 900},
        {"edge name in upper case", 1, one, {1}, 300, 0, 0, "C1", 0},
    };
    for (const auto& r : rows) {
        // The row's h is passed to BaseCase, and the thin-member row shows that it bounds the
        // height of the area.
        TCalcCase c = BaseCase(r.code, {}, r.h);
        c.Anchors = r.anchors;
        // A shear of 1 or 0 marks which anchors are loaded in shear in combination 0.
        for (size_t i = 0; i < c.Anchors.size(); ++i) c.Anchors[i].Shear[0] = r.shear[i];
        c.Geometry.SlottedMask = r.mask;
        c.Geometry.SpacingY1 = r.sy1;
        // 100 is c'. The four NoDistance side distances leave each side part at its full 150.
        EXPECT_NEAR(EdgeProjectedArea(c, 0, r.edge, 100, none, none, none, none), r.expected, 1e-9) << r.what;
    }
}

TEST(CalcHelpers, NearestShearAnchorDistanceNeedsTheEdgeBitAndAShear) {
    TCalcCase c = BaseCase(2, {Anchor(1, 0, 0), Anchor(2, 100.2, 0)});
    SetEdge(c, EdgeC1, 80);
    c.Geometry.C2 = 60; // stored, but the edge's bit is clear
    c.Anchors[1].Shear[0] = 3000;
    // Only the sheared second anchor counts: 80 + 100.2 = 180.2 is rounded up to 181. Combination
    // 1 carries no shear, so it gives NoDistance.
    EXPECT_EQ(NearestShearAnchorDistance(c, 0, EdgeC1), 181); // 80 + 100.2 rounded up
    EXPECT_EQ(NearestShearAnchorDistance(c, 0, EdgeC2), NoDistance);
    EXPECT_EQ(NearestShearAnchorDistance(c, 1, EdgeC1), NoDistance);
}

TEST(CalcHelpers, EdgeProjectedAreaWidthOfEveryLayoutRow) {
    // c' = 100: 3 c' = 300, 6 c' = 600, side parts 150 each with no edge across, H = 150.
    // The shear-loaded anchors span e_y = 500 and e_z = 400.
    const int32_t none = NoDistance;
    struct Row {
        int32_t code;
        const char* edge;
        int32_t mask;
        double width;
    } rows[] = {
        {2, "c1", 0, 0},
        {11, "c3", 0, 300},
        {21, "c4", 0, 300},
        {3, "c1", 0, 300},
        {12, "c2", 0, 300},
        {22, "c3", 0, 0},
        {4, "c2", 0, 0},
        {4, "c3", 0, 500},
        {4, "c4", 0, 500},
        {5, "c1", 0, 400},
        {5, "c2", 0, 400},
        {5, "c4", 0, 0},
        {13, "c2", 0, 300},
        {23, "c3", 0, 300},
        {7, "c1", 0, 400},
        {16, "c2", 0, 400},
        {7, "c3", 0, 300},
        {16, "c4", 0, 300},
        {8, "c1", 0, 300},
        {17, "c2", 0, 300},
        {8, "c3", 0, 500},
        {17, "c4", 0, 500},
        {24, "c1", 0, 0},
        {24, "c3", 0, 250},
        {24, "c3", 1 << 7, 250},
        {24, "c3", (1 << 7) | (1 << 8), 0},
        {24, "c4", 1 << 6, 250},
        {15, "c2", 0, 0},
        {15, "c3", 0, 0},
        {25, "c3", 1 << 8, 250},
        {15, "c4", 0, 250},
        {25, "c4", 1 << 6, 250},
        {15, "c4", (1 << 6) | (1 << 7), 0},
        {1, "c3", 0, 0},
        {9, "c1", 0, 0},
        {10, "c4", 0, 0},
        {18, "c3", 0, 0},
        {19, "c1", 0, 0},
        {20, "c3", 0, 0},
        {26, "c3", 0, 0},
        {31, "c1", 0, 0},
        {75, "c4", 0, 0},
        {99, "c2", 0, 0},
        {101, "c3", 0, 0},
    };
    for (const auto& r : rows) {
        // Anchors at y = -250 and 250 and at z = 200 and -200 set the spans along the edges.
        // Layout codes outside the table, such as 75, 99 and 101, add no width.
        TCalcCase c = BaseCase(r.code, {Anchor(1, -250, 200), Anchor(2, 250, -200), Anchor(3, 0, 0)});
        for (auto& a : c.Anchors) a.Shear[0] = 1000;
        c.Geometry.SlottedMask = r.mask;
        c.Geometry.SpacingY1 = 250;
        // 300 is the two side parts of 150 each, the row's width is added along the edge, and the
        // height is 150. Some mask bits remove the width, for example bits 7 and 8 together at
        // code 24, c3.
        EXPECT_NEAR(EdgeProjectedArea(c, 0, r.edge, 100, none, none, none, none),
                    (300 + r.width) * 150 * 0.01, 1e-9)
            << "code " << r.code << " " << r.edge << " mask " << r.mask;
    }
}

// t, u, v and w are the c1 to c4 distances, and each side part is the distance held to 1.5 c' =
// 150. For example, c3 with 40 and 50 gives 90, and c4 with 150 and 200 gives 150 + 150.
TEST(CalcHelpers, EdgeProjectedAreaSidePartsAndCode100) {
    struct Row {
        const char* what;
        int32_t code;
        const char* edge;
        int32_t t, u, v, w;
        int32_t sy1, sz1;
        double sides;
    } rows[] = {
        // c1 and c2 take the c3 and c4 distances, c3 and c4 the c1 and c2 distances.
        {"c1 near c3", 1, "c1", 40, 50, 80, NoDistance, 0, 0, 80 + 150},
        {"c2 near c3 and c4", 1, "c2", 40, 50, 80, 120, 0, 0, 80 + 120},
        {"c3 near c1 and c2", 1, "c3", 40, 50, 80, 120, 0, 0, 40 + 50},
        {"c4 near c2", 1, "c4", NoDistance, 200, 80, 120, 0, 0, 150 + 150},
        // Code 100: the c3 side of c1 and c2 is held to 0.5 sy1, the c2 side of c3 and c4 to
        // 0.5 sz1.
        {"code 100 at c1", 100, "c1", NoDistance, NoDistance, NoDistance, NoDistance, 100, 400, 50 + 150},
        {"code 100 at c2", 100, "c2", NoDistance, NoDistance, 80, NoDistance, 100, 400, 50 + 150},
        {"code 100 at c3", 100, "c3", NoDistance, NoDistance, NoDistance, NoDistance, 400, 60, 150 + 30},
        {"code 100 at c4", 100, "c4", 70, NoDistance, NoDistance, NoDistance, 400, 60, 70 + 30},
    };
    for (const auto& r : rows) {
        // These anchors add no width, so the expected area is the two side parts times the height
        // of 150.
        TCalcCase c = BaseCase(r.code, {Anchor(1, 0, 0), Anchor(2, 300, 300)});
        for (auto& a : c.Anchors) a.Shear[0] = 1000;
        c.Geometry.SpacingY1 = r.sy1;
        c.Geometry.SpacingZ1 = r.sz1;
        EXPECT_NEAR(EdgeProjectedArea(c, 0, r.edge, 100, r.t, r.u, r.v, r.w), r.sides * 150 * 0.01, 1e-9)
            << r.what;
    }
}

// The cause kept for calc_cause: whole where it fits, else cut before the character that would
// not fit whole, and empty once cleared.
TEST(CalcLastCause, KeptWholeOrCutAtACharactersStart) {
    using namespace quelvo::calc;
    // LastCauseSize includes the terminator, so LastCauseSize - 1 bytes fit whole.
    const std::string fits(LastCauseSize - 1, 'a');
    // The two-byte character would start at the last usable byte, so it is dropped entirely rather
    // than split.
    const std::string umlautAtTheEnd = std::string(LastCauseSize - 2, 'a') + "\xC3\xA4";
    struct Row {
        const char* what;
        std::string cause;
        std::string kept;
    } const rows[] = {
        {"short", "the object is missing", "the object is missing"},
        {"as long as the buffer holds", fits, fits},
        {"longer", fits + "bc", fits},
        {"a two-byte character across the end", umlautAtTheEnd, std::string(LastCauseSize - 2, 'a')},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Each call replaces the cause kept by the previous row.
        KeepLastCause(row.cause);
        EXPECT_EQ(std::string(LastCause()), row.kept);
    }
    // Clearing leaves an empty string behind, not a null pointer, so EXPECT_STREQ can read it.
    ClearLastCause();
    EXPECT_STREQ(LastCause(), "");
}
