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
#include "project/InstallationRecord.h"
#include "project/LayoutCodes.h"
#include "project/ProjectDocument.h"
#include "project/ResultIds.h"
#include "project/ResultRows.h"
#include "tests/app/core/FakeCalcState.h"
#include "tests/languages/DamagedLibraries.h"
#include "tests/support/BuiltProgram.h"
#include "tests/support/CandidateFilters.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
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
    TBuiltProgram Program;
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
    // Ticks only the first count records that pass the pre-check: a short run.
    int TickPassing(int count) {
        int ticked = 0;
        for (int32_t i = 0; i < Nav->Anchors().Count(); ++i) {
            TUniversalObject* rec = Nav->Anchors().Items(i);
            const bool tick = ticked < count && CheckAnchorLayout(Doc, *Nav, rec).Passed;
            SetAnchorInList(rec, tick);
            ticked += tick;
        }
        return ticked;
    }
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

// Each case carries the values its anchor writes before it is handed over: the concrete
// class's values (for C30/37: modulus 32000 N/mm², f_ck,cube 37 N/mm², the record's psi_c, at
// least 1) and the lever arm (with anchor bending considered: the layer plus half the plate
// thickness, rounded up to whole millimetres, when an article takes plate and layer; else 0).
// The project starts with other values in their places.
TEST_F(CalcCandidatesTest, EachCaseCarriesItsAnchorsConcreteValuesAndLeverArm) {
    const int candidates = TickAll();
    TMaterial& material = *Doc.Material;
    material.SetConcreteClass("C30/37");
    material.SetConcreteModulus(-1);
    material.SetCubeStrength(-1);
    material.SetPulloutPsiC(-1);
    material.SetConePsiC(-1);
    TGeometrie& geometry = *Doc.Geometry;
    geometry.SetPlateThickness(9.2); // 10 mm
    geometry.SetLayerThickness(4);
    geometry.SetConsiderAnchorBending(true);
    geometry.SetLeverArm(777);
    ASSERT_EQ(BuildCandidateResults(Doc, *Nav), candidates);
    int cases = 0, withArm = 0;
    for (int32_t i = 0; i < Doc.ResultList->Count(); ++i) {
        const TUniversalObject& result = *Doc.ResultList->Items(i);
        const TUniversalObject* caseObject = ResultCaseObject(result);
        if (caseObject == nullptr) continue;
        const TUniversalObject* rec = ResultRecordCopy(result);
        SCOPED_TRACE(result.Name);
        TUniversalList* list = const_cast<TUniversalObject*>(caseObject)->ChildList();
        ASSERT_NE(list, nullptr);
        TMaterial m(list);
        TGeometrie g(list);
        ASSERT_TRUE(m.Bind(list));
        ASSERT_TRUE(g.Bind(list));
        int32_t modulus = 0;
        ASSERT_TRUE(m.Object()->GetLongInt(TMaterial::IdConcreteModulus, modulus));
        EXPECT_EQ(modulus, 32000);
        EXPECT_EQ(m.GetCubeStrength(), 37.0);
        EXPECT_EQ(m.GetPulloutPsiC(), std::max(1.0, GetPulloutPsiC(rec, ccC30_37)));
        EXPECT_EQ(m.GetConePsiC(), std::max(1.0, GetConePsiC(rec, ccC30_37)));
        const bool fits = FindArticleForFixtureThickness(rec, 10 + 4) != nullptr;
        EXPECT_EQ(g.GetLeverArm(), fits ? 4 + 10 / 2 : 0);
        withArm += fits;
        ++cases;
    }
    EXPECT_GT(cases, 0);
    EXPECT_GT(withArm, 0);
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
            EXPECT_EQ(row.Texts[6], u"T60015 (Quelvo_EURO.so)"); // the missing library, not the fastening
        }
    }
}

// A case the design library refuses for what it holds (here a result object that keeps the
// governing tension as text, so that value could not be stored) is reported as invalid
// input, not as a library that failed to start.
TEST_F(CalcCandidatesTest, ACaseRefusedForItsDataSaysSo) {
    const int candidates = TickAll();
    TUniversalObject* results = Doc.Results->Object();
    ASSERT_NE(results, nullptr);
    results->ShortProps()->Clear();
    results->SetText("0", ResultId::MaxAnchorTension);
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

namespace {

// A library folder of its own with copies of both built libraries.
struct TLibraryFolder {
    fs::path Path;
    TLibraryFolder() {
        std::string pattern = (fs::temp_directory_path() / "quelvo_calclibs_XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) return;
        Path = pattern;
        for (const char* name : {kAnchorForceLibrary, kDesignLibrary})
            fs::copy_file(kLibraries + name, Path / name);
    }
    ~TLibraryFolder() {
        std::error_code ec;
        if (!Path.empty()) fs::remove_all(Path, ec);
    }
    std::string Folder() const { return Path.string() + "/"; }
};

} // namespace

// A calculation library damaged, swapped with the other one or cut short: the run ends with the
// initialisation error and a reason that names the file, and no candidate counts as calculated.
// Each row runs in a child process, so that a library that takes the program down fails its row.
TEST_F(CalcCandidatesTest, ADamagedOrSwappedLibraryIsRefusedWithItsReason) {
    namespace dl = damaged_libraries;
    const auto built = [](const char* name) { return fs::path(kLibraries + name); };
    const auto copyOver = [built](const char* from, const char* to) {
        return [=](const fs::path& folder) {
            return fs::copy_file(built(from), folder / to, fs::copy_options::overwrite_existing);
        };
    };
    struct TRow {
        const char* what;
        const char* refused; // the library the reason names
        std::function<bool(const fs::path& folder)> damage;
    };
    const TRow rows[] = {
        {"the design library's middle overwritten", kDesignLibrary,
         [&](const fs::path& f) { return dl::MiddleOverwritten(built(kDesignLibrary), f / kDesignLibrary); }},
        {"the anchor-force library's middle overwritten", kAnchorForceLibrary,
         [&](const fs::path& f) {
             return dl::MiddleOverwritten(built(kAnchorForceLibrary), f / kAnchorForceLibrary);
         }},
        {"the design library copied over the anchor-force library", kAnchorForceLibrary,
         copyOver(kDesignLibrary, kAnchorForceLibrary)},
        {"the anchor-force library copied over the design library", kDesignLibrary,
         copyOver(kAnchorForceLibrary, kDesignLibrary)},
        {"one bit of the design library's constant data flipped", kDesignLibrary,
         [&](const fs::path& f) { return dl::TextBitFlipped(built(kDesignLibrary), f / kDesignLibrary); }},
        {"the design library cut short", kDesignLibrary,
         [&](const fs::path& f) { return dl::CutShort(built(kDesignLibrary), f / kDesignLibrary, 4096); }},
    };
    ASSERT_EQ(TickPassing(2), 2);
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.what);
        TLibraryFolder libraries;
        ASSERT_FALSE(libraries.Path.empty());
        ASSERT_TRUE(row.damage(libraries.Path));
        BuildCandidateResults(Doc, *Nav);
        dl::ExpectSurvives([&] {
            std::string failures;
            const TCalcRunOutcome o = CalcWithDlls(true, *Doc.ResultList, {}, libraries.Folder());
            if (o.Result != CalcInitError) failures += "the result is " + std::to_string(o.Result) + "\n";
            for (const TCalcObjectOutcome& object : o.Objects)
                if (object.Calculated() || object.DesignRun) failures += "a candidate was calculated\n";
            if (o.Fault.English().find(row.refused) == std::string::npos || o.FaultLibrary != row.refused)
                failures += "the reason is \"" + o.Fault.English() + "\" (" + o.FaultLibrary + ")\n";
            return failures;
        });
    }
}

// The design library cut short while a run uses it, then copied back (what replacing it in place
// does): the run goes on from the copy checked at its start, the next run refuses the cut file
// with its reason, and the run after the copy calculates again. In a child process, so that a
// fault fails the test.
TEST_F(CalcCandidatesTest, ALibraryReplacedWhileARunUsesItCannotReachTheRun) {
    const int candidates = TickPassing(2);
    ASSERT_EQ(candidates, 2);
    TLibraryFolder libraries;
    ASSERT_FALSE(libraries.Path.empty());
    const fs::path design = libraries.Path / kDesignLibrary;
    damaged_libraries::ExpectSurvives([&] {
        std::string failures;
        int progress = 0;
        BuildCandidateResults(Doc, *Nav);
        // After the design library's first candidate.
        const TCalcRunOutcome during = CalcWithDlls(
            true, *Doc.ResultList,
            [&] {
                if (++progress == candidates + 1) fs::resize_file(design, 4096);
            },
            libraries.Folder());
        if (during.Result != 0 || !during.AllCalculated()) failures += "the run did not complete\n";
        // The next run loads the bytes checked before, never the cut file.
        BuildCandidateResults(Doc, *Nav);
        const TCalcRunOutcome cut = CalcWithDlls(true, *Doc.ResultList, {}, libraries.Folder());
        if (cut.Result != 0 || !cut.AllCalculated())
            failures +=
                "the checked library did not run after its file was cut: " + cut.Fault.English() + "\n";
        fs::copy_file(kLibraries + kDesignLibrary, design, fs::copy_options::overwrite_existing);
        BuildCandidateResults(Doc, *Nav);
        const TCalcRunOutcome after = CalcWithDlls(true, *Doc.ResultList, {}, libraries.Folder());
        if (after.Result != 0 || !after.AllCalculated()) failures += "the restored library does not run\n";
        return failures;
    });
}

// The anchor-force library installed under the design library's name, with a record regenerated
// over that installation (so its line matches): the library is refused as the library it is, the
// run ends, and no candidate and not the selected anchor gets a verdict.
TEST_F(CalcCandidatesTest, AMistakenInstallationWithAMatchingRecordGivesNoVerdict) {
    ASSERT_EQ(TickPassing(2), 2);
    TLibraryFolder libraries;
    ASSERT_FALSE(libraries.Path.empty());
    fs::copy_file(kLibraries + kAnchorForceLibrary, libraries.Path / kDesignLibrary,
                  fs::copy_options::overwrite_existing);
    const fs::path bin = libraries.Path / "bin";
    fs::create_directories(bin);
    for (const char* name : {kAnchorForceLibrary, kDesignLibrary})
        ASSERT_TRUE(damaged_libraries::RecordAs(bin / kInstallationRecordName, libraries.Path / name, name));
    Win::TPlatformLocations locations;
    locations.ProgramFile = bin / "QuelvoHelmquad";
    const TPlatformLocationsGuard guard(locations);

    BuildCandidateResults(Doc, *Nav);
    const TCalcRunOutcome o = CalcWithDlls(true, *Doc.ResultList, {}, libraries.Folder());
    EXPECT_EQ(o.Result, CalcInitError);
    EXPECT_EQ(o.FaultLibrary, kDesignLibrary);
    EXPECT_NE(o.Fault.English().find(std::string("It is ") + kAnchorForceLibrary), std::string::npos)
        << o.Fault.English();
    TRowTextSource texts;
    texts.Text = TestText;
    const std::vector<TOverviewRow> rows = BuildOverviewRows(Doc, *Nav, &o, texts);
    ASSERT_EQ(rows.size(), 2u);
    for (const TOverviewRow& row : rows) {
        EXPECT_FALSE(row.Acceptable);
        EXPECT_FALSE(row.HasResult);
        EXPECT_EQ(row.Texts[5], u"-");
    }

    for (int32_t i = 0; i < Nav->Anchors().Count() && Doc.SelectedAnchor == nullptr; ++i)
        if (IsAnchorInList(Nav->Anchors().Items(i))) Doc.SelectedAnchor = Nav->Anchors().Items(i);
    ASSERT_NE(Doc.SelectedAnchor, nullptr);
    const TSelectedCalcResult selected = CalculateSelectedAnchorCase(Doc, libraries.Folder());
    EXPECT_FALSE(selected.Ok);
    EXPECT_EQ(selected.FaultLibrary, kDesignLibrary);
}

// A design library that answers 0 for the selected anchor's case but writes none of the results
// a verdict is judged by leaves the anchor without a verdict, however well the project's results
// looked before, and the fault says so, naming the library.
TEST_F(CalcCandidatesTest, TheSelectedAnchorAnsweredWithoutResultsGetsNoVerdict) {
    for (int32_t i = 0; i < Nav->Anchors().Count() && Doc.SelectedAnchor == nullptr; ++i)
        if (CheckAnchorLayout(Doc, *Nav, Nav->Anchors().Items(i)).Passed)
            Doc.SelectedAnchor = Nav->Anchors().Items(i);
    ASSERT_NE(Doc.SelectedAnchor, nullptr);
    UpdateLeverArm(*Doc.Geometry, Doc.SelectedAnchor);
    ApplyConcreteClass(*Doc.Material, Doc.SelectedAnchor);
    ASSERT_TRUE(CalculateSelectedAnchorCase(Doc, kLibraries).Ok); // the results of a calculated case

    // The stand-in design library echoes the tree it is given (FakeCalcLibrary.cpp).
    TLibraryFolder libraries;
    ASSERT_FALSE(libraries.Path.empty());
    fs::copy_file(FAKE_DESIGN_LIBRARY, libraries.Path / kDesignLibrary, fs::copy_options::overwrite_existing);
    const fs::path bin = libraries.Path / "bin";
    fs::create_directories(bin);
    for (const char* name : {kAnchorForceLibrary, kDesignLibrary})
        ASSERT_TRUE(damaged_libraries::RecordAs(bin / kInstallationRecordName, libraries.Path / name, name));
    Win::TPlatformLocations locations;
    locations.ProgramFile = bin / "QuelvoHelmquad";
    const TPlatformLocationsGuard guard(locations);
    FakeCalcStates[FakeDesign] = TFakeCalcState{};

    const TSelectedCalcResult r = CalculateSelectedAnchorCase(Doc, libraries.Folder());
    EXPECT_EQ(FakeCalcStates[FakeDesign].Calls, 1);
    EXPECT_EQ(r.Result, 0);
    EXPECT_TRUE(r.Calculated);
    EXPECT_TRUE(r.CaseReturned);
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Fault, TCause(CauseText::NoResultsWritten, {kDesignLibrary}));
    EXPECT_EQ(r.Fault.English(),
              std::string(kDesignLibrary) + " answered without writing the results of the checks.");
    EXPECT_EQ(r.FaultLibrary, kDesignLibrary);
    // The status line's words for it, in the language of the texts.
    EXPECT_EQ(CalcFailureLine(r.Result, r.FaultLibrary, r.Fault, TestText), u"T60015 (T80030)");
}
