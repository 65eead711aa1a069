// Whole exchange trees through calc of the built Quelvo_EURO.so, as the program calls it.

#include "tests/calc/CalcCaseTrees.h"
#include "tests/calc/CalcTestCases.h"

#include "project/Datenformat.h"
#include "project/DatenformatDuebel.h"
#include "project/LayoutCodes.h"
#include "project/ResultIds.h"
#include "project/TextIds.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <climits>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace quelvo::calc;
using namespace quelvo::calc::test;

namespace {

// One expected result: the result id, the value worked out by hand and the absolute tolerance for
// EXPECT_NEAR. The default of 1e-9 fits values that come from exact arithmetic; rows built on
// rounded constants, such as the edge test's v0, pass a wider tolerance.
struct TExpect {
    int32_t Id;
    double Value;
    double Tolerance = 1e-9;
};

// One case of a table: its data, its product and the values calculated by hand.
struct TCaseRow {
    // Label that CheckRows prints with each failed comparison, so that a table row can be found
    // again.
    const char* What;
    TCalcCase Data;
    TCalcProduct Product;
    // Only the ids listed here are compared; any other result of the case may hold anything.
    std::vector<TExpect> Expected;
};

// Runs one case through the library and answers the calculated tree.
std::unique_ptr<TUniversalList> CalculateOne(const TCalcCase& data, const TCalcProduct& product) {
    TTreeContent content{product, {{data}}};
    auto tree = BuildTree(content);
    std::vector<uint8_t> bytes = SaveTree(*tree);
    EXPECT_EQ(RunCalc(bytes), 0);
    return LoadTree(bytes);
}

// Each row gets its own tree and its own calc call, so rows cannot affect each other. The ASSERT
// returns only from this helper, so a row whose case list is missing ends the checks of the rows
// after it.
void CheckRows(const std::vector<TCaseRow>& rows) {
    for (const auto& row : rows) {
        auto tree = CalculateOne(row.Data, row.Product);
        TUniversalList* caseList = CaseList(*tree, 0, 0);
        ASSERT_NE(caseList, nullptr) << row.What;
        // Tolerances are absolute, so utilisations in percent and resistances in kN share one
        // scale; for example 1e-9 on 62.5 percent.
        for (const auto& e : row.Expected)
            EXPECT_NEAR(ResultValue(*caseList, e.Id), e.Value, e.Tolerance) << row.What << ", id " << e.Id;
    }
}

// 1053 is the largest of the nine step utilisations, each finite and at least 0.
void CheckOverall(TUniversalList& caseList, const std::string& what) {
    // Starting at 0 means a case whose nine utilisations are all 0 must report 0 overall; a
    // negative value fails the GE check and never lowers the maximum.
    double largest = 0;
    for (int32_t id :
         {ResultId::SteelTensionUtilisation, ResultId::PullOutUtilisation, ResultId::ConeUtilisation,
          ResultId::SplittingUtilisation, ResultId::SteelShearUtilisation, ResultId::LeverArmShearUtilisation,
          ResultId::PryOutUtilisation, ResultId::EdgeFailureUtilisation, ResultId::InteractionUtilisation}) {
        const double u = ResultValue(caseList, id);
        EXPECT_TRUE(std::isfinite(u)) << what << ", id " << id;
        EXPECT_GE(u, 0.0) << what << ", id " << id;
        largest = std::max(largest, u);
    }
    // Exact equality, not EXPECT_NEAR: the overall value must be one of the nine step values
    // itself, not recomputed with different rounding.
    EXPECT_EQ(ResultValue(caseList, ResultId::MaxUtilisation), largest) << what;
}

// One anchor at the origin. It has three tension entries, and the tests expect the largest, 15 kN
// in entry 1, to govern steel, pull-out and cone. It takes 6 kN of shear towards -y, matched by
// the case load Vy. A lever arm of 0 gives zeros for the lever-arm results, and the restraint
// factor 2 is the leading 2 in the hand formula for the lever-arm resistance.
TCalcCase OneAnchorSteelCase(int32_t leverArm) {
    TCalcCase c = BaseCase(1, {Anchor(1, 0, 0)});
    c.Anchors[0].Tension[0] = 12000;
    c.Anchors[0].Tension[1] = 15000;
    c.Anchors[0].Tension[2] = 9000;
    c.Anchors[0].Shear[0] = 6000;
    c.Anchors[0].ShearY[0] = -6000;
    c.Loads.Vy[0] = -6000;
    c.Geometry.LeverArm = leverArm;
    c.Geometry.RestraintFactor = 2;
    return c;
}

// Pull-out resistance of 40 kN, so 15 kN gives 15 / (40 / 1.5) = 56.25 percent, below the cone's
// 62.5.
TCalcProduct SteelProduct() {
    TCalcProduct p = BaseProduct();
    p.NRkpCracked = 40;
    return p;
}

// A one-anchor tree whose case lacks the project object of the type id.
std::vector<uint8_t> TreeWithoutCaseObject(int32_t typeId) {
    TTreeContent content{SteelProduct(), {{OneAnchorSteelCase(0)}}};
    auto tree = BuildTree(content);
    TUniversalList* c = CaseList(*tree, 0, 0);
    c->Remove(c->FindById(typeId, 0, true), true);
    return SaveTree(*tree);
}

} // namespace

// ---- the export ----------------------------------------------------------------------------

TEST(CalcLibrary, ExportsOnlyCalc) {
    // Loads the built library once, so that the RTLD_NOLOAD open below finds it and does not map a
    // second copy.
    ASSERT_NE(LibraryCalc(), nullptr);
    // With RTLD_NOLOAD, dlopen only hands back a handle to a library already in the process. The
    // two dlsym calls then check that neither a helper function nor the Itanium-mangled
    // TUniversalList::Clear() is visible from outside. The dlclose undoes the reference this open
    // added.
    void* handle = dlopen(LibraryPath().c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(dlsym(handle, "UniErrorsAsMessages"), nullptr);
    EXPECT_EQ(dlsym(handle, "_ZN14TUniversalList5ClearEv"), nullptr);
    dlclose(handle);
}

TEST(CalcLibrary, OneAnchorSteelPullOutAndShear) {
    // Steel 15 kN / (60 / 1.5); pull-out 15 kN / (40 / 1.5); shear 6 kN / (30 / 1.25).
    const double m = (1 - 0.375) * 60;             // 852, Nm
    // With restraint factor 2 and lever arm 20: 2 x 37.5 / (20 + 6) = 75 / 26 = 2.884615, which is
    // checked at the end of this test.
    const double vLever = 2 * m / (20 + 0.5 * 12); // 1024, kN
    // 6 kN of shear against 2.884615 / 1.25 = 2.3077 gives 600 / 2.3077 = 260 percent, far above
    // the steel shear's 25.
    const double u851 = 6000 * 0.1 / (vLever / 1.25);
    // Cone 62.5 (combination 1), pry-out 6 kN / (72 / 1.5) = 12.5, no edges, no splitting.
    const double bn = 0.625, bv = u851 / 100;
    // The interaction is the smaller of two forms. With bn = 0.625 and bv = 2.6, the power form
    // gives (0.494 + 4.192) x 100 = 468.65 and the linear form gives 3.225 x 100 / 1.2 = 268.75.
    // The linear form governs, and 268.75 is also the overall maximum.
    const double a = (std::pow(bn, 1.5) + std::pow(bv, 1.5)) * 100, b = (bn + bv) * 100 / 1.2;
    CheckRows({
        {"lever arm 20 mm",
         OneAnchorSteelCase(20),
         SteelProduct(),
         {{ResultId::MaxAnchorTension, 15000},
          {ResultId::SteelTensionUtilisation, 37.5},
          {ResultId::PullOutUtilisation, 56.25},
          {ResultId::MaxAnchorShear, 6000},
          {ResultId::SteelShearUtilisation, 25},
          {ResultId::LeverArmMRks, 37.5},
          {ResultId::LeverArmVRks, vLever},
          {ResultId::LeverArmShearUtilisation, u851},
          {ResultId::ConeUtilisation, 62.5},
          {ResultId::SplittingUtilisation, 0},
          {ResultId::PryOutUtilisation, 12.5},
          {ResultId::EdgeFailureUtilisation, 0},
          {ResultId::TensionUtilisation, 62.5},
          {ResultId::ShearUtilisation, u851},
          {ResultId::InteractionUtilisation, std::min(a, b)},
          {ResultId::MaxUtilisation, std::min(a, b)}}},
        {"no lever arm",
         OneAnchorSteelCase(0),
         SteelProduct(),
         {{ResultId::SteelTensionUtilisation, 37.5},
          {ResultId::PullOutUtilisation, 56.25},
          {ResultId::SteelShearUtilisation, 25},
          {ResultId::LeverArmMRks, 0},
          {ResultId::LeverArmVRks, 0},
          {ResultId::LeverArmShearUtilisation, 0},
          {ResultId::TensionUtilisation, 62.5},
          {ResultId::ShearUtilisation, 25},
          {ResultId::InteractionUtilisation, 61.9105884401}, // (0.625^1.5 + 0.25^1.5) * 100
          {ResultId::MaxUtilisation, 62.5}}},
    });
    // Checks the hand formula itself, 75 / 26, apart from the library, so a slip in the
    // expectation shows here rather than as a library failure.
    EXPECT_NEAR(vLever, 2.884615, 1e-6);
}

// Anchor properties of ids at the ends of the integer range (a damaged or hand-made tree) are
// passed over without arithmetic overflow, and the anchor's own values still count.
TEST(CalcLibrary, AnchorPropertyIdsAtTheEndsOfTheRange) {
    // The plain tree is calculated once as the reference that every altered tree must match.
    TTreeContent content{SteelProduct(), {{OneAnchorSteelCase(20)}}};
    std::vector<uint8_t> plain = SaveTree(*BuildTree(content));
    ASSERT_EQ(RunCalc(plain), 0);
    // Ids at or near both ends of int32, where any arithmetic on the id could wrap.
    for (int32_t id : {INT32_MIN, INT32_MIN + 549, INT32_MAX}) {
        SCOPED_TRACE(id);
        auto tree = BuildTree(content);
        TUniversalObject* anchors = CaseList(*tree, 0, 0)->FindById(DatenIdDuebelList, 0, true);
        ASSERT_NE(anchors, nullptr);
        TUniversalObject* anchor = anchors->Children()->Items(0);
        ASSERT_NE(anchor, nullptr);
        // A value of 1e9 would change every result if it were taken for a load, so identical
        // results prove that the property was passed over.
        ASSERT_NE(anchor->SetDouble(1e9, id), nullptr);
        std::vector<uint8_t> bytes = SaveTree(*tree);
        ASSERT_EQ(RunCalc(bytes), 0);
        auto back = LoadTree(bytes);
        // Parsed again on every pass, because CaseList needs a tree of its own to search.
        auto plainBack = LoadTree(plain);
        // Compared with EXPECT_EQ, not a tolerance: the same effective input must give
        // bit-identical results.
        for (int32_t result : {ResultId::SteelTensionUtilisation, ResultId::SteelShearUtilisation,
                               ResultId::InteractionUtilisation, ResultId::MaxUtilisation})
            EXPECT_EQ(ResultValue(*CaseList(*back, 0, 0), result),
                      ResultValue(*CaseList(*plainBack, 0, 0), result))
                << result;
    }
}

// Pull-out of 8 kN against 10 kN, that is 800 / (10 / 1.5) = 120 percent. The alternative value 20
// lowers this to 60 only in non-cracked concrete. The flag is expected whenever an alternative
// value is given, even in the cracked row where it did not lower the result.
TEST(CalcLibrary, PullOutWritesTheAlternativeValueSetIntoTheLoads) {
    struct Row {
        const char* what;
        bool cracked;
        double alt, u716;
        bool flag;
    } rows[] = {
        {"non-cracked, alternative set", false, 20, 60, true},
        {"cracked, alternative set", true, 20, 120, true},
        {"no alternative value", false, 0, 120, false},
    };
    // Each row is a fresh case and product, so the rows do not depend on each other.
    for (const auto& row : rows) {
        TCalcCase c = BaseCase(1, {Anchor(1, 0, 0)});
        c.Material.Cracked = row.cracked;
        c.Anchors[0].Tension[0] = 8000;
        TCalcProduct p = BaseProduct();
        p.NRkpCracked = 10;
        p.NRkpUncracked = 10;
        p.NRkpAlt = row.alt;
        auto tree = CalculateOne(c, p);
        TUniversalList& r = *CaseList(*tree, 0, 0);
        EXPECT_NEAR(ResultValue(r, ResultId::PullOutUtilisation), row.u716, 1e-9) << row.what;
        EXPECT_EQ(AltPulloutFlag(r), row.flag) << row.what;
    }
}

// Four anchors at plus and minus 75 mm carry tensions from 5 kN down to 2 kN, 14 kN in total. Each
// anchor takes 2.5 kN of shear in +z, and the four add up to the case load Vz of 10 kN.
TEST(CalcLibrary, FourAnchors) {
    TCalcCase c =
        BaseCase(6, {Anchor(1, -75, 75), Anchor(2, 75, 75), Anchor(3, -75, -75), Anchor(4, 75, -75)});
    const double tension[4] = {5000, 4000, 3000, 2000};
    for (int i = 0; i < 4; ++i) {
        c.Anchors[i].Tension[0] = tension[i];
        c.Anchors[i].Shear[0] = 2500;
        c.Anchors[i].ShearZ[0] = 2500;
    }
    c.Loads.Vz[0] = 10000;
    c.Geometry.LeverArm = 10;
    c.Geometry.RestraintFactor = 1;
    // When clamped, the divisor is the lever arm alone, 10, without the added term that the
    // unclamped one-anchor case used, 20 + 6.
    c.Geometry.Clamped = true;
    TCalcProduct p = SteelProduct();
    // 715 = 5 kN / 40; 716 = 5 kN / (40 / 1.5); 850 = 2.5 kN / 24; lever arm clamped:
    // 852 = (1 - 0.125) 60 = 52.5 Nm, 1024 = 52.5 / 10 = 5.25 kN, 851 = 250 / (5.25 / 1.25).
    CheckRows({{"four anchors",
                c,
                p,
                {{ResultId::MaxAnchorTension, 5000},
                 {ResultId::SteelTensionUtilisation, 12.5},
                 {ResultId::PullOutUtilisation, 18.75},
                 {ResultId::MaxAnchorShear, 2500},
                 {ResultId::SteelShearUtilisation, 250.0 / 24},
                 {ResultId::LeverArmMRks, 52.5},
                 {ResultId::LeverArmVRks, 5.25},
                 {ResultId::LeverArmShearUtilisation, 250 / 4.2}}}});
    // Calculated a second time because CheckRows does not hand back its trees; CheckOverall needs
    // one.
    auto tree = CalculateOne(c, p);
    CheckOverall(*CaseList(*tree, 0, 0), "four anchors");
}

// The input is saved by the tree's own writer with its compressed switch on and 16 as the last
// argument. Only the library's answer must be the plain form that the checks below expect.
TEST(CalcLibrary, WritesUncompressedVersion15) {
    TTreeContent content{SteelProduct(), {{OneAnchorSteelCase(0)}}};
    auto tree = BuildTree(content);
    TMemoryStream compressed;
    ASSERT_TRUE(tree->SaveToStream(compressed, true, std::string(), 16));
    std::vector<uint8_t> bytes(compressed.Bytes().begin(), compressed.Bytes().end());
    ASSERT_EQ(RunCalc(bytes), 0);
    // The header checks below read up to byte 11, so fewer than twelve bytes ends the test before
    // any indexing.
    ASSERT_GE(bytes.size(), 12u);
    // The first five bytes are compared with the fixed head of the written stream.
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[1], 0x45);
    EXPECT_EQ(bytes[2], 0xAD);
    EXPECT_EQ(bytes[3], 0xF4);
    EXPECT_EQ(bytes[4], 0x4E);
    // Little-endian 16-bit word at offsets 10 and 11: the version the library wrote back, 15 here,
    // whatever the input carried.
    EXPECT_EQ(bytes[10] | (bytes[11] << 8), 15);
    // The rewritten stream must still parse and hold the steel result of 37.5.
    auto back = LoadTree(bytes);
    EXPECT_NEAR(ResultValue(*CaseList(*back, 0, 0), ResultId::SteelTensionUtilisation), 37.5, 1e-9);
}

// Each row is a tree with an anchor object and a record but no load case to calculate. The call
// must answer 0 and give back the input byte for byte.
TEST(CalcLibrary, TreesWithoutCasesComeBackUnchanged) {
    struct Row {
        const char* what;
        std::function<void(TUniversalList&)> build;
    } rows[] = {
        {"error object instead of the case group",
         [](TUniversalList& tree) {
             // An error object with two messages, a wide string at id 1 and a number at id 2, sits
             // where the case group would be.
             TUniversalObject* errors = tree.Add(-3, 0, 3, "Fehlerobject ");
             errors->Children()->Add(-4, 0, 0, "Message")->SetWideString(u"Randabstand zu klein", 1);
             errors->Children()->Add(-5, 0, 0, "Message")->SetLongInt(60020, 2);
         }},
        {"case group without load cases", [](TUniversalList& tree) { tree.Add(-3, 0, 2, "Lastfaelle "); }},
    };
    for (const auto& row : rows) {
        TUniversalList tree(nullptr);
        TUniversalObject* anchorObject = tree.Add(-2, 0, 1, "DuebelObject 3");
        WriteProductRecord(*anchorObject->Children()->Add(3, 0, 0, "record"), BaseProduct());
        row.build(tree);
        const std::vector<uint8_t> input = SaveTree(tree);
        std::vector<uint8_t> bytes = input;
        EXPECT_EQ(RunCalc(bytes), 0) << row.what;
        EXPECT_EQ(bytes, input) << row.what;
    }
}

// The marked case would give 37.5 steel utilisation if calculated (lever arm 20), and the plain
// one gives 62.5 overall. Values that differ from these show whether each case was calculated.
TEST(CalcLibrary, CaseMarkedByTheAnchorForceLibraryIsLeftAsItCame) {
    TCalcCase marked = OneAnchorSteelCase(20);
    TCalcCase plain = OneAnchorSteelCase(0);
    TTreeContent content{SteelProduct(), {{marked, plain}}};
    auto tree = BuildTree(content);
    // The mark is an error text plus an overall value of 12.5 written through TErgebnis; the
    // ASSERT inside the lambda only leaves the lambda.
    auto mark = [](TUniversalList* caseList) {
        TErgebnis results(caseList);
        ASSERT_TRUE(results.Bind(caseList));
        results.SetErrorText(u"c1");
        results.SetMaxUtilisation(12.5);
    };
    mark(CaseList(*tree, 0, 0));

    // Alone in a tree, the marked case comes back byte for byte.
    TTreeContent alone{SteelProduct(), {{marked}}};
    auto aloneTree = BuildTree(alone);
    mark(CaseList(*aloneTree, 0, 0));
    // Compared byte for byte: with nothing to calculate, the library must not even rewrite the
    // unchanged tree in another form.
    const std::vector<uint8_t> input = SaveTree(*aloneTree);
    std::vector<uint8_t> bytes = input;
    ASSERT_EQ(RunCalc(bytes), 0);
    EXPECT_EQ(bytes, input);

    // Beside a calculated case.
    bytes = SaveTree(*tree);
    ASSERT_EQ(RunCalc(bytes), 0);
    auto back = LoadTree(bytes);
    TUniversalList* m = CaseList(*back, 0, 0);
    TUniversalList* p = CaseList(*back, 0, 1);
    // The marked case keeps its 12.5 and gets none of the values calculation would write: steel
    // stays 0 and maximum tension stays 0.
    EXPECT_EQ(ResultValue(*m, ResultId::MaxUtilisation), 12.5);
    EXPECT_EQ(ResultValue(*m, ResultId::SteelTensionUtilisation), 0.0);
    EXPECT_EQ(ResultValue(*m, ResultId::MaxAnchorTension), 0.0);
    EXPECT_EQ(m->FindById(DatenIdBelastung, 0, true)->FindShortProp(40), nullptr); // loads 40 not written
    // The unmarked case beside it is calculated in full: 15 kN / 40 = 37.5 steel, and the cone's
    // 15 kN / 24 = 62.5 overall.
    EXPECT_NEAR(ResultValue(*p, ResultId::SteelTensionUtilisation), 37.5, 1e-9);
    EXPECT_NEAR(ResultValue(*p, ResultId::MaxUtilisation), 62.5, 1e-9);

    // The mark is read first: a marked case is skipped even when it lacks its loads object.
    TTreeContent incomplete{SteelProduct(), {{marked}}};
    auto incompleteTree = BuildTree(incomplete);
    TUniversalList* c = CaseList(*incompleteTree, 0, 0);
    mark(c);
    // Without the loads object an unmarked case would be refused; here the call answers 0 and the
    // bytes stay as they came.
    c->Remove(c->FindById(DatenIdBelastung, 0, true), true);
    const std::vector<uint8_t> incompleteInput = SaveTree(*incompleteTree);
    bytes = incompleteInput;
    ASSERT_EQ(RunCalc(bytes), 0);
    EXPECT_EQ(bytes, incompleteInput);
}

TEST(CalcLibrary, TwoLoadCasesWithTwoCaseObjectsEach) {
    // Two load cases with two case objects each; CaseList(back, i, j) reads object j of load case
    // i.
    std::vector<std::vector<TCalcCase>> loadCases(2);
    const double tension[2][2] = {{6000, 12000}, {18000, 24000}};
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 2; ++j) {
            TCalcCase c = BaseCase(1, {Anchor(1, 0, 0)});
            c.Anchors[0].Tension[0] = tension[i][j];
            loadCases[i].push_back(c);
        }
    }
    TTreeContent content{SteelProduct(), loadCases};
    auto tree = BuildTree(content);
    std::vector<uint8_t> bytes = SaveTree(*tree);
    ASSERT_EQ(RunCalc(bytes), 0);
    auto back = LoadTree(bytes);
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 2; ++j) {
            TUniversalList* c = CaseList(*back, i, j);
            ASSERT_NE(c, nullptr);
            const double n = tension[i][j];
            // Steel resistance 60 / 1.5 = 40, pull-out 40 / 1.5 and cone 36 / 1.5 = 24. For 24 kN
            // that gives 60, 90 and 100 percent, so the cone, with the smallest resistance, is the
            // overall value.
            EXPECT_NEAR(ResultValue(*c, ResultId::SteelTensionUtilisation), n * 0.1 / 40, 1e-9)
                << i << " " << j;
            EXPECT_NEAR(ResultValue(*c, ResultId::PullOutUtilisation), n * 0.1 / (40 / 1.5), 1e-9)
                << i << " " << j;
            EXPECT_NEAR(ResultValue(*c, ResultId::ConeUtilisation), n * 0.1 / 24, 1e-9) << i << " " << j;
            EXPECT_NEAR(ResultValue(*c, ResultId::MaxUtilisation), n * 0.1 / 24, 1e-9) << i << " " << j;
        }
    }
}

TEST(CalcLibrary, FailedCallsLeaveTheStreamAsItCame) {
    // A tree that was read but holds data the checks refuse answers "Input invalid"; bytes that
    // are no tree answer -1. Either way the caller's stream stays as it came.
    constexpr int32_t Data = CalcInputInvalid;
    constexpr int32_t Failed = -1;
    struct Row {
        const char* what;
        int32_t answer;
        std::function<std::vector<uint8_t>()> input;
    } rows[] = {
        {"zero partial factor of steel", Data,
         [] {
             TCalcProduct p = SteelProduct();
             // A partial factor of 0 would divide by zero when the design resistance is formed, so
             // the case is refused instead.
             p.GammaMs = 0;
             TTreeContent content{p, {{OneAnchorSteelCase(0)}}};
             return SaveTree(*BuildTree(content));
         }},
        {"zero partial factor of the edge check", Data,
         [] {
             TCalcCase c = OneAnchorSteelCase(0);
             SetEdge(c, 0, 100);
             TCalcProduct p = SteelProduct();
             p.GammaMcV = 0;
             TTreeContent content{p, {{c}}};
             return SaveTree(*BuildTree(content));
         }},
        {"case without anchors", Data,
         [] {
             // The layout code is given, but the anchor list is empty.
             TTreeContent content{SteelProduct(), {{BaseCase(1, {})}}};
             return SaveTree(*BuildTree(content));
         }},
        {"no anchor object", Data,
         [] {
             TUniversalList tree(nullptr);
             // A case group with no anchor object beside it, so there is no product record to
             // calculate with.
             tree.Add(-3, 0, 2, "Lastfaelle ");
             return SaveTree(tree);
         }},
        {"anchor object without record", Data,
         [] {
             TUniversalList tree(nullptr);
             tree.Add(-2, 0, 1, "DuebelObject 1");
             return SaveTree(tree);
         }},
        {"case without a result object", Data, [] { return TreeWithoutCaseObject(107); }},
        {"case without a loads object", Data, [] { return TreeWithoutCaseObject(101); }},
        {"case without a geometry object", Data, [] { return TreeWithoutCaseObject(102); }},
        {"case without a material object", Data, [] { return TreeWithoutCaseObject(103); }},
        {"case without an anchor list", Data, [] { return TreeWithoutCaseObject(105); }},
        {"anchor force that is not a number", Data,
         [] {
             TCalcCase c = OneAnchorSteelCase(0);
             // NaN sits only in the second shear entry, so the check covers every entry, not only
             // the first.
             c.Anchors[0].Shear[1] = std::nan("");
             TTreeContent content{SteelProduct(), {{c}}};
             return SaveTree(*BuildTree(content));
         }},
        {"two anchors 2^31 mm apart next to an edge", Data,
         [] {
             // Plus and minus 2^30 mm put the anchors 2^31 mm apart, one more than the largest
             // int32, next to an edge at 100 mm.
             TCalcCase c = BaseCase(2, {Anchor(1, -1073741824.0, 0), Anchor(2, 1073741824.0, 0)});
             c.Anchors[0].Tension[0] = c.Anchors[1].Tension[0] = 12000;
             c.Anchors[0].Shear[0] = c.Anchors[1].Shear[0] = 6000;
             c.Anchors[0].ShearY[0] = c.Anchors[1].ShearY[0] = -6000;
             c.Loads.Vy[0] = -12000;
             SetEdge(c, 0, 100);
             TTreeContent content{SteelProduct(), {{c}}};
             return SaveTree(*BuildTree(content));
         }},
        {"result object holding a utilisation as another kind", Data,
         [] {
             TTreeContent content{SteelProduct(), {{OneAnchorSteelCase(0)}}};
             auto tree = BuildTree(content);
             TUniversalObject* results = CaseList(*tree, 0, 0)->FindById(DatenIdErgebnis, 0, true);
             // All short properties of the result object are cleared and the overall id is written
             // back as text, so the library finds that id holding another kind of value.
             results->ShortProps()->Clear();
             results->SetText("0", ResultId::MaxUtilisation);
             return SaveTree(*tree);
         }},
        {"not a data-object stream", Failed,
         [] { return std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}; }},
        {"empty stream", Failed, [] { return std::vector<uint8_t>{}; }},
    };
    for (const auto& row : rows) {
        // Each row builds its input anew; the copy kept in input is what the stream must still
        // hold afterwards.
        const std::vector<uint8_t> input = row.input();
        TTestStream stream(input);
        TStreamRef* ref = &stream.Ref;
        ASSERT_NE(LibraryCalc(), nullptr);
        EXPECT_EQ(LibraryCalc()(&ref), row.answer) << row.what;
        EXPECT_EQ(stream.Bytes, input) << row.what;
        // No write at all, not even one that puts back the same bytes.
        EXPECT_EQ(stream.WriteCalls, 0) << row.what;
    }
}

TEST(CalcLibrary, FailedWriteBackRestoresTheCallersStream) {
    TTreeContent content{SteelProduct(), {{OneAnchorSteelCase(0)}}};
    const std::vector<uint8_t> input = SaveTree(*BuildTree(content));
    TTestStream stream(input);
    // The stream refuses the library's write of its result. The call then answers -1, and the
    // stream must hold the input again rather than a partly written result.
    stream.FailNextWrite = true;
    TStreamRef* ref = &stream.Ref;
    ASSERT_NE(LibraryCalc(), nullptr);
    EXPECT_EQ(LibraryCalc()(&ref), -1);
    EXPECT_EQ(stream.Bytes, input);
}

TEST(CalcLibrary, PartialTransfersAndFalseSizeClaims) {
    TTreeContent content{SteelProduct(), {{OneAnchorSteelCase(0)}}};
    // The shared helper drives the library with this tree under partial transfers and size claims
    // that do not match the bytes.
    ExpectBoundaryTransfers(LibraryCalc(), SaveTree(*BuildTree(content)));
}

TEST(CalcLibrary, RefusesMissingStreamReferences) {
    ASSERT_NE(LibraryCalc(), nullptr);
    // Three ways of missing a stream: no pointer, a pointer to a null reference, and a reference
    // without a Write callback. Each answers -1.
    EXPECT_EQ(LibraryCalc()(nullptr), -1);
    TStreamRef* none = nullptr;
    EXPECT_EQ(LibraryCalc()(&none), -1);
    TTestStream stream;
    stream.Ref.Write = nullptr;
    TStreamRef* ref = &stream.Ref;
    EXPECT_EQ(LibraryCalc()(&ref), -1);
}

// ---- the design checks through the library -------------------------------------------------

TEST(CalcLibrary, ConeFailure) {
    std::vector<TCaseRow> rows;
    auto tensionAll = [](TCalcCase& c, double n) {
        for (auto& a : c.Anchors) a.Tension[0] = n;
    };
    {
        // One anchor with nothing nearby: N0 = 36 kN over a 30 x 30 cm area of 900 cm², and 12 kN
        // / (36 / 1.5) = 50 percent.
        TCalcCase c = BaseCase(1, {Anchor(1, 0, 0)});
        tensionAll(c, 12000);
        rows.push_back({"one anchor, no edge",
                        c,
                        BaseProduct(),
                        {{ResultId::ConeNRkc0, 36},
                         {ResultId::ConeAcN0, 900},
                         {ResultId::ConeAcN, 900},
                         {ResultId::ConeNRkc, 36},
                         {ResultId::ConeUtilisation, 50}}});
        // Edge c1 at 75 mm cuts the area to 22.5 x 30 = 675 cm². psi_s = 0.7 + 0.3 x 75 / 150 =
        // 0.85, so N_Rk,c = 36 x 0.75 x 0.85 = 22.95 kN.
        SetEdge(c, 0, 75);
        rows.push_back({"one anchor, edge c1 at 75",
                        c,
                        BaseProduct(),
                        {{ResultId::ConeAcN, 675},
                         {ResultId::ConePsiSN, 0.85},
                         {ResultId::ConeNRkc, 22.95},
                         {ResultId::ConeUtilisation, 12000 * 0.1 / (22.95 / 1.5)}}});
        // With c4 at 100 mm added, the area becomes 22.5 x 25 = 562.5 cm². psi_s still comes from
        // the nearest edge, 75 mm.
        SetEdge(c, 3, 100);
        // y from -75 to 150, z from -150 to 100.
        rows.push_back({"one anchor, edges c1 and c4",
                        c,
                        BaseProduct(),
                        {{ResultId::ConeAcN, 562.5},
                         {ResultId::ConePsiSN, 0.85},
                         {ResultId::ConeNRkc, 36 * 562.5 / 900 * 0.85},
                         {ResultId::ConeUtilisation, 12000 * 0.1 / (36 * 562.5 / 900 * 0.85 / 1.5)}}});
        // Clearing the flags removes c1 and c4 together; c1 is then set again, so this row has the
        // one edge at 75 mm only.
        c.Geometry.EdgeFlags = 0;
        SetEdge(c, 0, 75);
        // Non-cracked concrete multiplies by 1.4: 22.95 x 1.4 = 32.13 kN.
        c.Material.Cracked = false;
        rows.push_back({"one anchor, edge c1 at 75, non-cracked",
                        c,
                        BaseProduct(),
                        {{ResultId::ConePsiUcrN, 1.4},
                         {ResultId::ConeNRkc, 22.95 * 1.4},
                         {ResultId::ConeUtilisation, 12000 * 0.1 / (22.95 * 1.4 / 1.5)}}});
    }
    {
        TCalcCase c = BaseCase(1, {Anchor(1, 0, 0)});
        tensionAll(c, 12000);
        // Three edges at 100 mm make the member narrow; the existing note gives the reduced values
        // used below.
        SetEdge(c, 0, 100);
        SetEdge(c, 1, 100);
        SetEdge(c, 2, 100);
        // Narrow: h' = 100 x 100 / 150, s = 200, c_cr = 100; the square of 200 fits exactly.
        const double n0 = 19.5959179423; // 0.0072 * 5 * (100 * 100 / 150)^1.5 kN
        rows.push_back({"one anchor, narrow member",
                        c,
                        BaseProduct(),
                        {{ResultId::ConeNRkc0, n0},
                         {ResultId::ConeAcN0, 400},
                         {ResultId::ConeAcN, 400},
                         {ResultId::ConePsiSN, 1},
                         {ResultId::ConeNRkc, n0},
                         {ResultId::ConeUtilisation, 12000 * 0.1 / (n0 / 1.5)}}});
    }
    {
        // Two anchors 100 mm apart: the area is 40 x 30 = 1200 cm², so 36 x 1200 / 900 = 48 kN,
        // and 12 kN / 32 = 37.5 percent.
        TCalcCase c = BaseCase(2, {Anchor(1, 0, 0), Anchor(2, 100, 0)});
        tensionAll(c, 6000);
        rows.push_back({"two anchors, no edge",
                        c,
                        BaseProduct(),
                        {{ResultId::ConeAcN, 1200},
                         {ResultId::ConeNRkc, 48},
                         {ResultId::ConeUtilisation, 37.5},
                         {ResultId::GroupTension, 12000}}});
        TCalcCase right = c;
        // c2 is measured from the anchor at y = 100, so the area ends at y = 160. N_Rk,c = 36 x
        // 930 / 900 x 0.82 = 30.504 kN.
        SetEdge(right, 1, 60);
        // y from -150 to 160: 930 cm²; psi_s = 0.7 + 0.3 x 60 / 150.
        rows.push_back({"two anchors, edge c2 at 60",
                        right,
                        BaseProduct(),
                        {{ResultId::ConeAcN, 930},
                         {ResultId::ConePsiSN, 0.82},
                         {ResultId::ConeNRkc, 36 * 930 / 900.0 * 0.82},
                         {ResultId::ConeUtilisation, 12000 * 0.1 / (36 * 930 / 900.0 * 0.82 / 1.5)}}});
        TCalcCase narrow = c;
        SetEdge(narrow, 0, 100);
        SetEdge(narrow, 2, 100);
        SetEdge(narrow, 3, 100);
        // Narrow: h' = 100 x 100 / 150, s = 200; y from -100 to 200, z from -100 to 100.
        const double n0 = 19.5959179423; // 0.0072 * 5 * (100 * 100 / 150)^1.5 kN
        // Area 30 x 20 = 600 cm² over the reduced 400, so N_Rk,c = 1.5 n0 and the utilisation is
        // 1200 / 19.596 = 61.24 percent.
        rows.push_back({"two anchors, edges c1, c3 and c4: narrow",
                        narrow,
                        BaseProduct(),
                        {{ResultId::ConeNRkc0, n0},
                         {ResultId::ConeAcN0, 400},
                         {ResultId::ConeAcN, 600},
                         {ResultId::ConePsiSN, 1},
                         {ResultId::ConeNRkc, n0 * 1.5},
                         {ResultId::ConeUtilisation, 12000 * 0.1 / (n0 * 1.5 / 1.5)}}});
        // Edges are set on the unchanged two-anchor case, since right and narrow were copies.
        SetEdge(c, 0, 75);
        SetEdge(c, 2, 100);
        // y from -75 to 250, z from -100 to 150: 812.5 cm²; psi_s from c = 75.
        rows.push_back({"two anchors, edges c1 and c3",
                        c,
                        BaseProduct(),
                        {{ResultId::ConeAcN, 812.5},
                         {ResultId::ConePsiSN, 0.85},
                         {ResultId::ConeNRkc, 36 * 812.5 / 900 * 0.85},
                         {ResultId::ConeUtilisation, 12000 * 0.1 / (36 * 812.5 / 900 * 0.85 / 1.5)}}});
    }
    {
        TCalcCase c =
            BaseCase(6, {Anchor(1, -75, 75), Anchor(2, 75, 75), Anchor(3, -75, -75), Anchor(4, 75, -75)});
        // Resultant point: y sum 5000(-75) + 4000(75) + 3000(-75) + 2000(75) = -150000, and z sum
        // 75(5000 + 4000 - 3000 - 2000) = 300000, both divided by 14000 N.
        const double n[4] = {5000, 4000, 3000, 2000};
        for (int i = 0; i < 4; ++i) c.Anchors[i].Tension[0] = n[i];
        // e_N = (-150000, 300000) / 14000 from the centroid (0, 0).
        const double psiEc =
            1 / (1 + 2 * (150000.0 / 14000) / 300) * (1 / (1 + 2 * (300000.0 / 14000) / 300));
        // Area (150 + 300)² = 2025 cm², 2.25 times the single area of 900 cm².
        rows.push_back({"four anchors, eccentric tension",
                        c,
                        BaseProduct(),
                        {{ResultId::TensionResultantPoint, -150000.0 / 14000},
                         {ResultId::TensionResultantPoint + 1, 300000.0 / 14000},
                         {ResultId::TensionCentroid, 0},
                         {ResultId::TensionCentroid + 1, 0},
                         {ResultId::ConeAcN, 2025},
                         {ResultId::ConePsiEcN, psiEc},
                         {ResultId::ConeNRkc, 36 * 2.25 * psiEc},
                         {ResultId::ConeUtilisation, 14000 * 0.1 / (36 * 2.25 * psiEc / 1.5)}}});
        // Confirms the hand value, 1400 / (81 psiEc / 1.5), as about 31.746 percent.
        EXPECT_NEAR(14000 * 0.1 / (36 * 2.25 * psiEc / 1.5), 31.746, 0.001);
    }
    {
        // Narrow member: edges c1, c2, c3 at 100 mm of four anchors 100 mm apart, h_ef 120:
        // h' = 80, s = 200, c_cr = 100.
        TCalcCase c =
            BaseCase(6, {Anchor(1, -50, 50), Anchor(2, 50, 50), Anchor(3, -50, -50), Anchor(4, 50, -50)});
        // Four anchors at 5 kN each, 20 kN in total, checked against the whole group's resistance.
        tensionAll(c, 5000);
        SetEdge(c, 0, 100);
        SetEdge(c, 1, 100);
        SetEdge(c, 2, 100);
        TCalcProduct p = BaseProduct();
        p.Hef = 120;
        const double n0 = 25.7595031008; // 0.0072 * 5 * 80^1.5 kN
        // Area from -150 to 150 mm both ways, since the c4 side is free and uses c_cr = 100: 900
        // cm², or 2.25 times 400.
        rows.push_back({"narrow member",
                        c,
                        p,
                        {{ResultId::ConeNRkc0, n0},
                         {ResultId::ConeAcN0, 400},
                         {ResultId::ConeAcN, 900},
                         {ResultId::ConePsiSN, 1},
                         {ResultId::ConePsiReN, 1},
                         {ResultId::ConeNRkc, n0 * 2.25},
                         {ResultId::ConeUtilisation, 20000 * 0.1 / (n0 * 2.25 / 1.5)}}});
    }
    CheckRows(rows);
}

TEST(CalcLibrary, ConeAndPryOutOfTheBondedFamilies) {
    // One anchor, 10 kN tension and 5 kN shear, non-cracked concrete, N_bond = 30 kN. The cone
    // set has N0 = 0.011625 x 100^1.5 x 25^0.5 = 58.125 kN over s = 300, c_cr = 150.
    auto bonded = [](const char16_t* name, bool narrow) {
        TCalcCase c = BaseCase(1, {Anchor(1, 0, 0)});
        c.Material.Cracked = false;
        c.Anchors[0].Tension[0] = 10000;
        c.Anchors[0].Shear[0] = 5000;
        c.Anchors[0].ShearY[0] = 5000;
        c.Loads.Vy[0] = 5000;
        if (narrow)
            for (int e = 0; e < 3; ++e) SetEdge(c, e, 100);
        TCalcProduct p = BaseProduct();
        p.Name = name;
        p.NRkpAlt = 30;
        return std::make_pair(c, p);
    };
    std::vector<TCaseRow> rows;
    {
        // Bond set 30 < cone set 58.125; pry-out with 907 = 30 and 758 = 1.0: 901 = 30,
        // 900 = 60, 903 = 5 kN / (60 / 1.5) = 12.5.
        auto [c, p] = bonded(u"YQZ - VE - ZJV", false);
        // With the bond set at 30 kN below the cone set: 10 kN / (30 / 1.5) = 50 percent cone
        // utilisation.
        rows.push_back({"bonded, bond set governs",
                        c,
                        p,
                        {{ResultId::ConeNRkc0, 30},
                         {ResultId::ConeAcN0, 900},
                         {ResultId::ConeAcN, 900},
                         {ResultId::ConePsiSN, 1},
                         {ResultId::ConePsiReN, 1},
                         {ResultId::ConePsiEcN, 1},
                         {ResultId::ConePsiUcrN, 1},
                         {ResultId::ConeNRkc, 30},
                         {ResultId::PryoutNRkc0, 30},
                         {ResultId::ConeUtilisation, 50},
                         {ResultId::PryoutAcN0, 900},
                         {ResultId::PryoutAcN, 900},
                         {ResultId::PryoutNRkc, 30},
                         {ResultId::PryoutVRkcp, 60},
                         {ResultId::PryOutUtilisation, 12.5}}});
    }
    {
        // Narrow (c1, c2, c3 at 100): h' = 100 x 100 / 150, N0 = 30 x h' / 100 = 20 over
        // s = 200 (400 cm² each) beats the cone set 58.125 x 500 / 900 x 0.9 = 29.0625.
        auto [c, p] = bonded(u"YQZ - VE - TILP", true);
        // 10 kN / (20 / 1.5) = 75 percent.
        rows.push_back({"bonded, narrow member",
                        c,
                        p,
                        {{ResultId::ConeNRkc0, 20},
                         {ResultId::ConeAcN0, 400},
                         {ResultId::ConeAcN, 400},
                         {ResultId::ConePsiSN, 1},
                         {ResultId::ConeNRkc, 20},
                         {ResultId::PryoutNRkc0, 20},
                         {ResultId::ConeUtilisation, 75}}});
    }
    {
        // WZQ keeps N0 = 30 in the narrow member, so the cone set 29.0625 governs; 907 still
        // holds the bond set's 30. Pry-out narrowed: s = 200, 901 = 30 x 400 / 400.
        auto [c, p] = bonded(u"QUELVO WZQ", true);
        // 1000 / (29.0625 / 1.5) = 51.6 percent; pry-out still uses the bond set of 30 kN with the
        // narrowed 400 cm².
        rows.push_back({"WZQ, narrow member",
                        c,
                        p,
                        {{ResultId::ConeNRkc0, 58.125},
                         {ResultId::ConeAcN0, 900},
                         {ResultId::ConeAcN, 500},
                         {ResultId::ConePsiSN, 0.9},
                         {ResultId::ConeNRkc, 29.0625},
                         {ResultId::PryoutNRkc0, 30},
                         {ResultId::ConeUtilisation, 1000 / (29.0625 / 1.5)},
                         {ResultId::PryoutAcN0, 400},
                         {ResultId::PryoutAcN, 400},
                         {ResultId::PryoutNRkc, 30},
                         {ResultId::PryOutUtilisation, 12.5}}});
    }
    CheckRows(rows);
}

TEST(CalcLibrary, SplittingOfEachFamilyAndMemberThickness) {
    // One anchor, 10 kN tension, non-cracked, crack width not limited, h_ef = 100, s_sp = 400.
    auto split = [](const char16_t* name, int32_t h, int32_t c1) {
        // The third argument of BaseCase is the member thickness h, in mm.
        TCalcCase c = BaseCase(1, {Anchor(1, 0, 0)}, h);
        c.Material.Cracked = false;
        c.Material.CrackWidthLimited = false;
        c.Anchors[0].Tension[0] = 10000;
        if (c1 > 0) SetEdge(c, 0, c1);
        TCalcProduct p = BaseProduct();
        p.Name = name;
        p.NRkpAlt = 30;
        return std::make_pair(c, p);
    };
    // 1.5^(2/3), checked against 1.310371 at the end of this test.
    const double psiH = 1.31037069675; // (h / 2 h_ef)^(2/3) with h / 2 h_ef = 1.5
    std::vector<TCaseRow> rows;
    {
        auto [c, p] = split(u"QUELVO FAZ", 200, 0);
        // h = 200 equals 2 h_ef, so psi_h,sp is 1 and N_Rk,sp = 36 x 1.4 = 50.4 kN, giving 1000 /
        // 33.6 = 29.76 percent.
        rows.push_back({"standard, non-cracked",
                        c,
                        p,
                        {{ResultId::SplitNRkc0, 36},
                         {ResultId::SplitPsiUcrN, 1.4},
                         {ResultId::SplitPsiHsp, 1},
                         {ResultId::SplitNRksp, 50.4},
                         {ResultId::SplittingUtilisation, 1000 / (50.4 / 1.5)}}});
    }
    {
        // h = 300 > 2 h_ef, but c1 = 250 is not above 1.5 c_sp: required; psi_s stays 1.
        auto [c, p] = split(u"QUELVO FAZ", 300, 250);
        rows.push_back({"standard, h = 1.5 x 2 h_ef",
                        c,
                        p,
                        {{ResultId::SplitPsiSN, 1},
                         {ResultId::SplitPsiHsp, psiH},
                         {ResultId::SplitNRksp, 36 * 1.4 * psiH},
                         {ResultId::SplittingUtilisation, 1000 / (36 * 1.4 * psiH / 1.5)}}});
    }
    {
        // Bonded: N_bond, no increase for non-cracked concrete, no member-thickness factor.
        auto [c, p] = split(u"YQZ - VE - XJQ", 300, 250);
        // The area is 40 x 40 = 1600 cm² from s_sp = 400, so N_Rk,sp is the bond set's 30 kN, and
        // 1000 / 20 = 50 percent.
        rows.push_back({"bonded",
                        c,
                        p,
                        {{ResultId::SplitNRkc0, 30},
                         {ResultId::SplitAcN, 1600},
                         {ResultId::SplitAcN0, 1600},
                         {ResultId::SplitPsiUcrN, 1},
                         {ResultId::SplitPsiHsp, 1},
                         {ResultId::SplitNRksp, 30},
                         {ResultId::SplittingUtilisation, 1000 / (30 / 1.5)}}});
    }
    CheckRows(rows);
    EXPECT_NEAR(psiH, 1.310371, 5e-7);
}

TEST(CalcLibrary, ValuesTheLibraryNeverWritesKeepWhatTheyHeld) {
    TCalcCase c = OneAnchorSteelCase(20);
    SetEdge(c, 0, 100);
    c.Material.CrackWidthLimited = false;
    TTreeContent content{SteelProduct(), {{c}}};
    auto tree = BuildTree(content);
    TUniversalObject* results = CaseList(*tree, 0, 0)->FindById(DatenIdErgebnis, 0, true);
    ASSERT_NE(results, nullptr);
    // Values at result ids that the calculation does not write, each distinct, so that a value
    // that was overwritten or moved shows.
    const std::pair<int32_t, double> doubles[] = {{ResultId::Unread700, 1.5},
                                                  {ResultId::UnreadPair701, 2.5},
                                                  {ResultId::UnreadPair702, 3.5},
                                                  {906, 9.5},
                                                  {ResultId::RequiredPlateThickness, 12.5}};
    for (const auto& [id, value] : doubles) results->SetDouble(value, id);
    results->SetLongInt(7, ResultId::UnreadLongInt717);
    // An error text id placed in the result object before the call must survive it.
    results->SetLongInt(TextId::TheRequiredThicknessOfThe, ResultId::ErrorTextId);
    std::vector<uint8_t> bytes = SaveTree(*tree);
    ASSERT_EQ(RunCalc(bytes), 0);
    auto back = LoadTree(bytes);
    TUniversalList& r = *CaseList(*back, 0, 0);
    for (const auto& [id, value] : doubles) EXPECT_EQ(ResultValue(r, id), value) << id;
    TUniversalObject* after = r.FindById(DatenIdErgebnis, 0, true);
    int32_t number = 0;
    ASSERT_NE(after->GetLongInt(ResultId::UnreadLongInt717, number), nullptr);
    EXPECT_EQ(number, 7);
    ASSERT_NE(after->GetLongInt(ResultId::ErrorTextId, number), nullptr);
    EXPECT_EQ(number, TextId::TheRequiredThicknessOfThe);
    // Calculation must not add a settings object to the case.
    EXPECT_EQ(r.FindById(DatenIdProgrammeinstellungen, 0, true), nullptr); // no settings object appears
    CheckOverall(r, "one anchor near c1");
    // Edge c1 at 100 mm makes the edge check take part, so the preserved values sit beside a real
    // edge result.
    EXPECT_GT(ResultValue(r, ResultId::EdgeFailureUtilisation), 0.0);
}

TEST(CalcLibrary, Splitting) {
    std::vector<TCaseRow> rows;
    // Member thickness 400 with the crack width not limited: the first row expects no splitting
    // check.
    TCalcCase c = BaseCase(1, {Anchor(1, 0, 0)}, 400);
    c.Anchors[0].Tension[0] = 12000;
    c.Material.CrackWidthLimited = false;
    rows.push_back(
        {"not required", c, BaseProduct(), {{ResultId::SplittingUtilisation, 0}, {ResultId::SplitNRksp, 0}}});
    // Thickness 200 with the crack width limited: still 0.
    c.Geometry.MemberThickness = 200;
    c.Material.CrackWidthLimited = true;
    rows.push_back({"crack width limited",
                    c,
                    BaseProduct(),
                    {{ResultId::SplittingUtilisation, 0}, {ResultId::SplitNRksp, 0}}});
    // Only thickness 200 with the crack width not limited gives the check: 12 kN / (36 / 1.5) = 50
    // percent.
    c.Material.CrackWidthLimited = false;
    rows.push_back({"required",
                    c,
                    BaseProduct(),
                    {{ResultId::SplitNRkc0, 36},
                     {ResultId::SplitAcN, 1600},
                     {ResultId::SplitAcN0, 1600},
                     {ResultId::SplitPsiSN, 1},
                     {ResultId::SplitPsiReN, 1},
                     {ResultId::SplitPsiEcN, 1},
                     {ResultId::SplitPsiUcrN, 1},
                     {ResultId::SplitPsiHsp, 1},
                     {ResultId::SplitNRksp, 36},
                     {ResultId::SplittingUtilisation, 50}}});
    CheckRows(rows);
}

TEST(CalcLibrary, PryOut) {
    std::vector<TCaseRow> rows;
    // Two anchors 100 mm apart, each with 10 kN of shear in +y.
    TCalcCase c = BaseCase(2, {Anchor(1, -50, 0), Anchor(2, 50, 0)});
    for (auto& a : c.Anchors) {
        a.Shear[0] = 10000;
        a.ShearY[0] = 10000;
    }
    c.Loads.Vy[0] = 20000;
    // The group area is 1200 cm², so 48 kN of cone resistance and 2 x 48 = 96 kN for pry-out; 20
    // kN / (96 / 1.5) = 31.25 percent.
    rows.push_back({"shear loads only",
                    c,
                    BaseProduct(),
                    {{ResultId::PryoutAcN0, 900},
                     {ResultId::PryoutPsiSN, 1},
                     {ResultId::PryoutAcN, 1200},
                     {ResultId::PryoutNRkc, 48},
                     {ResultId::PryoutVRkcp, 96},
                     {ResultId::PryoutVSd, 20000},
                     {ResultId::PryOutUtilisation, 31.25}}});
    // Torsion Mx splits the shear 14 and 6 kN, with opposite z parts. The single most loaded
    // anchor then governs: 14 kN / (48 / 1.5) = 43.75 percent.
    c.Anchors[0].Shear[0] = 14000;
    c.Anchors[1].Shear[0] = 6000;
    c.Anchors[0].TorsionShearZ[0] = -4000;
    c.Anchors[1].TorsionShearZ[0] = 4000;
    c.Loads.Mx[0] = 4e5;
    rows.push_back({"with torsion",
                    c,
                    BaseProduct(),
                    {{ResultId::MaxAnchorShear, 14000},
                     {ResultId::PryoutVSd, 14000},
                     {ResultId::PryoutAcN, 600},
                     {ResultId::PryoutNRkc, 24},
                     {ResultId::PryoutVRkcp, 48},
                     {ResultId::PryOutUtilisation, 43.75}}});
    CheckRows(rows);
    auto tree = CalculateOne(rows[0].Data, rows[0].Product);
    // The flag tells whether pry-out was checked on one anchor: false for the group with even
    // shear, true once torsion makes one anchor govern.
    EXPECT_FALSE(ResultFlag(*CaseList(*tree, 0, 0), ResultId::PryoutSingleAnchor));
    tree = CalculateOne(rows[1].Data, rows[1].Product);
    EXPECT_TRUE(ResultFlag(*CaseList(*tree, 0, 0), ResultId::PryoutSingleAnchor));
}

// Through the export: a cone resistance that the narrow-member rule shrinks to about 1.5e-7 kN
// under the tension it must carry leaves the case overloaded; a cone resistance that is not there
// at all under tension leaves no verdict: the library refuses the case, names the resistance in
// its cause and leaves the stream as it came.
TEST(CalcLibrary, AConeResistanceThatVanishesUnderTensionIsNoNotDecisive) {
    auto tree = CalculateOne(FourAnchorsInANarrowMember(), ConeShrinkingProduct());
    TUniversalList* caseList = CaseList(*tree, 0, 0);
    ASSERT_NE(caseList, nullptr);
    // Relative tolerance, since u is huge when the resistance is tiny.
    const double u = 15000 * 0.1 / (ConeShrinkingResistance() / 1.5);
    EXPECT_NEAR(ResultValue(*caseList, ResultId::ConeUtilisation), u, 1e-9 * u);
    EXPECT_NEAR(ResultValue(*caseList, ResultId::InteractionUtilisation), u, 1e-9 * u);
    CheckOverall(*caseList, "narrow member");

    // A negative resistance is none either: never a (negative) utilisation.
    const struct {
        double psiC;
        const char* cause;
    } rows[] = {{0, "N_Rk,c vanishes under a load the check must carry"},
                {-1, "N_Rk,c is negative under a load the check must carry"}};
    // Opening the already loaded path gives the same instance that LibraryCalc() calls, so
    // calc_cause reports that instance's last call.
    void* handle = dlopen(LibraryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    auto cause = reinterpret_cast<TCalcCauseFunction>(dlsym(handle, "calc_cause"));
    ASSERT_NE(cause, nullptr);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.psiC);
        TCalcCase c = BaseCase(1, {Anchor(1, 0, 0)});
        c.Anchors[0].Tension[0] = 12000;
        // psi_c of 0 removes the cone resistance, and -1 makes it negative; both must be refused
        // rather than calculated.
        c.Material.ConePsiC = row.psiC;
        TTreeContent content{SteelProduct(), {{c}}};
        const std::vector<uint8_t> input = SaveTree(*BuildTree(content));
        TTestStream stream(input);
        TStreamRef* ref = &stream.Ref;
        ASSERT_NE(LibraryCalc(), nullptr);
        EXPECT_EQ(LibraryCalc()(&ref), CalcInputInvalid);
        EXPECT_EQ(stream.Bytes, input);
        EXPECT_NE(std::string(cause()).find(row.cause), std::string::npos) << cause();
    }
    dlclose(handle);
}

TEST(CalcLibrary, EdgeFailureForEachEdgeAndLoadAngle) {
    // Checked to about 11390.8 N, so a slip in the constant shows before the table runs.
    const double v0 = 11390.8173829; // 0.45 * sqrt(12) * (80 / 12)^0.2 * 5 * 100^1.5 N
    EXPECT_NEAR(v0, 11390.8, 0.05);
    const auto& base = ResultId::EdgeBlock;
    struct Angle {
        double degrees, psi;
    } angles[] = {{0, 1.0}, {50, 1.0}, {60, 1 / (0.5 + 0.5 * std::sqrt(3.0) / 2)}, {90, 2.0}, {120, 2.0}};
    std::vector<TCaseRow> rows;
    static const char* const names[4][5] = {{"c1 0", "c1 50", "c1 60", "c1 90", "c1 120"},
                                            {"c2 0", "c2 50", "c2 60", "c2 90", "c2 120"},
                                            {"c3 0", "c3 50", "c3 60", "c3 90", "c3 120"},
                                            {"c4 0", "c4 50", "c4 60", "c4 90", "c4 120"}};
    // Twenty rows: each of the four edges at 100 mm against each of the five load angles.
    for (int e = 0; e < 4; ++e) {
        for (int i = 0; i < 5; ++i) {
            const Angle& angle = angles[i];
            TCalcCase c = BaseCase(1, {Anchor(1, 0, 0)});
            SetEdge(c, e, 100);
            const double rad = angle.degrees * M_PI / 180;
            // At exactly 90 degrees the part across the edge is set to 0, not to cos(pi/2), which
            // leaves a tiny residue.
            const double across = angle.degrees == 90 ? 0.0 : 5000 * std::cos(rad);
            const double along = 5000 * std::sin(rad);
            // Towards the edge: -y for c1, +y for c2, -z for c3, +z for c4.
            const double sign = (e == 0 || e == 2) ? -1 : 1;
            auto& a = c.Anchors[0];
            a.Shear[0] = 5000;
            // For c1 and c2 the edge lies across y, so the part towards the edge goes into ShearY;
            // for c3 and c4 it goes into ShearZ.
            if (e < 2) {
                a.ShearY[0] = sign * across;
                a.ShearZ[0] = along;
            } else {
                a.ShearZ[0] = sign * across;
                a.ShearY[0] = along;
            }
            c.Loads.Vy[0] = a.ShearY[0];
            c.Loads.Vz[0] = a.ShearZ[0];
            TCalcProduct p = BaseProduct();
            p.Hef = 80;
            // The edge block of each edge starts at base[e]: +1 holds V0, +2 and +3 the areas of
            // 450 cm², that is 30 x 15 cm, and +6 the angle factor.
            const double vrkc = v0 * angle.psi;
            rows.push_back({names[e][i],
                            c,
                            p,
                            {{base[e] + 1, v0, 1e-6},
                             {base[e] + 2, 450},
                             {base[e] + 3, 450},
                             {base[e] + 4, 1},
                             {base[e] + 5, 1},
                             {base[e] + 6, angle.psi, 1e-9},
                             {base[e] + 7, 1},
                             {ResultId::EdgePsiUcrV, 1},
                             {base[e], vrkc, 1e-6},
                             {ResultId::Edge1VSd + e, 5000, 1e-9},
                             {ResultId::EdgeFailureUtilisation, 5000 * 100 / (vrkc / 1.5), 1e-9}}});
        }
    }
    // 500000 / (11390.8 / 1.5) = 65.84 percent, the utilisation at an angle factor of 1.
    EXPECT_NEAR(5000 * 100 / (v0 / 1.5), 65.84, 0.005);
    CheckRows(rows);
}

TEST(CalcLibrary, InteractionForms) {
    struct Row {
        const char* what;
        double nrks, vrks, tension, shear;
        double bn, bv; // by hand
        int form;      // 0 steel, 1 power, 2 linear, 3 tension only, 4 shear only
    };
    // The form column selects the hand formula in the switch below; the bn and bv columns give
    // both sides in percent.
    const Row rows[] = {
        // 715 = 75 and 850 = 62.5 govern both sides.
        {"steel governs both", 20, 10, 10000, 5000, 75, 62.5, 0},
        // Cone 41.667 governs the tension side, steel shear 62.5 the shear side.
        {"power form", 60, 10, 10000, 5000, 10000 * 0.1 / 24, 62.5, 1},
        // Cone 83.333 and steel shear 78.125: the linear form is the smaller.
        {"linear form", 200, 8, 20000, 5000, 20000 * 0.1 / 24, 500 / 6.4, 2},
        // 715 = 75 governs the tension side, but pry-out 10.417 the shear side: not steel.
        {"steel on the tension side only", 20, 100, 10000, 5000, 75, 5000 * 0.1 / 48, 1},
        {"tension only", 60, 10, 10000, 0, 10000 * 0.1 / 24, 0, 3},
        {"shear only", 60, 10, 0, 5000, 0, 62.5, 4},
    };
    for (const auto& row : rows) {
        TCalcCase c = BaseCase(1, {Anchor(1, 0, 0)});
        c.Anchors[0].Tension[0] = row.tension;
        c.Anchors[0].Shear[0] = row.shear;
        c.Anchors[0].ShearY[0] = row.shear;
        c.Loads.Vy[0] = row.shear;
        TCalcProduct p = SteelProduct();
        // Steel resistances are varied while pull-out stays 40 and the cone 36, so each row
        // chooses which resistance governs each side.
        p.NRks = row.nrks;
        p.VRks = row.vrks;
        auto tree = CalculateOne(c, p);
        TUniversalList& r = *CaseList(*tree, 0, 0);
        EXPECT_NEAR(ResultValue(r, ResultId::TensionUtilisation), row.bn, 1e-9) << row.what;
        EXPECT_NEAR(ResultValue(r, ResultId::ShearUtilisation), row.bv, 1e-9) << row.what;
        const double bn = row.bn / 100, bv = row.bv / 100;
        const double a = (std::pow(bn, 1.5) + std::pow(bv, 1.5)) * 100, b = (bn + bv) * 100 / 1.2;
        double expected = 0;
        // Steel on both sides uses the sum of squares: 0.75² + 0.625² gives 95.3. In the power
        // row, 41.67 and 62.5 give a = 76.3, below b = 86.8. In the linear row, 83.33 and 78.125
        // give b = 134.5, below a = 145.1.
        switch (row.form) {
        case 0:
            expected = (bn * bn + bv * bv) * 100;
            break;
        case 1:
            EXPECT_LT(a, b) << row.what;
            expected = a;
            break;
        case 2:
            EXPECT_LT(b, a) << row.what;
            expected = b;
            break;
        default:
            // With only one kind of load there is no interaction, and the loaded side alone
            // counts.
            expected = std::max(row.bn, row.bv);
            break;
        }
        EXPECT_NEAR(ResultValue(r, ResultId::InteractionUtilisation), expected, 1e-9) << row.what;
        CheckOverall(r, row.what);
    }
}

TEST(CalcLibrary, EveryLayoutCodeWithLoadsInAllSixComponents) {
    int codesWithAnchors = 0;
    // Every code from 0 to 255 is tried; codes that give no anchor are skipped, and at least 60
    // must give anchors.
    for (int code = 0; code <= 255; ++code) {
        TUniversalList project(nullptr);
        TGeometrie geometry(&project);
        geometry.Reset();
        // Anchor positions come from the project's own layout generator, so the library is checked
        // against every layout the program can produce.
        SetCentredLayout(geometry, code);
        TDuebelList anchors(&project);
        anchors.Reset();
        GenerateAnchorLayout(geometry, anchors);
        if (anchors.GetAnchorCount() == 0) continue;
        ++codesWithAnchors;

        TCalcCase c = BaseCase(code, {});
        c.Geometry.SpacingY1 = geometry.GetAnchorSpacingY1();
        c.Geometry.SpacingZ1 = geometry.GetAnchorSpacingZ1();
        for (int32_t i = 0; i < anchors.GetAnchorCount(); ++i) {
            TPoint2D position;
            anchors.GetAnchor(i)->GetPosition(position);
            // The second coordinate of the generated point becomes the anchor's z position.
            c.Anchors.push_back(Anchor(i + 1, position.x, position.y));
        }
        for (int e = 0; e < 4; ++e) SetEdge(c, e, 150);
        c.Material.CrackWidthLimited = false;
        c.Geometry.LeverArm = 12;
        c.Geometry.RestraintFactor = 1;
        // Loads in all six components are spread over the anchors, so every check has something to
        // carry.
        DistributeLoads(c, 20000, 5000, -4000, 3e6, 2e6, -1.5e6);
        TCalcProduct p = BaseProduct();
        p.Hef = 80;
        p.NRkpAlt = 25;
        p.SplitSpacingAlt = 300;
        p.SplitEdgeAlt = 150;

        TTreeContent content{p, {{c}}};
        auto tree = BuildTree(content);
        std::vector<uint8_t> bytes = SaveTree(*tree);
        ASSERT_EQ(RunCalc(bytes), 0) << "layout code " << code;
        auto back = LoadTree(bytes);
        TUniversalList& r = *CaseList(*back, 0, 0);
        CheckOverall(r, "layout code " + std::to_string(code));
        // All four edges sit at 150 mm, so every layout must give a positive edge result.
        EXPECT_GT(ResultValue(r, ResultId::EdgeFailureUtilisation), 0.0) << "layout code " << code;
    }
    EXPECT_GE(codesWithAnchors, 60);
}
