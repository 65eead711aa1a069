// The calculation of all candidates and of the selected anchor on the sample installation,
// with the installed anchor-force and design libraries.
#include "app/core/CalcCandidates.h"

#include "app/core/AnchorFilter.h"
#include "calc/QuelvoCalc.h"
#include "dataobjects/UniObject.h"
#include "project/AnchorRecord.h"
#include "project/CalcExchangeTree.h"
#include "project/DatenformatErgebnis.h"
#include "project/Extini_nav.h"
#include "project/LayoutCodes.h"
#include "project/ProjectDocument.h"
#include "project/ResultRows.h"
#include "tests/support/CandidateFilters.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <string>

using namespace quelvo::app;
namespace fs = std::filesystem;

namespace {

const std::string kShared = QUELVO_SHARED_DIR;
const std::string kLibraries = kShared + "/DLL/";

std::u16string TestText(int32_t id) {
    const std::string s = "T" + std::to_string(id);
    return std::u16string(s.begin(), s.end());
}

class CalcCandidatesTest : public ::testing::Test {
protected:
    std::unique_ptr<TExNav> Nav;
    TParameters Doc;

    void SetUp() override {
        UniErrorsAsMessages = false;
        Nav = std::make_unique<TExNav>(kShared + "/data/", TestText);
        UniErrorsAsMessages = true;
        ASSERT_GT(Nav->Anchors().Count(), 0);
        test::ShowEveryAnchor(*Doc.ProjectData);
        Doc.Loads->SetPermanentN(10000);
        Doc.Loads->SetVariableVy(5000);
        Doc.Loads->SetVariableMy(1000000);
        Doc.UpdateMaxValues();
        GenerateAnchorLayout(*Doc.Geometry, *Doc.AnchorList);
    }
    // Ticks every record the filters show, as the anchor list writes 59.
    int TickAll() { return test::TickShownAnchors(*Nav, Doc); }
};

TEST_F(CalcCandidatesTest, EveryTickedAnchorGetsAResultObjectAndIsCalculated) {
    const int candidates = TickAll();
    ASSERT_GT(candidates, 1);
    ASSERT_EQ(BuildCandidateResults(Doc, *Nav), candidates);
    int passed = 0, failed = 0;
    int32_t previousIndex = -1;
    for (int32_t i = 0; i < Doc.ResultList->Count(); ++i) {
        const TUniversalObject& r = *Doc.ResultList->Items(i);
        const TUniversalObject* rec = ResultRecordCopy(r);
        ASSERT_NE(rec, nullptr);
        EXPECT_EQ(rec->Id, r.Id);
        // Catalogue order, the catalogue index in the name.
        const int32_t index = std::stoi(r.Name.substr(std::string("ErgebnisObj ").size()));
        EXPECT_GT(index, previousIndex);
        previousIndex = index;
        EXPECT_EQ(Nav->Anchors().Items(index)->Id, r.Id);
        const bool pre = CheckAnchorLayout(Doc, *Nav, Nav->Anchors().Items(index)).Passed;
        EXPECT_EQ(HasCaseGroup(r), pre);
        EXPECT_EQ(ResultErrorObject(r) != nullptr, !pre);
        if (pre)
            ++passed;
        else
            ++failed;
    }
    EXPECT_GT(passed, 0);

    int progress = 0;
    const TCalcRunOutcome outcome = CalcWithDlls(
        true, *Doc.ResultList, [&] { ++progress; }, kLibraries);
    EXPECT_EQ(outcome.Result, 0);
    EXPECT_EQ(progress, 2 * candidates);
    EXPECT_TRUE(outcome.AllCalculated());

    TRowTextSource texts;
    texts.Text = TestText;
    const std::vector<TOverviewRow> rows = BuildOverviewRows(Doc, *Nav, &outcome, texts);
    ASSERT_EQ(static_cast<int>(rows.size()), candidates);
    int withResult = 0;
    for (const TOverviewRow& row : rows) {
        if (row.HasResult) {
            ++withResult;
            ASSERT_TRUE(ParseNumber(row.Texts[5]).has_value())
                << std::string(row.Texts[5].begin(), row.Texts[5].end());
            EXPECT_GT(*ParseNumber(row.Texts[5]), 0.0);
            EXPECT_EQ(row.Texts[6], row.Acceptable ? u"T50032" : u"T50033");
        } else if (row.Texts[5] == u" - ") {
            EXPECT_FALSE(row.Messages.empty());
        }
    }
    EXPECT_GT(withResult, 0);
}

TEST_F(CalcCandidatesTest, WithoutTheDesignLibraryEveryCandidateIsMarkedNotCalculated) {
    std::string pattern = (fs::temp_directory_path() / "quelvo_calcrun_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path folder = pattern;
    fs::copy_file(kLibraries + "Quelvo_SK.so", folder / "Quelvo_SK.so");
    const int candidates = TickAll();
    BuildCandidateResults(Doc, *Nav);
    const TCalcRunOutcome outcome = CalcWithDlls(true, *Doc.ResultList, {}, folder.string() + "/");
    fs::remove_all(folder);
    EXPECT_EQ(outcome.Result, CalcInitError);
    EXPECT_FALSE(outcome.AllCalculated());
    TRowTextSource texts;
    texts.Text = TestText;
    const std::vector<TOverviewRow> rows = BuildOverviewRows(Doc, *Nav, &outcome, texts);
    ASSERT_EQ(static_cast<int>(rows.size()), candidates);
    for (const TOverviewRow& row : rows) {
        EXPECT_FALSE(row.Acceptable);
        EXPECT_FALSE(row.HasResult);
        if (row.Texts[5] != u" - ") { // pre-check failures keep their own rows
            EXPECT_EQ(row.Texts[5], u"-");
            EXPECT_EQ(row.Texts[6], u"T60015 T200035");
        }
    }
}

// A case the design library refuses for what it holds (here a result object that keeps the
// governing utilisation as text, so the result could not be stored) is reported as invalid
// input, not as a library that failed to start.
TEST_F(CalcCandidatesTest, ACaseRefusedForItsDataSaysSo) {
    const int candidates = TickAll();
    TUniversalObject* results = Doc.Results->Object();
    ASSERT_NE(results, nullptr);
    results->ShortProps()->Clear();
    results->SetText("0", TErgebnis::IdMaxUtilisation);
    ASSERT_EQ(BuildCandidateResults(Doc, *Nav), candidates);
    const TCalcRunOutcome outcome = CalcWithDlls(true, *Doc.ResultList, {}, kLibraries);
    EXPECT_EQ(outcome.Result, CalcInputInvalid);
    EXPECT_FALSE(outcome.AllCalculated());
    TRowTextSource texts;
    texts.Text = TestText;
    int refused = 0;
    for (const TOverviewRow& row : BuildOverviewRows(Doc, *Nav, &outcome, texts)) {
        EXPECT_FALSE(row.Acceptable);
        if (row.Texts[5] == u" - ") continue; // a pre-check failure keeps its own row
        EXPECT_EQ(row.Texts[6], u"T60004 T200035");
        ++refused;
    }
    EXPECT_GT(refused, 0);

    // The selected anchor alike.
    for (int32_t i = 0; i < Nav->Anchors().Count() && Doc.SelectedAnchor == nullptr; ++i)
        if (CheckAnchorLayout(Doc, *Nav, Nav->Anchors().Items(i)).Passed)
            Doc.SelectedAnchor = Nav->Anchors().Items(i);
    ASSERT_NE(Doc.SelectedAnchor, nullptr);
    const TSelectedCalcResult r = CalculateSelectedAnchorCase(Doc, kLibraries);
    EXPECT_EQ(r.Result, CalcInputInvalid);
    EXPECT_FALSE(r.Ok);
    Doc.SelectedAnchor = nullptr;
}

TEST_F(CalcCandidatesTest, NoAnchorTickedGivesAnEmptyRun) {
    for (int32_t i = 0; i < Nav->Anchors().Count(); ++i) SetAnchorInList(Nav->Anchors().Items(i), false);
    EXPECT_EQ(BuildCandidateResults(Doc, *Nav), 0);
    EXPECT_EQ(CalcWithDlls(true, *Doc.ResultList, {}, kLibraries).Result, 0);
}

TEST_F(CalcCandidatesTest, TheSelectedAnchorIsCalculatedAndReplacesTheProject) {
    const TUniversalObject* passing = nullptr;
    const TUniversalObject* failing = nullptr;
    for (int32_t i = 0; i < Nav->Anchors().Count(); ++i) {
        const TLayoutCheckResult c = CheckAnchorLayout(Doc, *Nav, Nav->Anchors().Items(i));
        if (c.Passed && !passing) passing = Nav->Anchors().Items(i);
        if (!c.Passed && !failing) {
            failing = Nav->Anchors().Items(i);
            EXPECT_FALSE(c.Message.empty());
        }
    }
    ASSERT_NE(passing, nullptr);
    Doc.SelectedAnchor = const_cast<TUniversalObject*>(passing);
    UpdateLeverArm(*Doc.Geometry, passing);
    ApplyConcreteClass(*Doc.Material, passing);
    // A stale error mark of an earlier case does not stop the calculation.
    Doc.Results->SetErrorText(u"; old");
    Doc.Results->SetErrorTextId(60014);
    const TSelectedCalcResult r = CalculateSelectedAnchorCase(Doc, kLibraries);
    EXPECT_EQ(r.Result, 0);
    EXPECT_TRUE(r.CaseReturned);
    EXPECT_TRUE(r.Calculated);
    EXPECT_TRUE(r.Ok);
    EXPECT_EQ(Doc.Results->GetErrorTextId(), 0);
    EXPECT_GT(Doc.Results->GetMaxUtilisation(), 0.0);
    EXPECT_TRUE(std::isfinite(Doc.Results->GetMaxUtilisation()));

    // A missing design library: not ok, the project keeps a case.
    const TSelectedCalcResult missing = CalculateSelectedAnchorCase(Doc, std::string("/nonexistent/"));
    EXPECT_EQ(missing.Result, CalcInitError);
    EXPECT_FALSE(missing.Ok);

    Doc.SelectedAnchor = nullptr;
    EXPECT_FALSE(CalculateSelectedAnchorCase(Doc, kLibraries).Ok);
}

} // namespace
