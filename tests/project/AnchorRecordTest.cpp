// Anchor catalogue record: accessors, article choice, concrete classes and lever arm.

#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "project/AnchorRecord.h"
#include "tests/project/ProjectTestSupport.h"

namespace {

// Each spec becomes one article row under AddArticles, its fields going to the property ids noted
// beside them. The two file texts are dereferenced, so they must not be null; an empty text leaves
// that property unset.
struct TRowSpec {
    int32_t maxFixture;     // id 4
    int32_t leverArmBelow;  // id 6
    const char16_t* number; // id 1
    const char16_t* dxf;    // id 9 (empty: not written)
    const char16_t* dwg;    // id 10
};

// Builds one article list with id 100 and key RegionArticlesKey under the group, then one child
// row per spec in the order given. Tests read rows by position and pick the first row that fits,
// so the order of the specs matters.
void AddArticles(TUniversalObject* group, std::initializer_list<TRowSpec> rows) {
    TUniversalObject* articles = group->Children()->Add(100, 0, RegionArticlesKey, "Artikel");
    // Row ids count up from 200, so three specs get ids 200, 201 and 202.
    int32_t id = 200;
    for (const TRowSpec& spec : rows) {
        TUniversalObject* row = articles->Children()->Add(id++, 0, 0, "Artikel");
        row->SetWideString(spec.number, 1);
        row->SetWideString(u"designation", 8);
        row->SetWideString(u"pic.jpg", 7);
        // Property 3 is maxFixture + 90. For the spec with maxFixture 15 that is 105, which
        // RegionGroupsAndArticleRows reads back as GetArticleLength.
        row->SetLongInt(spec.maxFixture + 90, 3);
        row->SetLongInt(spec.maxFixture, 4);
        row->SetLongInt(25, 5);
        row->SetLongInt(spec.leverArmBelow, 6);
        // An empty file text is never stored, so ListDxfFiles and ListDwgFiles skip that row
        // rather than listing an empty name.
        if (*spec.dxf) row->SetWideString(spec.dxf, 9);
        if (*spec.dwg) row->SetWideString(spec.dwg, 10);
    }
}

// A small catalogue record of the kind the catalogue holds.
struct TRecordFixture : ::testing::Test {
    // The list owns the record that rec points into, so rec stays valid only while the fixture
    // lives.
    TUniversalList catalogue;
    TUniversalObject* rec = nullptr;

    void SetUp() override {
        // SetUp builds a fresh record for every test, so a test that clears or rewrites properties
        // does not affect the next one.
        rec = catalogue.Add(5001, 0, 0, "Anker");
        rec->SetWideString(u"Bolt", 1);
        rec->SetWideString(u"BZ", 2);
        rec->SetWideString(u"M12", 3);
        rec->SetWideString(u"ETA-00/0000", 76);
        rec->SetDouble(12.0, 4);
        rec->SetDouble(70.0, 8);
        rec->SetDouble(12.5, 9);
        rec->SetDouble(85.0, 10);
        // Property 53 holds h_nom (81), which stays apart from the embedment depth in property 8
        // (70).
        rec->SetDouble(81.0, 53);
        rec->SetLongInt(60, 11);
        rec->SetLongInt(50, 56);
        rec->SetLongInt(14, 12);
        rec->SetLongInt(140, 14);
        rec->SetLongInt(70, 15);
        // Properties 16 and 15 are written and 17 and 18 are left out on purpose. The cracked
        // accessor rows expect 105 and 70 through that fallback.
        rec->SetLongInt(105, 16); // 17 and 18 missing: they read as 16 and 15
        rec->SetLongInt(75, 19);
        rec->SetLongInt(110, 20);
        rec->SetLongInt(55, 21);
        rec->SetLongInt(160, 22);
        rec->SetBoolean(true, 23);
        rec->SetBoolean(false, 24);
        // Each pair sets one double property. The accessor table and the concrete-class tables
        // read these values back, so changing a value here changes several expectations.
        const std::pair<int32_t, double> doubles[] = {
            {25, 67.0},
            {26, 1.5},
            {27, 16.0},
            {28, 25.0},
            {31, 30.0},
            {34, 1.8},
            {30, 210.0},
            {33, 180.0},
            {40, 1.51},
            {41, 40.0},
            {42, 1.25},
            {43, 105.0},
            {44, 1.26},
            {45, 2.0},
            {46, 1.52},
            {49, 1.53},
            {50, 1.54},
            // psi_c pull-out C25/30 .. C50/60 (C40/50 missing), cone (C50/60 missing)
            {65, 1.10},
            {35, 0.95},
            {66, 1.12},
            {67, 1.25},
            {37, 1.30},
            {77, 1.05},
            {78, 0.90},
            {79, 1.15},
            {80, 1.20},
            {81, 1.30},
        };
        // Every pair is applied in table order, so an id listed twice would keep its last value.
        for (auto [id, value] : doubles) rec->SetDouble(value, id);
        // Each flag is stored as a boolean property. The flag accessors compare these as 0 or 1
        // through the double-valued table.
        const std::pair<int32_t, bool> flags[] = {{6, false}, {7, true},   {60, true}, {61, false},
                                                  {62, true}, {63, false}, {64, true}, {69, true},
                                                  {72, true}, {73, false}, {74, true}, {75, false}};
        for (auto [id, value] : flags) rec->SetBoolean(value, id);

        // The third Add argument is the key that GetRegionGroup matches, so this group is region
        // 1. The name is only what the tests compare.
        TUniversalObject* region1 = rec->Children()->Add(10, 0, 1, "Region 1");
        // The limits 10, 15 and ArticleNoFixtureLimit rise in that order. GetMaxFixtureThickness
        // reports the last one as 1000, and the fixture-thickness choice relies on this ascending
        // order.
        AddArticles(region1, {{10, 15, u"111", u"a.dxf", u""},
                              {15, 10, u"222", u"", u"b.dwg"},
                              {ArticleNoFixtureLimit, 0, u"333", u"c.dxf", u"c.dwg"}});
        // The middle document has no property 51. ListDocuments must skip it and still keep the
        // other two names in child order.
        TUniversalObject* documents = region1->Children()->Add(11, 0, RegionDocumentsKey, "Dokumente");
        for (const char16_t* name : {u"eta.pdf", u"", u"ds.pdf"}) {
            TUniversalObject* doc = documents->Children()->Add(12, 0, 0, "Dokument");
            if (*name) doc->SetWideString(name, 51);
        }
        TUniversalObject* pictures = region1->Children()->Add(13, 0, RegionPicturesKey, "Bilder");
        pictures->Children()->Add(14, 0, 0, "Bild")->SetWideString(u"p1.jpg", 52);

        // Region 2 has only articles and no document or picture list, so GetRegionDocuments(rec,
        // 2) returns null.
        TUniversalObject* region2 = rec->Children()->Add(20, 0, 2, "Region 2");
        AddArticles(region2, {{25, 30, u"444", u"", u""}, {40, 30, u"555", u"", u""}});
    }
};

} // namespace

TEST_F(TRecordFixture, NumericAndFlagAccessors) {
    struct Row {
        const char* name;
        // Wrapping every getter as a function returning double lets flag, whole-number and double
        // accessors share one table.
        std::function<double(const TUniversalObject*)> get;
        double expected;
    };
    const Row rows[] = {
        {"diameter", GetAnchorDiameter, 12.0},
        {"embedment", GetAnchorEmbedmentDepth, 70.0},
        {"drill", GetAnchorDrillDiameter, 12.5},
        {"hole depth", GetAnchorDrillHoleDepth, 85.0},
        {"h_nom", GetAnchorNominalEmbedment, 81.0},
        {"torque", GetAnchorInstallationTorque, 60},
        {"recommended torque", GetAnchorRecommendedTorque, 50},
        {"clearance hole", GetAnchorClearanceHoleDiameter, 14},
        {"h_min", GetAnchorMinMemberThickness, 140},
        {"s_min cr", GetMinSpacingCracked, 70},
        {"c at s_min cr", GetEdgeAtMinSpacingCracked, 105},
        {"c_min cr (17 missing -> 16)", GetMinEdgeDistanceCracked, 105},
        {"s at c_min cr (18 missing -> 15)", GetSpacingAtMinEdgeCracked, 70},
        {"s_min ucr", GetMinSpacingUncracked, 75},
        {"c at s_min ucr", GetEdgeAtMinSpacingUncracked, 110},
        {"c_min ucr", GetMinEdgeDistanceUncracked, 55},
        {"s at c_min ucr", GetSpacingAtMinEdgeUncracked, 160},
        {"approved cracked", IsApprovedCracked, 1},
        {"approved uncracked", IsApprovedUncracked, 0},
        {"N_Rk,s", GetSteelTensionResistance, 67.0},
        {"gamma_Ms", GetSteelTensionPartialFactor, 1.5},
        {"N_Rk,p cr", GetPulloutResistanceCracked, 16.0},
        {"N_Rk,p ucr", GetPulloutResistanceUncracked, 25.0},
        {"N_Rk,p alt", GetPulloutResistanceAlt, 30.0},
        {"gamma_Mp", GetPulloutPartialFactor, 1.8},
        {"c_cr,sp", GetAnchorSplittingEdgeDistance, 210.0},
        {"c_cr,sp alt", GetAnchorSplittingEdgeDistanceAlt, 180.0},
        {"gamma_Mc", GetAnchorConePartialFactor, 1.51},
        {"V_Rk,s", GetAnchorSteelShearResistance, 40.0},
        {"gamma_Ms,V", GetAnchorSteelShearPartialFactor, 1.25},
        {"M0_Rk,s", GetAnchorBendingResistance, 105.0},
        {"gamma_Ms lever arm", GetAnchorLeverArmPartialFactor, 1.26},
        {"k", GetAnchorPryoutFactor, 2.0},
        {"gamma_Mcp", GetAnchorPryoutPartialFactor, 1.52},
        {"gamma_Mc edge", GetAnchorEdgePartialFactor, 1.53},
        {"gamma_Msp", GetAnchorSplittingPartialFactor, 1.54},
        {"A4", IsAnchorStainlessA4, 0},
        {"HCR", IsAnchorHcr, 1},
        {"5.8", IsAnchorGalvanized58, 1},
        {"6.8", IsAnchorGalvanized68, 0},
        {"8.8", IsAnchorGalvanized88, 1},
        {"10.9", IsAnchorGalvanized109, 0},
        {"active", IsRecordActive, 1},
        {"stand-off", IsClampedStandoffAllowed, 1},
        {"expansion", IsExpansionAnchor, 1},
        {"bonded", IsBondedAnchor, 0},
        {"undercut", IsUndercutAnchor, 1},
        {"other", IsOtherAnchor, 0},
    };
    for (const Row& row : rows) {
        // The double comparison allows rounding error for the stored values. A null record must
        // give exactly 0.
        EXPECT_DOUBLE_EQ(row.get(rec), row.expected) << row.name;
        EXPECT_EQ(row.get(nullptr), 0.0) << row.name << " of no record";
    }
    // The text accessors are compared with ==. A null record yields an empty text rather than
    // failing.
    EXPECT_TRUE(GetAnchorName(rec) == u"Bolt");
    EXPECT_TRUE(GetAnchorType(rec) == u"BZ");
    EXPECT_TRUE(GetAnchorSizeText(rec) == u"M12");
    EXPECT_TRUE(GetAnchorApproval(rec) == u"ETA-00/0000");
    EXPECT_TRUE(GetAnchorName(nullptr).empty());
}

TEST_F(TRecordFixture, SubstitutedMinimumsFollowTheirPartners) {
    // Clearing the short properties removes the long-int values 16 and 17, so the cracked minimum
    // falls back all the way to 0.
    rec->ShortProps()->Clear();
    EXPECT_EQ(GetMinEdgeDistanceCracked(rec), 0) << "without 16 and 17";
    rec->SetLongInt(100, 16);
    EXPECT_EQ(GetMinEdgeDistanceCracked(rec), 100);
    rec->SetLongInt(80, 17);
    EXPECT_EQ(GetMinEdgeDistanceCracked(rec), 80);
    // A stored 0 counts as missing, so the accessor falls back to property 16 (100).
    rec->SetLongInt(0, 17);
    EXPECT_EQ(GetMinEdgeDistanceCracked(rec), 100) << "0 reads as 16";
    rec->SetLongInt(90, 19);
    // With property 22 at 0, the uncracked spacing reads property 19 (90) instead.
    rec->SetLongInt(0, 22);
    EXPECT_EQ(GetSpacingAtMinEdgeUncracked(rec), 90);
    // Property 21 now holds a double, which the long-int accessor treats as absent, so it falls
    // back to property 20 (120).
    rec->SetDouble(80.0, 21); // another kind reads as missing
    rec->SetLongInt(120, 20);
    EXPECT_EQ(GetMinEdgeDistanceUncracked(rec), 120);
}

TEST_F(TRecordFixture, RegionGroupsAndArticleRows) {
    EXPECT_EQ(GetRegionGroup(rec, 1)->Name, "Region 1");
    EXPECT_EQ(GetRegionGroup(rec, 2)->Name, "Region 2");
    EXPECT_EQ(GetRegionGroup(rec, 3), nullptr);
    EXPECT_EQ(GetRegionGroup(nullptr, 1), nullptr);
    // The article, document and picture lists are found by key. Here those keys are 3, 6 and 7.
    EXPECT_EQ(GetRegionArticles(rec, 1)->Key, 3);
    EXPECT_EQ(GetRegionDocuments(rec, 1)->Key, 6);
    EXPECT_EQ(GetRegionPictures(rec, 1)->Key, 7);
    EXPECT_EQ(GetRegionDocuments(rec, 2), nullptr);
    EXPECT_EQ(GetRegionArticles(rec, 9), nullptr);

    // Items is zero-based, so index 1 is the second row, "222", whose maxFixture is 15.
    const TUniversalObject* row = GetRegionArticles(rec, 1)->ChildList()->Items(1);
    EXPECT_TRUE(GetArticleNumber(row) == u"222");
    EXPECT_TRUE(GetArticleDesignation(row) == u"designation");
    EXPECT_TRUE(GetArticlePicture(row) == u"pic.jpg");
    EXPECT_EQ(GetArticleLength(row), 105);
    EXPECT_EQ(GetArticleMaxFixtureThickness(row), 15);
    EXPECT_EQ(GetArticlePackingUnit(row), 25);
    EXPECT_TRUE(GetArticleNumber(nullptr).empty());
    EXPECT_EQ(GetArticleLength(nullptr), 0);
    EXPECT_EQ(GetArticleMaxFixtureThickness(nullptr), 0);
}

TEST_F(TRecordFixture, FileListsAppendNonEmptyNamesInChildOrder) {
    // The list functions append to the existing vector, so the entry "kept" must still lead the
    // result.
    std::vector<std::u16string> list = {u"kept"};
    ListDocuments(rec, 1, list);
    EXPECT_EQ(list, (std::vector<std::u16string>{u"kept", u"eta.pdf", u"ds.pdf"}));
    list.clear();
    ListPictures(rec, 1, list);
    EXPECT_EQ(list, (std::vector<std::u16string>{u"p1.jpg"}));
    list.clear();
    ListDxfFiles(rec, 1, list);
    EXPECT_EQ(list, (std::vector<std::u16string>{u"a.dxf", u"c.dxf"}));
    list.clear();
    ListDwgFiles(rec, 1, list);
    EXPECT_EQ(list, (std::vector<std::u16string>{u"b.dwg", u"c.dwg"}));
    list.clear();
    // A region without documents, a region that does not exist and a null record each leave the
    // list unchanged.
    ListDocuments(rec, 2, list);
    ListDxfFiles(rec, 7, list);
    ListPictures(nullptr, 1, list);
    EXPECT_TRUE(list.empty());
}

// The first row whose limit is at least tfix wins. For example, 11 passes over the row with limit
// 10 and takes "222" with limit 15. Zero and negative thicknesses take the first row.
TEST_F(TRecordFixture, ArticleChoiceByFixtureThickness) {
    // Region 1 rows: t_fix,max 10, 15 and 1000 (no limit).
    struct Row {
        int32_t tfix;
        const char16_t* expected; // nullptr: no row
    };
    const Row rows[] = {
        {-5, u"111"},   {0, u"111"},
        {10, u"111"},   {11, u"222"},
        {15, u"222"},   {16, u"333"},
        {999, u"333"},  {1000, u"333"},
        {1001, u"333"}, {std::numeric_limits<int32_t>::max(), u"333"},
    };
    for (const Row& row : rows) {
        const TUniversalObject* found = FindArticleForFixtureThickness(rec, row.tfix);
        ASSERT_NE(found, nullptr) << row.tfix;
        EXPECT_TRUE(GetArticleNumber(found) == row.expected) << row.tfix;
    }
    // The maximum is taken over the rows of the given region: 40 for region 2 from rows 25 and 40,
    // and 0 for the missing region 3.
    EXPECT_EQ(GetMaxFixtureThickness(rec, 1), 1000);
    EXPECT_EQ(GetMaxFixtureThickness(rec, 2), 40);
    EXPECT_EQ(GetMaxFixtureThickness(rec, 3), 0);
}

// Only the region with key 1 is searched. The region-2 row with limit 100 never answers, even for
// thickness 5.
TEST(AnchorRecordArticles, NoRowWhenNoneIsLongEnoughOrGroupOneIsMissing) {
    TUniversalList catalogue;
    TUniversalObject* rec = catalogue.Add(1, 0, 0, "Anker");
    EXPECT_EQ(FindArticleForFixtureThickness(rec, 5), nullptr) << "no children";
    EXPECT_EQ(FindArticleForFixtureThickness(nullptr, 5), nullptr);
    TUniversalObject* region2 = rec->Children()->Add(2, 0, 2, "Region 2");
    AddArticles(region2, {{100, 0, u"x", u"", u""}});
    EXPECT_EQ(FindArticleForFixtureThickness(rec, 5), nullptr)
        << "only region 2: no article for any thickness";
    TUniversalObject* region1 = rec->Children()->Add(3, 0, 1, "Region 1");
    EXPECT_EQ(FindArticleForFixtureThickness(rec, 5), nullptr) << "group 1 without articles";
    TUniversalObject* articles = region1->Children()->Add(4, 0, 3, "Artikel");
    EXPECT_EQ(FindArticleForFixtureThickness(rec, 5), nullptr) << "article list without rows";
    // These rows carry only property 4, which is all the thickness choice reads.
    articles->Children()->Add(5, 0, 0, "Artikel")->SetLongInt(10, 4);
    articles->Children()->Add(6, 0, 0, "Artikel")->SetLongInt(15, 4);
    // A thickness of 16 exceeds both limits and gets no row. A thickness of 15 equals the second
    // limit and is accepted.
    EXPECT_EQ(FindArticleForFixtureThickness(rec, 16), nullptr);
    EXPECT_NE(FindArticleForFixtureThickness(rec, 15), nullptr);
}

// ApplyConcreteClass sets four material values by class name: pullout and cone psi_c, the modulus
// as long-int property 200, and the cube strength. The table gives 1.0 for the psi values of
// several classes.
TEST_F(TRecordFixture, ConcreteClassValues) {
    struct Row {
        const char* name;
        double pullout, cone;
        int32_t modulus;
        double cube;
    };
    const Row rows[] = {
        {"C20/25", 1.0, 1.0, 29000, 25},  {"C25/30", 1.10, 1.05, 30500, 30},
        {"C30/37", 1.0, 1.0, 32000, 37},  {"C35/45", 1.12, 1.15, 33500, 45},
        {"C40/50", 1.0, 1.20, 35000, 50}, {"C45/55", 1.25, 1.30, 36000, 55},
        {"C50/60", 1.30, 1.0, 37000, 60},
    };
    TUniversalList project;
    TMaterial material(&project);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Reset runs before every class, so values applied for one class cannot leak into the next
        // row.
        ASSERT_TRUE(material.Reset());
        material.SetConcreteClass(row.name);
        ApplyConcreteClass(material, rec);
        EXPECT_DOUBLE_EQ(material.GetPulloutPsiC(), row.pullout);
        EXPECT_DOUBLE_EQ(material.GetConePsiC(), row.cone);
        ExpectProperty(material.Object(), {200, TExpectKind::LongInt, static_cast<double>(row.modulus)});
        EXPECT_DOUBLE_EQ(material.GetCubeStrength(), row.cube);
    }
}

TEST_F(TRecordFixture, UnknownOrLowerCaseClassChangesNothing) {
    TUniversalList project;
    TMaterial material(&project);
    // Matching is exact. Lower case, a trailing space, an empty name and an unlisted class all
    // leave the sentinel 7 in every value.
    for (const char* name : {"c30/37", "C30/37 ", "", "C55/67"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(material.Reset());
        material.SetConcreteClass(name);
        material.SetPulloutPsiC(7);
        material.SetConePsiC(7);
        material.SetConcreteModulus(7);
        material.SetCubeStrength(7);
        ApplyConcreteClass(material, rec);
        EXPECT_EQ(material.GetPulloutPsiC(), 7);
        EXPECT_EQ(material.GetConePsiC(), 7);
        ExpectProperty(material.Object(), {200, TExpectKind::LongInt, 7});
        EXPECT_EQ(material.GetCubeStrength(), 7);
    }
}

TEST_F(TRecordFixture, PsiAccessorsPerClass) {
    // The per-class getter returns the raw record value, and 0.0 where the record holds none for
    // that class.
    EXPECT_EQ(GetPulloutPsiC(rec, ccC20_25), 0.0);
    EXPECT_DOUBLE_EQ(GetPulloutPsiC(rec, ccC30_37), 0.95);
    EXPECT_EQ(GetPulloutPsiC(rec, ccC40_50), 0.0);
    EXPECT_DOUBLE_EQ(GetConePsiC(rec, ccC45_55), 1.30);
    EXPECT_EQ(FindConcreteClass("C35/45"), ccC35_45);
    // FindConcreteClass is case-sensitive and returns -1 when no name matches.
    EXPECT_EQ(FindConcreteClass("c35/45"), -1);
}

TEST_F(TRecordFixture, PulloutResistanceChoice) {
    struct Row {
        bool cracked, alternative;
        double alt;
        double expected;
    };
    // Cracked concrete always takes property 27 (16). Uncracked concrete takes property 31 only
    // when the alternative set is chosen and 31 is nonzero; otherwise it takes property 28 (25).
    const Row rows[] = {
        {true, true, 30.0, 16.0}, {true, false, 30.0, 16.0},  {false, true, 30.0, 30.0},
        {false, true, 0.0, 25.0}, {false, false, 30.0, 25.0},
    };
    TUniversalList project;
    TMaterial material(&project);
    TBelastung loads(&project);
    ASSERT_TRUE(material.Reset());
    ASSERT_TRUE(loads.Reset());
    for (const Row& row : rows) {
        material.SetCrackedConcrete(row.cracked);
        loads.SetAltPulloutSet(row.alternative);
        // Property 31 is rewritten for every row, so the zero case really finds 0.
        rec->SetDouble(row.alt, 31);
        EXPECT_EQ(SelectPulloutResistance(loads, material, rec), row.expected)
            << row.cracked << " " << row.alternative << " " << row.alt;
    }
}

// The plate thickness is rounded up and the layer is added, and the sum chooses the article row as
// in the fixture-thickness choice. The lever arm is then the layer plus the rounded plate divided
// by 2 in whole millimetres. For example, plate 10 with layer 5 gives 15, which takes row 2, so
// the result is 5 + 10 / 2 = 10.
TEST(AnchorRecordLeverArm, LeverArmFromPlateLayerAndArticle) {
    // Region 1 rows: t_fix,max 10 (lever arm below 15 mm) and 15 (below 20 mm).
    TUniversalList catalogue;
    TUniversalObject* rec = catalogue.Add(1, 0, 0, "Anker");
    AddArticles(rec->Children()->Add(2, 0, 1, "Region 1"),
                {{10, 15, u"a", u"", u""}, {15, 20, u"b", u"", u""}});
    TUniversalObject* shortRow = catalogue.Add(2, 0, 0, "Anker");
    AddArticles(shortRow->Children()->Add(3, 0, 1, "Region 1"), {{10, 10, u"c", u"", u""}});

    struct Row {
        const char* what;
        const TUniversalObject* record;
        double plate;
        int32_t layer;
        bool bending;
        int32_t expected;
    };
    // The sum must lie below the row's property 6 unless anchor bending is considered. If it does
    // not, or no row fits, the result is 0.
    const Row rows[] = {
        {"9.2 mm rounds to 10, row 1, 10 < 15: 10 div 2", rec, 9.2, 0, false, 5},
        {"row with id 6 = 10: 10 is not below", shortRow, 9.2, 0, false, 0},
        {"... unless anchor bending is considered", shortRow, 9.2, 0, true, 5},
        {"12 mm takes the second row, 12 < 20", rec, 12.0, 0, false, 6},
        {"11 mm: 11 div 2", rec, 11.0, 0, false, 5},
        {"16 mm fits no row", rec, 16.0, 0, false, 0},
        {"16 mm fits no row, bending or not", rec, 16.0, 0, true, 0},
        {"layer 5 + plate 10 = 15 takes row 2: 5 + 10 div 2", rec, 10.0, 5, false, 10},
        {"layer 6 + plate 10 = 16 fits no row", rec, 10.0, 6, false, 0},
        {"NaN plate reads 1 mm", rec, std::numeric_limits<double>::quiet_NaN(), 0, false, 0},
        {"no record", nullptr, 9.2, 0, true, 0},
    };
    TUniversalList project;
    TGeometrie geometry(&project);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(geometry.Reset());
        // The value 999 is a sentinel, and every row must overwrite it, including with 0.
        geometry.SetLeverArm(999);
        geometry.SetPlateThickness(row.plate);
        geometry.SetLayerThickness(row.layer);
        geometry.SetConsiderAnchorBending(row.bending);
        UpdateLeverArm(geometry, row.record);
        EXPECT_EQ(geometry.GetLeverArm(), row.expected);
    }
}

// A plate of 1e300 with the largest layer, on a row without a limit, must come out as INT_MAX
// rather than wrapping or failing.
TEST(AnchorRecordLeverArm, HugePlateThicknessDoesNotOverflow) {
    TUniversalList catalogue;
    TUniversalObject* rec = catalogue.Add(1, 0, 0, "Anker");
    AddArticles(rec->Children()->Add(2, 0, 1, "Region 1"), {{ArticleNoFixtureLimit, 0, u"a", u"", u""}});
    TUniversalList project;
    TGeometrie geometry(&project);
    ASSERT_TRUE(geometry.Reset());
    geometry.SetPlateThickness(1e300);
    geometry.SetLayerThickness(std::numeric_limits<int32_t>::max());
    geometry.SetConsiderAnchorBending(true);
    UpdateLeverArm(geometry, rec);
    EXPECT_EQ(geometry.GetLeverArm(), std::numeric_limits<int32_t>::max());
}
