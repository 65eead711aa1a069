// The report's check section on hand-set results: the choice of form, the compact summary,
// the detailed tension and shear checks, the edge blocks, the verdicts and the interaction
// line.

#include <QRegularExpression>

#include <cmath>
#include <limits>

#include "platform/report/ReportPrepared.h"
#include "project/TextIds.h"
#include "report/ReportShearChecks.h"
#include "report/ReportTensionChecks.h"
#include "tests/languages/LanguageLibrary.h"
#include "tests/report/ReportContentsSupport.h"

namespace {

// Checks the report's check section against hand-set results and catalogue values instead of a
// calculation. The fixture fills a record and a results object, FillChecks(Ctx) writes the check
// tables and memos, and the tests read them back with MemoText, MemoColor, Visible, RowsOf and
// EXPECT_ROWS. Each FillChecks call rebuilds the section from the current settings, so a test
// changes one setting and fills again to compare forms. Stand-alone tests cover number formatting,
// the pass rule, numbers inside language texts and the interaction line, and the last tests run
// the whole fill and prepare the report.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Seven significant digits first, then the decimals. 12345.678 becomes 12345.68 and prints
// "12345.680". 1234567.4 becomes 1234567 and prints "1234567.0". 12345678 has eight digits and
// switches to "1.234568E7". A negative value that rounds to zero prints without its sign.
TEST(ReportNumbers, FixedRoundsToSevenSignificantDigitsThenToTheDecimals) {
    TLocaleGuard locale('.');
    const struct {
        double Value;
        int Decimals;
        const char* Text;
    } cases[] = {
        {0, 2, "0.00"},
        {1.2345, 3, "1.235"},
        {-1.2345, 3, "-1.235"},
        {0.005, 2, "0.01"},
        {0.004, 2, "0.00"},
        {-0.004, 2, "0.00"},
        {99.996, 2, "100.00"},
        {12345.678, 3, "12345.680"},
        {1234567.4, 1, "1234567.0"},
        {12345678, 2, "1.234568E7"},
        {2, 1, "2.0"},
        {100.5, 0, "101"},
        {NaN, 2, "-"},
        {std::numeric_limits<double>::infinity(), 2, "-"},
    };
    // Every case runs under the point separator set above.
    for (const auto& c : cases) EXPECT_EQ(Utf8(ReportFixed(c.Value, c.Decimals)), c.Text) << c.Value;
    // The second guard switches to a decimal comma for the last three checks, ReportGeneral
    // included, which also gives "-" for NaN.
    TLocaleGuard german(',');
    EXPECT_EQ(Utf8(ReportFixed(1.5, 2)), "1,50");
    EXPECT_EQ(Utf8(ReportGeneral(10.5)), "10,5");
    EXPECT_EQ(Utf8(ReportGeneral(NaN)), "-");
}

// The percentage is rounded with halves to even before it is compared with 100. 100.5 rounds to
// 100 and passes, 101.5 rounds to 102 and fails, and 100.51 rounds to 101 and fails. NaN and
// infinity fail.
TEST(ReportVerdict, RoundsHalvesToEvenAndRejectsWhatIsNotANumber) {
    const struct {
        double Percent;
        bool Passes;
    } cases[] = {
        {0, true},      {100, true}, {100.5, true}, {100.51, false},
        {101.5, false}, {-5, true},  {NaN, false},  {std::numeric_limits<double>::infinity(), false}};
    for (const auto& c : cases) EXPECT_EQ(UtilisationPasses(c.Percent), c.Passes) << c.Percent;
}

// A record with every catalogue value the checks print, and results of a calculated case.
struct TChecksFixture : TReportFixture {
    // Forces are in N (12000 prints as 12.00 kN) and utilisations in percent.
    void SetUp() override {
        TReportFixture::SetUp();
        Rec->SetDouble(30.0, 25);  // N_Rk,s
        Rec->SetDouble(1.5, 26);   // gamma_Ms
        Rec->SetDouble(16.0, 27);  // N_Rk,p cracked
        Rec->SetDouble(210.0, 30); // c_cr,sp
        // The c_cr,sp of the alternative pull-out set. The splitting test relies on 1.5 × 1400 =
        // 2100 once SetAltPulloutSet is on.
        Rec->SetDouble(1400.0, 33);
        Rec->SetDouble(1.5, 34);  // gamma_Mp
        Rec->SetDouble(1.5, 40);  // gamma_Mc
        Rec->SetDouble(20.0, 41); // V_Rk,s
        // Printed as γ_Ms of the steel-shear check: 20 / 1.25 = 16.00 kN.
        Rec->SetDouble(1.25, 42);
        Rec->SetDouble(100.0, 43); // M0_Rk,s
        Rec->SetDouble(1.25, 44);
        Rec->SetDouble(2.0, 45); // k
        Rec->SetDouble(1.5, 46);
        Rec->SetDouble(1.5, 49);
        // Printed as γ_Msp of the splitting check: 27 / 1.8 = 15.00 kN.
        Rec->SetDouble(1.8, 50);
        Doc->Material->SetPulloutPsiC(1.1);
        Doc->Material->SetConePsiC(1.2);
        Doc->Settings->SetCompactPrintout(false);
        TErgebnis& r = *Doc->Results;
        r.SetMaxAnchorTension(12000);
        r.SetGroupTension(20000);
        r.SetMaxAnchorShear(8000);
        r.SetPryoutVSd(9000);
        // The checks print these stored percentages, not ratios of the forces. Pull-out prints
        // 45.50 % although 12 / 11.73 would be above 100.
        r.SetSteelTensionUtilisation(60);
        r.SetPullOutUtilisation(45.5);
        r.SetConeUtilisation(80);
        r.SetSplittingUtilisation(0);
        r.SetSteelShearUtilisation(50);
        r.SetLeverArmShearUtilisation(0);
        r.SetPryOutUtilisation(30);
        r.SetEdgeFailureUtilisation(0);
        r.SetTensionUtilisation(80);
        r.SetShearUtilisation(50);
        // The power-rule sum (0.8^1.5 + 0.5^1.5) × 100 ≈ 106.91, which the compact summary prints.
        r.SetInteractionUtilisation(std::pow(0.8, 1.5) * 100 + std::pow(0.5, 1.5) * 100);
        // 100.5 lies on the rounding bound and passes, so the fixture's verdict is suitable and
        // green.
        r.SetMaxUtilisation(100.5);
        r.SetConeNRkc0(33.6);
        r.SetConeAcN(360);
        r.SetConeAcN0(441);
        r.SetConePsiSN(0.95);
        r.SetConePsiReN(1.0);
        r.SetConePsiEcN(0.9);
        r.SetConePsiUcrN(1.0);
        // Stored, not derived from the factors above. The cone rows print 25.20 kN and N_Rd,c =
        // 25.2 / 1.5 = 16.80 kN.
        r.SetConeNRkc(25.2);
    }
};

// ---- form ---------------------------------------------------------------------------------------

TEST_F(TChecksFixture, CompactAndDetailedFormsNeverPrintTogether) {
    // Compact form first, then the same fixture in detailed form, which shows that FillChecks
    // switches the subreports back.
    Doc->Settings->SetCompactPrintout(true);
    FillChecks(Ctx);
    EXPECT_FALSE(Visible("srNachweise"));
    EXPECT_TRUE(Visible("srNachweiseShort"));
    EXPECT_ROWS(Tables.SteelTension, {}); // the detailed tables are left as they were
    EXPECT_EQ(MemoText("MemoNachweisShortZugHeader"), FakeText<TextId::TensionLoads>);
    EXPECT_EQ(MemoText("MemoNachweisShortQuerHeader"), FakeText<TextId::ShearLoads>);
    EXPECT_EQ(MemoText("MemoNachweisShortInteraktionHeader"), FakeText<TextId::CombinedTensionAndShearLoads>);
    const struct {
        const char* Label;
        const char* LabelText;
        const char* Value;
        const char* ValueText;
    } rows[] = {
        {"MemoNachweisShortStahlversagen", FakeText<TextId::TotalCapacityDueToSteel>,
         "MemoNachweisShortAStahlversagen", "60.00"},
        {"MemoNachweisShortHerausziehen", FakeText<TextId::TotalCapacityDueToPullout>,
         "MemoNachweisShortAHerausziehen", "45.50"},
        {"MemoNachweisShortBetonausbruch", FakeText<TextId::TotalCapacityDueToConcrete>,
         "MemoNachweisShortABetonausbruch", "80.00"},
        {"MemoNachweisShortSpalten", FakeText<TextId::TotalCapacityDueToSplitting>,
         "MemoNachweisShortASpalten", "0.00"},
        {"MemoNachweisShortbetaN", FakeText<TextId::TotalCapacityDueToTension>, "MemoNachweisShortAbetaN",
         "80.00"},
        {"MemoNachweisShortQuerkraft", FakeText<TextId::TotalCapacityDueToSteelFailureShear>,
         "MemoNachweisShortAQuerkraft", "50.00"},
        {"MemoNachweisShortQuerkraftH", FakeText<TextId::TotalCapacityDueToSteelFailureShearLeverArm>,
         "MemoNachweisShortAQuerkraftH", "0.00"},
        {"MemoNachweisShortPryout", FakeText<TextId::TotalCapacityDueToPryout>, "MemoNachweisShortAPryout",
         "30.00"},
        {"MemoNachweisShortBetonkantenbruch", FakeText<TextId::TotalCapacityDueToConcreteEdgeFailure>,
         "MemoNachweisShortABetonkantenbruch", "0.00"},
        {"MemoNachweisShortbetaV", FakeText<TextId::TotalCapacityDueToShear>, "MemoNachweisShortAbetaV",
         "50.00"},
        {"MemoNachweisShortbetaN1", FakeText<TextId::TotalCapacityDueToTension>, "MemoNachweisShortAbetaN1",
         "80.00"},
        {"MemoNachweisShortbetaV1", FakeText<TextId::TotalCapacityDueToShear>, "MemoNachweisShortAbetaV1",
         "50.00"},
        {"MemoNachweisShortInteraktion", FakeText<TextId::TotalCapacityDueToInteraction>,
         "MemoNachweisShortAInteraktion", "106.91"},
    };
    // Label and value per row. The lever-arm shear value prints 0.00 because it is stored as zero,
    // and the tension and shear totals each appear twice.
    for (const auto& row : rows) {
        EXPECT_EQ(MemoText(row.Label), row.LabelText) << row.Label;
        EXPECT_EQ(MemoText(row.Value), row.ValueText) << row.Value;
    }
    EXPECT_EQ(MemoText("textDuebelZulaessigJaNeinShort"), FakeText<TextId::TheSelectedAnchorIsSuitable>);
    EXPECT_EQ(MemoColor("textDuebelZulaessigJaNeinShort"), ReportGreen);

    Doc->Settings->SetCompactPrintout(false);
    FillChecks(Ctx);
    EXPECT_TRUE(Visible("srNachweise"));
    EXPECT_FALSE(Visible("srNachweiseShort"));
    // An untouched table has RowCount 1, so a larger count means the detailed rows were filled.
    EXPECT_GT(Tables.SteelTension.RowCount, 1);
    EXPECT_EQ(MemoText("textDuebelZulaessigJaNein"), FakeText<TextId::TheSelectedAnchorIsSuitable>);
}

TEST_F(TChecksFixture, VerdictsAtTheRoundingBoundAndForWhatIsNotANumber) {
    const struct {
        double Max;
        const char* Text;
        QColor Color;
    } cases[] = {{100.5, FakeText<TextId::TheSelectedAnchorIsSuitable>, ReportGreen},
                 {101.5, FakeText<TextId::TheSelectedAnchorIsNot>, ReportRed},
                 {NaN, FakeText<TextId::TheSelectedAnchorIsNot>, ReportRed}};
    // Both forms with each maximum. Every fill replaces the previous verdict text and colour in
    // the memo for that form.
    for (bool compact : {false, true}) {
        Doc->Settings->SetCompactPrintout(compact);
        const char* memo = compact ? "textDuebelZulaessigJaNeinShort" : "textDuebelZulaessigJaNein";
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.Max << (compact ? " compact" : " detailed"));
            Doc->Results->SetMaxUtilisation(c.Max);
            FillChecks(Ctx);
            EXPECT_EQ(MemoText(memo), c.Text);
            EXPECT_EQ(MemoColor(memo), c.Color);
        }
    }
}

// ---- tension checks -----------------------------------------------------------------------------

TEST_F(TChecksFixture, SteelTensionAndPulloutRows) {
    // N_Rd,s = 30 / 1.5 = 20.00 kN. β_N prints the stored 60 %, which here equals 12 / 20.
    FillChecks(Ctx);
    EXPECT_EQ(MemoText("headlineStahlversagen"), FakeText<TextId::TotalCapacityDueToSteel>);
    EXPECT_ROWS(Tables.SteelTension,
                {{"N<sup>h</sup> <sub>Sd</sub>", "= 12.00 kN", FakeText<TextId::DesignLoadValues>},
                 {"N<sub>Rk,s</sub>", "= 30.00 kN", FakeText<TextId::EuropeanTechnicalApproval>},
                 {"γ<sub>Ms</sub>", "= 1.50", FakeText<TextId::EuropeanTechnicalApproval>},
                 {"N<sub>Rd,s</sub>", "= N<sub>Rk,s</sub> / γ<sub>Ms</sub>",
                  FakeText<TextId::EuropeanTechnicalApproval>},
                 {"N<sub>Rd,s</sub>", "= 20.00 kN", FakeText<TextId::EuropeanTechnicalApproval>},
                 {"β<sub>N</sub>", "= N<sup>h</sup> <sub>Sd</sub> / N<sub>Rd,s</sub>", ""},
                 {"", "= 60.00 %", FakeText<TextId::TotalCapacityDueToTension>}});
    EXPECT_EQ(MemoText("headlineHerausziehen"), FakeText<TextId::TotalCapacityDueToPullout>);
    EXPECT_ROWS(
        Tables.Pullout,
        {{"N<sup>h</sup> <sub>Sd</sub>", "= 12.00 kN", FakeText<TextId::DesignLoadValues>},
         {"N<sub>Rk,p</sub>", "= 16.00 kN", FakeText<TextId::EuropeanTechnicalApproval>},
         {"γ<sub>Mp</sub>", "= 1.50", FakeText<TextId::EuropeanTechnicalApproval>},
         {"ψ<sub>c</sub>", "= 1.10", FakeText<TextId::EuropeanTechnicalApproval>},
         {"N<sub>Rd,p</sub>", "= N<sub>Rk,p</sub> × ψ<sub>c</sub> / γ<sub>Mp</sub>",
          FakeText<TextId::EuropeanTechnicalApproval>},
         {"N<sub>Rd,p</sub>", "= 11.73 kN", FakeText<TextId::EuropeanTechnicalApproval>}, // 16 x 1.1 / 1.5
         {"β<sub>N</sub>", "= N<sup>h</sup> <sub>Sd</sub> / N<sub>Rd,p</sub>", ""},
         {"", "= 45.50 %", FakeText<TextId::TotalCapacityDueToTension>}});
}

TEST_F(TChecksFixture, ConeRowsWithAndWithoutTheBondFormula) {
    // The rows after N0_Rk,c are the same for both record kinds, so they are kept once and
    // appended to each expectation.
    const TRows tail = {
        {"A<sub>c,N</sub>", "= 360.00 cm²", "T60045  5.2.2.4b"},
        {"A<sup>0</sup> <sub>c,N</sub>", "= 441.00 cm²", "T60045  (5.2b)"},
        {"ψ<sub>s,N</sub>", "= 0.95", "T60045  (5.2c)"},
        {"ψ<sub>re,N</sub>", "= 1.00", "T60045  (5.2d)"},
        {"ψ<sub>ec,N</sub>", "= 0.90", "T60045  (5.2e)"},
        {"ψ<sub>ucr,N</sub>", "= 1.00", "T60045  (5.2g)"},
        {"ψ<sub>c</sub>", "= 1.20", FakeText<TextId::EuropeanTechnicalApproval>},
        {"N<sub>Rk,c</sub>",
         "= N<sup>0</sup> <sub>Rk,c</sub> × (A<sub>c,N</sub> / A<sup>0</sup> <sub>c,N</sub>) × "
         "ψ<sub>s,N</sub> × ψ<sub>re,N</sub> × ψ<sub>ec,N</sub> × ψ<sub>ucr,N</sub>× ψ<sub>c</sub>",
         ""},
        {"", "= 25.20 kN", "T60045  (5.2)"},
        {"γ<sub>Mc</sub>", "= 1.50", FakeText<TextId::EuropeanTechnicalApproval>},
        {"N<sub>Rd,c</sub>", "= N<sub>Rk,c</sub> / γ<sub>Mc</sub>",
         FakeText<TextId::EuropeanTechnicalApproval>},
        {"N<sub>Rd,c</sub>", "= 16.80 kN", FakeText<TextId::EuropeanTechnicalApproval>},
        {"β<sub>N</sub>", "= N<sup>g</sup> <sub>Sd</sub> / N<sub>Rd,c</sub>", ""},
        {"", "= 80.00 %", FakeText<TextId::TotalCapacityDueToTension>}};
    // Without the bond flag, N0_Rk,c prints its formula and then the stored 33.60 kN on a row of
    // its own.
    FillChecks(Ctx);
    EXPECT_EQ(MemoText("headlineBetonausbruch"), FakeText<TextId::TotalCapacityDueToConcrete>);
    TRows expected = {
        {"N<sup>g</sup> <sub>Sd</sub>", "= 20.00 kN", FakeText<TextId::DesignLoadValues>},
        {"N<sup>0</sup> <sub>Rk,c</sub>", "= 7.2 × √f<sub>ck,cube</sub> × h<sub>ef</sub> <sup>1.5</sup>", ""},
        {"", "= 33.60 kN", "T60045  (5.2a)"}};
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_ROWS(Tables.Cone, expected);

    Rec->SetBoolean(true, 73); // bonded: one N0 row from the approval
    FillChecks(Ctx);
    expected = {{"N<sup>g</sup> <sub>Sd</sub>", "= 20.00 kN", FakeText<TextId::DesignLoadValues>},
                {"N<sup>0</sup> <sub>Rk,c</sub>", "= 33.60 kN", FakeText<TextId::EuropeanTechnicalApproval>}};
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_ROWS(Tables.Cone, expected);
}

// The sentence of the crack-width reinforcement names the width it limits: in every language it
// takes the decimal separator of the report's other numbers, and the section number it cites
// stays as written.
TEST_F(TChecksFixture, TheCrackWidthOfTheReinforcementSentenceTakesTheNumbersSeparator) {
    // Limiting the crack width forces the one-sentence splitting form, whose wording comes from
    // each language library in turn.
    Doc->Material->SetCrackWidthLimited(true);
    for (const std::string& name : quelvo::test::AllLanguages()) {
        quelvo::test::LanguageLibrary language(name);
        ASSERT_TRUE(language.loaded()) << language.error();
        Ctx.Texts = [&language](int32_t id) { return language.Text(id).value_or(u""); };
        for (const char separator : {'.', ','}) {
            SCOPED_TRACE(name + " with " + separator);
            const TLocaleGuard store(separator);
            FillChecks(Ctx);
            const TRows rows = RowsOf(Tables.Splitting);
            // The sentence form is a single row, and its second cell holds the text.
            ASSERT_EQ(rows.size(), 1u);
            const std::string& sentence = rows[0][1];
            EXPECT_NE(sentence.find(std::string("wk ~ 0") + separator + "3 mm"), std::string::npos)
                << sentence;
            EXPECT_EQ(sentence.find(std::string("0") + (separator == '.' ? ',' : '.') + "3 mm"),
                      std::string::npos)
                << sentence;
            // The cited section number keeps its point under either separator.
            EXPECT_NE(sentence.find("7.3)"), std::string::npos) << sentence;
        }
    }
}

// A language text that writes the number itself: only that number, where it stands alone.
TEST(ReportFormats, ANumberWrittenInALanguageText) {
    struct Row {
        const char16_t* Text;
        char Separator;
        const char16_t* Printed;
    };
    // The value 0.3 with one decimal replaces only a stand-alone occurrence written with either
    // separator. "10.3" and "0.35" stay as they are, "(7.3)" is not taken for the number, and a
    // text without it comes back unchanged.
    const Row rows[] = {
        {u"auf wk ~ 0,3 mm (7.3)", '.', u"auf wk ~ 0.3 mm (7.3)"},
        {u"to wk ~ 0.3 mm (7.3)", ',', u"to wk ~ 0,3 mm (7.3)"},
        {u"to wk ~ 0.3 mm", '.', u"to wk ~ 0.3 mm"},
        {u"10.3 or 0.35 or 0,3", '.', u"10.3 or 0.35 or 0.3"},
        {u"no number", ',', u"no number"},
    };
    for (const Row& r : rows) {
        const TLocaleGuard store(r.Separator);
        EXPECT_EQ(ReportTextWithNumber(r.Text, 0.3, 1), r.Printed);
    }
}

TEST_F(TChecksFixture, SplittingInItsThreeForms) {
    TGeometrie& g = *Doc->Geometry;
    TMaterial& m = *Doc->Material;
    // 1. Crack width limited: whatever the edges.
    m.SetCrackWidthLimited(true);
    // With crack width limited, the edge settings play no part.
    FillChecks(Ctx);
    EXPECT_EQ(MemoText("headlineSpalten"), FakeText<TextId::TotalCapacityDueToSplitting>);
    EXPECT_ROWS(Tables.Splitting, {{"", FakeText<TextId::AReinforcementIsPresentThat>, ""}});

    // 2. No edge set (2000 > 1.5 x 210) and h = 300 > 2 x 70: not required.
    m.SetCrackWidthLimited(false);
    g.SetHasEdgeLeft(false);
    g.SetHasEdgeRight(false);
    g.SetHasEdgeBottom(false);
    g.SetHasEdgeTop(false);
    FillChecks(Ctx);
    EXPECT_ROWS(Tables.Splitting, {{"", FakeText<TextId::SplittingVerificationNotRequired>, ""}});
    g.SetMemberThickness(140); // not above 2 h_ef
    FillChecks(Ctx);
    // 16 detailed rows, one fewer than RowCount.
    EXPECT_EQ(Tables.Splitting.RowCount - 1, 16);
    g.SetMemberThickness(300);
    Doc->Loads->SetAltPulloutSet(true); // c_cr,sp 1400: 2000 is not above 2100
    FillChecks(Ctx);
    EXPECT_EQ(Tables.Splitting.RowCount - 1, 16);

    // 3. The detailed rows.
    Doc->Loads->SetAltPulloutSet(false);
    g.SetHasEdgeLeft(true); // 200 mm
    TErgebnis& r = *Doc->Results;
    r.SetSplitNRkc0(33.6);
    r.SetSplitAcN(300);
    r.SetSplitAcN0(441);
    r.SetSplitPsiSN(0.9);
    r.SetSplitPsiReN(1.0);
    r.SetSplitPsiEcN(1.0);
    r.SetSplitPsiUcrN(1.4);
    r.SetSplitPsiHsp(1.2);
    r.SetSplitNRksp(27.0);
    // 66.666 prints as 66.67 %, and N_Rd,sp = 27 / 1.8 = 15.00 kN.
    r.SetSplittingUtilisation(66.666);
    FillChecks(Ctx);
    EXPECT_ROWS(
        Tables.Splitting,
        {{"N<sup>g</sup> <sub>Sd</sub>", "= 20.00 kN", FakeText<TextId::DesignLoadValues>},
         {"N<sup>0</sup> <sub>Rk,c</sub>", "= 33.60 kN", "T60045  (5.2a)"},
         {"A<sub>c,N</sub>", "= 300.00 cm²", "T60045  5.2.2.4b"},
         {"A<sup>0</sup> <sub>c,N</sub>", "= 441.00 cm²", "T60045  (5.2b)"},
         {"ψ<sub>s,N</sub>", "= 0.90", "T60045  (5.2c)"},
         {"ψ<sub>re,N</sub>", "= 1.00", "T60045  (5.2d)"},
         {"ψ<sub>ec,N</sub>", "= 1.00", "T60045  (5.2e)"},
         {"ψ<sub>ucr,N</sub>", "= 1.40", "T60045  (5.2g)"},
         {"ψ<sub>h,sp</sub>", "= 1.20", "T60045  (5.3a)"},
         {"N<sub>Rk,sp</sub>",
          "= N<sup>0</sup> <sub>Rk,c</sub> × (A<sub>c,N</sub> / A<sup>0</sup> <sub>c,N</sub>) × "
          "ψ<sub>s,N</sub> × ψ<sub>re,N</sub> × ψ<sub>ec,N</sub> × ψ<sub>ucr,N</sub> × ψ<sub>h,sp</sub>",
          ""},
         {"", "= 27.00 kN", "T60045  (5.3)"},
         {"γ<sub>Msp</sub>", "= 1.80", FakeText<TextId::EuropeanTechnicalApproval>},
         {"N<sub>Rd,sp</sub>", "= N<sub>Rk,sp</sub> / γ<sub>Msp</sub>",
          FakeText<TextId::EuropeanTechnicalApproval>},
         {"N<sub>Rd,sp</sub>", "= 15.00 kN", FakeText<TextId::EuropeanTechnicalApproval>},
         {"β<sub>N</sub>", "= N<sup>g</sup> <sub>Sd</sub> / N<sub>Rd,sp</sub>", ""},
         {"", "= 66.67 %", FakeText<TextId::TotalCapacityDueToTension>}});
}

TEST_F(TChecksFixture, ValuesThatAreNotFinitePrintADash) {
    Rec->SetDouble(0.0, 26); // gamma_Ms 0: N_Rd,s divides by zero
    Doc->Results->SetSteelTensionUtilisation(NaN);
    // γ_Ms prints "= 0.00". N_Rd,s = 30 / 0 is infinite and β_N is NaN, and both print a bare "-"
    // without the "= " prefix.
    FillChecks(Ctx);
    const TRows rows = RowsOf(Tables.SteelTension);
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(rows[2][1], "= 0.00");
    EXPECT_EQ(rows[4][1], "-");
    EXPECT_EQ(rows[6][1], "-");
    for (const auto& row : rows)
        for (const auto& cell : row) {
            EXPECT_EQ(cell.find("INF"), std::string::npos) << cell;
            EXPECT_EQ(cell.find("NAN"), std::string::npos) << cell;
        }
}

// ---- shear checks -------------------------------------------------------------------------------

TEST_F(TChecksFixture, SteelShearWithoutAndWithLeverArm) {
    // Without a lever arm: V_Rd,s = 20 / 1.25 = 16.00 kN.
    FillChecks(Ctx);
    EXPECT_EQ(MemoText("headlineStahlversagenQuerlast"),
              FakeText<TextId::TotalCapacityDueToSteelFailureShear>);
    EXPECT_ROWS(Tables.SteelShear,
                {{"V<sup>h</sup> <sub>Sd</sub>", "= 8.00 kN", FakeText<TextId::DesignLoadValues>},
                 {"V<sub>Rk,s</sub>", "= 20.00 kN", FakeText<TextId::EuropeanTechnicalApproval>},
                 {"γ<sub>Ms</sub>", "= 1.25", FakeText<TextId::EuropeanTechnicalApproval>},
                 {"V<sub>Rd,s</sub>", "= V<sub>Rk,s</sub> / γ<sub>Ms</sub>",
                  FakeText<TextId::EuropeanTechnicalApproval>},
                 {"V<sub>Rd,s</sub>", "= 16.00 kN", FakeText<TextId::EuropeanTechnicalApproval>},
                 {"β<sub>V</sub>", "= V<sup>h</sup> <sub>Sd</sub> / V<sub>Rd,s</sub>", ""},
                 {"", "= 50.00 %", FakeText<TextId::TotalCapacityDueToShear>}});

    TGeometrie& g = *Doc->Geometry;
    // A non-zero lever arm switches the block and its headline to the lever-arm form. l is 12 mm
    // when clamped and 19 mm when not, and V_Rd,s = 15 / 1.25 = 12.00 kN.
    g.SetLeverArm(12);
    g.SetRestraintFactor(2.0);
    TErgebnis& r = *Doc->Results;
    r.SetLeverArmMRks(90);
    r.SetLeverArmVRks(15);
    r.SetLeverArmShearUtilisation(66.67);
    for (bool clamped : {false, true}) {
        SCOPED_TRACE(clamped);
        g.SetClamped(clamped);
        FillChecks(Ctx);
        EXPECT_EQ(MemoText("headlineStahlversagenQuerlast"),
                  FakeText<TextId::TotalCapacityDueToSteelFailureShearLeverArm>);
        EXPECT_ROWS(
            Tables.SteelShear,
            {{"V<sup>h</sup> <sub>Sd</sub>", "= 8.00 kN", FakeText<TextId::DesignLoadValues>},
             {"M<sup>0</sup> <sub>Rk,s</sub>", "= 100.00 Nm", FakeText<TextId::EuropeanTechnicalApproval>},
             {"M<sub>Rk,s</sub>", "= 90.00 Nm", "T60045  (5.5a)"},
             {"α<sub>m</sub>", "= 2.00", "T60045  4.2.2.3"},
             {"l", clamped ? "= 12.00 mm" : "= 19.00 mm", "T60045  (4.2)"}, // e1 + d0 / 2
             {"V<sub>Rk,s</sub>", "= (alpha<sub>m</sub>  × M<sub>Rk,s</sub>) / l", ""},
             {"", "= 15.00 kN", FakeText<TextId::EuropeanTechnicalApproval>},
             {"γ<sub>Ms</sub>", "= 1.25", FakeText<TextId::EuropeanTechnicalApproval>},
             {"V<sub>Rd,s</sub>", "= V<sub>Rk,s</sub> / γ<sub>Ms</sub>",
              FakeText<TextId::EuropeanTechnicalApproval>},
             {"V<sub>Rd,s</sub>", "= 12.00 kN", FakeText<TextId::EuropeanTechnicalApproval>},
             {"β<sub>V</sub>", "= V<sup>h</sup> <sub>Sd</sub> / V<sub>Rd,s</sub>", ""},
             {"", "= 66.67 %", FakeText<TextId::TotalCapacityDueToShear>}});
    }
}

TEST_F(TChecksFixture, PryoutRowsAndTheSingleAnchorSymbol) {
    TErgebnis& r = *Doc->Results;
    r.SetPryoutNRkc0(40);
    r.SetPryoutAcN(500);
    r.SetPryoutAcN0(441);
    r.SetPryoutPsiSN(0.8);
    r.SetPryoutNRkc(30);
    r.SetPryoutVRkcp(60);
    // The single-anchor flag changes only the load symbol of the first row, V^h instead of V^g.
    // V_Rk,cp = 2 × 30 = 60 kN, V_Rd,cp = 60 / 1.5 = 40.00 kN, and ψ_c is the fixture's cone
    // factor 1.2.
    for (bool single : {false, true}) {
        SCOPED_TRACE(single);
        r.SetPryoutSingleAnchor(single);
        FillChecks(Ctx);
        EXPECT_EQ(MemoText("headlinePryout"), FakeText<TextId::TotalCapacityDueToPryout>);
        EXPECT_ROWS(
            Tables.Pryout,
            {{single ? "V<sup>h</sup> <sub>Sd</sub>" : "V<sup>g</sup> <sub>Sd</sub>", "= 9.00 kN",
              FakeText<TextId::DesignLoadValues>},
             {"k", "= 2.00", FakeText<TextId::EuropeanTechnicalApproval>},
             {"N<sup>0</sup> <sub>Rk,c</sub>", "= 40.00 kN", FakeText<TextId::EuropeanTechnicalApproval>},
             {"A<sub>c,N</sub>", "= 500.00 cm²", "T60045  5.2.2.4b"},
             {"A<sup>0</sup> <sub>c,N</sub>", "= 441.00 cm²", "T60045  (5.2b)"},
             {"ψ<sub>s,N</sub>", "= 0.80", "T60045  (5.2c)"},
             {"ψ<sub>re,N</sub>", "= 1.00", "T60045  (5.2d)"},
             {"ψ<sub>ucr,N</sub>", "= 1.00", "T60045  (5.2g)"},
             {"ψ<sub>c</sub>", "= 1.20", FakeText<TextId::EuropeanTechnicalApproval>},
             {"N<sub>Rk,c</sub>", "= 30.00 kN", "T60045  5.2.2.4"},
             {"V<sub>Rk,cp</sub>", "= k  × N<sub>Rk,c</sub>", ""},
             {"", "= 60.00 kN", "T60045  (5.6)"},
             {"γ<sub>Mc</sub>", "= 1.50", FakeText<TextId::EuropeanTechnicalApproval>},
             {"V<sub>Rd,cp</sub>", "= V<sub>Rk,cp</sub> / γ<sub>Mc</sub>",
              FakeText<TextId::EuropeanTechnicalApproval>},
             {"V<sub>Rd,cp</sub>", "= 40.00 kN", FakeText<TextId::EuropeanTechnicalApproval>},
             {"β<sub>V</sub>", "= V<sup>g</sup> <sub>Sd</sub> / V<sub>Rd,cp</sub>", ""},
             {"", "= 30.00 %", FakeText<TextId::TotalCapacityDueToShear>}});
    }
}

// ---- edges ----------------------------------------------------------------------------------------

TEST_F(TChecksFixture, EdgeBlocksFollowDistanceAndShear) {
    TGeometrie& g = *Doc->Geometry;
    TErgebnis& r = *Doc->Results;
    g.SetEdgeDistanceLeft(699);   // c1: 1 mm below 10 h_ef
    g.SetEdgeDistanceRight(700);  // c2: exactly 10 h_ef
    g.SetEdgeDistanceBottom(100); // c3: near, but no shear towards it
    g.SetEdgeDistanceTop(150);    // c4: near with shear
    // A block shows only when its edge is nearer than 10 h_ef and its V_Sd is non-zero. c1 at 699
    // shows, c2 at exactly 700 does not, c3 has no shear, and c4 shows with negative shear. Only
    // the c1 factors are set, so only its table is compared in full.
    r.SetEdge1VSd(5000);
    r.SetEdge2VSd(5000);
    r.SetEdge3VSd(0);
    r.SetEdge4VSd(-2500);
    r.SetEdge1VRkc(18000);
    r.SetEdge1VRkc0(25000);
    r.SetEdge1AcV(1200);
    r.SetEdge1AcV0(1500);
    r.SetEdge1PsiSV(0.9);
    r.SetEdge1PsiHV(1.0);
    r.SetEdge1PsiAlphaV(1.0);
    r.SetEdge1PsiEcV(1.0);
    r.SetEdgePsiUcrV(1.4);
    r.SetEdgeFailureUtilisation(41.666);
    FillChecks(Ctx);
    EXPECT_TRUE(Visible("headerBetonkantenbruch_c1"));
    EXPECT_TRUE(Visible("masterBetonkantenbruch_c1"));
    EXPECT_FALSE(Visible("headerBetonkantenbruch_c2"));
    EXPECT_FALSE(Visible("masterBetonkantenbruch_c2"));
    EXPECT_FALSE(Visible("headerBetonkantenbruch_c3"));
    EXPECT_FALSE(Visible("masterBetonkantenbruch_c3"));
    EXPECT_TRUE(Visible("headerBetonkantenbruch_c4"));
    EXPECT_TRUE(Visible("masterBetonkantenbruch_c4"));
    // Each headline joins two texts, and the second one differs per edge.
    EXPECT_EQ(MemoText("headlineBetonkantenbruch_c1"), "T20045 T190001");
    EXPECT_EQ(MemoText("headlineBetonkantenbruch_c4"), "T20045 T190002");
    EXPECT_ROWS(
        Tables.EdgeC1,
        {{"V<sup>g</sup> <sub>Sd</sub>", "= 5.00 kN", FakeText<TextId::DesignLoadValues>},
         {"V<sup>0</sup> <sub>Rk,c</sub>", "= 25.00 kN", "T60045  (5.7a)"},
         {"A<sub>c,V</sub>", "= 1200.00 cm²", "T60045  5.2.3.4b"},
         {"A<sup>0</sup> <sub>c,V</sub>", "= 1500.00 cm²", "T60045  (5.7b)"},
         {"ψ<sub>s,V</sub>", "= 0.90", "T60045  (5.7c)"},
         {"ψ<sub>h,V</sub>", "= 1.00", "T60045  (5.7d)"},
         {"ψ<sub>α,V</sub>", "= 1.00", "T60045  (5.7e)"},
         {"ψ<sub>ec,V</sub>", "= 1.00", "T60045  (5.7f)"},
         {"ψ<sub>ucr,V</sub>", "= 1.40", "T60045  5.2.3.4g"},
         {"V<sub>Rk,c</sub>",
          "= V<sup>0</sup> <sub>Rk,c</sub> × (A<sub>c,V</sub> / A<sup>0</sup> <sub>c,V</sub>) × "
          "ψ<sub>s,V</sub> × ψ<sub>h,V</sub> × ψ<sub>a,V</sub> × ψ<sub>ec,V</sub> × ψ<sub>ucr,V</sub>",
          ""},
         {"", "= 18.00 kN", "T60045  (5.7)"},
         {"γ<sub>Mc</sub>", "= 1.50", FakeText<TextId::EuropeanTechnicalApproval>},
         {"V<sub>Rd,c</sub>", "= V<sub>Rk,c</sub> / γ<sub>Mc</sub>",
          FakeText<TextId::EuropeanTechnicalApproval>},
         {"V<sub>Rd,c</sub>", "= 12.00 kN", FakeText<TextId::EuropeanTechnicalApproval>}});
    // The hidden c2 block leaves its table empty.
    EXPECT_ROWS(Tables.EdgeC2, {});
    // The sign of a negative shear is printed as stored.
    EXPECT_EQ(RowsOf(Tables.EdgeC4)[0][1], "= -2.50 kN");
    EXPECT_TRUE(Visible("headlineBetonkantenbruch"));
    EXPECT_TRUE(Visible("masterBetonkantenbruchSumme"));
    EXPECT_EQ(MemoText("headlineBetonkantenbruch"), FakeText<TextId::TotalCapacityDueToConcreteEdgeFailure>);
    EXPECT_EQ(MemoText("textBetonkantenbruchSummeBezeichnung"), "β<sub>V</sub>");
    // Formula and value share one memo, joined by CR LF. 41.666 % prints as 41.67.
    EXPECT_EQ(MemoText("textBetonkantenbruchSummeWert"),
              " = V<sup>g</sup> <sub>Sd</sub> / V<sub>Rd,c</sub>\r\n = 41.67 %");
    EXPECT_EQ(MemoText("textBetonkantenbruchSummeAnmerkung"), "\r\nT20055");
}

TEST_F(TChecksFixture, NoShearHidesTheEdgesTheSumAndTheInteractionLine) {
    TErgebnis& r = *Doc->Results;
    r.SetSteelShearUtilisation(0);
    r.SetPryOutUtilisation(0);
    r.SetShearUtilisation(0);
    r.SetInteractionUtilisation(80);
    FillChecks(Ctx);
    for (const char* name :
         {"headerBetonkantenbruch_c1", "masterBetonkantenbruch_c1", "headerBetonkantenbruch_c2",
          "masterBetonkantenbruch_c2", "headerBetonkantenbruch_c3", "masterBetonkantenbruch_c3",
          "headerBetonkantenbruch_c4", "masterBetonkantenbruch_c4", "headlineBetonkantenbruch",
          "masterBetonkantenbruchSumme", "memoNachweiseZusammenfassung3"})
        EXPECT_FALSE(Visible(name)) << name;
    // Percentages print as ratios to 1: 80 % gives 0.80, and the zeroed shear gives 0.00.
    EXPECT_EQ(MemoText("memoNachweiseZusammenfassung1"), "β<sub>n</sub> = 0.80 <= 1");
    EXPECT_EQ(MemoText("memoNachweiseZusammenfassung2"), "β<sub>v</sub> = 0.00 <= 1");
}

TEST_F(TChecksFixture, VerdictBoxLines) {
    TErgebnis& r = *Doc->Results;
    // 101.5 prints 1.02 and fails. 100.5 prints 1.01 yet passes, because the pass rule rounds
    // halves to even. The third line compares their sum, 2.020, with 1.2.
    r.SetTensionUtilisation(101.5);
    r.SetShearUtilisation(100.5);
    r.SetInteractionUtilisation(180);
    FillChecks(Ctx);
    EXPECT_EQ(MemoText("textNachweiseZusammenfassung"), FakeText<TextId::TotalCapacityDueToInteraction>);
    EXPECT_EQ(MemoText("memoNachweiseZusammenfassung1"), "β<sub>n</sub> = 1.02 > 1");
    EXPECT_EQ(MemoText("memoNachweiseZusammenfassung2"), "β<sub>v</sub> = 1.01 <= 1");
    EXPECT_TRUE(Visible("memoNachweiseZusammenfassung3"));
    EXPECT_EQ(MemoText("memoNachweiseZusammenfassung3"),
              "β<sub>n</sub> + β<sub>v</sub> = 1.02 + 1.01 = 2.02 > 1.2"); // 1.015 + 1.005 = 2.020
}

// ---- interaction line -------------------------------------------------------------------------

TEST(ReportInteractionLine, FormsSignsAndLocale) {
    // Same expression as the fixture's stored interaction value.
    const double power = (std::pow(0.8, 1.5) + std::pow(0.5, 1.5)) * 100.0; // as the calculation stores it
    // Expected forms: α = 2.0 when the steel utilisations equal β_n and β_v, where a non-zero
    // lever-arm value stands in for the shear one. α = 1.5 when the stored interaction equals the
    // power sum, even a few ulps off. Otherwise the linear sum is compared with 1.2. The
    // comparison sign follows the stored interaction, so 99 gives "<=" despite 1.50. Zero or NaN β
    // values give an empty line.
    const struct {
        const char* Name;
        char Separator;
        double BetaN, BetaV, I, Steel, SteelShear, LeverArm;
        const char* Line;
    } cases[] = {
        {"steel governs both", '.', 60, 30, 45, 60, 30, 0,
         "(β<sub>n</sub>)<sup>α</sup> + (β<sub>v</sub>)<sup>α</sup> = 0.60<sup>2.0</sup> + "
         "0.30<sup>2.0</sup> = "
         "0.45 <= 1"},
        {"steel with lever arm governs both", ',', 60, 30, 45, 60, 10, 30,
         "(β<sub>n</sub>)<sup>α</sup> + (β<sub>v</sub>)<sup>α</sup> = 0,60<sup>2,0</sup> + "
         "0,30<sup>2,0</sup> = "
         "0,45 <= 1"},
        {"power rule", '.', 80, 50, power, 60, 50, 0,
         "(β<sub>n</sub>)<sup>α</sup> + (β<sub>v</sub>)<sup>α</sup> = 0.80<sup>1.5</sup> + "
         "0.50<sup>1.5</sup> = "
         "1.07 > 1"},
        {"power rule off in the last bits", '.', 80, 50, power * (1 + 4e-16), 60, 50, 0,
         "(β<sub>n</sub>)<sup>α</sup> + (β<sub>v</sub>)<sup>α</sup> = 0.80<sup>1.5</sup> + "
         "0.50<sup>1.5</sup> = "
         "1.07 > 1"},
        {"linear rule", '.', 80, 70, 125, 60, 50, 0,
         "β<sub>n</sub> + β<sub>v</sub> = 0.80 + 0.70 = 1.50 > 1.2"},
        {"linear rule, German", ',', 80, 70, 125, 60, 50, 0,
         "β<sub>n</sub> + β<sub>v</sub> = 0,80 + 0,70 = 1,50 > 1,2"},
        {"sign from the stored value", '.', 80, 70, 99, 60, 50, 0,
         "β<sub>n</sub> + β<sub>v</sub> = 0.80 + 0.70 = 1.50 <= 1.2"},
        {"stored 100.5 passes", '.', 60, 30, 100.5, 60, 30, 0,
         "(β<sub>n</sub>)<sup>α</sup> + (β<sub>v</sub>)<sup>α</sup> = 0.60<sup>2.0</sup> + "
         "0.30<sup>2.0</sup> = "
         "1.01 <= 1"},
        {"no tension", '.', 0, 90, 90, 0, 90, 0, ""},
        {"no shear", '.', 90, 0, 90, 90, 0, 0, ""},
        {"not a number", '.', NaN, 50, 50, 0, 50, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TLocaleGuard locale(c.Separator);
        EXPECT_EQ(Utf8(ComposeInteractionLine(c.BetaN, c.BetaV, c.I, c.Steel, c.SteelShear, c.LeverArm)),
                  c.Line);
    }
}

// ---- results not current ----------------------------------------------------------------------

TEST_F(TChecksFixture, ResultsNotCurrentPrintNoValueAndNoVerdict) {
    // Edge c1 is near and loaded in shear, so its block would show if the results were current.
    Doc->Geometry->SetEdgeDistanceLeft(100);
    Doc->Results->SetEdge1VSd(5000);
    // Two states without current results: a selected record with SelectedCaseOk false, and no
    // record with SelectedCaseOk true. Both empty every table and verdict and hide the edge and
    // interaction blocks. The compact form keeps its labels but prints no values.
    for (bool selected : {true, false}) {
        SCOPED_TRACE(selected);
        Doc->SelectedCaseOk = !selected;
        Ctx.Record = selected ? Rec : nullptr;
        Doc->Settings->SetCompactPrintout(false);
        FillChecks(Ctx);
        for (TReportTable* t :
             {&Tables.SteelTension, &Tables.Pullout, &Tables.Cone, &Tables.Splitting, &Tables.SteelShear,
              &Tables.Pryout, &Tables.EdgeC1, &Tables.EdgeC2, &Tables.EdgeC3, &Tables.EdgeC4})
            EXPECT_ROWS(*t, {});
        for (const char* name :
             {"headerBetonkantenbruch_c1", "masterBetonkantenbruch_c1", "headlineBetonkantenbruch",
              "masterBetonkantenbruchSumme", "memoNachweiseZusammenfassung3"})
            EXPECT_FALSE(Visible(name)) << name;
        EXPECT_EQ(MemoText("memoNachweiseZusammenfassung1"), "");
        EXPECT_EQ(MemoText("memoNachweiseZusammenfassung2"), "");
        EXPECT_EQ(MemoText("textDuebelZulaessigJaNein"), "");

        Doc->Settings->SetCompactPrintout(true);
        FillChecks(Ctx);
        EXPECT_EQ(MemoText("MemoNachweisShortStahlversagen"), FakeText<TextId::TotalCapacityDueToSteel>);
        EXPECT_EQ(MemoText("MemoNachweisShortAStahlversagen"), "");
        EXPECT_EQ(MemoText("MemoNachweisShortAInteraktion"), "");
        EXPECT_EQ(MemoText("textDuebelZulaessigJaNeinShort"), "");
    }
}

} // namespace

namespace {

// The whole fill with no anchor selected: the input blocks print, the anchor, article and result
// blocks stay empty, and no verdict is printed.
TEST_F(TChecksFixture, WholeReportWithoutSelectedAnchor) {
    // One anchor at (0, 0) in the layout but no record selected. The input tables still fill (the
    // lower bounds are loose counts), the anchor-dependent ones stay empty, and the report still
    // prepares pages.
    Ctx.Record = nullptr;
    Doc->SelectedAnchor = nullptr;
    Doc->AnchorList->AddAnchor({0, 0});
    FillReport(Ctx, DefaultReportFillSteps());
    EXPECT_ROWS(Tables.AnchorData, {});
    EXPECT_ROWS(Tables.ArticleData, {});
    EXPECT_EQ(Tables.AnchorForces.RowCount, 0);
    EXPECT_ROWS(Tables.PlateThickness, {});
    EXPECT_ROWS(Tables.SteelTension, {});
    EXPECT_ROWS(Tables.Pryout, {});
    EXPECT_GT(Tables.Geometry.RowCount, 20);
    EXPECT_GT(Tables.Loads.RowCount, 6);
    EXPECT_GT(Tables.Notes.RowCount, 9);
    EXPECT_EQ(MemoText("textDuebelZulaessigJaNein"), "");
    EXPECT_FALSE(Visible("memoNachweiseZusammenfassung3"));
    ASSERT_TRUE(Report->PrepareReport());
    EXPECT_GT(Report->PreparedPageCount(), 0);
}

// With a decimal comma every number the fillers print takes it: the values and the numbers of
// the formulas beside them. Only the equation references of the remarks keep their points.
TEST_F(TChecksFixture, EveryPrintedNumberTakesTheLocaleDecimalSeparator) {
    // A decimal comma for the whole fill. The annex text becomes "Eq", so the reference regex can
    // strip equation citations such as "Eq (5.2a)" before each item is searched for a point
    // between digits. The report date is switched off so no date is printed.
    TLocaleGuard german(',');
    FakeTexts.Overrides[TextId::ETAGAnnexC] = u"Eq";
    Doc->ProjectData->SetReportDateMode(ReportDateNone);
    TGeometrie& g = *Doc->Geometry;
    // Lever arm 12 mm unclamped, a 14.5 mm plate and a 5 mm layer make the anchor-bending formula
    // print. It is checked below together with its decimal commas.
    g.SetLeverArm(12);
    g.SetClamped(false);
    g.SetPlateThickness(14.5);
    g.SetLayerThickness(5);
    FillReport(Ctx, DefaultReportFillSteps());
    ASSERT_TRUE(Report->PrepareReport());
    const QRegularExpression reference("Eq +\\(?[0-9.]+[a-z]?\\)?");
    const QRegularExpression pointNumber("[0-9]\\.[0-9]");
    QStringList printed;
    for (const TfrxPreparedPage& page : Report->PreparedPages().Pages)
        for (const TfrxPreparedItem& item : page.Items) {
            QString text = item.PlainText;
            text.remove(reference);
            EXPECT_FALSE(text.contains(pointNumber))
                << item.Name.toStdString() << ": " << Utf8(item.PlainText.toStdU16String());
            printed << item.PlainText;
        }
    // The formulas of the anchor bending and of the concrete cone were printed.
    const QString all = printed.join('\n');
    EXPECT_TRUE(all.contains(QString::fromUtf8("= 5 mm + 0,5 × 15 mm + 0,5 × 14 mm"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QString::fromUtf8("= 7,2 × √f"))) << all.toStdString();
}

// Each fill step returns without output when the context lacks a project or tables. With tables
// alone, SteelTension keeps RowCount 1.
TEST(ReportFillers, DoNothingWithoutProjectOrTables) {
    TReportContext empty;
    for (const auto& step : DefaultReportFillSteps().Input) step(empty);
    for (const auto& step : DefaultReportFillSteps().Results) step(empty);
    TReportTables tables;
    empty.Tables = &tables;
    for (const auto& step : DefaultReportFillSteps().Results) step(empty);
    EXPECT_EQ(tables.SteelTension.RowCount, 1); // untouched
}

} // namespace
