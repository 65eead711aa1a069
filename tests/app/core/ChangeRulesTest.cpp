// The plausibility rules, the load inputs the layout cannot take, the layout code, the plate
// shapes' width z, the symmetric layout and the pattern defaults, one row per case.

#include "app/core/LayoutGroups.h"
#include "app/core/PlateLayout.h"
#include "app/core/PlausibilityRules.h"
#include "project/LayoutCodes.h"
#include "project/ParamIds.h"
#include "project/ProjectDocument.h"
#include "tests/app/core/PlausibleProject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A plausible project: a four-anchor plate 300 x 300, spacings 200, margins 50, no edges,
// member thickness 200, a 100 x 100 profile in the centre, a design tension of 10 kN.
class PlausibleProject : public ::testing::Test {
protected:
    // SetUp builds on SetUpPlausiblePlate, then clears the second spacings and both eccentricities
    // and zeroes every load, so the project starts from a state that passes every rule. The row
    // loops call it again before each row, because doc is a member and would otherwise keep the
    // previous row's changes.
    void SetUp() override {
        SetUpPlausiblePlate(doc);
        TGeometrie& g = *doc.Geometry;
        g.SetAnchorSpacingY2(0);
        g.SetAnchorSpacingZ2(0);
        g.SetProfileEccentricityY(0);
        g.SetProfileEccentricityZ(0);
        TBelastung& l = *doc.Loads;
        // Every load property with ids 1 to 12 and 22 to 27 is zeroed, so the only load left is
        // the design N set below.
        for (int32_t id = 1; id <= 12; ++id) l.Object()->SetDouble(0.0, id);
        for (int32_t id = 22; id <= 27; ++id) l.Object()->SetDouble(0.0, id);
        // Design input with N = 10000 as its one non-zero value keeps the no-loads rule quiet.
        l.SetDesignValuesEntered(true);
        l.SetDesignN(10000);
    }
    // Returns every error the rules find, in the order they report them.
    std::vector<TInputError> Run() const { return CheckPlausibility(doc); }
    // Keeps the parameter ids of the errors carrying the given text, in report order. The tests
    // compare the result as a vector, so both the set of nodes and their order must match.
    static std::vector<int32_t> Ids(const std::vector<TInputError>& errors, int32_t text) {
        std::vector<int32_t> ids;
        for (const TInputError& e : errors)
            if (e.TextId == text) ids.push_back(e.ParameterId);
        return ids;
    }
    TParameters doc;
};

// Baseline for every other test: each one changes a single input from here and expects only that
// rule's errors.
TEST_F(PlausibleProject, PassesEveryRule) {
    EXPECT_TRUE(Run().empty());
}

// A negative plate margin in either direction marks the margin itself and both spacings of that
// direction, all in the Geometry tree.
TEST_F(PlausibleProject, NegativeMarginMarksThreeGeometryNodes) {
    struct Row {
        bool (TGeometrie::*set)(int32_t);
        std::vector<int32_t> nodes;
    };
    const Row rows[] = {
        {&TGeometrie::SetPlateMarginY1, {ParamId::PlateMarginSyr1, ParamId::SpacingSy1, ParamId::SpacingSy2}},
        {&TGeometrie::SetPlateMarginY2, {ParamId::PlateMarginSyr2, ParamId::SpacingSy1, ParamId::SpacingSy2}},
        {&TGeometrie::SetPlateMarginZ1, {ParamId::PlateMarginSzr1, ParamId::SpacingSz1, ParamId::SpacingSz2}},
        {&TGeometrie::SetPlateMarginZ2, {ParamId::PlateMarginSzr2, ParamId::SpacingSz1, ParamId::SpacingSz2}},
    };
    for (const Row& row : rows) {
        SetUp();
        (doc.Geometry.get()->*row.set)(-5);
        const auto errors = Run();
        // Order matters: the margin node comes first, then spacing 1 and spacing 2.
        EXPECT_EQ(Ids(errors, TextAnchorOutsidePlate), row.nodes);
        // No error of this case may land in another input tree.
        for (const TInputError& e : errors) EXPECT_EQ(e.Tree, TInputTree::Geometry);
    }
}

// The edge rule compares each edge distance with the plate margin of its side, but only for edges
// whose flag is set.
TEST_F(PlausibleProject, EdgeDistanceBelowMarginOnlyWhenTheEdgeIsPresent) {
    struct Row {
        uint8_t bit;
        int32_t id; // edge distance property
        bool present;
        std::vector<int32_t> nodes;
    };
    const Row rows[] = {
        {EdgeBitLeft, 114, true, {ParamId::EdgeDistanceLeft}},
        {EdgeBitLeft, 114, false, {}},
        {EdgeBitRight, 115, true, {ParamId::EdgeDistanceRight}},
        {EdgeBitBottom, 116, true, {ParamId::EdgeDistanceBottom}},
        {EdgeBitTop, 117, true, {ParamId::EdgeDistanceTop}},
        {EdgeBitTop, 117, false, {}},
    };
    for (const Row& row : rows) {
        SetUp();
        TGeometrie& g = *doc.Geometry;
        // Writes the edge distance through its raw property id; 40 lies below the margin of 50.
        g.Object()->SetLongInt(40, row.id); // 40 against the margin 50
        // With the flags at 0 no edge is present, so the same distance of 40 gives no message.
        g.SetEdgeFlags(row.present ? row.bit : 0);
        EXPECT_EQ(Ids(Run(), TextEdgeBelowMargin), row.nodes) << row.id << " " << row.present;
    }
    // A present edge at 0 or less is too small even against a margin of 0 or less.
    struct ZeroRow {
        // Rows pair the left edge distance with margin y1: (0, 0) fails although it equals the
        // margin, (-5, -10) fails although it lies above it, and (1, 0) passes.
        int32_t edge, margin;
        std::vector<int32_t> nodes;
    };
    const ZeroRow zeroRows[] = {{0, 0, {ParamId::EdgeDistanceLeft}},
                                {-5, -10, {ParamId::EdgeDistanceLeft}},
                                {0, 50, {ParamId::EdgeDistanceLeft}},
                                {1, 0, {}}};
    for (const ZeroRow& row : zeroRows) {
        SetUp();
        TGeometrie& g = *doc.Geometry;
        g.SetEdgeFlags(EdgeBitLeft);
        g.SetEdgeDistanceLeft(row.edge);
        g.SetPlateMarginY1(row.margin);
        EXPECT_EQ(Ids(Run(), TextEdgeBelowMargin), row.nodes) << row.edge << " " << row.margin;
    }
    // Equal to the margin passes.
    SetUp();
    // Together with the (0, 0) row this shows the zero check is separate from the strict
    // below-margin comparison.
    doc.Geometry->SetEdgeFlags(EdgeBitLeft);
    doc.Geometry->SetEdgeDistanceLeft(50);
    EXPECT_TRUE(Run().empty());
}

// The profile's half length plus the eccentricity along the same axis must not pass half the plate
// width. The length lies along z when notRotated is true and along y when it is false.
TEST_F(PlausibleProject, ProfileMustLieOnThePlate) {
    struct Row {
        double length, width;
        bool notRotated;
        int32_t ey, ez, plateY, plateZ;
        bool fails;
    };
    // Row 2: 200 / 2 + 1 = 101 > 200 / 2 = 100, so it fails. Row 5: 200 / 2 + 51 = 151 > 300 / 2 =
    // 150. Row 6: 100 + 50 = 150, which passes.
    const Row rows[] = {
        {200, 50, true, 0, 0, 300, 200, false},   // 200 long along z on a 200 plate, e_z 0
        {200, 50, true, 0, 1, 300, 200, true},    // e_z 1: 101 > 100
        {200, 50, true, 0, -1, 300, 200, true},   // the other edge
        {200, 50, false, 0, 1, 300, 200, false},  // rotated: the length lies along y
        {200, 50, false, 51, 0, 300, 200, true},  // 100 + 51 > 150
        {200, 50, false, 50, 0, 300, 200, false}, // exactly on the edge
    };
    for (const Row& row : rows) {
        SetUp();
        doc.Profile->SetLength(row.length);
        doc.Profile->SetWidth(row.width);
        doc.Profile->SetNotRotated(row.notRotated);
        doc.Geometry->SetProfileEccentricityY(row.ey);
        doc.Geometry->SetProfileEccentricityZ(row.ez);
        doc.Geometry->SetPlateWidthY(row.plateY);
        doc.Geometry->SetPlateWidthZ(row.plateZ);
        // With margins z at 0, the z spacing of 200 fills the 200 plate, so the passing rows
        // report nothing from the layout rule either.
        doc.Geometry->SetPlateMarginZ1(0);
        doc.Geometry->SetPlateMarginZ2(0);
        const auto errors = Run();
        if (row.fails) {
            // A failure always gives exactly two errors, width z first and then width y, both in
            // the Loads tree. This holds even when only one direction overflows.
            ASSERT_EQ(errors.size(), 2u);
            EXPECT_EQ(errors[0],
                      (TInputError{TInputTree::Loads, ParamId::PlateWidthZ, TextProfileOutsidePlate}));
            EXPECT_EQ(errors[1],
                      (TInputError{TInputTree::Loads, ParamId::PlateWidthY, TextProfileOutsidePlate}));
        } else {
            EXPECT_TRUE(errors.empty()) << row.ey << " " << row.ez;
        }
    }
}

// With characteristic input and all loads zero, all twelve permanent and variable nodes are
// marked.
TEST_F(PlausibleProject, NoLoadsMarksTheEnteredKind) {
    TBelastung& l = *doc.Loads;
    l.SetDesignN(0);
    l.SetDesignValuesEntered(false);
    EXPECT_EQ(Ids(Run(), TextNoLoads),
              (std::vector<int32_t>{ParamId::PermanentN, ParamId::PermanentVy, ParamId::PermanentVz,
                                    ParamId::PermanentMx, ParamId::PermanentMy, ParamId::PermanentMz,
                                    ParamId::VariableN, ParamId::VariableVy, ParamId::VariableVz,
                                    ParamId::VariableMx, ParamId::VariableMy, ParamId::VariableMz}));
    // One characteristic value is enough.
    l.SetVariableMz(1);
    // A single non-zero characteristic value, here variable M_z = 1, clears the rule.
    EXPECT_TRUE(Run().empty());
    l.SetVariableMz(0);
    // Switching to design values with all six 0 moves the message.
    l.SetDesignValuesEntered(true);
    // In design mode only the six design nodes are marked.
    EXPECT_EQ(Ids(Run(), TextNoLoads),
              (std::vector<int32_t>{ParamId::DesignN, ParamId::DesignVy, ParamId::DesignVz, ParamId::DesignMx,
                                    ParamId::DesignMy, ParamId::DesignMz}));
    // A negative value counts as a load too.
    l.SetDesignMy(-3);
    EXPECT_TRUE(Run().empty());
}

// A zero member thickness gives exactly one error, and no other rule reacts to it.
TEST_F(PlausibleProject, MemberThicknessZero) {
    doc.Geometry->SetMemberThickness(0);
    EXPECT_EQ(Run(), (std::vector<TInputError>{
                         {TInputTree::Geometry, ParamId::MemberThickness, TextNoMemberThickness}}));
}

// Five faults at once: margin -5, right edge 10 below its margin, profile 50 + 200 > 150 off the
// 300 plate, no loads and thickness 0. Each rule still reports, in a fixed order.
TEST_F(PlausibleProject, EveryRuleRunsAfterAnEarlierFailure) {
    doc.Geometry->SetPlateMarginY1(-5);
    doc.Geometry->SetEdgeFlags(EdgeBitRight);
    doc.Geometry->SetEdgeDistanceRight(10);
    doc.Geometry->SetProfileEccentricityY(200);
    doc.Loads->SetDesignN(0);
    doc.Geometry->SetMemberThickness(0);
    std::vector<int32_t> texts;
    // Runs of the same text id are collapsed, so a rule that marks several nodes counts once.
    for (const TInputError& e : Run())
        if (texts.empty() || texts.back() != e.TextId) texts.push_back(e.TextId);
    EXPECT_EQ(texts, (std::vector<int32_t>{TextAnchorOutsidePlate, TextEdgeBelowMargin,
                                           TextProfileOutsidePlate, TextNoLoads, TextNoMemberThickness}));
}

TEST_F(PlausibleProject, RejectedLoadsAreZeroed) {
    TBelastung& l = *doc.Loads;
    // Each load property holds its own id as its value, so a surviving value shows which property
    // it is: permanent V_y reads 3, design V_z 24.
    for (int32_t id = 1; id <= 12; ++id) l.Object()->SetDouble(id * 1.0, id);
    for (int32_t id = 22; id <= 27; ++id) l.Object()->SetDouble(id * 1.0, id);
    // Code 1: only M_x goes, whatever the drawing says.
    const TLoadInputAcceptance single = LoadInputAcceptance(1, true, true, true);
    EXPECT_TRUE(single.ShearY);
    EXPECT_TRUE(single.ShearZ);
    EXPECT_FALSE(single.Torsion);
    // Zeroes M_x in the permanent, variable and design sets alike and leaves the accepted
    // components untouched.
    ZeroRejectedLoads(doc, single);
    EXPECT_EQ(l.GetPermanentMx(), 0);
    EXPECT_EQ(l.GetVariableMx(), 0);
    EXPECT_EQ(l.GetDesignMx(), 0);
    EXPECT_EQ(l.GetPermanentVy(), 3);
    EXPECT_EQ(l.GetDesignVz(), 24);
    // A drawing answering false for shear: V_y and V_z in all three sets; N, M_y, M_z stay.
    ZeroRejectedLoads(doc, LoadInputAcceptance(6, false, false, true));
    for (double v : {l.GetPermanentVy(), l.GetVariableVy(), l.GetDesignVy(), l.GetPermanentVz(),
                     l.GetVariableVz(), l.GetDesignVz()})
        EXPECT_EQ(v, 0);
    EXPECT_EQ(l.GetPermanentN(), 1);
    EXPECT_EQ(l.GetVariableMy(), 10);
    EXPECT_EQ(l.GetDesignMz(), 27);
    // Code 6 accepts torsion, unlike code 1.
    EXPECT_TRUE(LoadInputAcceptance(6, true, true, true).Torsion);
}

// LayoutCode maps a shape and a pattern to one code. Shape 1 keeps the pattern number, while shape
// 2 runs from 20 in its own order, so pattern 4 gives 26 and pattern 6 gives 23. A shape of 0 or
// 8, or a pattern of 0 or 9, gives 0.
TEST(PlateLayout, LayoutCodeTable) {
    struct Row {
        int32_t shape, pattern, code;
    };
    const Row rows[] = {
        {1, 1, 1},  {1, 6, 6},  {1, 8, 8},  {2, 1, 20}, {2, 2, 21}, {2, 3, 22},
        {2, 4, 26}, {2, 5, 27}, {2, 6, 23}, {2, 7, 28}, {2, 8, 29}, {7, 6, 73},
        {4, 4, 46}, {0, 1, 0},  {8, 1, 0},  {1, 0, 0},  {1, 9, 0},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(LayoutCode(r.shape, r.pattern), r.code) << r.shape << "/" << r.pattern;
        // Each valid code must decode back to its shape and pattern. Code 0 has no inverse and is
        // skipped.
        if (r.code != 0) {
            EXPECT_EQ(GetPlateShape(r.code, 0), r.shape);
            EXPECT_EQ(GetLayoutPattern(r.code), r.pattern);
        }
    }
}

// Rectangle and ellipse keep b_z. Circle, rhombus and octagon take b_y. The wide hexagon gives b_y
// · √3 / 2 = 216.51, rounded to 217, and the upright one gives b_y · 2 / √3 = 288.68, rounded to
// 289.
TEST(PlateLayout, ShapeWidthZ) {
    struct Row {
        int32_t shape, by, bz, expected;
    };
    // The last row shows b_z is ignored for the wide hexagon: b_z 0 still gives 100 · √3 / 2 =
    // 86.60, rounded to 87.
    const Row rows[] = {
        {PlateShapeRectangle, 250, 180, 180},      {PlateShapeEllipse, 250, 180, 180},
        {PlateShapeCircle, 250, 180, 250},         {PlateShapeRhombus, 250, 180, 250},
        {PlateShapeOctagon, 250, 180, 250},        {PlateShapeWideHexagon, 250, 180, 217}, // 216.51
        {PlateShapeUprightHexagon, 250, 180, 289},                                         // 288.68
        {PlateShapeWideHexagon, 100, 0, 87},                                               // 86.60
    };
    for (const Row& r : rows) EXPECT_EQ(ShapeWidthZ(r.shape, r.by, r.bz), r.expected) << r.shape;
}

// One expected dimension chain per layout code: y spacing 1, margins y1 and y2, spacing y2, then
// the same four for z.
struct ChainRow {
    int32_t code, by, bz;
    int32_t sy1, syr1, syr2, sy2, sz1, szr1, szr2, sz2;
};

// SymmetricLayoutDimensions derives spacings from the plate widths and splits what is left into
// equal margins. In row one the spacing is 80 and the margins are (250 − 160) / 2 = 45. In row two
// they are (255 − 170) / 2 = 42.5, truncated to 42.
TEST(PlateLayout, SymmetricLayout) {
    const ChainRow rows[] = {
        // three in a row, b_y 250: round(82.5) = 82, to tens 80; margins 45
        {4, 250, 200, 80, 45, 45, 80, 0, 100, 100, 0},
        // two side by side, b_y 255: round(168.3) = 168, to tens 170; margins 42
        {2, 255, 200, 170, 42, 42, 0, 0, 100, 100, 0},
        // one anchor: both directions centred
        {1, 301, 201, 0, 150, 150, 0, 0, 100, 100, 0},
        // six in two columns of three: y as pattern 2, z as pattern 5 (300 · 0.33 = 99 -> 100)
        {7, 300, 300, 200, 50, 50, 0, 100, 50, 50, 100},
        // circle with four anchors (code 23)
        {23, 300, 300, 200, 50, 50, 0, 200, 50, 50, 0},
    };
    for (const ChainRow& r : rows) {
        TParameters doc;
        doc.NewProject();
        TGeometrie& g = *doc.Geometry;
        g.SetPlateType(static_cast<uint8_t>(r.code));
        g.SetPlateWidthY(r.by);
        g.SetPlateWidthZ(r.bz);
        // The 7s are there to be overwritten: every expected y1 and z2 differs from 7.
        g.SetAnchorSpacingY1(7);
        g.SetAnchorSpacingZ2(7);
        SymmetricLayoutDimensions(g);
        EXPECT_EQ(g.GetAnchorSpacingY1(), r.sy1) << r.code;
        EXPECT_EQ(g.GetPlateMarginY1(), r.syr1) << r.code;
        EXPECT_EQ(g.GetPlateMarginY2(), r.syr2) << r.code;
        EXPECT_EQ(g.GetAnchorSpacingY2(), r.sy2) << r.code;
        EXPECT_EQ(g.GetAnchorSpacingZ1(), r.sz1) << r.code;
        EXPECT_EQ(g.GetPlateMarginZ1(), r.szr1) << r.code;
        EXPECT_EQ(g.GetPlateMarginZ2(), r.szr2) << r.code;
        EXPECT_EQ(g.GetAnchorSpacingZ2(), r.sz2) << r.code;
    }
}

// Collects the item names in index order, up to Capacity, so the label order of a dimension chain
// can be compared as strings.
std::vector<std::string> Names(const TIArray& order) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < order.Capacity(); ++i) names.push_back(order.Item(i).Name);
    return names;
}

// With true, InitLayoutDimensions clamps spacing y1 of pattern 2 on the 250 plate to between 100
// and 234 and centres the pair: 60 becomes 100 with margins 75, 240 becomes 234 with margins 8,
// and 150 stays with margins 50.
TEST(PlateLayout, InitLayoutDimensionsDefaults) {
    struct Row {
        int32_t code, sy1In, sy1, syr1;
    };
    // Pattern 2 on a 250 plate: at least 100, at most 250 - 16 = 234.
    const Row rows[] = {{2, 60, 100, 75}, {2, 240, 234, 8}, {2, 150, 150, 50}};
    for (const Row& r : rows) {
        TParameters doc;
        doc.NewProject();
        TGeometrie& g = *doc.Geometry;
        g.SetPlateType(static_cast<uint8_t>(r.code));
        g.SetPlateWidthY(250);
        g.SetPlateWidthZ(200);
        g.SetAnchorSpacingY1(r.sy1In);
        InitLayoutDimensions(doc, true);
        EXPECT_EQ(g.GetAnchorSpacingY1(), r.sy1) << r.sy1In;
        EXPECT_EQ(g.GetPlateMarginY1(), r.syr1);
        EXPECT_EQ(g.GetPlateMarginY2(), r.syr1);
        EXPECT_EQ(g.GetAnchorSpacingY2(), 0);
        // With no z spacing, the z margin is the full half of b_z: 200 / 2 = 100.
        EXPECT_EQ(g.GetPlateMarginZ1(), 100);
        EXPECT_EQ(doc.MaxValues.MaxSpacingY1, 234);
        EXPECT_EQ(Names(doc.DimensionOrderY), (std::vector<std::string>{"b2", "b1", "b3"}));
        EXPECT_EQ(Names(doc.DimensionOrderZ), (std::vector<std::string>{"d2", "d3"}));
        EXPECT_EQ(doc.AnchorList->GetAnchorCount(), 2);
    }
}

// Code 8 puts three anchors across y and two across z. Both y inputs of 50 are first raised to
// 100. Because 200 exceeds 200 − 16 = 184, each is set to 184 / 2 = 92, leaving margins of 8.
TEST(PlateLayout, InitLayoutDimensionsThreeInARowAndSixAnchors) {
    TParameters doc;
    doc.NewProject();
    TGeometrie& g = *doc.Geometry;
    g.SetPlateType(8); // three columns of two: Y3, Z2
    g.SetPlateWidthY(200);
    g.SetPlateWidthZ(300);
    g.SetAnchorSpacingY1(50);
    g.SetAnchorSpacingZ1(50);
    InitLayoutDimensions(doc, true);
    // y: 100 + 100 > 200 - 16, so both 92; margins (200 - 184) / 2 = 8
    EXPECT_EQ(g.GetAnchorSpacingY1(), 92);
    EXPECT_EQ(g.GetAnchorSpacingY2(), 92);
    EXPECT_EQ(g.GetPlateMarginY1(), 8);
    // z: 100, margins 100
    EXPECT_EQ(g.GetAnchorSpacingZ1(), 100);
    EXPECT_EQ(g.GetPlateMarginZ2(), 100);
    EXPECT_EQ(doc.MaxValues.MaxSpacingY1, 168);
    EXPECT_EQ(doc.MaxValues.MaxSpacingY2, 168);
    // The z maximum is 300 − 16 = 284.
    EXPECT_EQ(doc.MaxValues.MaxSpacingZ1, 284);
    EXPECT_EQ(Names(doc.DimensionOrderY), (std::vector<std::string>{"b2", "b1", "b4", "b3"}));
    EXPECT_EQ(Names(doc.DimensionOrderZ), (std::vector<std::string>{"d2", "d1", "d3"}));
    EXPECT_EQ(doc.AnchorList->GetAnchorCount(), 6);
}

// With false the opened values stay as stored, even spacing 60 below the minimum of 100 applied in
// the defaults test. The maximum and the label order are still rebuilt.
TEST(PlateLayout, OpenedProjectKeepsItsSpacings) {
    TParameters doc;
    doc.NewProject();
    TGeometrie& g = *doc.Geometry;
    g.SetPlateType(2);
    g.SetPlateWidthY(250);
    g.SetAnchorSpacingY1(60);
    g.SetPlateMarginY1(95);
    g.SetPlateMarginY2(95);
    InitLayoutDimensions(doc, false);
    EXPECT_EQ(g.GetAnchorSpacingY1(), 60);
    EXPECT_EQ(g.GetPlateMarginY1(), 95);
    EXPECT_EQ(doc.MaxValues.MaxSpacingY1, 234);
    EXPECT_EQ(Names(doc.DimensionOrderY), (std::vector<std::string>{"b2", "b1", "b3"}));
}

// The b_z input shows only for codes whose shape the width-z test treats as keeping b_z. Code 23,
// the circle of the symmetric-layout rows, and code 73 of shape 7 hide it.
TEST(PlateLayout, WidthZInputOnlyForRectangleAndEllipse) {
    EXPECT_TRUE(PlateWidthZInputVisible(6));
    EXPECT_TRUE(PlateWidthZInputVisible(33));
    EXPECT_FALSE(PlateWidthZInputVisible(23));
    EXPECT_FALSE(PlateWidthZInputVisible(73));
    EXPECT_FALSE(PlateWidthZInputVisible(41));
}

} // namespace
