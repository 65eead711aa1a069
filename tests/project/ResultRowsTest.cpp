// Number texts, the acceptability rule, the results-overview rows and their sort comparison,
// and the short-result rows.
#include "project/ResultRows.h"
#include "tests/support/CalculatedCase.h"

#include "dataobjects/UniObject.h"
#include "project/CalcExchangeTree.h"
#include "project/DatenformatDuebel.h"
#include "project/DatenformatErgebnis.h"
#include "project/Extini_nav.h"
#include "project/ProjectDocument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace quelvo::app;

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();

std::u16string U(const std::string& s) {
    return std::u16string(s.begin(), s.end());
}

// Every text is "T" + its id; "%d" placeholders where the windows fill numbers in; id 5 and the
// library's code 4711 have none. The causes are their English wording in brackets, so that a row
// shows which of its words come from the language library.
std::u16string TestText(int32_t id) {
    if (id == 5 || id == 4711) return {};
    if (!CauseEnglish(id).empty()) return u"[" + CauseEnglish(id) + u"]";
    if (id == 60020) return u"T60020 %d";
    if (id == 60043) return u"T60043 %d %d";
    return U("T" + std::to_string(id));
}

TRowTextSource Texts() {
    TRowTextSource t;
    t.Text = TestText;
    t.SteelText = [](const TUniversalObject*) { return std::u16string(u"steel"); };
    return t;
}

// Fixes the store's decimal separator for one test.
struct SeparatorScope {
    char Old = UniFormatSettings.DecimalSeparator;
    explicit SeparatorScope(char c) { UniFormatSettings.DecimalSeparator = c; }
    ~SeparatorScope() { UniFormatSettings.DecimalSeparator = Old; }
};

TEST(ResultNumbers, GeneralFormatWithFourDigits) {
    SeparatorScope dot('.');
    struct Row {
        double v;
        const char16_t* text;
    };
    const Row rows[] = {
        {100.5, u"100.5"},
        {101.5, u"101.5"},
        {12.34567, u"12.35"},
        {1234, u"1234"},
        {12345.6, u"1.235E4"},
        {9999.6, u"1E4"},
        {0.00001234, u"0.00001234"},
        {0.000001234, u"1.234E-6"},
        {0, u"0"},
        {-5.5, u"-5.5"},
        {2.5, u"2.5"},
        {NaN, u"NAN"},
        {std::numeric_limits<double>::infinity(), u"INF"},
    };
    for (const Row& r : rows) EXPECT_EQ(FormatGeneral(r.v, 4), r.text) << r.v;
}

TEST(ResultNumbers, TheLocaleSeparatorIsShownAndReadBack) {
    SeparatorScope comma(',');
    EXPECT_EQ(FormatGeneral(12345.6, 4), u"1,235E4");
    EXPECT_EQ(FormatGeneral(100.5, 4), u"100,5");
    EXPECT_EQ(FormatFixed(12.345678, 2), u"12,35");
    EXPECT_EQ(FormatFixed(-0.5, 3), u"-0,500");
    EXPECT_EQ(ParseNumber(u"1,235E4"), 12350.0);
    EXPECT_EQ(ParseNumber(u"100,5"), 100.5);
    for (const char16_t* bad : {u"", u" - ", u"-", u"NAN", u"INF", u"1.5", u"1 000", u"12a"})
        EXPECT_FALSE(ParseNumber(bad).has_value())
            << std::string(bad, bad + std::char_traits<char16_t>::length(bad));
}

TEST(Acceptability, RoundedHalfToEvenAtMost100) {
    struct Row {
        double u;
        bool acceptable;
        bool pass;
    };
    const Row rows[] = {
        {100.5, true, true},  {101.5, false, false},
        {100.49, true, true}, {100.51, false, false},
        {99.5, true, true},   {0, true, true},
        {-3, true, false}, // a negative: OK icon, red verdict
        {NaN, false, false},  {std::numeric_limits<double>::infinity(), false, false},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(IsAcceptable(r.u), r.acceptable) << r.u;
        EXPECT_EQ(IsVerdictPass(r.u), r.pass) << r.u;
        EXPECT_EQ(VerdictImage(r.u), r.pass ? ImagePass : ImageFail) << r.u;
    }
}

// Sorts rows by a number column as the tree does: a stable sort, descending by swapping the
// arguments.
std::vector<int> SortedOrder(const std::vector<double>& numbers, bool descending) {
    std::vector<int> order(numbers.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return descending ? CompareOverviewNumbers(numbers[b], numbers[a], true) < 0
                          : CompareOverviewNumbers(numbers[a], numbers[b], false) < 0;
    });
    return order;
}

TEST(OverviewSort, NumbersStableBothWaysAndRowsWithoutANumberLast) {
    //                            0   1    2      3   4    5    6
    const std::vector<double> u = {50, NaN, 12350, 50, NaN, 7.5, 50};
    EXPECT_EQ(SortedOrder(u, false), (std::vector<int>{5, 0, 3, 6, 2, 1, 4}));
    EXPECT_EQ(SortedOrder(u, true), (std::vector<int>{2, 0, 3, 6, 5, 1, 4}));
    // Only the drill hole and the utilisation are number columns.
    for (int column = 0; column < OverviewColumns; ++column)
        EXPECT_EQ(IsOverviewNumberColumn(column), column == 3 || column == 5) << column;
    // A row object without a number in a column reads NaN there; one with a number reads it back.
    TUniversalObject object(0, 0, 0, 0, 0, std::string(), nullptr);
    EXPECT_TRUE(std::isnan(OverviewNumber(object, 5)));
    TOverviewRow row;
    row.Utilisation = 336;
    SetOverviewNumbers(object, row);
    EXPECT_EQ(OverviewNumber(object, 5), 336.0);
    EXPECT_TRUE(std::isnan(OverviewNumber(object, 3)));
    EXPECT_TRUE(std::isnan(OverviewNumber(object, 0)));
}

class OverviewRowsTest : public ::testing::Test {
protected:
    SeparatorScope Dot{'.'};
    TParameters Doc;
    TExNav Nav{std::string(), TestText};
    TUniversalObject* Rec = nullptr;

    void SetUp() override {
        Rec = Nav.Anchors().Add(4711, 0, 0, "record");
        Rec->SetWideString(u"Anchor", 1);
        Rec->SetWideString(u"Type", 2);
        Rec->SetWideString(u"M10", 3);
        Rec->SetDouble(12, 9);
    }
    // A calculated candidate whose case carries the utilisation, with every result a verdict is
    // judged by written as the design library writes them (and optionally error marks).
    TUniversalObject* AddCase(double u, int32_t errorId = 0, const std::u16string& argument = {},
                              bool written = true) {
        const int32_t i = Doc.ResultList->Count();
        TUniversalObject* r = AddResultObject(*Doc.ResultList, Rec, i);
        Doc.Results->SetMaxUtilisation(u);
        TUniversalList* c = AddResultCase(*Doc.ResultList, *r, i, *Doc.ProjectList);
        TErgebnis results(c);
        results.Bind(c);
        if (written) WriteVerdictResults(*c, u);
        results.SetErrorTextId(errorId);
        results.SetErrorText(argument);
        return r;
    }
};

TEST_F(OverviewRowsTest, VerdictsAt100_5And101_5AndNaNAndAMarkedCase) {
    AddCase(100.5);
    AddCase(101.5);
    AddCase(NaN);
    AddCase(12345.6);
    AddCase(0, 60014, u"; Vy");
    AddCase(33.3);
    const std::vector<TOverviewRow> rows = BuildOverviewRows(Doc, Nav, nullptr, Texts());
    ASSERT_EQ(rows.size(), 6u);
    struct Expect {
        const char16_t* col5;
        const char16_t* col6;
        bool acceptable;
        bool hasResult;
    };
    const Expect expect[] = {
        {u"100.5", u"T50032", true, true},           {u"101.5", u"T50033", false, true},
        {u"NAN", u"T50033", false, false},           {u"1.235E4", u"T50033", false, true},
        {u"-", u"T60014; Vy T200035", false, false}, {u"33.3", u"T50032", true, true},
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].Texts[0], u"Anchor");
        EXPECT_EQ(rows[i].Texts[1], u"Type");
        EXPECT_EQ(rows[i].Texts[2], u"M10");
        EXPECT_EQ(rows[i].Texts[3], u"12");
        EXPECT_EQ(rows[i].DrillHole, 12.0);
        EXPECT_EQ(std::isfinite(rows[i].Utilisation), expect[i].hasResult);
        EXPECT_EQ(rows[i].Texts[4], u"steel");
        EXPECT_EQ(rows[i].Texts[5], expect[i].col5);
        EXPECT_EQ(rows[i].Texts[6], expect[i].col6);
        EXPECT_EQ(rows[i].Acceptable, expect[i].acceptable);
        EXPECT_EQ(rows[i].HasResult, expect[i].hasResult);
        EXPECT_EQ(rows[i].Result, Doc.ResultList->Items(static_cast<int32_t>(i)));
        EXPECT_TRUE(rows[i].Messages.empty());
    }
    // The project holds the case of the last row.
    EXPECT_DOUBLE_EQ(Doc.Results->GetMaxUtilisation(), 33.3);
}

TEST_F(OverviewRowsTest, AFailedPreCheckListsItsMessages) {
    TUniversalObject* r = AddResultObject(*Doc.ResultList, Rec, 0);
    TUniversalList errors;
    TUniversalObject* filed = errors.Add(1, 0, 3, "Fehlerobject");
    filed->Children()->Add(4711, 0, 0, "m")->SetWideString(u"40", 20009);
    TUniversalObject* two = filed->Children()->Add(4711, 0, 0, "m");
    two->SetWideString(u"a", 60018);
    two->SetWideString(u"b", 60019); // the last property of a message wins
    AddResultErrors(*Doc.ResultList, *r, errors);
    const std::vector<TOverviewRow> rows = BuildOverviewRows(Doc, Nav, nullptr, Texts());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Texts[0], u"Anchor");
    EXPECT_EQ(rows[0].Texts[5], u" - ");
    EXPECT_EQ(rows[0].Texts[6], u"");
    EXPECT_FALSE(rows[0].Acceptable);
    EXPECT_FALSE(rows[0].HasResult);
    EXPECT_EQ(rows[0].Messages, (std::vector<std::u16string>{u"T2000940", u"T60019b"}));
}

TEST_F(OverviewRowsTest, CandidatesThatWereNotCalculatedSayWhy) {
    AddCase(10); // both libraries returned 0
    AddCase(20); // the anchor-force library returned 60014 for it
    AddCase(30); // returned 5, a value without text
    AddCase(40); // the run failed before it
    TUniversalObject* emptied = AddResultObject(*Doc.ResultList, Rec, 4);
    emptied->Children()->Clear();                    // a failed read-back left nothing
    Doc.ResultList->Add(999, 0, 0, "ErgebnisObj 5"); // no record anywhere: no row
    TCalcRunOutcome outcome;
    outcome.Result = CalcInitError;
    outcome.Objects.resize(6);
    outcome.Objects[0] = {true, 0, true, 0};
    outcome.Objects[1] = {true, 60014, true, 0};
    outcome.Objects[2] = {true, 5, true, 0};
    const std::vector<TOverviewRow> rows = BuildOverviewRows(Doc, Nav, &outcome, Texts());
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].Texts[5], u"10");
    EXPECT_TRUE(rows[0].Acceptable);
    const char16_t* reasons[] = {u"T60014 T200035",
                                 u"T60015 ([Quelvo_SK.so answered 5, a code without a text.])",
                                 u"T60015 T200035", u"T60015 T200035"};
    for (size_t i = 1; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].Texts[0], u"Anchor");
        EXPECT_EQ(rows[i].Texts[5], u"-");
        EXPECT_EQ(rows[i].Texts[6], reasons[i - 1]);
        EXPECT_FALSE(rows[i].Acceptable);
        EXPECT_FALSE(rows[i].HasResult);
    }
    EXPECT_EQ(rows[4].Result, emptied);
}

// A case goes to the libraries without the results a verdict is judged by; one that comes back
// without them (a library answered without calculating it) is an error row naming the design
// library, however well the project's results looked before the run.
TEST_F(OverviewRowsTest, ACaseAnsweredWithoutItsResultsIsNoVerdict) {
    AddCase(40, 0, {}, false);
    AddCase(50);
    TCalcRunOutcome outcome;
    outcome.Objects.assign(2, TCalcObjectOutcome{true, 0, true, 0}); // both libraries answered 0
    const std::vector<TOverviewRow> rows = BuildOverviewRows(Doc, Nav, &outcome, Texts());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].Texts[5], u"-");
    EXPECT_EQ(rows[0].Texts[6], u"T60015 ([Quelvo_EURO.so: no results of the checks written])");
    EXPECT_FALSE(rows[0].Acceptable);
    EXPECT_FALSE(rows[0].HasResult);
    EXPECT_TRUE(std::isnan(rows[0].Utilisation));
    EXPECT_EQ(rows[1].Texts[5], u"50");
    EXPECT_TRUE(rows[1].Acceptable);
}

// A candidate not calculated because a library is missing or failed names that library instead
// of asking for another fastening.
TEST_F(OverviewRowsTest, ACandidateNotCalculatedForALibraryNamesIt) {
    AddCase(10);
    TCalcRunOutcome outcome;
    outcome.Result = CalcInitError;
    outcome.Objects.resize(1);
    outcome.Fault = TCause(CauseText::LibraryMissing, {"Quelvo_EURO.so", "/x/"});
    outcome.FaultLibrary = "Quelvo_EURO.so";
    const std::vector<TOverviewRow> rows = BuildOverviewRows(Doc, Nav, &outcome, Texts());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Texts[6], u"T60015 (Quelvo_EURO.so)");
    EXPECT_FALSE(rows[0].Acceptable);
}

// A library's positive code without a text is named with the library that answered it; a code
// with a text says itself and asks for another fastening.
TEST_F(OverviewRowsTest, ACodeWithoutATextIsNamedWithItsLibrary) {
    struct Row {
        const char* what;
        TCalcObjectOutcome object;
        const char16_t* said;
    } rows[] = {
        {"the anchor forces answered a code without a text",
         {true, 4711, false, 0},
         u"T60015 ([Quelvo_SK.so answered 4711, a code without a text.])"},
        {"the design answered a code without a text",
         {true, 0, true, 4711},
         u"T60015 ([Quelvo_EURO.so answered 4711, a code without a text.])"},
        {"the design refused the case's data", {true, 0, true, 60004}, u"T60004 T200035"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Doc.ResultList->Clear();
        AddCase(10);
        TCalcRunOutcome outcome;
        outcome.Objects.assign(1, r.object);
        const std::vector<TOverviewRow> built = BuildOverviewRows(Doc, Nav, &outcome, Texts());
        ASSERT_EQ(built.size(), 1u);
        EXPECT_EQ(built[0].Texts[6], r.said);
    }
}

// A row that was not calculated gives in its tooltip what its cell leaves out: the words of the
// library on its answer (a refused input, a code without a text, a negative answer), or the run's
// fault of the library that could not run; a calculated row has no tooltip of its own.
TEST_F(OverviewRowsTest, ARowNotCalculatedGivesItsCauseInItsHint) {
    const TCause missing(CauseText::LibraryMissing, {"Quelvo_EURO.so", "/x/"});
    struct Row {
        const char* what;
        TCalcObjectOutcome object;
        TCause fault;
        const char16_t* cell;
        const char16_t* hint;
    } rows[] = {
        {"the design refused the case's data with its words",
         {true, 0, true, 60004, "", "h_ef = 20 mm is below the anchorage depth of the approval"},
         {},
         u"T60004 T200035",
         u"T60004 ([Quelvo_EURO.so gives as the cause: h_ef = 20 mm is below the anchorage depth of the "
         u"approval]) T200035"},
        {"a code without a text, with words",
         {true, 4711, false, 0, "no such case", ""},
         {},
         u"T60015 ([Quelvo_SK.so answered 4711, a code without a text.])",
         u"T60015 ([Quelvo_SK.so answered 4711, a code without a text.] [Quelvo_SK.so gives as the cause: no "
         u"such case])"},
        {"a negative answer names its library",
         {true, 0, true, -2, "", ""},
         {},
         u"T60015 ([Quelvo_EURO.so answered -2, a code without a text.])",
         u"T60015 ([Quelvo_EURO.so answered -2, a code without a text.])"},
        {"the design library missing",
         {true, 0, false, 0},
         missing,
         u"T60015 (Quelvo_EURO.so)",
         u"T60015 ([Quelvo_EURO.so is missing from /x/.])"},
        {"calculated", {true, 0, true, 0}, {}, u"", u""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Doc.ResultList->Clear();
        AddCase(10);
        TCalcRunOutcome outcome;
        outcome.Objects.assign(1, r.object);
        outcome.Fault = r.fault;
        outcome.FaultLibrary = r.fault.Empty() ? "" : kDesignLibrary;
        const std::vector<TOverviewRow> built = BuildOverviewRows(Doc, Nav, &outcome, Texts());
        ASSERT_EQ(built.size(), 1u);
        if (*r.cell != 0) {
            EXPECT_EQ(built[0].Texts[6], r.cell);
        }
        EXPECT_EQ(built[0].Hint, r.hint);
        // Kept on the row object the overview shows.
        TUniversalList list;
        TUniversalObject* object = list.Add(1, 0, 0, "row");
        SetOverviewHint(*object, built[0]);
        EXPECT_EQ(OverviewHint(*object), r.hint);
    }
}

TEST_F(OverviewRowsTest, AResultObjectWithACaseGroupButNoCaseGivesNoRow) {
    TUniversalObject* r = AddResultObject(*Doc.ResultList, Rec, 0);
    r->Children()->Add(50, 0, 2, "Lastfaelle ");
    EXPECT_TRUE(BuildOverviewRows(Doc, Nav, nullptr, Texts()).empty());
}

// ---- short result ----

class ShortResultTest : public ::testing::Test {
protected:
    SeparatorScope Dot{'.'};
    TParameters Doc;
    TUniversalList Catalogue;
    void SetUp() override {
        TUniversalObject* rec = Catalogue.Add(1, 0, 0, "rec");
        TUniversalObject* articles =
            rec->Children()->Add(1, 0, 1, "region")->Children()->Add(2, 0, 3, "articles");
        TUniversalObject* small = articles->Children()->Add(3, 0, 0, "a1");
        small->SetLongInt(10, 4);
        TUniversalObject* large = articles->Children()->Add(4, 0, 0, "a2");
        large->SetWideString(u"4711-30", 1);
        large->SetLongInt(120, 3);
        large->SetLongInt(30, 4);
        Doc.SelectedAnchor = rec;
        Doc.Geometry->SetPlateThickness(14.2); // 15 + layer 5 = 20: the second article
        Doc.Geometry->SetLayerThickness(5);
        Doc.AnchorList->ClearAnchors();
        Doc.AnchorList->AddAnchor({0, 0});
        Doc.AnchorList->AddAnchor({100, 0});
        TPrivateDuebel& second = *Doc.AnchorList->GetAnchor(1);
        second.SetTension(0, 1500);
        second.SetTension(1, -2500);
        second.SetShear(2, 800);
        second.SetMoment(0, 12345);
        TErgebnis& r = *Doc.Results;
        r.SetSteelTensionUtilisation(12.345);
        r.SetPullOutUtilisation(101.5);
        r.SetConeUtilisation(100.5);
        r.SetSplittingUtilisation(-1);
        r.SetSteelShearUtilisation(40);
        r.SetLeverArmShearUtilisation(40);
        r.SetPryOutUtilisation(0);
        r.SetEdgeFailureUtilisation(55);
        r.SetInteractionUtilisation(99);
        Doc.Profile->SetProfileType(0);
    }
};

TEST_F(ShortResultTest, RowsOfTheSelectedAnchor) {
    const std::vector<TShortResultRow> rows = BuildShortResultRows(Doc, Texts());
    ASSERT_EQ(rows.size(), 3u); // no connection profile: no plate-thickness block
    EXPECT_EQ(rows[0].Label, u"T80007:");
    ASSERT_EQ(rows[0].Children.size(), 3u);
    EXPECT_EQ(rows[0].Children[0].Label, u"T20038:");
    EXPECT_EQ(rows[0].Children[0].Value, u"4711-30");
    EXPECT_EQ(rows[0].Children[1].Value, u"120 mm");
    EXPECT_EQ(rows[0].Children[2].Label, u"tfix,max");
    EXPECT_EQ(rows[0].Children[2].Value, u"30 mm");

    EXPECT_EQ(rows[1].Label, u"T50045:");
    ASSERT_EQ(rows[1].Children.size(), 2u);
    EXPECT_EQ(rows[1].Children[1].Label, u"T50031 Nr. 2");
    const std::vector<TShortResultRow>& forces = rows[1].Children[1].Children;
    ASSERT_EQ(forces.size(), 3u);
    EXPECT_EQ(forces[0].Label, u"Nd");
    EXPECT_EQ(forces[0].Value, u"-2.500 kN"); // largest magnitude of the three combinations
    EXPECT_EQ(forces[1].Value, u"0.800 kN");
    EXPECT_EQ(forces[2].Label, u"Md");
    EXPECT_EQ(forces[2].Value, u"12.345 Nm");
    EXPECT_EQ(rows[1].Children[0].Children[0].Value, u"0.000 kN");

    EXPECT_EQ(rows[2].Label, u"T20043 - T30028");
    struct Check {
        const char16_t* label;
        const char16_t* value;
        int32_t image;
    };
    const Check checks[] = {
        {u"T200025", u"12.35  %", ImagePass}, {u"T90007", u"101.50  %", ImageFail},
        {u"T30033", u"100.50  %", ImagePass}, {u"T200013", u"-1.00  %", ImageFail},
        {u"T200029", u"40.00  %", ImagePass}, // a tie shows the lever-arm text
        {u"T170024", u"0.00  %", ImagePass},  {u"T30036", u"55.00  %", ImagePass},
        {u"T100010", u"99.00  %", ImagePass},
    };
    ASSERT_EQ(rows[2].Children.size(), std::size(checks));
    for (size_t i = 0; i < std::size(checks); ++i) {
        EXPECT_EQ(rows[2].Children[i].Label, checks[i].label);
        EXPECT_EQ(rows[2].Children[i].Value, checks[i].value);
        EXPECT_EQ(rows[2].Children[i].Image, checks[i].image);
    }
}

TEST_F(ShortResultTest, TheSteelShearRowShowsTheLargerUtilisation) {
    Doc.Results->SetSteelShearUtilisation(41);
    EXPECT_EQ(BuildShortResultRows(Doc, Texts())[2].Children[4].Label, u"T200028");
    EXPECT_EQ(BuildShortResultRows(Doc, Texts())[2].Children[4].Value, u"41.00  %");
    Doc.Results->SetLeverArmShearUtilisation(41.5);
    EXPECT_EQ(BuildShortResultRows(Doc, Texts())[2].Children[4].Label, u"T200029");
}

TEST_F(ShortResultTest, WithoutAFittingArticleTheNumbersAreZero) {
    Doc.Geometry->SetPlateThickness(30);
    EXPECT_EQ(SelectedArticle(Doc), nullptr);
    const std::vector<TShortResultRow> rows = BuildShortResultRows(Doc, Texts());
    EXPECT_EQ(rows[0].Children[0].Value, u"");
    EXPECT_EQ(rows[0].Children[1].Value, u"0 mm");
}

// The fixture thickness is summed without leaving the range: a damaged file's layer near the
// end of the range, or a plate thickness beyond it, fits no article (instead of wrapping round
// to a negative thickness that the smallest article fits).
TEST_F(ShortResultTest, AFixtureThicknessBeyondTheRangeFitsNoArticle) {
    struct Row {
        double plate;
        int32_t layer;
    };
    const Row rows[] = {
        {14.2, std::numeric_limits<int32_t>::max()},
        {14.2, std::numeric_limits<int32_t>::max() - 14},
        {1e300, 5},
        {std::numeric_limits<double>::infinity(), 5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.plate) + " + " + std::to_string(row.layer));
        Doc.Geometry->SetPlateThickness(row.plate);
        Doc.Geometry->SetLayerThickness(row.layer);
        EXPECT_EQ(SelectedArticle(Doc), nullptr);
    }
}

TEST_F(ShortResultTest, TheRequiredPlateThicknessWithAConnectionProfile) {
    Doc.Profile->SetProfileType(1);
    Doc.Results->SetRequiredPlateThickness(12.3);
    struct Row {
        double plate;
        const char16_t* text;
        int32_t image;
        bool sufficient;
    };
    const Row rows[] = {{12, u"T60020 13", ImageFail, false},
                        {13, u"T60043 13 13", ImagePass, true},
                        {12.5, u"T60043 13 13", ImagePass, true},
                        {14, u"T60043 14 13", ImagePass, true}};
    for (const Row& r : rows) {
        Doc.Geometry->SetPlateThickness(r.plate);
        const std::vector<TShortResultRow> result = BuildShortResultRows(Doc, Texts());
        ASSERT_EQ(result.size(), 4u);
        EXPECT_EQ(result[3].Label, u"T60042");
        ASSERT_EQ(result[3].Children.size(), 1u);
        EXPECT_EQ(result[3].Children[0].Label, r.text) << r.plate;
        EXPECT_EQ(result[3].Children[0].Image, r.image);
        EXPECT_EQ(PlateThicknessSufficient(Doc), r.sufficient) << r.plate;
    }
    Doc.Profile->SetProfileType(0);
    EXPECT_TRUE(PlateThicknessSufficient(Doc));
}

TEST(StatusLine, DesignationUtilisationAndNoNumberForNaN) {
    SeparatorScope comma(',');
    EXPECT_EQ(StatusAnchorText(u"FX 10", 45.678, Texts()), u"FX 10 - T20043: 45,68%");
    EXPECT_EQ(StatusAnchorText(u"FX 10", NaN, Texts()), u"FX 10 - T20043: -");
}

} // namespace
