// The input rules: edges, member thickness, plate widths, the dimension chains (symmetric and by
// recency) and the loads, one row per case.

#include "app/core/EditExitProcedures.h"
#include "app/core/LayoutGroups.h"
#include "project/ParamIds.h"
#include "project/ProjectDocument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct Chain {
    int32_t b, s1, r1, r2, s2;
};

class RulesFixture : public ::testing::Test {
protected:
    // Each test starts from a fresh project, so geometry, loads, sign table and dimension lists
    // carry nothing over from an earlier test.
    void SetUp() override { doc.NewProject(); }
    // Writes the plate type first and then the raw Y chain through the geometry setters, bypassing
    // every rule; the type code chooses the layout the cases call Y0, Y1, Y2 or a round shape.
    void SetY(int32_t code, Chain c) {
        TGeometrie& g = *doc.Geometry;
        g.SetPlateType(static_cast<uint8_t>(code));
        g.SetPlateWidthY(c.b);
        g.SetAnchorSpacingY1(c.s1);
        g.SetPlateMarginY1(c.r1);
        g.SetPlateMarginY2(c.r2);
        g.SetAnchorSpacingY2(c.s2);
    }
    void SetZ(int32_t code, Chain c) {
        TGeometrie& g = *doc.Geometry;
        g.SetPlateType(static_cast<uint8_t>(code));
        g.SetPlateWidthZ(c.b);
        g.SetAnchorSpacingZ1(c.s1);
        g.SetPlateMarginZ1(c.r1);
        g.SetPlateMarginZ2(c.r2);
        g.SetAnchorSpacingZ2(c.s2);
    }
    // Reads the Y chain back in the same field order as Chain, so results compare field by field
    // with the expected rows.
    Chain GetY() const {
        const TGeometrie& g = *doc.Geometry;
        return {g.GetPlateWidthY(), g.GetAnchorSpacingY1(), g.GetPlateMarginY1(), g.GetPlateMarginY2(),
                g.GetAnchorSpacingY2()};
    }
    Chain GetZ() const {
        const TGeometrie& g = *doc.Geometry;
        return {g.GetPlateWidthZ(), g.GetAnchorSpacingZ1(), g.GetPlateMarginZ1(), g.GetPlateMarginZ2(),
                g.GetAnchorSpacingZ2()};
    }
    // Wraps the value in an editor holder and calls the rule registered for the id. The result is
    // the rule's own; the tests read false as "nothing stored" (an equal value). An id without a
    // rule records a failure that names the id and returns false.
    bool Run(int32_t id, double value) {
        TEditValueHolder edit(value);
        auto rule = rules.GetExitProc(id);
        EXPECT_TRUE(static_cast<bool>(rule)) << id;
        return rule ? rule(&edit) : false;
    }
    // Walks up to Capacity rather than the filled count, so unused slots come back as empty
    // strings; the Z test relies on this to see four empty Y slots.
    static std::vector<std::string> Names(const TIArray& order) {
        std::vector<std::string> names;
        for (int32_t i = 0; i < order.Capacity(); ++i) names.push_back(order.Item(i).Name);
        return names;
    }

    // Members are constructed in declaration order, so doc exists before rules takes its address.
    TParameters doc;
    TEditExitProcs rules{&doc};
};

// Streams the case name with each field so a failing row in a table is identifiable.
void ExpectChain(const Chain& actual, const Chain& expected, const std::string& name) {
    EXPECT_EQ(actual.b, expected.b) << name;
    EXPECT_EQ(actual.s1, expected.s1) << name;
    EXPECT_EQ(actual.r1, expected.r1) << name;
    EXPECT_EQ(actual.r2, expected.r2) << name;
    EXPECT_EQ(actual.s2, expected.s2) << name;
}

// The first list must each yield a rule and the second none; id 0 checks that an unknown id also
// yields an empty rule.
TEST_F(RulesFixture, GetExitProcKnowsTheTabledIdsOnly) {
    for (int32_t id : {ParamId::EdgeDistanceLeft, ParamId::EdgeDistanceRight, ParamId::EdgeDistanceBottom,
                       ParamId::EdgeDistanceTop,  ParamId::EdgeDimensionC1,   ParamId::EdgeDimensionC2,
                       ParamId::EdgeDimensionC3,  ParamId::EdgeDimensionC4,   ParamId::PlateWidthY,
                       ParamId::PlateWidthZ,      ParamId::MemberThickness,   ParamId::SpacingSy1,
                       ParamId::PlateMarginSyr1,  ParamId::PlateMarginSyr2,   ParamId::SpacingSy2,
                       ParamId::SpacingSz1,       ParamId::PlateMarginSzr1,   ParamId::PlateMarginSzr2,
                       ParamId::SpacingSz2,       ParamId::DesignN,           ParamId::DesignMz,
                       ParamId::PermanentN,       ParamId::PermanentMz,       ParamId::VariableN,
                       ParamId::VariableMz})
        EXPECT_TRUE(static_cast<bool>(rules.GetExitProc(id))) << id;
    // These ids belong to the project but have no exit rule, so GetExitProc returns an empty
    // callable for them.
    for (int32_t id : {ParamId::ConcreteMember, ParamId::PlateThickness, ParamId::EccentricityY,
                       ParamId::AnchorArrangement, ParamId::VariableLoads, ParamId::DesignValuesEntered,
                       ParamId::ArrowDesignN, ParamId::PlateShape, 0})
        EXPECT_FALSE(static_cast<bool>(rules.GetExitProc(id))) << id;
}

// stored is the distance expected in the object afterwards and edge the expected flag on the
// edited side.
struct EdgeCase {
    int32_t id;
    bool ticked; // the edge before the edit
    double value;
    int32_t stored;
    bool edge;
};

// Beyond 2000 there is no edge; 0 or less removes no present edge (it stays, too small), and
// adds none.
TEST_F(RulesFixture, EdgeRulesKeepAPresentEdge) {
    // Worked rows: 2001 on a ticked edge stores 2000 and drops the edge, while exactly 2000 keeps
    // it; 0 or -5 on an unticked edge stores 2000 and adds none; 80 on an unticked edge adds it.
    const EdgeCase cases[] = {
        {ParamId::EdgeDistanceLeft, true, 150, 150, true},
        {ParamId::EdgeDistanceLeft, true, 0, 0, true},
        {ParamId::EdgeDistanceLeft, false, 0, 2000, false},
        {ParamId::EdgeDistanceLeft, true, 2001, 2000, false},
        {ParamId::EdgeDistanceLeft, true, 2000, 2000, true},
        {ParamId::EdgeDistanceRight, true, -5, -5, true},
        {ParamId::EdgeDistanceRight, false, -5, 2000, false},
        {ParamId::EdgeDistanceBottom, false, 80, 80, true},
        {ParamId::EdgeDistanceTop, true, 1999, 1999, true},
        {ParamId::EdgeDimensionC1, false, 300, 300, true},
        {ParamId::EdgeDimensionC3, true, 0, 0, true},
        {ParamId::EdgeDimensionC4, true, 2500, 2000, false},
    };
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " " + std::to_string(c.value) + (c.ticked ? " ticked" : ""));
        TGeometrie& g = *doc.Geometry;
        // Ticked rows start with flags value 15 and the others with 0; only the edited side is
        // checked afterwards.
        g.SetEdgeFlags(c.ticked ? 15 : 0);
        EXPECT_TRUE(Run(c.id, c.value));
        // Maps C1..C4 and left..top onto the same index 0..3, which holds only while both id
        // groups are consecutive and in left, right, bottom, top order.
        const int32_t side = c.id >= ParamId::EdgeDimensionC1
                                 ? c.id - ParamId::EdgeDimensionC1
                                 : c.id - ParamId::EdgeDistanceLeft; // left, right, bottom, top
        const bool has[] = {g.HasEdgeLeft(), g.HasEdgeRight(), g.HasEdgeBottom(), g.HasEdgeTop()};
        TUniversalObject* o = g.Object();
        int32_t distance = 0;
        // Reads the stored distance straight from the object by IdEdgeDistanceLeft plus the side,
        // so the four distance property ids must also be consecutive in that order.
        o->GetLongInt(TGeometrie::IdEdgeDistanceLeft + side, distance);
        EXPECT_EQ(distance, c.stored);
        EXPECT_EQ(has[side], c.edge);
    }
}

// An equal thickness makes the rule return false; a different one returns true and is stored.
TEST_F(RulesFixture, MemberThicknessEqualValueStoresNothing) {
    doc.Geometry->SetMemberThickness(300);
    EXPECT_FALSE(Run(ParamId::MemberThickness, 300));
    EXPECT_TRUE(Run(ParamId::MemberThickness, 250));
    EXPECT_EQ(doc.Geometry->GetMemberThickness(), 250);
}

// bz is the Z width expected after the edit (it starts at 250), and the two maxima are the spacing
// limits expected after a reset.
struct WidthCase {
    const char* name;
    int32_t code;
    Chain before;
    double value;
    Chain afterY;
    int32_t bz;
    int32_t maxSpacingY1;
    int32_t maxSpacingY2;
};

TEST_F(RulesFixture, PlateWidthYRecomputesMarginsMaximaAndRoundWidths) {
    // Worked: Y2 with 300 gives margins (300 - 80 - 80) / 2 = 70. Round shapes also rewrite the Z
    // width (circle to 300, hexagons to 289 and 217), while the ellipse and the rectangles leave
    // it at 250. A maximum of 1000 is the value these rows expect where the rule sets no limit.
    const WidthCase cases[] = {
        // sy1 only: margins (300 - 150) / 2, maximum 300 - 16
        {"rectangle Y1", 6, {250, 150, 50, 50, 0}, 300, {300, 150, 75, 75, 0}, 250, 284, 1000},
        // odd remainder: the chain stays 1 mm short
        {"rectangle Y1 odd", 2, {250, 150, 50, 50, 0}, 301, {301, 150, 75, 75, 0}, 250, 285, 1000},
        {"rectangle Y2", 4, {250, 80, 45, 45, 80}, 300, {300, 80, 70, 70, 80}, 250, 268, 268},
        {"rectangle Y0", 1, {250, 0, 125, 125, 0}, 200, {200, 0, 100, 100, 0}, 250, 1000, 1000},
        {"circle", 23, {250, 150, 50, 50, 0}, 300, {300, 150, 75, 75, 0}, 300, 284, 1000},
        {"rhombus", 40, {250, 0, 125, 125, 0}, 260, {260, 0, 130, 130, 0}, 260, 1000, 1000},
        {"octagon", 50, {250, 0, 125, 125, 0}, 240, {240, 0, 120, 120, 0}, 240, 1000, 1000},
        {"upright hexagon", 60, {200, 0, 100, 100, 0}, 250, {250, 0, 125, 125, 0}, 289, 1000, 1000},
        {"wide hexagon", 70, {200, 0, 100, 100, 0}, 250, {250, 0, 125, 125, 0}, 217, 1000, 1000},
        {"ellipse keeps b_z", 30, {200, 0, 100, 100, 0}, 250, {250, 0, 125, 125, 0}, 250, 1000, 1000},
    };
    for (const WidthCase& c : cases) {
        // Resetting the maxima per row keeps one row's limits from leaking into the next.
        doc.MaxValues.Reset();
        SetY(c.code, c.before);
        // A fixed Z width before each row lets bz show whether the rule touched it.
        doc.Geometry->SetPlateWidthZ(250);
        TEditValueHolder edit(c.value);
        // Calls the member rule directly, not through GetExitProc, so this table does not depend
        // on the id lookup.
        EXPECT_TRUE(rules.ExitPlateWidthY(&edit)) << c.name;
        ExpectChain(GetY(), c.afterY, c.name);
        EXPECT_EQ(doc.Geometry->GetPlateWidthZ(), c.bz) << c.name;
        EXPECT_EQ(doc.MaxValues.MaxSpacingY1, c.maxSpacingY1) << c.name;
        EXPECT_EQ(doc.MaxValues.MaxSpacingY2, c.maxSpacingY2) << c.name;
    }
}

// An unchanged width returns false before any recomputation: the circle keeps its Z width of 180,
// and the Z margins stay 40 instead of becoming (250 - 150) / 2 = 50.
TEST_F(RulesFixture, PlateWidthEqualToTheStoredOneChangesNothingAlsoForRoundShapes) {
    SetY(23, {250, 150, 50, 50, 0});
    doc.Geometry->SetPlateWidthZ(180);
    EXPECT_FALSE(Run(ParamId::PlateWidthY, 250));
    EXPECT_EQ(doc.Geometry->GetPlateWidthZ(), 180);
    SetZ(3, {250, 150, 40, 40, 0});
    EXPECT_FALSE(Run(ParamId::PlateWidthZ, 250));
    EXPECT_EQ(doc.Geometry->GetPlateMarginZ1(), 40);
}

// Worked: (330 - 80 - 80) / 2 = 85 for each margin; both Z spacing maxima come out 298.
TEST_F(RulesFixture, PlateWidthZRecomputesZMarginsAndMaxima) {
    doc.MaxValues.Reset();
    SetZ(5, {250, 80, 45, 45, 80}); // three in a column: Z2
    EXPECT_TRUE(Run(ParamId::PlateWidthZ, 330));
    ExpectChain(GetZ(), {330, 80, 85, 85, 80}, "Z2");
    EXPECT_EQ(doc.MaxValues.MaxSpacingZ1, 298);
    EXPECT_EQ(doc.MaxValues.MaxSpacingZ2, 298);
}

// pushed holds the names expected at the tail of the dimension list, in push order.
struct SymmetricCase {
    const char* name;
    int32_t id;
    int32_t code;
    Chain before;
    double value;
    Chain after;
    std::vector<std::string> pushed; // the newest names, oldest first
};

TEST_F(RulesFixture, SymmetricLayoutKeepsBothMarginsEqual) {
    // Worked: sy1 on Y2 to 70 copies it to sy2 and gives margins (250 - 140) / 2 = 55; syr1 on Y1
    // to 60 sets both margins and sy1 = 250 - 120 = 130; sy2 to 50 on Y1 sets sy1 to 50 as well,
    // margins 75. On Y0 a spacing edit is stored, pushes nothing and leaves the margins; a margin
    // edit leaves the chain whole and still pushes two names.
    const SymmetricCase cases[] = {
        // 250 - 151 = 99, halves truncated: the chain sums to 249
        {"sy1 Y1", ParamId::SpacingSy1, 2, {250, 150, 50, 50, 0}, 151, {250, 151, 49, 49, 0}, {"b1"}},
        {"sy1 Y2", ParamId::SpacingSy1, 4, {250, 80, 45, 45, 80}, 70, {250, 70, 55, 55, 70}, {"b4", "b1"}},
        {"sy1 Y0 no change", ParamId::SpacingSy1, 1, {250, 0, 125, 125, 0}, 10, {250, 10, 125, 125, 0}, {}},
        {"syr1 Y0",
         ParamId::PlateMarginSyr1,
         1,
         {250, 0, 125, 125, 0},
         100,
         {250, 0, 125, 125, 0},
         {"b3", "b2"}},
        // the single-anchor round plates belong to Y0 as well
        {"syr1 Y0 circle",
         ParamId::PlateMarginSyr1,
         20,
         {250, 0, 125, 125, 0},
         100,
         {250, 0, 125, 125, 0},
         {"b3", "b2"}},
        {"syr1 Y0 hexagon",
         ParamId::PlateMarginSyr1,
         70,
         {250, 0, 125, 125, 0},
         90,
         {250, 0, 125, 125, 0},
         {"b3", "b2"}},
        {"syr1 Y1",
         ParamId::PlateMarginSyr1,
         2,
         {250, 150, 50, 50, 0},
         60,
         {250, 130, 60, 60, 0},
         {"b3", "b2"}},
        {"syr1 Y2",
         ParamId::PlateMarginSyr1,
         4,
         {250, 80, 45, 45, 80},
         35,
         {250, 90, 35, 35, 90},
         {"b3", "b2"}},
        {"syr2 Y1",
         ParamId::PlateMarginSyr2,
         2,
         {250, 150, 50, 50, 0},
         70,
         {250, 110, 70, 70, 0},
         {"b2", "b3"}},
        {"syr2 Y2 odd",
         ParamId::PlateMarginSyr2,
         4,
         {250, 80, 45, 45, 80},
         40,
         {250, 85, 40, 40, 85},
         {"b2", "b3"}},
        {"syr2 Y0",
         ParamId::PlateMarginSyr2,
         40,
         {250, 0, 125, 125, 0},
         10,
         {250, 0, 125, 125, 0},
         {"b2", "b3"}},
        {"sy2 any code",
         ParamId::SpacingSy2,
         4,
         {250, 80, 45, 45, 80},
         60,
         {250, 60, 65, 65, 60},
         {"b1", "b4"}},
        {"sy2 on Y1", ParamId::SpacingSy2, 2, {250, 150, 50, 50, 0}, 50, {250, 50, 75, 75, 50}, {"b1", "b4"}},
    };
    for (const SymmetricCase& c : cases) {
        // Each row needs a fresh project plus a four-slot list and reset maxima, so that the
        // pushed names and the maxima check reflect this row alone.
        doc.NewProject();
        doc.ProjectData->SetSymmetricLayout(true);
        doc.DimensionOrderY.SetCapacity(4);
        doc.MaxValues.Reset();
        SetY(c.code, c.before);
        EXPECT_TRUE(Run(c.id, c.value)) << c.name;
        ExpectChain(GetY(), c.after, c.name);
        std::vector<std::string> names = Names(doc.DimensionOrderY);
        // Takes as many names from the end as the row expects; with capacity 4 the list always has
        // at least that many slots.
        std::vector<std::string> newest(names.end() - static_cast<long>(c.pushed.size()), names.end());
        EXPECT_EQ(newest, c.pushed) << c.name;
        // Counting the non-empty names checks that the rule pushed nothing beyond the expected
        // names.
        const size_t filled = std::count_if(names.begin(), names.end(), [](auto& n) { return !n.empty(); });
        EXPECT_EQ(filled, c.pushed.size()) << c.name;
        EXPECT_EQ(doc.MaxValues.MaxMarginY1, 1000) << c.name; // no UpdateMaxValues
    }
}

// The Z rules push d names into the Z list and must leave the Y list untouched, as the four empty
// Y slots show.
TEST_F(RulesFixture, SymmetricZRulesUseTheZChainAndList) {
    const SymmetricCase cases[] = {
        {"sz1 Z1", ParamId::SpacingSz1, 3, {250, 150, 50, 50, 0}, 151, {250, 151, 49, 49, 0}, {"d1"}},
        {"szr1 Z0 circle",
         ParamId::PlateMarginSzr1,
         20,
         {250, 0, 125, 125, 0},
         100,
         {250, 0, 125, 125, 0},
         {"d3", "d2"}},
        {"szr2 Z2",
         ParamId::PlateMarginSzr2,
         5,
         {250, 80, 45, 45, 80},
         35,
         {250, 90, 35, 35, 90},
         {"d2", "d3"}},
        {"sz2", ParamId::SpacingSz2, 7, {250, 80, 45, 45, 80}, 60, {250, 60, 65, 65, 60}, {"d1", "d4"}},
    };
    for (const SymmetricCase& c : cases) {
        doc.NewProject();
        doc.ProjectData->SetSymmetricLayout(true);
        doc.DimensionOrderY.SetCapacity(4);
        doc.DimensionOrderZ.SetCapacity(4);
        SetZ(c.code, c.before);
        EXPECT_TRUE(Run(c.id, c.value)) << c.name;
        ExpectChain(GetZ(), c.after, c.name);
        std::vector<std::string> names = Names(doc.DimensionOrderZ);
        std::vector<std::string> newest(names.end() - static_cast<long>(c.pushed.size()), names.end());
        EXPECT_EQ(newest, c.pushed) << c.name;
        EXPECT_EQ(Names(doc.DimensionOrderY), (std::vector<std::string>{"", "", "", ""})) << c.name;
    }
}

// Checks only that each chain still sums to the plate width after a symmetric margin edit on plate
// type 20.
TEST_F(RulesFixture, SymmetricMarginEditOnAOneAnchorRoundPlateAddsUpToTheWidth) {
    doc.ProjectData->SetSymmetricLayout(true);
    SetY(20, {250, 0, 125, 125, 0});
    SetZ(20, {250, 0, 125, 125, 0});
    EXPECT_TRUE(Run(ParamId::PlateMarginSyr1, 100));
    EXPECT_TRUE(Run(ParamId::PlateMarginSzr2, 90));
    const Chain y = GetY(), z = GetZ();
    EXPECT_EQ(y.s1 + y.r1 + y.r2 + y.s2, 250);
    EXPECT_EQ(z.s1 + z.r1 + z.r2 + z.s2, 250);
}

// Without symmetry a full list decides which dimension is recomputed: the edited name moves to the
// newest end and the oldest name's value becomes the width minus the other three.
TEST_F(RulesFixture, WithoutSymmetryTheOldestDimensionAbsorbsTheChange) {
    doc.ProjectData->SetSymmetricLayout(false);
    doc.DimensionOrderY.SetCapacity(4);
    // The names are pushed oldest first, so b3 starts as the oldest.
    for (const char* name : {"b3", "b4", "b1", "b2"}) doc.DimensionOrderY.PushUnique(name);
    SetY(4, {300, 80, 50, 90, 80});
    EXPECT_TRUE(Run(ParamId::SpacingSy1, 100));
    // "b1" is pushed, "b3" (syr2) is the oldest: syr2 := 300 - 100 - 50 - 80
    ExpectChain(GetY(), {300, 100, 50, 70, 80}, "sy1");
    // PushUnique moves an existing name to the end rather than adding it twice.
    EXPECT_EQ(Names(doc.DimensionOrderY), (std::vector<std::string>{"b3", "b4", "b2", "b1"}));
    // now "b3" itself: it is pushed, the oldest becomes "b4" (sy2)
    EXPECT_TRUE(Run(ParamId::PlateMarginSyr2, 60));
    ExpectChain(GetY(), {300, 100, 50, 60, 90}, "syr2");
}

// With one of four slots filled only the edited value is stored and the other dimensions keep
// their values; repeating the same value returns false.
TEST_F(RulesFixture, WithoutSymmetryAListNotYetFullRecomputesNothing) {
    doc.ProjectData->SetSymmetricLayout(false);
    doc.DimensionOrderY.SetCapacity(4);
    doc.DimensionOrderY.PushUnique("b2");
    SetY(4, {300, 80, 50, 90, 80});
    EXPECT_TRUE(Run(ParamId::SpacingSy1, 100));
    ExpectChain(GetY(), {300, 100, 50, 90, 80}, "not full");
    EXPECT_FALSE(Run(ParamId::SpacingSy1, 100)); // equal: nothing
}

// Two names in a two-slot list already count as full.
TEST_F(RulesFixture, WithoutSymmetryTheMarginMaximaAreUpdated) {
    doc.ProjectData->SetSymmetricLayout(false);
    doc.DimensionOrderZ.SetCapacity(2);
    doc.DimensionOrderZ.PushUnique("d2");
    doc.DimensionOrderZ.PushUnique("d3");
    SetZ(1, {250, 0, 125, 125, 0});
    doc.MaxValues.MaxMarginZ1 = 5;
    EXPECT_TRUE(Run(ParamId::PlateMarginSzr1, 100)); // pushes d2: d3 (szr2) is the oldest and absorbs
    // szr2 absorbs the change: 250 - 0 - 100 - 0 = 150.
    ExpectChain(GetZ(), {250, 0, 100, 150, 0}, "z margins");
    EXPECT_EQ(doc.MaxValues.MaxMarginZ1, 242); // 250 - 8
}

// signPosition is the slot in the sign table, propId the property in the load object, and stored
// the expected stored value.
struct LoadCase {
    int32_t id;
    int32_t signPosition;
    int32_t sign;
    double value;
    int32_t propId;
    double stored;
};

TEST_F(RulesFixture, LoadRulesKeepTheStoredSign) {
    // The rows show forces stored scaled by 1000 and moments by 1,000,000 (12.5 gives 12500, 2.5
    // gives 2500000), each carrying the sign held in the table; DesignMy and PermanentVy also have
    // rules, although the id list above does not check them.
    const LoadCase cases[] = {
        {ParamId::DesignN, 1, -1, 12.5, 22, -12500},     {ParamId::DesignN, 1, 1, 12.5, 22, 12500},
        {ParamId::DesignMy, 5, 1, 2.5, 26, 2500000},     {ParamId::DesignMz, 6, -1, 0.001, 27, -1000},
        {ParamId::PermanentN, 7, 1, 3, 1, 3000},         {ParamId::PermanentVy, 8, -1, 4, 3, -4000},
        {ParamId::PermanentMz, 12, 1, 1.5, 11, 1500000}, {ParamId::VariableN, 13, -1, 2, 2, -2000},
        {ParamId::VariableMz, 18, 1, 7, 12, 7000000},
    };
    for (const LoadCase& c : cases) {
        // The sign table is reset per row and one slot is set, so the final check proves the rule
        // keeps that sign unchanged.
        doc.LoadSigns.Reset();
        doc.LoadSigns.Set(c.signPosition, c.sign);
        EXPECT_TRUE(Run(c.id, c.value)) << c.id;
        double stored = 0;
        doc.Loads->Object()->GetDouble(c.propId, stored);
        EXPECT_DOUBLE_EQ(stored, c.stored) << c.id;
        EXPECT_EQ(doc.LoadSigns.Get(c.signPosition), c.sign) << c.id;
    }
}

// GetEditValue with no editor leaves the output at 7, yet a rule called with no editor acts as if
// 0 was entered: the left edge stays, its distance becomes 0, and the member thickness is set to 0
// with a true result.
TEST_F(RulesFixture, NoEditorReadsZero) {
    double value = 7;
    TEditExitProcs::GetEditValue(nullptr, value);
    EXPECT_EQ(value, 7);
    auto rule = rules.GetExitProc(ParamId::EdgeDistanceLeft);
    doc.Geometry->SetHasEdgeLeft(true);
    EXPECT_TRUE(rule(nullptr)); // 0: the edge stays, too small
    EXPECT_TRUE(doc.Geometry->HasEdgeLeft());
    EXPECT_EQ(doc.Geometry->GetEdgeDistanceLeft(), 0);
    doc.Geometry->SetMemberThickness(200);
    EXPECT_TRUE(rules.GetExitProc(ParamId::MemberThickness)(nullptr));
    EXPECT_EQ(doc.Geometry->GetMemberThickness(), 0);
}

} // namespace
