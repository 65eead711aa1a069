// Layout codes: plate shapes, anchor patterns, spacings and the generated anchor layout.

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "project/LayoutCodes.h"

namespace {

// Geometry and anchor list share one project list. SetUp resets both, so each test starts from
// their reset state.
struct TLayoutFixture : ::testing::Test {
    TUniversalList project;
    TGeometrie geometry{&project};
    TDuebelList anchors{&project};

    void SetUp() override {
        ASSERT_TRUE(geometry.Reset());
        ASSERT_TRUE(anchors.Reset());
    }
    // The y chain runs margin 1, spacing 1, spacing 2, margin 2. The z chain is set as margin 2,
    // spacing 1, spacing 2, margin 1. A complete chain sums to the plate width of its axis.
    void Chain(int32_t by, int32_t syr1, int32_t sy1, int32_t sy2, int32_t syr2, int32_t bz, int32_t szr2,
               int32_t sz1, int32_t sz2, int32_t szr1) {
        geometry.SetPlateWidthY(by);
        geometry.SetPlateMarginY1(syr1);
        geometry.SetAnchorSpacingY1(sy1);
        geometry.SetAnchorSpacingY2(sy2);
        geometry.SetPlateMarginY2(syr2);
        geometry.SetPlateWidthZ(bz);
        geometry.SetPlateMarginZ2(szr2);
        geometry.SetAnchorSpacingZ1(sz1);
        geometry.SetAnchorSpacingZ2(sz2);
        geometry.SetPlateMarginZ1(szr1);
    }
    // The code is narrowed to uint8_t as the plate type, which is why the sweeps below stop at
    // 255. Anchors must be numbered 1, 2, … in list order. The positions come back in that same
    // order.
    std::vector<TPoint2D> Generate(int32_t code) {
        geometry.SetPlateType(static_cast<uint8_t>(code));
        GenerateAnchorLayout(geometry, anchors);
        std::vector<TPoint2D> points;
        for (int32_t i = 0; i < anchors.GetAnchorCount(); ++i) {
            TPrivateDuebel* anchor = anchors.GetAnchor(i);
            EXPECT_EQ(anchor->GetNumber(), i + 1);
            TPoint2D p;
            anchor->GetPosition(p);
            points.push_back(p);
        }
        return points;
    }
};

} // namespace

// Codes fall into bands of ten. 1 to 19 are rectangles and each further band of ten is the next
// shape, up to wide hexagons at 70 to 79. Code 0, 80 and above, and negative codes give the
// default passed in, here -1. Each Is…Code test must agree with the shape.
TEST(LayoutCodes, PlateShapeByBand) {
    struct Row {
        int32_t code, shape;
    };
    const Row rows[] = {{0, -1}, {1, 1},  {8, 1},  {10, 1},  {19, 1},   {20, 2}, {29, 2},
                        {30, 3}, {39, 3}, {40, 4}, {49, 4},  {50, 5},   {59, 5}, {60, 6},
                        {69, 6}, {70, 7}, {79, 7}, {80, -1}, {255, -1}, {-3, -1}};
    for (const Row& row : rows) {
        EXPECT_EQ(GetPlateShape(row.code, -1), row.shape) << row.code;
        EXPECT_EQ(IsRectangleCode(row.code), row.shape == 1) << row.code;
        EXPECT_EQ(IsCircleCode(row.code), row.shape == 2) << row.code;
        EXPECT_EQ(IsEllipseCode(row.code), row.shape == 3) << row.code;
        EXPECT_EQ(IsRhombusCode(row.code), row.shape == 4) << row.code;
        EXPECT_EQ(IsOctagonCode(row.code), row.shape == 5) << row.code;
        EXPECT_EQ(IsUprightHexagonCode(row.code), row.shape == 6) << row.code;
        EXPECT_EQ(IsWideHexagonCode(row.code), row.shape == 7) << row.code;
    }
    // A code with no shape gives back whatever default is passed, not a fixed value.
    EXPECT_EQ(GetPlateShape(0, 4), 4) << "the default is given back";
}

// The pattern lists and the spacings each pattern has, as the layout table gives them.
const std::map<int32_t, std::vector<int32_t>> kPatternCodes = {
    {2, {2, 11, 21, 31, 41, 51, 61, 71}}, {3, {3, 12, 22, 32, 42, 52, 62, 72}},
    {4, {4, 26, 36, 46, 56, 66, 76}},     {5, {5, 27, 37, 47, 57, 67, 77}},
    {6, {6, 13, 23, 33, 43, 53, 63, 73}}, {7, {7, 16, 28, 38, 48, 58, 68, 78}},
    {8, {8, 17, 29, 39, 49, 59, 69, 79}},
};

// Any code missing from the lists above gets pattern 1. That includes 0, 80 to 255, and the gaps
// 10, 14 and 15 that lie among listed codes.
TEST(LayoutCodes, PatternOfEveryCode) {
    std::map<int32_t, int32_t> expected;
    for (const auto& [pattern, codes] : kPatternCodes)
        for (int32_t code : codes) expected[code] = pattern;
    for (int32_t code = 0; code <= 255; ++code) {
        const auto it = expected.find(code);
        EXPECT_EQ(GetLayoutPattern(code), it == expected.end() ? 1 : it->second) << code;
    }
    EXPECT_EQ(GetLayoutPattern(10), 1);
    EXPECT_EQ(GetLayoutPattern(14), 1);
    EXPECT_EQ(GetLayoutPattern(15), 1);
}

TEST(LayoutCodes, SpacingsOfEveryCode) {
    // sy1, sy2, sz1, sz2 per pattern 1 to 8.
    const bool spacings[9][4] = {
        {},
        {false, false, false, false},
        {true, false, false, false},
        {false, false, true, false},
        {true, true, false, false},
        {false, false, true, true},
        {true, false, true, false},
        {true, false, true, true},
        {true, true, true, false},
    };
    // Above 79 no code has any spacing. The triangle codes 14, 15, 24 and 25 have sy1 and sz1
    // (axes 0 and 2) even though their pattern is 1.
    for (int32_t code = 0; code <= 255; ++code) {
        const bool triangle = code == 14 || code == 15 || code == 24 || code == 25;
        const int32_t pattern = GetLayoutPattern(code);
        for (int32_t axis = 0; axis < 4; ++axis) {
            bool expected = code <= 79 && spacings[pattern][axis];
            if (triangle && (axis == 0 || axis == 2)) expected = true;
            EXPECT_EQ(LayoutHasSpacing(axis, code), expected) << "axis " << axis << " code " << code;
        }
        // Axis indices outside 0 to 3 never report a spacing.
        EXPECT_FALSE(LayoutHasSpacing(4, code));
        EXPECT_FALSE(LayoutHasSpacing(-1, code));
    }
    // Code 17 is pattern 8, which has sy2, while code 16 is pattern 7, which has sz2 but not sy2.
    EXPECT_TRUE(LayoutHasSpacing(1, 17));
    EXPECT_FALSE(LayoutHasSpacing(1, 16));
    EXPECT_TRUE(LayoutHasSpacing(3, 16));
}

TEST_F(TLayoutFixture, EveryCodeGeneratesItsAnchors) {
    // b_y = 400 = 40 + 100 + 120 + 140, b_z = 300 = 30 + 80 + 90 + 100:
    // L = -200 + 40 = -160, R = 200 - 140 = 60, T = 150 - 100 = 50, B = -150 + 30 = -120,
    // L + sy1 = -60, B + sz1 = -40, L + sy1/2 = -110.
    Chain(400, 40, 100, 120, 140, 300, 30, 80, 90, 100);
    // L, R, T and B are the outer anchor lines. Ly and Bz lie one spacing inside L and B. Lh lies
    // halfway along sy1. Points are ordered from the top row down, and left to right within a row.
    const double L = -160, R = 60, T = 50, B = -120, Ly = -60, Bz = -40, Lh = -110;
    const std::map<int32_t, std::vector<TPoint2D>> byPattern = {
        {1, {{L, B}}},
        {2, {{L, B}, {R, B}}},
        {3, {{L, T}, {L, B}}},
        {4, {{L, B}, {Ly, B}, {R, B}}},
        {5, {{L, T}, {L, Bz}, {L, B}}},
        {6, {{L, T}, {R, T}, {L, B}, {R, B}}},
        {7, {{L, T}, {R, T}, {L, Bz}, {R, Bz}, {L, B}, {R, B}}},
        {8, {{L, T}, {Ly, T}, {R, T}, {L, B}, {Ly, B}, {R, B}}},
    };
    // Codes neither in these lists nor triangles, such as 9, 18, 19, 34, 35 and 80 to 255, are
    // expected to produce no anchors at all.
    std::map<int32_t, std::vector<TPoint2D>> expected;
    for (int32_t code : {1, 10, 20, 30, 40, 50, 60, 70}) expected[code] = byPattern.at(1);
    for (const auto& [pattern, codes] : kPatternCodes)
        for (int32_t code : codes) expected[code] = byPattern.at(pattern);
    for (int32_t code : {14, 24}) expected[code] = {{Lh, T}, {L, B}, {R, B}};
    for (int32_t code : {15, 25}) expected[code] = {{L, T}, {R, T}, {Lh, B}};

    // Every code regenerates into the same anchor list, so each result also shows that the
    // previous code's anchors were replaced.
    for (int32_t code = 0; code <= 255; ++code) {
        SCOPED_TRACE(code);
        const auto it = expected.find(code);
        const std::vector<TPoint2D> none;
        EXPECT_EQ(Generate(code), it == expected.end() ? none : it->second);
    }
}

TEST_F(TLayoutFixture, FourAnchorsOnASquarePlate) {
    // Width 250 with margins of 50 and one spacing of 150 on each axis puts the anchors at ±75.
    // For example, -125 + 50 = -75.
    Chain(250, 50, 150, 0, 50, 250, 50, 150, 0, 50);
    EXPECT_EQ(Generate(6), (std::vector<TPoint2D>{{-75, 75}, {75, 75}, {-75, -75}, {75, -75}}));
}

TEST_F(TLayoutFixture, AnIncompleteChainIsPlacedWithEqualMargins) {
    // syr1 = 10 makes the chain 210 instead of 250: margins of 50 are used, the stored ones stay.
    Chain(250, 10, 150, 0, 50, 250, 50, 150, 0, 50);
    EXPECT_EQ(Generate(6), (std::vector<TPoint2D>{{-75, 75}, {75, 75}, {-75, -75}, {75, -75}}));
    EXPECT_EQ(geometry.GetPlateMarginY1(), 10);
    EXPECT_EQ(geometry.GetPlateMarginY2(), 50);
    // The same in z; an odd remainder gives margins of half millimetres.
    Chain(250, 50, 150, 0, 50, 251, 0, 150, 0, 0);
    EXPECT_EQ(Generate(3), (std::vector<TPoint2D>{{-75, 75}, {-75, -75}}));
}

TEST_F(TLayoutFixture, SingleAnchorAtTheCentre) {
    Chain(250, 125, 0, 0, 125, 250, 125, 0, 0, 125);
    EXPECT_EQ(Generate(1), (std::vector<TPoint2D>{{0, 0}}));
    // The reset geometry alone gives the same.
    ASSERT_TRUE(geometry.Reset());
    GenerateAnchorLayout(geometry, anchors);
    ASSERT_EQ(anchors.GetAnchorCount(), 1);
    // p starts at (9, 9), so the check proves GetPosition overwrote it.
    TPoint2D p{9, 9};
    anchors.GetAnchor(0)->GetPosition(p);
    EXPECT_EQ(p, (TPoint2D{0, 0}));
}

// Going from 6 anchors to 2 leaves exactly 2 children under the list's object. The tension set on
// the old first anchor is not carried over. Code 0 leaves no anchors or children.
TEST_F(TLayoutFixture, RegenerationReplacesTheAnchorsAndZeroesForces) {
    Chain(250, 50, 150, 0, 50, 250, 50, 150, 0, 50);
    Generate(7);
    ASSERT_EQ(anchors.GetAnchorCount(), 6);
    anchors.GetAnchor(0)->SetTension(0, 1234.0);
    EXPECT_EQ(Generate(2).size(), 2u);
    EXPECT_EQ(anchors.GetAnchorCount(), 2);
    EXPECT_EQ(anchors.Object()->ChildList()->Count(), 2);
    EXPECT_EQ(anchors.GetAnchor(0)->GetTension(0), 0.0);
    EXPECT_EQ(Generate(0).size(), 0u);
    EXPECT_EQ(anchors.Object()->ChildList()->Count(), 0);
}

TEST(LayoutCodes, BitTest) {
    struct Row {
        int32_t value, bit;
        bool expected;
    };
    // Bit positions outside 0 to 31 give false. -1 has bit 31 set.
    const Row rows[] = {{0, 0, false},  {1, 0, true},   {6, 1, true},
                        {6, 0, false},  {-1, 31, true}, {0x40000000, 30, true},
                        {1, 32, false}, {1, -1, false}, {0x800, 11, true}};
    for (const Row& r : rows) EXPECT_EQ(IsBitSet(r.value, r.bit), r.expected) << r.value << " bit " << r.bit;
}

TEST(LayoutCodes, RoundToTens) {
    struct Row {
        int32_t value, expected;
    };
    // Halves round upward among non-negative values: 125 goes to 130 and 124 to 120. The largest
    // int32_t comes back unchanged instead of rounding past the range.
    const Row rows[] = {{125, 130}, {124, 120}, {165, 170},   {164, 160},   {0, 0},
                        {5, 10},    {4, 0},     {-125, -120}, {-126, -120}, {2147483647, 2147483647}};
    for (const Row& r : rows) EXPECT_EQ(RoundToTens(r.value), r.expected) << r.value;
}
