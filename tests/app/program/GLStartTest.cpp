// Whether a start may make OpenGL contexts: the switches, the plan from the driver record's
// verdict, the driver's identity, the record and its files, the guard's spans and its watchdog.
#include "app/program/GLStart.h"
#include "platform/win/FailureLog.h"
#include "tests/platform/PlatformTestSupport.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <thread>

namespace {

// The switch of earlier releases is ignored (and is no project to open).
TEST(GLStart, SwitchesAreReadAndToldApartFromTheProject) {
    struct TRow {
        std::vector<std::string> Arguments;
        bool NoOpenGL;
        bool ProbeIgnored;
    };
    const TRow rows[] = {
        {{}, false, false},
        {{"/home/e/plate.rzq"}, false, false},
        {{"--no-opengl"}, true, false},
        {{"/home/e/plate.rzq", "--no-opengl"}, true, false},
        {{"--probe-opengl", "/home/e/plate.rzq"}, false, true},
        {{"--no-openGL", "-no-opengl", "no-opengl", "--probe"}, false, false},
    };
    for (const TRow& r : rows) {
        SCOPED_TRACE(::testing::PrintToString(r.Arguments));
        const TOpenGLSwitches s = ReadOpenGLSwitches(r.Arguments);
        EXPECT_EQ(s.NoOpenGL, r.NoOpenGL);
        EXPECT_EQ(s.ProbeSwitchIgnored, r.ProbeIgnored);
    }
    EXPECT_TRUE(IsOpenGLSwitch("--no-opengl"));
    EXPECT_TRUE(IsOpenGLSwitch("--probe-opengl"));
    EXPECT_FALSE(IsOpenGLSwitch("/home/e/--no-opengl"));
    EXPECT_FALSE(IsOpenGLSwitch(""));
}

TEST(GLStart, StallLimitFromTheVariable) {
    using std::chrono::milliseconds;
    struct TRow {
        const char* Value;
        milliseconds Limit;
    };
    const TRow rows[] = {
        {nullptr, kDefaultStallLimit}, {"", kDefaultStallLimit},
        {"1500", milliseconds(1500)},  {"0", kDefaultStallLimit},
        {"-5", kDefaultStallLimit},    {"12s", kDefaultStallLimit},
        {" 20", kDefaultStallLimit},   {"99999999999999999999", kDefaultStallLimit},
    };
    for (const TRow& r : rows) EXPECT_EQ(StallLimitFrom(r.Value), r.Limit) << (r.Value ? r.Value : "unset");
}

// The switch starts without OpenGL whatever the record says; a verdict on this driver, or one that
// cannot be read, starts without it; none, or one on a driver that has changed, uses it.
TEST(GLStart, PlanFromTheSwitchAndTheVerdict) {
    using O = TSceneOpenGL;
    using V = TGLStartVerdict;
    struct TRow {
        bool Switch;
        V Verdict;
        O OpenGL;
    };
    const TRow rows[] = {
        {false, V::None, O::Used},
        {false, V::ThisDriver, O::DriverEnded},
        {false, V::OtherDriver, O::Used},
        {false, V::Unreadable, O::DriverEnded},
        {true, V::None, O::SwitchedOff},
        {true, V::ThisDriver, O::SwitchedOff},
        {true, V::OtherDriver, O::SwitchedOff},
    };
    for (const TRow& r : rows) {
        SCOPED_TRACE(::testing::Message()
                     << "switch " << r.Switch << " verdict " << static_cast<int>(r.Verdict));
        EXPECT_EQ(PlanOpenGLStart({r.Switch, r.Verdict}), r.OpenGL);
    }
}

TGLDriverFile File(const char* path, std::int64_t modified = 100) {
    return {path, 1, 2, 3000, modified};
}

// The same selection and the same files, none added, changed or gone.
TEST(GLStart, SameDriverOnlyWhenNothingOfItChanged) {
    TGLDriverFileSet recorded;
    recorded.Environment = {{"DISPLAY", ":0"}};
    recorded.Files = {File("/usr/lib/libGL.so.1"), File("/usr/lib/dri/swrast_dri.so")};
    recorded.Strings = "Mesa | llvmpipe | 4.5";
    struct TRow {
        const char* What;
        TGLDriverFileSet Now;
        bool Same;
    };
    TGLDriverFileSet same = recorded;
    same.Strings.clear(); // not read by a start without a context
    TGLDriverFileSet preload = same;
    preload.Environment.emplace_back("LD_PRELOAD", "/opt/fault.so");
    TGLDriverFileSet otherDisplay = same;
    otherDisplay.Environment = {{"DISPLAY", ":1"}};
    TGLDriverFileSet updated = same;
    updated.Files[1].ModifiedNs = 200;
    TGLDriverFileSet gone = same;
    gone.Files.pop_back();
    TGLDriverFileSet added = same;
    added.Files.push_back(File("/opt/fault.so"));
    const TRow rows[] = {
        {"the same", same, true},
        {"a preload", preload, false},
        {"another display", otherDisplay, false},
        {"an update", updated, false},
        {"a file gone", gone, false},
        {"a library added", added, false},
    };
    for (const TRow& r : rows) EXPECT_EQ(SameDriver(recorded, r.Now), r.Same) << r.What;
}

// The record reads back as written, whatever its values hold; a text that is not one is told.
TEST(GLStart, RecordReadsBackAndOtherTextsAreNone) {
    TGLDriverRecord record;
    record.OpenSpans = {TGLSpan::DrawingFrame, TGLSpan::Picture};
    record.Driver.Environment = {{"DISPLAY", ":0"}, {"QT_OPENGL", "a\\b\nc"}};
    record.Driver.Files = {File("/usr/lib/with space/libGL.so.1", -5), File("/usr/lib/libGLX.so.0")};
    record.Driver.Strings =
        "Mesa | llvmpipe (LLVM 15.0.6, 256 bits) | 4.5 (Compatibility Profile) Mesa 22.3.6";
    const std::optional<TGLDriverRecord> back = GuardRecordFromText(GuardRecordText(record));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->OpenSpans, record.OpenSpans);
    EXPECT_EQ(back->Driver.Environment, record.Driver.Environment);
    EXPECT_EQ(back->Driver.Files, record.Driver.Files);
    EXPECT_EQ(back->Driver.Strings, record.Driver.Strings);
    // Earlier releases named the view's first frame composed into the window apart.
    std::string earlier = GuardRecordText(record);
    earlier.replace(earlier.find("drawing-frame"), 13, "window-frame");
    const std::optional<TGLDriverRecord> earlierBack = GuardRecordFromText(earlier);
    ASSERT_TRUE(earlierBack);
    EXPECT_EQ(earlierBack->OpenSpans, record.OpenSpans);

    TGLDriverRecord clear;
    ASSERT_TRUE(GuardRecordFromText(GuardRecordText(clear)));
    EXPECT_TRUE(GuardRecordFromText(GuardRecordText(clear))->OpenSpans.empty());

    const std::string good = GuardRecordText(record);
    const std::string heading = good.substr(0, good.find('\n') + 1);
    for (const std::string& text :
         {std::string(), std::string("An OpenGL context is being made or drawn with by process 12.\n"),
          heading, heading + "open contexts\nopen\n", heading + "open sideways\n",
          heading + "open\nfile 1 2 3 4 lib.so\n", heading + "open\nfile 1 2 x 4 /lib.so\n",
          heading + "open\nenv =x\n", heading + "open\nsomething\n"})
        EXPECT_FALSE(GuardRecordFromText(text)) << text;
}

class GLStartGuard : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = Win::SetFailureSink([this](const std::string& line) { logged_.push_back(line); });
    }
    void TearDown() override { Win::SetFailureSink(previous_); }
    std::vector<std::filesystem::path> Files() const {
        return TGLRecordFiles::FilesIn(temp_.Path() / "config", temp_.Path() / "cache",
                                       temp_.Path() / "runtime");
    }
    std::unique_ptr<TGLStartGuard> Guard(std::chrono::milliseconds limit = std::chrono::minutes(10)) const {
        return std::make_unique<TGLStartGuard>(TGLRecordFiles(Files()), limit);
    }
    std::optional<TGLDriverRecord> Record() const {
        const std::optional<std::string> text = TGLRecordFiles(Files()).Read();
        return text ? GuardRecordFromText(*text) : std::nullopt;
    }
    static size_t FilesIn(const std::filesystem::path& folder) {
        size_t files = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++files;
        return files;
    }
    TTempFolder temp_;
    std::vector<std::string> logged_;
    Win::TFailureSink previous_;
};

// This process's identity: the selection variables set, its driver libraries, the preloaded files
// and the files asked for, each as it is on disk now; a file that is gone is left out.
TEST_F(GLStartGuard, IdentityOfThisProcess) {
    // The dispatch library, as the program's toolkit loads it (this suite need not link it).
    void* gl = dlopen("libGL.so.1", RTLD_LAZY | RTLD_LOCAL);
    ASSERT_NE(gl, nullptr) << dlerror();
    const std::filesystem::path preloaded = temp_.Path() / "preloaded.so";
    const std::filesystem::path asked = temp_.Path() / "asked_dri.so";
    WriteTextFile(preloaded, "x");
    WriteTextFile(asked, "xy");
    const char* saved = std::getenv("LD_PRELOAD");
    const std::string savedValue = saved ? saved : "";
    setenv("LD_PRELOAD", (preloaded.string() + " libnothing.so").c_str(), 1);
    const TGLDriverFileSet identity =
        TGLDriverFileSet::OfThisProcess({asked.string(), (temp_.Path() / "gone.so").string()});
    saved ? setenv("LD_PRELOAD", savedValue.c_str(), 1) : unsetenv("LD_PRELOAD");

    auto has = [&](const std::filesystem::path& path) {
        return std::any_of(identity.Files.begin(), identity.Files.end(),
                           [&](const TGLDriverFile& f) { return f.Path == path.string(); });
    };
    EXPECT_TRUE(has(preloaded));
    EXPECT_TRUE(has(asked));
    EXPECT_FALSE(has(temp_.Path() / "gone.so"));
    // libGL is linked into the program.
    EXPECT_TRUE(std::any_of(identity.Files.begin(), identity.Files.end(), [](const TGLDriverFile& f) {
        return f.Path.find("libGL") != std::string::npos;
    }));
    EXPECT_TRUE(
        std::is_sorted(identity.Files.begin(), identity.Files.end(),
                       [](const TGLDriverFile& a, const TGLDriverFile& b) { return a.Path < b.Path; }));
    ASSERT_FALSE(identity.Environment.empty());
    EXPECT_EQ(identity.Environment.front().first, "LD_PRELOAD");
    const std::optional<TGLDriverFile> file = DriverFileNow(asked.string());
    ASSERT_TRUE(file);
    EXPECT_EQ(file->Size, 2u);
    EXPECT_FALSE(DriverFileNow(temp_.Path().string())) << "a folder is no driver file";
}

// The record stands open from the first span that opens until the last one closes; a normal end
// closes what is open. Before Activate nothing is guarded.
TEST_F(GLStartGuard, RecordStandsOpenOverTheOpenSpans) {
    using S = TGLSpan;
    using St = TGLStartGuard::TState;
    {
        auto guard = Guard();
        EXPECT_TRUE(guard->Begin(S::Contexts));
        EXPECT_EQ(guard->State(), St::Idle);
        EXPECT_FALSE(Record()) << "not guarding: nothing written";
        guard->Activate();
        EXPECT_EQ(guard->State(), St::Clear);
        EXPECT_TRUE(guard->Begin(S::Contexts));
        guard->DriverStrings("Mesa | llvmpipe | 4.5");
        EXPECT_EQ(guard->State(), St::Open);
        ASSERT_TRUE(Record());
        EXPECT_EQ(Record()->OpenSpans, std::vector<S>{S::Contexts});
        EXPECT_EQ(Record()->Driver.Strings, "Mesa | llvmpipe | 4.5");
        EXPECT_TRUE(guard->Begin(S::Picture));
        EXPECT_TRUE(guard->Begin(S::Picture));
        guard->End(S::Contexts);
        guard->End(S::Picture);
        EXPECT_EQ(Record()->OpenSpans, std::vector<S>{S::Picture}) << "one picture is still drawn";
        guard->End(S::Picture);
        EXPECT_EQ(guard->State(), St::Clear);
        ASSERT_TRUE(Record());
        EXPECT_TRUE(Record()->OpenSpans.empty());
        guard->End(S::Picture); // not open: nothing
        EXPECT_EQ(guard->OpenCount(S::Picture), 0);
        guard->Begin(S::DrawingFrame);
        EXPECT_FALSE(Record()->OpenSpans.empty());
    }
    ASSERT_TRUE(Record());
    EXPECT_TRUE(Record()->OpenSpans.empty()) << "a normal end closes the spans";

    // Where the record cannot be written, the span opens all the same and says so.
    WriteTextFile(temp_.Path() / "blocked", "");
    TGLStartGuard blocked(TGLRecordFiles(TGLRecordFiles::FilesIn(temp_.Path() / "blocked")),
                          std::chrono::minutes(1));
    blocked.Activate();
    EXPECT_FALSE(blocked.Begin(S::Contexts));
    EXPECT_EQ(blocked.State(), St::Unguarded);
    blocked.End(S::Contexts);
    EXPECT_EQ(blocked.State(), St::Clear);
}

// A record left open by a start on this driver is a verdict on it; once the driver's selection
// changes, it is a verdict on another driver. An unreadable record becomes one on this driver.
// A failure of the toolkit itself closes the spans.
TEST_F(GLStartGuard, VerdictOfARecordLeftOpen) {
    EXPECT_EQ(Guard()->Verdict(), TGLStartVerdict::None);
    {
        auto ended = Guard();
        ended->Activate();
        ended->Begin(TGLSpan::Contexts);
        ended->Begin(TGLSpan::DrawingFrame);
        // The start would end here, leaving the record open.
        auto later = Guard();
        EXPECT_EQ(later->Verdict(), TGLStartVerdict::ThisDriver);
        EXPECT_EQ(later->VerdictSpans(), "making the first OpenGL contexts, drawing a view's first frame");
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        EXPECT_EQ(Guard()->Verdict(), TGLStartVerdict::OtherDriver);
        unsetenv("LIBGL_ALWAYS_SOFTWARE");
        ended->NotTheDriver();
        EXPECT_EQ(Guard()->Verdict(), TGLStartVerdict::None);
    }
    TGLRecordFiles(Files()).Write("An OpenGL context is being made or drawn with by process 12.\n");
    {
        auto start = Guard();
        EXPECT_EQ(start->Verdict(), TGLStartVerdict::Unreadable);
        start->KeepVerdict();
    }
    EXPECT_EQ(Guard()->Verdict(), TGLStartVerdict::ThisDriver);
    EXPECT_TRUE(logged_.empty());
}

// Every open span is watched, until the last opening of each has closed.
TEST_F(GLStartGuard, WatchedWhileASpanIsOpen) {
    auto guard = Guard();
    EXPECT_FALSE(guard->Watched());
    guard->Activate();
    guard->Begin(TGLSpan::Picture);
    EXPECT_TRUE(guard->Watched());
    guard->Begin(TGLSpan::DrawingFrame);
    guard->Begin(TGLSpan::DrawingFrame);
    guard->End(TGLSpan::Picture);
    guard->End(TGLSpan::DrawingFrame);
    EXPECT_TRUE(guard->Watched()) << "one opening left";
    guard->End(TGLSpan::DrawingFrame);
    EXPECT_FALSE(guard->Watched()) << "nothing open";
}

// A span that stalls past the limit ends the process with the watchdog's code, naming it; the
// record stays open. A process whose spans have closed lives on past the limit. (Each runs in a
// process of its own; the waits are the limit under test.)
TEST_F(GLStartGuard, TheWatchdogEndsOnlyAStalledSpan) {
    GTEST_FLAG_SET(death_test_style, "fast"); // the child writes into this test's folder
    const auto limit = std::chrono::milliseconds(100);
    EXPECT_EXIT(
        {
            auto guard = Guard(limit);
            guard->Activate();
            guard->Begin(TGLSpan::Picture);
            std::this_thread::sleep_for(limit * 50);
            std::exit(0);
        },
        ::testing::ExitedWithCode(kStalledInDriver),
        "stalled in the graphics driver while using a picture buffer");
    ASSERT_TRUE(Record());
    EXPECT_EQ(Record()->OpenSpans, std::vector<TGLSpan>{TGLSpan::Picture});

    EXPECT_EXIT(
        {
            auto guard = Guard(limit);
            guard->Activate();
            guard->Begin(TGLSpan::Contexts);
            guard->End(TGLSpan::Contexts);
            std::this_thread::sleep_for(limit * 5);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
