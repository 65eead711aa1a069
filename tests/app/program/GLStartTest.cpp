// Whether a start may make OpenGL contexts: the switches, the plan from the guard's decision, and
// the guard over the driver's calls: the open mark before first calls, the verdict a crash inside
// a call leaves, signals that are not the driver's, the watchdog.
#include "app/program/GLStart.h"
#include "platform/scene/GLDriverCall.h"
#include "platform/win/FailureLog.h"
#include "tests/platform/PlatformTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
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

// The switch starts without OpenGL whatever the record says; a standing verdict on this driver
// starts without it; none, or an expired one (a guarded retry), uses it.
TEST(GLStart, PlanFromTheSwitchAndTheDecision) {
    using O = TSceneOpenGL;
    using D = TGLDecision;
    struct TRow {
        bool Switch;
        D Decision;
        O OpenGL;
    };
    const TRow rows[] = {
        {false, D::Use, O::Used},       {false, D::Retry, O::Used},       {false, D::Off, O::DriverEnded},
        {true, D::Use, O::SwitchedOff}, {true, D::Retry, O::SwitchedOff}, {true, D::Off, O::SwitchedOff},
    };
    for (const TRow& r : rows) {
        SCOPED_TRACE(::testing::Message()
                     << "switch " << r.Switch << " decision " << static_cast<int>(r.Decision));
        EXPECT_EQ(PlanOpenGLStart({r.Switch, r.Decision}), r.OpenGL);
    }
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
    std::unique_ptr<TGLStartGuard> Guard(std::chrono::milliseconds limit = std::chrono::minutes(10),
                                         std::chrono::milliseconds quiet = std::chrono::minutes(10)) const {
        return std::make_unique<TGLStartGuard>(TGLRecordFiles(Files()), limit, quiet);
    }
    TGLRecord Record() const { return TGLRecordFiles(Files()).ReadRecord().Record; }
    std::string Driver() const {
        std::vector<TGLFileDigest> cache;
        return DriverIdentityOfThisProcess(cache).Key;
    }
    TTempFolder temp_;
    std::vector<std::string> logged_;
    Win::TFailureSink previous_;
};

// A call at a place of the test's own (each place's first call is a first call). Every test has
// places of its own: a place once called stays called in the test process and in children forked
// from it.
template <class F> void Call(TGLCallSite& site, F&& inside) {
    const TGLDriverCall call(site);
    inside();
}
void Call(TGLCallSite& site) {
    Call(site, [] {});
}

// Before the first call at a place the record stands with the open mark on this driver, naming
// that call; later first calls while it stands write nothing more; the mark goes once no first
// call came for the quiet time, and a normal end leaves no mark either.
TEST_F(GLStartGuard, TheOpenMarkStandsBeforeFirstCallsAndGoesWhenQuiet) {
    static TGLCallSite a{"glTestA"}, b{"glTestB"};
    auto guard = Guard(std::chrono::minutes(10), std::chrono::milliseconds(0));
    EXPECT_EQ(guard->Decide(), TGLDecision::Use);
    guard->Activate();
    std::optional<TGLOpenMark> seenInside;
    Call(b, [&] { seenInside = Record().Open; });
    ASSERT_TRUE(seenInside);
    EXPECT_EQ(seenInside->Driver, Driver());
    EXPECT_EQ(seenInside->Call, "glTestB");
    EXPECT_TRUE(guard->MarkOnDisk());
    Call(a);
    EXPECT_EQ(Record().Open->Call, "glTestB");
    guard->Settle();
    EXPECT_FALSE(guard->MarkOnDisk());
    EXPECT_FALSE(Record().Open);
    // A later call at a known place writes nothing; a new place opens the mark again.
    Call(a);
    EXPECT_FALSE(Record().Open);
    Call(b, [&] { seenInside = Record().Open; }); // known place: no mark
    EXPECT_FALSE(seenInside);
    guard.reset();
    EXPECT_FALSE(Record().Open);
    EXPECT_TRUE(Record().Verdicts.empty());
}

// A crash inside a call is the driver's: the verdict names the call. A crash outside every call,
// and a signal that asks the process to end, are not: the record is put back as it stood before
// the open mark. Each runs in a process of its own.
TEST_F(GLStartGuard, OnlyACrashInsideACallIsTheDriversVerdict) {
    static TGLCallSite a{"glTestA"}, b{"glTestB"};
    GTEST_FLAG_SET(death_test_style, "fast"); // the child writes into this test's folder
    struct TRow {
        const char* What;
        int Signal;
        bool InsideACall;
        bool Verdict;
    };
    const TRow rows[] = {
        {"a crash in the driver", SIGSEGV, true, true},
        {"an abort in the driver", SIGABRT, true, true},
        {"a crash of the program", SIGSEGV, false, false},
        {"a logout", SIGTERM, true, false},
        {"Ctrl+C", SIGINT, true, false},
        {"a hang-up", SIGHUP, true, false},
        {"a quit", SIGQUIT, true, false},
    };
    for (const TRow& r : rows) {
        SCOPED_TRACE(r.What);
        std::filesystem::remove_all(temp_.Path());
        std::filesystem::create_directories(temp_.Path());
        EXPECT_EXIT(
            {
                auto guard = Guard();
                guard->Decide();
                guard->Activate();
                Call(a); // the open mark stands from here on
                if (r.InsideACall)
                    Call(b, [&] { raise(r.Signal); });
                else
                    raise(r.Signal);
                std::exit(0);
            },
            ::testing::KilledBySignal(r.Signal), "");
        const TGLRecord record = Record();
        EXPECT_FALSE(record.Open);
        if (r.Verdict) {
            ASSERT_EQ(record.Verdicts.size(), 1u);
            EXPECT_EQ(record.Verdicts[0].Driver, Driver());
            EXPECT_EQ(record.Verdicts[0].How, "crashed");
            EXPECT_EQ(record.Verdicts[0].Call, "glTestB");
        } else {
            EXPECT_TRUE(record.Verdicts.empty());
        }
    }
}

// A process killed while the open mark stands (SIGKILL, a driver's crash handler that exits)
// leaves it: the next start settles it into a verdict on that driver, runs without OpenGL and
// counts the start; the engineer's "try again" takes it back.
TEST_F(GLStartGuard, AMarkLeftStandingIsAVerdictUntilTakenBack) {
    static TGLCallSite b{"glTestB"};
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            auto guard = Guard();
            guard->Decide();
            guard->Activate();
            Call(b, [] { _exit(1); });
        },
        ::testing::ExitedWithCode(1), "");
    ASSERT_TRUE(Record().Open);
    {
        auto guard = Guard();
        EXPECT_EQ(guard->Decide(), TGLDecision::Off);
        ASSERT_TRUE(guard->VerdictOnThisDriver());
        EXPECT_EQ(guard->VerdictOnThisDriver()->Call, "glTestB");
        guard->StartWithoutOpenGL();
    }
    ASSERT_EQ(Record().Verdicts.size(), 1u);
    EXPECT_EQ(Record().Verdicts[0].Starts, 1);
    {
        auto guard = Guard();
        EXPECT_EQ(guard->Decide(), TGLDecision::Off);
        EXPECT_TRUE(guard->TryAgain());
    }
    EXPECT_EQ(Guard()->Decide(), TGLDecision::Use);
}

// A verdict on another driver counts for that one only: this driver's start uses OpenGL, goes
// through its first calls, and leaves the other's verdict as it stood.
TEST_F(GLStartGuard, AVerdictOnAnotherDriverStaysAndDoesNotCount) {
    static TGLCallSite a{"glTestA"};
    TGLRecord other;
    AddVerdict(other, TGLVerdict{"0123456789abcdef", 1700000000, 2, "crashed", "glClear", ""});
    ASSERT_TRUE(TGLRecordFiles(Files()).Write(RecordText(other)));
    {
        auto guard = Guard(std::chrono::minutes(10), std::chrono::milliseconds(0));
        EXPECT_EQ(guard->Decide(), TGLDecision::Use);
        guard->Activate();
        Call(a);
        guard->Settle();
    }
    const TGLRecord record = Record();
    ASSERT_EQ(record.Verdicts.size(), 1u);
    EXPECT_EQ(record.Verdicts[0].Driver, "0123456789abcdef");
    EXPECT_FALSE(record.Open);
}

// The watchdog ends a process only when one call has not returned for the limit, and writes the
// verdict first; many short calls over a longer time (a slow first frame) are progress.
TEST_F(GLStartGuard, TheWatchdogEndsOnlyOneStalledCall) {
    static TGLCallSite b{"glTestB"};
    GTEST_FLAG_SET(death_test_style, "fast");
    const auto limit = std::chrono::milliseconds(200);
    EXPECT_EXIT(
        {
            auto guard = Guard(limit);
            guard->Decide();
            guard->Activate();
            Call(b, [&] { std::this_thread::sleep_for(limit * 50); });
            std::exit(0);
        },
        ::testing::ExitedWithCode(kStalledInDriver), "stalled in glTestB");
    ASSERT_EQ(Record().Verdicts.size(), 1u);
    EXPECT_EQ(Record().Verdicts[0].How, "stalled");
    EXPECT_EQ(Record().Verdicts[0].Call, "glTestB");

    std::filesystem::remove_all(temp_.Path() / "config");
    EXPECT_EXIT(
        {
            auto guard = Guard(limit);
            guard->Decide();
            guard->Activate();
            // Ten limits of calls, none longer than a tenth of it.
            const auto end = std::chrono::steady_clock::now() + limit * 10;
            while (std::chrono::steady_clock::now() < end)
                Call(b, [&] { std::this_thread::sleep_for(limit / 10); });
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
