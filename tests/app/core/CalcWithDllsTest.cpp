// The calculation driver over small stand-in libraries: which library runs, the result code,
// the progress calls, what each object keeps after a failure, and the per-object outcome.
#include "app/core/Berechne_mit_dlls.h"

#include "dataobjects/UniObject.h"
#include "tests/app/core/FakeCalcState.h"
#include "tests/languages/DamagedLibraries.h"
#include "tests/support/CalcExchangeTrees.h"
#include "tests/support/FailureLogCapture.h"
#include "tests/support/PlatformLocationsGuard.h"

#include "project/InstallationRecord.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace quelvo::app;
namespace fs = std::filesystem;

// Exported with C linkage and default visibility, so the array is visible outside this executable
// under its plain name. It has one slot per TFakeRole, and TFake::State picks the slot by Role.
extern "C" __attribute__((visibility("default"))) TFakeCalcState FakeCalcStates[2];
TFakeCalcState FakeCalcStates[2];

namespace {

constexpr int32_t FakeThrow = 1000001;
constexpr int32_t FakeGarbage = 1000002;
constexpr int32_t FakeAppend = 1000003;

// One installed stand-in library: its script and counter are those of the instance the driver
// loads.
struct TFake {
    // The role selects the shared state slot, so two TFake copies with the same role read and
    // write the same script and counters.
    TFakeRole Role = FakeForces;
    TFakeCalcState& State() const { return FakeCalcStates[Role]; }
    void Script(std::vector<int32_t> actions) const {
        State().Script = std::move(actions);
        // Calls is reset here but is never reset between runs. Two runs of the same install
        // therefore add up, as the checked-bytes test relies on.
        State().Calls = 0;
        // Because Reply is cleared here, a test that sets a reply must call Script first and Reply
        // afterwards.
        State().Reply.clear();
    }
    void Reply(const std::vector<uint8_t>& bytes) const { State().Reply = bytes; }
    int32_t Calls() const { return State().Calls; }
    int64_t SeenSize() const { return State().SeenSize; }
};

// A library folder and, beside a program file of its own, the installation record that lists
// the libraries installed there.
class CalcWithDllsTest : public ::testing::Test {
protected:
    // The temporary root. Libraries go directly in it, while the program file and the installation
    // record live in its bin subfolder.
    fs::path Folder;
    TFake Forces{FakeForces}, Design{FakeDesign};
    TUniversalList List;
    // Counts each progress callback. A clean run adds one per object for each library that runs.
    int Progress = 0;
    // Held in an optional so TearDown can end the guard before the folder is removed. SetUp can
    // then set it up again when a test repeats TearDown and SetUp for each row.
    std::optional<TPlatformLocationsGuard> Locations;

    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "quelvo_calcdrv_XXXXXX").string();
        // mkdtemp replaces the trailing XXXXXX in place, so pattern holds the created folder's
        // path afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        Folder = pattern;
        fs::create_directories(Folder / "bin");
        Win::TPlatformLocations locations;
        // The record is looked up beside this program file, so Record() resolves into bin rather
        // than the library folder.
        locations.ProgramFile = Folder / "bin" / "QuelvoHelmquad";
        Locations.emplace(locations);
        // The states are globals that survive between tests and rows. Resetting them here clears
        // scripts, counters, replies and any Cause pointer.
        for (TFakeCalcState& state : FakeCalcStates) state = TFakeCalcState{};
    }
    void TearDown() override {
        // The guard is ended before the folder is deleted.
        Locations.reset();
        fs::remove_all(Folder);
    }
    fs::path Record() const { return Folder / "bin" / kInstallationRecordName; }
    // Copies the stand-in of the library's role (or the one without calc) under the library's
    // name and records it there, as the build records the libraries it links.
    TFake Install(const char* name, bool withCalc = true) {
        const bool forces = std::string(name) == kAnchorForceLibrary;
        const fs::path target = Folder / name;
        fs::copy_file(!withCalc ? (forces ? FAKE_NOCALC_LIBRARY : FAKE_NOCALC_DESIGN_LIBRARY)
                      : forces  ? FAKE_FORCES_LIBRARY
                                : FAKE_DESIGN_LIBRARY,
                      target, fs::copy_options::overwrite_existing);
        // EXPECT rather than ASSERT, because a failed ASSERT can only return from a void function.
        // The record entry ties these bytes to the name.
        EXPECT_TRUE(damaged_libraries::RecordAs(Record(), target, name));
        TFake fake{forces ? FakeForces : FakeDesign};
        // Clears the script, counter and reply of the slot. The fake therefore starts each install
        // answering 0 with no reply.
        fake.Script({});
        return fake;
    }
    void InstallBoth() {
        Forces = Install(kAnchorForceLibrary);
        Design = Install(kDesignLibrary);
    }
    // n result objects, each with one child named after its index.
    void MakeObjects(int n) {
        // Each object is keyed 100 + i. Its single child is named "child i", so later checks can
        // tell an untouched object from one that took a reply.
        for (int i = 0; i < n; ++i)
            List.Add(100 + i, 0, 0, "ErgebnisObj " + std::to_string(i))
                ->Children()
                ->Add(1, 0, 1, "child " + std::to_string(i));
    }
    std::string ChildName(int i) const {
        const TUniversalList* c = List.Items(i)->ChildList();
        return c && c->Count() > 0 ? c->Items(0)->Name : std::string("<none>");
    }
    // The folder is passed with a trailing slash. Expected failure causes rebuild it as Folder
    // plus "/".
    TCalcRunOutcome Run(bool trySK = true) {
        return CalcWithDlls(
            trySK, List, [this] { ++Progress; }, Folder.string() + "/");
    }
};

TEST_F(CalcWithDllsTest, AnEmptyListLoadsBothLibrariesAndCallsNothing) {
    InstallBoth();
    const TCalcRunOutcome o = Run();
    EXPECT_EQ(o.Result, 0);
    EXPECT_EQ(Forces.Calls(), 0);
    EXPECT_EQ(Design.Calls(), 0);
    EXPECT_EQ(Progress, 0);
    EXPECT_TRUE(o.Objects.empty());
}

// The design library's missing export is detected even with nothing to calculate. The export check
// does not wait for an object.
TEST_F(CalcWithDllsTest, AnEmptyListStillNeedsTheExportOfTheDesignLibrary) {
    Forces = Install(kAnchorForceLibrary);
    Design = Install(kDesignLibrary, false);
    EXPECT_EQ(Run().Result, CalcInitError);
}

TEST_F(CalcWithDllsTest, BothLibrariesRunEveryObjectWithOneProgressCallEach) {
    InstallBoth();
    MakeObjects(5);
    const TCalcRunOutcome o = Run();
    EXPECT_EQ(o.Result, 0);
    EXPECT_EQ(Forces.Calls(), 5);
    EXPECT_EQ(Design.Calls(), 5);
    // Five objects times two libraries gives ten progress calls.
    EXPECT_EQ(Progress, 10);
    ASSERT_EQ(o.Objects.size(), 5u);
    EXPECT_TRUE(o.AllCalculated());
    for (int i = 0; i < 5; ++i) EXPECT_EQ(ChildName(i), "child " + std::to_string(i));
}

TEST_F(CalcWithDllsTest, WithoutTheAnchorForceLibraryTheDesignLibraryRunsAndNothingCountsAsCalculated) {
    Design = Install(kDesignLibrary);
    // The first object answers 0 and the second answers 9. The run's result is 9, the last answer.
    Design.Script({0, 9});
    MakeObjects(2);
    const TCalcRunOutcome o = Run();
    EXPECT_EQ(o.Result, 9);
    EXPECT_EQ(Design.Calls(), 2);
    EXPECT_EQ(Progress, 2);
    ASSERT_EQ(o.Objects.size(), 2u);
    EXPECT_FALSE(o.Objects[0].Calculated());
    EXPECT_TRUE(o.Objects[0].DesignRun);
    // Object 0 answered 0 but had no anchor-force run, so it is not calculated. Its failure code
    // is CalcInitError rather than the design library's 0.
    EXPECT_EQ(o.Objects[0].Failure().Code, CalcInitError);
    EXPECT_EQ(o.Objects[1].Failure().Code, 9);
}

TEST_F(CalcWithDllsTest, TrySKFalseSkipsTheAnchorForceLibrary) {
    InstallBoth();
    MakeObjects(3);
    const TCalcRunOutcome o = Run(false);
    EXPECT_EQ(o.Result, 0);
    EXPECT_EQ(Forces.Calls(), 0);
    EXPECT_EQ(Design.Calls(), 3);
}

TEST_F(CalcWithDllsTest, WithoutTheDesignLibraryTheAnchorForcesRanOverEveryObject) {
    Forces = Install(kAnchorForceLibrary);
    MakeObjects(3);
    const TCalcRunOutcome o = Run();
    // The anchor forces ran over all three objects before the missing design library made the
    // result CalcInitError. Not one object counts as calculated.
    EXPECT_EQ(o.Result, CalcInitError);
    EXPECT_EQ(Forces.Calls(), 3);
    EXPECT_EQ(Progress, 3);
    for (const TCalcObjectOutcome& x : o.Objects) {
        EXPECT_TRUE(x.ForcesRun);
        EXPECT_FALSE(x.Calculated());
    }
}

TEST_F(CalcWithDllsTest, NoLibraryFolderIsTheInitialisationError) {
    MakeObjects(1);
    // With no folder and an empty progress callback, Objects still holds one entry per list item.
    const TCalcRunOutcome o = CalcWithDlls(true, List, {}, std::nullopt);
    EXPECT_EQ(o.Result, CalcInitError);
    EXPECT_FALSE(o.Objects[0].Calculated());
}

TEST_F(CalcWithDllsTest, ALibraryWithoutCalcEndsTheRun) {
    Forces = Install(kAnchorForceLibrary, false);
    Design = Install(kDesignLibrary);
    MakeObjects(2);
    const TCalcRunOutcome o = Run();
    EXPECT_EQ(o.Result, CalcInitError);
    EXPECT_EQ(o.FaultLibrary, kAnchorForceLibrary);
    EXPECT_NE(o.Fault.English().find("calc"), std::string::npos) << o.Fault.English();
    EXPECT_EQ(Design.Calls(), 0);
    EXPECT_EQ(Progress, 0);
}

TEST_F(CalcWithDllsTest, OnlyTheLastValueOfTheAnchorForceRunDecidesWhetherTheDesignLibraryRuns) {
    struct Case {
        std::vector<int32_t> forces;
        int32_t result;
        int32_t designCalls;
    };
    // With {5, 0}, the last answer 0 lets the design library run both objects, and the result is
    // the design library's 0. Object 0 keeps failure code 5. With {0, 7}, the design library does
    // not run and the result is 7. Object 0 answered 0 but stays uncalculated, with CalcInitError.
    const Case cases[] = {
        {{5, 0}, 0, 2}, // 5 first, 0 last: the design library runs, its result counts
        {{0, 7}, 7, 0}, // 7 last: no design run, the result is 7
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        TearDown();
        SetUp();
        // SetUp resets files and fake states, but List and Progress are fixture members it does
        // not touch, so they are cleared here.
        List.Clear();
        Progress = 0;
        InstallBoth();
        Forces.Script(c.forces);
        MakeObjects(2);
        const TCalcRunOutcome o = Run();
        EXPECT_EQ(o.Result, c.result);
        EXPECT_EQ(Design.Calls(), c.designCalls);
        EXPECT_FALSE(o.Objects[0].Calculated() && o.Objects[1].Calculated());
        EXPECT_EQ(o.Objects[0].Failure().Code, c.forces[0] ? c.forces[0] : CalcInitError);
    }
}

TEST_F(CalcWithDllsTest, MinusOneIsAFailureThatLeavesTheObjectInProgressAsItCame) {
    InstallBoth();
    // Object 1 answers 0 and object 2 answers -1. Object 3 is never passed to the library, so
    // there are two calls and one progress call. Only object 0 counts as ForcesRun.
    Forces.Script({0, -1});
    MakeObjects(3);
    const TCalcRunOutcome o = Run();
    EXPECT_EQ(o.Result, CalcInitError);
    EXPECT_EQ(Forces.Calls(), 2);
    EXPECT_EQ(Design.Calls(), 0);
    EXPECT_EQ(Progress, 1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ChildName(i), "child " + std::to_string(i));
    EXPECT_TRUE(o.Objects[0].ForcesRun);
    EXPECT_FALSE(o.Objects[1].ForcesRun);
    EXPECT_FALSE(o.Objects[2].ForcesRun);
}

// After every answer other than 0 the library's own words are asked for and kept with the answer,
// for the object and for the run's last answer; after 0 there are none.
TEST_F(CalcWithDllsTest, TheLibrarysWordsAreKeptWithEveryAnswerOtherThan0) {
    const struct {
        int32_t design;
        std::string words;
    } rows[] = {
        {60004, "fake cause of 60004"},
        {4711, "fake cause of 4711"},
        {-2, "fake cause of -2"},
        {0, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.design);
        TearDown();
        SetUp();
        List.Clear();
        InstallBoth();
        // Both anchor-force answers are 0, so the design library runs both objects. Object 0
        // always answers 0 and keeps no words.
        Forces.Script({0, 0});
        Design.Script({0, row.design});
        MakeObjects(2);
        const TCalcRunOutcome o = Run();
        EXPECT_EQ(o.Result, row.design);
        EXPECT_EQ(o.ResultLibrary, kDesignLibrary);
        EXPECT_EQ(o.ResultWords, row.words);
        // A nonzero answer from a library that ran is not a fault, so Fault stays empty.
        EXPECT_TRUE(o.Fault.Empty());
        EXPECT_EQ(o.Objects[0].DesignWords, "");
        EXPECT_EQ(o.Objects[1].DesignResult, row.design);
        EXPECT_EQ(o.Objects[1].DesignWords, row.words);
        EXPECT_EQ(o.Objects[1].Failure().Words, row.words);
        // After answer 0, the failure names no library and carries CalcInitError as its code.
        EXPECT_EQ(o.Objects[1].Failure().Library, row.design != 0 ? kDesignLibrary : "");
        EXPECT_EQ(o.Objects[1].Failure().Code, row.design != 0 ? row.design : CalcInitError);
    }
    // The anchor-force library's words on its answer.
    TearDown();
    SetUp();
    List.Clear();
    InstallBoth();
    Forces.Script({7});
    MakeObjects(1);
    const TCalcRunOutcome o = Run();
    EXPECT_EQ(o.Result, 7);
    EXPECT_EQ(o.ResultWords, "fake cause of 7");
    EXPECT_EQ(o.Objects[0].Failure().Library, kAnchorForceLibrary);
    EXPECT_EQ(o.Objects[0].Failure().Words, "fake cause of 7");
}

// Words without their terminating 0 within the buffer the calculation interface grants them are
// read no further than it: here the buffer ends where the readable memory does.
TEST_F(CalcWithDllsTest, TheLibrarysWordsAreReadNoFurtherThanTheirBuffer) {
    const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    // The buffer must fit inside one page, so it can end exactly at the boundary.
    ASSERT_GE(page, size_t(CalcCauseSize));
    void* pages = ::mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(pages, MAP_FAILED);
    // The second page is made unreadable, so any read past the buffer's last byte faults instead
    // of passing silently.
    ASSERT_EQ(::mprotect(static_cast<char*>(pages) + page, page, PROT_NONE), 0);
    // The buffer occupies the last CalcCauseSize bytes of the readable page.
    char* buffer = static_cast<char*>(pages) + page - CalcCauseSize;
    // In every row, at most CalcCauseSize - 1 bytes are read. A terminator in the last byte gives
    // all of them. No terminator drops the last byte. A two-byte character occupying the final two
    // bytes is dropped whole, leaving CalcCauseSize - 2 characters.
    const struct {
        const char* what;
        std::string held;  // the buffer's bytes
        std::string words; // as read
    } rows[] = {
        {"terminated at the buffer's end", std::string(CalcCauseSize - 1, 'a') + '\0',
         std::string(CalcCauseSize - 1, 'a')},
        {"no terminator", std::string(CalcCauseSize, 'b'), std::string(CalcCauseSize - 1, 'b')},
        {"no terminator, a character across the end", std::string(CalcCauseSize - 2, 'c') + "\xC3\xA4",
         std::string(CalcCauseSize - 2, 'c')},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        TearDown();
        SetUp();
        List.Clear();
        // Each row must fill the buffer exactly, or it would not end at the page boundary.
        ASSERT_EQ(row.held.size(), size_t(CalcCauseSize));
        std::memcpy(buffer, row.held.data(), row.held.size());
        InstallBoth();
        Forces.Script({0});
        Design.Script({CalcInputInvalid});
        // Set after SetUp and Script, since SetUp resets the whole state, including Cause.
        Design.State().Cause = buffer;
        MakeObjects(1);
        const TCalcRunOutcome o = Run();
        EXPECT_EQ(o.Result, CalcInputInvalid);
        EXPECT_EQ(o.ResultWords, row.words);
        EXPECT_EQ(o.Objects[0].DesignWords, row.words);
    }
    ::munmap(pages, 2 * page);
}

TEST_F(CalcWithDllsTest, AnExceptionFromTheLibraryIsCaught) {
    InstallBoth();
    // The exception comes on the second object. The first keeps its design result and the second
    // keeps its child unchanged.
    Design.Script({0, FakeThrow});
    MakeObjects(2);
    const TCalcRunOutcome o = Run();
    EXPECT_EQ(o.Result, CalcInitError);
    EXPECT_TRUE(o.Objects[0].Calculated());
    EXPECT_FALSE(o.Objects[1].Calculated());
    EXPECT_EQ(ChildName(1), "child 1");
}

TEST_F(CalcWithDllsTest, AFailedReadBackLeavesTheObjectEmpty) {
    for (const bool asMessages : {true, false}) {
        SCOPED_TRACE(asMessages);
        TearDown();
        SetUp();
        List.Clear();
        InstallBoth();
        // The unreadable answer comes on the second object. That object's child list is emptied,
        // while its neighbours keep their own children. The design library never runs.
        Forces.Script({0, FakeGarbage});
        MakeObjects(3);
        // UniErrorsAsMessages is a global. Both of its settings must leave the object empty.
        UniErrorsAsMessages = asMessages;
        const TCalcRunOutcome o = Run();
        // Set back to true right after the run, so later rows and tests run with it true.
        UniErrorsAsMessages = true;
        EXPECT_EQ(o.Result, CalcInitError);
        EXPECT_EQ(ChildName(0), "child 0");
        EXPECT_EQ(List.Items(1)->ChildList()->Count(), 0);
        EXPECT_EQ(ChildName(2), "child 2");
        EXPECT_FALSE(o.Objects[1].Calculated());
        EXPECT_EQ(Design.Calls(), 0);
    }
}

TEST_F(CalcWithDllsTest, TheObjectTakesWhatTheLibraryWroteBack) {
    InstallBoth();
    TUniversalList reply;
    // The third argument becomes the item's Key, which is checked as 2 below.
    reply.Add(7, 0, 2, "from the library");
    Design.Reply(quelvo::calc::test::SaveTree(reply));
    MakeObjects(2);
    const TCalcRunOutcome o = Run();
    EXPECT_EQ(o.Result, 0);
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(List.Items(i)->ChildList()->Count(), 1);
        EXPECT_EQ(List.Items(i)->ChildList()->Items(0)->Name, "from the library");
        EXPECT_EQ(List.Items(i)->ChildList()->Items(0)->Key, 2);
    }
}

} // namespace

// Between the two libraries each object's tree is held aside; wherever the run stops, every object
// not answered by the design library holds the anchor-force library's answer again.
TEST_F(CalcWithDllsTest, ObjectsTheDesignLibraryDidNotAnswerKeepTheAnchorForceAnswer) {
    // Each name is what one object holds after the run. "design" and "forces" come from the two
    // replies, and "child 2" is the untouched original.
    struct Case {
        const char* what;
        std::vector<int32_t> forces, design;
        std::vector<std::string> names;
    };
    // With design {0, -1}, only object 1 takes the design reply, and the others return to the
    // forces reply. With forces {0, 0, -1}, the third object never got an answer and keeps its
    // original child.
    const Case cases[] = {
        {"design answers all", {}, {}, {"design", "design", "design"}},
        {"design fails on the second", {}, {0, -1}, {"design", "forces", "forces"}},
        {"design throws on the first", {}, {FakeThrow}, {"forces", "forces", "forces"}},
        {"anchor forces end with 7", {0, 0, 7}, {}, {"forces", "forces", "forces"}},
        {"anchor forces fail on the third", {0, 0, -1}, {}, {"forces", "forces", "child 2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        List.Clear();
        InstallBoth();
        // Distinct names and keys let each object's final child show which library's reply it
        // holds.
        TUniversalList forces, design;
        forces.Add(7, 0, 2, "forces");
        design.Add(8, 0, 3, "design");
        // Script precedes Reply because Script clears the reply.
        Forces.Script(c.forces);
        Design.Script(c.design);
        Forces.Reply(quelvo::calc::test::SaveTree(forces));
        Design.Reply(quelvo::calc::test::SaveTree(design));
        MakeObjects(3);
        Run();
        for (int i = 0; i < 3; ++i) EXPECT_EQ(ChildName(i), c.names[size_t(i)]) << i;
    }
}

// A library may write after what it was given without clearing the stream first: its answer is
// then the input followed by what it wrote, also when the input is a tree kept from the
// anchor-force library.
TEST_F(CalcWithDllsTest, ALibraryThatWritesWithoutClearingAppendsToItsInput) {
    InstallBoth();
    Design.Script({FakeAppend});
    MakeObjects(1);
    // The size of the object's own tree as saved. The anchor forces answer 0 with no reply, so the
    // design library receives this same tree.
    const int64_t written = int64_t(quelvo::calc::test::SaveTree(*List.Items(0)->ChildList()).size());
    const TCalcRunOutcome o = Run();
    EXPECT_EQ(Forces.Calls(), 1);
    EXPECT_EQ(Design.SeenSize(), written + 3);
    EXPECT_EQ(o.Result, 0);
    EXPECT_TRUE(o.Objects[0].DesignRun);
    EXPECT_EQ(ChildName(0), "child 0");
}

// A library checked once runs from the bytes checked for as long as the record lists them: what
// is done to its file afterwards does not reach the program, and the file is not read again. A
// record that lists other bytes has the file read and checked anew.
TEST_F(CalcWithDllsTest, ACheckedLibraryRunsFromItsCheckedBytesWhileTheRecordListsThem) {
    InstallBoth();
    MakeObjects(1);
    ASSERT_EQ(Run().Result, 0);
    // The design file is overwritten after a checked run. The record still lists the earlier
    // bytes.
    std::ofstream(Folder / kDesignLibrary, std::ios::trunc) << "not a library";
    const TCalcRunOutcome again = Run();
    EXPECT_EQ(again.Result, 0) << again.Fault.English();
    EXPECT_EQ(Design.Calls(), 2);
    ASSERT_TRUE(damaged_libraries::RecordAs(Record(), Folder / kDesignLibrary, kDesignLibrary));
    const TCalcRunOutcome recorded = Run();
    EXPECT_EQ(recorded.Result, CalcInitError);
    EXPECT_NE(recorded.Fault.English().find(kDesignLibrary), std::string::npos) << recorded.Fault.English();
    EXPECT_EQ(Design.Calls(), 2);
}

TEST_F(CalcWithDllsTest, TheCauseOfAnInitialisationErrorIsKeptForTheDeveloper) {
    struct Row {
        const char* what;
        std::function<void()> arrange;
        // How the cause is compared depends on its last character. A final '/' is replaced by the
        // folder and a slash. A final space requires a longer cause starting with this text.
        // Anything else must match exactly.
        std::string cause; // the beginning of the cause; the library folder follows a final '/'
    };
    // Each row's arrange step runs after MakeObjects(2), so object numbers in the causes refer to
    // those two objects.
    const Row rows[] = {
        {"no design library", [this] { Forces = Install(kAnchorForceLibrary); },
         std::string(kDesignLibrary) + ": not found in /"},
        {"no calc export",
         [this] {
             Forces = Install(kAnchorForceLibrary, false);
             Design = Install(kDesignLibrary);
         },
         std::string(kAnchorForceLibrary) + ": " + kAnchorForceLibrary +
             " has no calculation function calc."},
        {"-1 on the second object",
         [this] {
             InstallBoth();
             Forces.Script({0, -1});
         },
         std::string(kAnchorForceLibrary) + ", object 2: the library answered -1: fake cause"},
        {"an answer that cannot be read",
         [this] {
             InstallBoth();
             Design.Script({FakeGarbage});
         },
         std::string(kDesignLibrary) + ", object 1: the library's answer could not be read"},
        {"a file that is no library",
         [this] {
             // A plain text file with no record entry sits under the anchor-force name, so loading
             // it fails with a reason after the name.
             std::ofstream(Folder / kAnchorForceLibrary) << "not a library";
             Design = Install(kDesignLibrary);
         },
         std::string(kAnchorForceLibrary) + ": "},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        TearDown();
        SetUp();
        List.Clear();
        MakeObjects(2);
        r.arrange();
        // Created after arranging, so only lines logged by the run are captured. Exactly one line
        // is expected.
        const TFailureLogCapture log;
        const TCalcRunOutcome o = Run();
        EXPECT_EQ(o.Result, CalcInitError);
        if (r.cause.back() == '/') {
            EXPECT_EQ(o.FailureCause, r.cause.substr(0, r.cause.size() - 1) + Folder.string() + "/");
        } else if (r.cause.back() == ' ') { // a reason follows
            // The reason's text is not fixed, so only the prefix is compared, and something must
            // follow it.
            EXPECT_EQ(o.FailureCause.substr(0, r.cause.size()), r.cause);
            EXPECT_GT(o.FailureCause.size(), r.cause.size());
        } else {
            EXPECT_EQ(o.FailureCause, r.cause);
        }
        EXPECT_EQ(log.Lines, std::vector<std::string>{"Calculation ended: " + o.FailureCause});
    }
    const TFailureLogCapture log;
    // Without a folder, the cause is a fixed text, and the same text is logged.
    EXPECT_EQ(CalcWithDlls(true, List, {}, std::nullopt).FailureCause, "no library folder");
    EXPECT_EQ(log.Lines, std::vector<std::string>{"Calculation ended: no library folder"});
    // A run that ends well keeps no cause.
    TearDown();
    SetUp();
    // List is not cleared here, so this successful run still covers the last row's two objects.
    InstallBoth();
    EXPECT_EQ(Run().FailureCause, "");
}

// A library runs only as the library its name says: bytes the record lists under the name, but
// whose version record names another library or none, are refused and named.
TEST_F(CalcWithDllsTest, ALibraryRunsOnlyAsTheLibraryItsVersionRecordNames) {
    struct Row {
        const char* what;
        // Foreign bytes sit under the design library's name and are recorded as it, so the record
        // alone cannot refuse them.
        const char* bytes; // installed under the design library's name and recorded there
        std::string says;
    };
    const Row rows[] = {
        {"the anchor-force library under the design library's name", FAKE_FORCES_LIBRARY,
         std::string("It is ") + kAnchorForceLibrary + ", installed under the name " + kDesignLibrary},
        {"a library without a version record", QUELVO_TEST_NORECORD_LIB, "carries no version record"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        TearDown();
        SetUp();
        List.Clear();
        Forces = Install(kAnchorForceLibrary);
        fs::copy_file(r.bytes, Folder / kDesignLibrary, fs::copy_options::overwrite_existing);
        ASSERT_TRUE(damaged_libraries::RecordAs(Record(), Folder / kDesignLibrary, kDesignLibrary));
        MakeObjects(2);
        const TCalcRunOutcome o = Run();
        EXPECT_EQ(o.Result, CalcInitError);
        EXPECT_EQ(o.FaultLibrary, kDesignLibrary);
        EXPECT_NE(o.Fault.English().find(r.says), std::string::npos) << o.Fault.English();
        // The fault also carries the full path of the refused file.
        EXPECT_NE(o.Fault.English().find((Folder / kDesignLibrary).string()), std::string::npos)
            << o.Fault.English();
        // The anchor-force library ran both objects before the design library was refused.
        EXPECT_EQ(Forces.Calls(), 2); // the anchor forces ran; only their own library
        EXPECT_FALSE(o.AllCalculated());
    }
}

// Whatever keeps a library from running through, the fault shown names the file and its cause:
// a file gone during the session, a library that fails on an object.
TEST_F(CalcWithDllsTest, EveryFaultNamesTheFileAndItsCause) {
    struct Row {
        const char* what;
        std::function<void()> arrange;
        int32_t result;
        const char* library;
        std::vector<std::string> says;
    };
    // Every fault names the library and contains each listed text. A missing file's fault also
    // contains the folder with a trailing slash.
    const Row rows[] = {
        {"the design library deleted",
         [this] {
             InstallBoth();
             // The file is removed after both are recorded, so the record lists a library no
             // longer in the folder.
             fs::remove(Folder / kDesignLibrary);
         },
         CalcInitError,
         kDesignLibrary,
         {std::string(kDesignLibrary) + " is missing from "}},
        {"the anchor-force library deleted",
         [this] {
             InstallBoth();
             // With the anchor-force file gone, the run's result is still 0. The fault names that
             // library and mentions anchor forces, and not every object counts as calculated.
             fs::remove(Folder / kAnchorForceLibrary);
         },
         0,
         kAnchorForceLibrary,
         {std::string(kAnchorForceLibrary) + " is missing from ", "anchor forces"}},
        {"the anchor-force library fails on the second object",
         [this] {
             InstallBoth();
             Forces.Script({0, -1});
         },
         CalcInitError,
         kAnchorForceLibrary,
         {std::string(kAnchorForceLibrary) + " failed on object 2: the library answered -1: fake cause"}},
        {"the design library throws",
         [this] {
             InstallBoth();
             // The exception comes on the first design call.
             Design.Script({FakeThrow});
         },
         CalcInitError,
         kDesignLibrary,
         {std::string(kDesignLibrary) + " failed on object 1", "fake failure"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        TearDown();
        SetUp();
        List.Clear();
        MakeObjects(2);
        r.arrange();
        const TCalcRunOutcome o = Run();
        EXPECT_EQ(o.Result, r.result);
        EXPECT_EQ(o.FaultLibrary, r.library);
        for (const std::string& said : r.says)
            EXPECT_NE(o.Fault.English().find(said), std::string::npos) << o.Fault.English();
        // Only rows about a missing file check for the folder in the fault.
        if (r.says[0].find("missing") != std::string::npos) { // with the folder it is missing from
            EXPECT_NE(o.Fault.English().find(Folder.string() + "/"), std::string::npos) << o.Fault.English();
        }
        EXPECT_FALSE(o.AllCalculated());
    }
}
