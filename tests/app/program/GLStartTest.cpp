// Whether a start may make OpenGL contexts: the switches, the plan from the guard's decision, and
// the guard over the driver's calls: the open mark before first calls, the verdict a crash inside
// a call leaves, signals that are not the driver's, the watchdog.
#include "app/program/GLStart.h"
#include "platform/scene/GLDriverCall.h"
#include "platform/win/FailureLog.h"
#include "tests/platform/PlatformTestSupport.h"
#include "tests/support/HeldPage.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <dlfcn.h>
#include <fcntl.h>
#include <setjmp.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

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
    TGLDriverRecord Record() const { return TGLRecordFiles(Files()).ReadRecord().Record; }
    // The decision a new start makes now.
    TGLDecision NextStart() const { return Guard()->Decide(); }
    std::string Driver() const {
        std::vector<TGLFileDigest> cache;
        return DriverIdentityOfThisProcess(cache).Key;
    }
    void Clear() const {
        std::filesystem::remove_all(temp_.Path());
        std::filesystem::create_directories(temp_.Path());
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

// The signal as the process meets it when started normally, whatever the test program was
// started with (a background job of a shell ignores SIGINT and SIGQUIT).
void DefaultFor(int signal) {
    std::signal(signal, SIG_DFL);
}

// Memory that faults when written, Bytes long.
char* ReadOnlyPages(std::size_t Bytes = 4096) {
    return static_cast<char*>(mmap(nullptr, Bytes, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
}

// A handler of the signal's installed before the guard's, as a crash reporter or a probe does.
void InstallEarlier(int Signal, void (*Handler)(int, siginfo_t*, void*)) {
    struct sigaction earlier {};
    earlier.sa_flags = SA_SIGINFO;
    earlier.sa_sigaction = Handler;
    sigemptyset(&earlier.sa_mask);
    sigaction(Signal, &earlier, nullptr);
}

// A child process that runs the body (then ends normally); its wait status. Sends of the parent
// go through Meanwhile, called with the child's pid once it runs.
template <class F, class G> int InChild(F&& body, G&& meanwhile) {
    const pid_t pid = fork();
    if (pid == 0) {
        body();
        _exit(0);
    }
    meanwhile(pid);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}
template <class F> int InChild(F&& body) {
    return InChild(body, [](pid_t) {});
}

// A pipe a child waits on for its parent's go, and tells its parent through.
struct TPipe {
    int Fd[2] = {-1, -1};
    TPipe() { EXPECT_EQ(pipe(Fd), 0); }
    ~TPipe() {
        for (int fd : Fd)
            if (fd >= 0) close(fd);
    }
    void Send() const { EXPECT_EQ(write(Fd[1], "x", 1), 1); }
    void Wait() const {
        char c;
        while (read(Fd[0], &c, 1) < 0 && errno == EINTR) {
        }
    }
};

// Before the first call at a place the record stands with the open mark of this process on this
// driver, naming that call; a later first call renames it (off the window thread) rather than
// writing it before the call; the mark goes once no first call came for the quiet time (the
// watchdog's own doing), and a normal end right after a first call leaves no mark either.
TEST_F(GLStartGuard, TheOpenMarkStandsWhileFirstCallsRunAndNamesTheCallInProgress) {
    static TGLCallSite a{"glTestA"}, b{"glTestB"}, c{"glTestC"}, d{"glTestD"};
    {
        auto guard = Guard(std::chrono::minutes(10), std::chrono::milliseconds(0));
        EXPECT_EQ(guard->Decide(), TGLDecision::Use);
        guard->Activate();
        std::vector<TGLOpenMark> seenInside;
        Call(b, [&] { seenInside = Record().Open; });
        ASSERT_EQ(seenInside.size(), 1u);
        EXPECT_EQ(seenInside[0].Driver, Driver());
        EXPECT_EQ(seenInside[0].Call, "glTestB");
        EXPECT_EQ(seenInside[0].Token, guard->Token());
        guard->Settle();
        EXPECT_FALSE(guard->MarkOnDisk());
        EXPECT_TRUE(Record().Open.empty());
        // A later call at a known place writes nothing.
        Call(b, [&] { seenInside = Record().Open; });
        EXPECT_TRUE(seenInside.empty());
    }
    EXPECT_TRUE(Record().Open.empty());
    EXPECT_TRUE(Record().Verdicts.empty());

    // The watchdog renames the mark to the first call in progress, and takes it away once quiet.
    {
        auto guard = Guard(std::chrono::minutes(10), std::chrono::milliseconds(300));
        guard->Activate();
        Call(a);
        bool renamed = false;
        Call(c, [&] {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (!renamed && std::chrono::steady_clock::now() < end) {
                const std::vector<TGLOpenMark> marks = Record().Open;
                renamed = marks.size() == 1 && marks[0].Call == "glTestC";
                if (!renamed) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
        EXPECT_TRUE(renamed);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (guard->MarkOnDisk() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_FALSE(guard->MarkOnDisk());
        EXPECT_TRUE(Record().Open.empty());
    }
    // A normal end within the quiet time of a first call.
    {
        auto guard = Guard();
        guard->Activate();
        Call(d);
        EXPECT_TRUE(guard->MarkOnDisk());
    }
    EXPECT_TRUE(Record().Open.empty());
    EXPECT_EQ(NextStart(), TGLDecision::Use);
}

// A fault of the driver's code is the driver's: inside a call on the window thread, or on a
// thread the driver started in one of its calls, during that call or after it (named by the
// call that started it), or on a thread such a thread started. A fault of the program's code
// (outside every call, on a thread of its own while the window thread is in a call) is not, and
// neither is any signal that asks the process to end, nor a fault signal sent by another
// process: this process's mark goes, and the next start uses OpenGL. Each in a process of its own.
TEST_F(GLStartGuard, AFaultIsTheDriversOnlyInTheDriversCode) {
    static TGLCallSite a{"glTestA"}, b{"glTestB"};
    enum TWhere {
        InACall,
        OutsideCalls,
        DriverThreadInCall,
        DriverThreadAfterCall,
        DriverThreadsThread,
        ProgramThread
    };
    struct TRow {
        const char* What;
        int Signal;
        TWhere Where;
        const char* Verdict; // the call it names; null: none
    };
    const TRow rows[] = {
        {"a crash in the driver", SIGSEGV, InACall, "glTestB"},
        {"an abort in the driver", SIGABRT, InACall, "glTestB"},
        {"a bus error in the driver", SIGBUS, InACall, "glTestB"},
        {"a driver's thread crashing while the call waits", SIGSEGV, DriverThreadInCall, "glTestB"},
        {"a driver's thread crashing after the call", SIGSEGV, DriverThreadAfterCall, "glTestB"},
        {"a thread of a driver's thread crashing", SIGSEGV, DriverThreadsThread, "glTestB"},
        {"a crash of the program", SIGSEGV, OutsideCalls, nullptr},
        {"a crash of a program thread during a call", SIGSEGV, ProgramThread, nullptr},
        {"a logout", SIGTERM, InACall, nullptr},
        {"Ctrl+C", SIGINT, InACall, nullptr},
        {"a hang-up", SIGHUP, InACall, nullptr},
        {"a quit", SIGQUIT, InACall, nullptr},
        {"a user signal", SIGUSR1, InACall, nullptr},
        {"an alarm", SIGALRM, InACall, nullptr},
        {"a broken pipe", SIGPIPE, InACall, nullptr},
        {"the CPU limit", SIGXCPU, InACall, nullptr},
        {"the file size limit", SIGXFSZ, InACall, nullptr},
        {"a real-time signal", SIGRTMIN + 2, InACall, nullptr},
    };
    for (const TRow& r : rows) {
        SCOPED_TRACE(r.What);
        Clear();
        const int status = InChild([&] {
            DefaultFor(r.Signal);
            auto guard = Guard();
            guard->Activate();
            Call(a); // the open mark stands from here on
            switch (r.Where) {
            case InACall:
                Call(b, [&] { raise(r.Signal); });
                break;
            case OutsideCalls:
                raise(r.Signal);
                break;
            case DriverThreadInCall:
                Call(b, [&] { std::thread([&] { raise(r.Signal); }).join(); });
                break;
            case DriverThreadAfterCall: {
                TPipe go;
                std::thread* worker = nullptr;
                Call(b, [&] {
                    worker = new std::thread([&] {
                        go.Wait();
                        raise(r.Signal);
                    });
                });
                go.Send();
                worker->join();
                break;
            }
            case DriverThreadsThread:
                Call(b, [&] { std::thread([&] { std::thread([&] { raise(r.Signal); }).join(); }).join(); });
                break;
            case ProgramThread: {
                TPipe go;
                std::thread program([&] {
                    go.Wait();
                    raise(r.Signal);
                });
                Call(b, [&] {
                    go.Send();
                    program.join();
                });
                break;
            }
            }
        });
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), r.Signal);
        const TGLDriverRecord record = Record();
        if (r.Verdict) {
            ASSERT_EQ(record.Verdicts.size(), 1u);
            EXPECT_EQ(record.Verdicts[0].Driver, Driver());
            EXPECT_EQ(record.Verdicts[0].How, "crashed");
            EXPECT_EQ(record.Verdicts[0].Call, r.Verdict);
            EXPECT_EQ(NextStart(), TGLDecision::Off);
        } else {
            EXPECT_TRUE(record.Verdicts.empty());
            EXPECT_EQ(NextStart(), TGLDecision::Use);
            EXPECT_TRUE(Record().Verdicts.empty());
        }
    }

    // A fault signal sent by another process asks the process to end.
    Clear();
    TPipe inside;
    const int status = InChild(
        [&] {
            auto guard = Guard();
            guard->Activate();
            Call(b, [&] {
                inside.Send();
                for (;;) pause();
            });
        },
        [&](pid_t child) {
            inside.Wait();
            kill(child, SIGSEGV);
        });
    // Ended by the signal, or by the report of a handler installed before (a sanitizer's).
    if (WIFSIGNALED(status))
        EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    else
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << status;
    EXPECT_EQ(NextStart(), TGLDecision::Use);
}

// A handler that was installed before the guard (a sanitizer's report, a crash reporter) still
// runs, after the verdict is written; one of a signal that asks the process to end still decides
// what that signal means. A signal the process was started to ignore (nohup) stays ignored.
TEST_F(GLStartGuard, EarlierHandlersAndIgnoredSignalsAreKept) {
    static TGLCallSite b{"glTestB"}, c{"glTestC"};
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            struct sigaction earlier {};
            earlier.sa_flags = SA_SIGINFO;
            earlier.sa_sigaction = [](int, siginfo_t*, void*) {
                const char text[] = "the earlier handler ran\n";
                if (write(STDERR_FILENO, text, sizeof text - 1) < 0) _exit(3);
                _exit(7);
            };
            sigemptyset(&earlier.sa_mask);
            sigaction(SIGSEGV, &earlier, nullptr);
            auto guard = Guard();
            guard->Activate();
            Call(b, [] { raise(SIGSEGV); });
        },
        ::testing::ExitedWithCode(7), "the earlier handler ran");
    ASSERT_EQ(Record().Verdicts.size(), 1u);
    EXPECT_EQ(Record().Verdicts[0].Call, "glTestB");

    Clear();
    static std::atomic<int> terms{0};
    const int status = InChild([&] {
        std::signal(SIGTERM, [](int) { ++terms; });
        std::signal(SIGHUP, SIG_IGN);
        auto guard = Guard();
        guard->Activate();
        Call(c, [] {
            raise(SIGTERM);
            raise(SIGHUP);
        });
        if (terms.load() != 1) _exit(5);
    });
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(NextStart(), TGLDecision::Use);
    EXPECT_TRUE(Record().Open.empty());
}

// A process killed while its open mark stands (SIGKILL, a driver's crash handler that exits)
// leaves it: the next start settles it into a verdict on that driver, runs without OpenGL and
// counts the start on that driver only; the engineer's "try again" takes it back.
TEST_F(GLStartGuard, AMarkLeftStandingIsAVerdictUntilTakenBack) {
    static TGLCallSite b{"glTestB"};
    const int status = InChild([&] {
        auto guard = Guard();
        guard->Activate();
        Call(b, [] { _exit(1); });
    });
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(Record().Open.size(), 1u);
    TGLRecordFiles(Files()).Update([](TGLDriverRecord& Record) {
        AddVerdict(Record, TGLVerdict{"0123456789abcdef", 1700000000, 2, "crashed", "glClear", "", {}, 0});
    });
    {
        auto guard = Guard();
        EXPECT_EQ(guard->Decide(), TGLDecision::Off);
        ASSERT_TRUE(guard->VerdictOnThisDriver());
        EXPECT_EQ(guard->VerdictOnThisDriver()->Call, "glTestB");
        guard->StartWithoutOpenGL();
    }
    const TGLDriverRecord record = Record();
    ASSERT_EQ(record.Verdicts.size(), 2u);
    for (const TGLVerdict& v : record.Verdicts) EXPECT_EQ(v.Starts, v.Driver == Driver() ? 1 : 2) << v.Driver;
    {
        auto guard = Guard();
        EXPECT_EQ(guard->Decide(), TGLDecision::Off);
        EXPECT_TRUE(guard->TryAgain());
    }
    EXPECT_EQ(NextStart(), TGLDecision::Use);
}

// A start killed (SIGKILL: nothing of its own runs at its end) inside a first call before the
// watchdog renamed its mark to that call: the mark names the call before, the start's note the
// one it was in, and the next start's verdict names that one. A start made meanwhile leaves the
// killed start's file, with its note, in place; the start that judged the mark removes it.
TEST_F(GLStartGuard, AStartKilledBeforeItsMarkWasRenamedIsJudgedOnTheCallItWasIn) {
    TPipe inB;
    const pid_t child = fork();
    if (child == 0) {
        // No watchdog of its own: the test looks in its place, once.
        auto guard = Guard();
        guard->Decide();
        guard->FirstCall("glTestX"); // the mark is written for it
        guard->FirstCallDone();
        guard->FirstCall("glTestA");
        guard->Look(std::chrono::steady_clock::now()); // renames the mark
        guard->FirstCallDone();
        guard->FirstCall("glTestB");
        inB.Send();
        for (;;) pause();
    }
    inB.Wait();
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    const std::vector<TGLOpenMark> marks = Record().Open;
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].Call, "glTestA");
    const std::filesystem::path file =
        TGLRecordFiles(Files()).StartsFolder() / (marks[0].Token + "." + Proc::ThisMachine() + ".live");

    auto guard = Guard(); // this start's token made: the files of ended starts without a note go
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(guard->Decide(), TGLDecision::Off);
    ASSERT_TRUE(guard->VerdictOnThisDriver());
    EXPECT_EQ(guard->VerdictOnThisDriver()->How, "ended");
    EXPECT_EQ(guard->VerdictOnThisDriver()->Call, "glTestB");
    EXPECT_FALSE(std::filesystem::exists(file));
    const TGLDriverRecord record = Record();
    EXPECT_TRUE(record.Open.empty());
    ASSERT_EQ(record.Verdicts.size(), 1u);
    EXPECT_EQ(record.Verdicts[0].Call, "glTestB");
}

// A running start whose file a cleaner removed while its mark stood makes it again at its
// watchdog's next look: a start made then takes it for running (its mark is left alone, no
// verdict against a sound driver); once it is killed, the file made again holds its note, and the
// verdict names the call it was in.
TEST_F(GLStartGuard, AStartWhoseFileWasRemovedIsNotTakenForEnded) {
    TPipe marked, removed, looked;
    const pid_t child = fork();
    if (child == 0) {
        // No watchdog of its own: the test looks in its place.
        auto guard = Guard();
        guard->Decide();
        guard->FirstCall("glTestA");
        marked.Send();
        removed.Wait();
        guard->Look(std::chrono::steady_clock::now());
        looked.Send();
        for (;;) pause();
    }
    marked.Wait();
    const std::vector<TGLOpenMark> marks = Record().Open;
    ASSERT_EQ(marks.size(), 1u);
    const std::filesystem::path file =
        TGLRecordFiles(Files()).StartsFolder() / (marks[0].Token + "." + Proc::ThisMachine() + ".live");
    EXPECT_TRUE(std::filesystem::remove(file));
    removed.Send();
    looked.Wait();
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(NextStart(), TGLDecision::Use);
    EXPECT_EQ(Record().Open.size(), 1u) << "the running start's mark stays";
    EXPECT_TRUE(Record().Verdicts.empty());

    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    auto guard = Guard();
    EXPECT_EQ(guard->Decide(), TGLDecision::Off);
    ASSERT_TRUE(guard->VerdictOnThisDriver());
    EXPECT_EQ(guard->VerdictOnThisDriver()->How, "ended");
    EXPECT_EQ(guard->VerdictOnThisDriver()->Call, "glTestA");
}

// A start whose mark went once quiet leaves no note: killed then, it leaves nothing to judge, and
// its file goes when the next start makes its token.
TEST_F(GLStartGuard, AStartKilledAfterItsMarkWentLeavesNothingToJudge) {
    TPipe settled;
    const pid_t child = fork();
    if (child == 0) {
        auto guard = Guard(std::chrono::minutes(10), std::chrono::milliseconds(0));
        guard->Decide();
        guard->FirstCall("glTestA");
        guard->FirstCallDone();
        guard->Settle();
        settled.Send();
        for (;;) pause();
    }
    settled.Wait();
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    const std::filesystem::path starts = TGLRecordFiles(Files()).StartsFolder();
    std::vector<std::filesystem::path> left;
    for (const auto& entry : std::filesystem::directory_iterator(starts)) left.push_back(entry.path());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_TRUE(Record().Open.empty());

    auto guard = Guard();
    EXPECT_FALSE(std::filesystem::exists(left[0]));
    EXPECT_EQ(guard->Decide(), TGLDecision::Use);
}

// Two starts of one engineer on one record (two installations in one home): a crash of one is
// not undone by the other's normal end, whichever ends first; a start that begins while another
// start's mark stands (that start still running) uses OpenGL and leaves that mark alone; many
// starts at once lose nothing.
TEST_F(GLStartGuard, StartsSharingTheRecordKeepEachOthersEntries) {
    static TGLCallSite a{"glTestA"}, b{"glTestB"};
    for (const bool healthyEndsFirst : {true, false}) {
        SCOPED_TRACE(healthyEndsFirst ? "the healthy start ends first" : "the crash comes first");
        Clear();
        TPipe marked, end;
        const pid_t healthy = fork();
        if (healthy == 0) {
            {
                auto guard = Guard();
                guard->Activate();
                Call(a);
                marked.Send();
                end.Wait();
            }
            _exit(0);
        }
        marked.Wait();
        // This start's decision: the other's mark is that of a running process.
        EXPECT_EQ(NextStart(), TGLDecision::Use);
        ASSERT_EQ(Record().Open.size(), 1u);
        int status = 0;
        if (healthyEndsFirst) {
            end.Send();
            waitpid(healthy, &status, 0);
            EXPECT_TRUE(WIFEXITED(status));
        }
        status = InChild([&] {
            DefaultFor(SIGSEGV);
            auto guard = Guard();
            guard->Activate();
            Call(b, [] { raise(SIGSEGV); });
        });
        EXPECT_TRUE(WIFSIGNALED(status));
        if (!healthyEndsFirst) {
            end.Send();
            waitpid(healthy, &status, 0);
            EXPECT_TRUE(WIFEXITED(status));
        }
        const TGLDriverRecord record = Record();
        ASSERT_EQ(record.Verdicts.size(), 1u);
        EXPECT_EQ(record.Verdicts[0].Call, "glTestB");
        // The crashed start's mark is outweighed by its verdict: the next start's write drops it.
        EXPECT_EQ(NextStart(), TGLDecision::Off);
        EXPECT_TRUE(Record().Open.empty());
    }

    // Eight starts at once, each through its first calls to a normal end: the verdict on another
    // driver kept, no mark left.
    Clear();
    TGLRecordFiles(Files()).Update([](TGLDriverRecord& Record) {
        AddVerdict(Record, TGLVerdict{"0123456789abcdef", 1700000000, 0, "crashed", "glClear", "", {}, 0});
    });
    std::vector<pid_t> starts;
    for (int i = 0; i < 8; ++i) {
        const pid_t pid = fork();
        if (pid == 0) {
            {
                auto guard = Guard(std::chrono::minutes(10), std::chrono::milliseconds(0));
                guard->Activate();
                Call(a);
                guard->Settle();
                Call(b);
            }
            _exit(0);
        }
        starts.push_back(pid);
    }
    for (pid_t pid : starts) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const TGLDriverRecord record = Record();
    EXPECT_TRUE(record.Open.empty());
    ASSERT_EQ(record.Verdicts.size(), 1u);
    EXPECT_EQ(NextStart(), TGLDecision::Use);
}

// The watchdog ends a process only when one call has not returned for the limit while the
// process ran, and writes the verdict first; many short calls over a longer time (a slow first
// frame), a call of most of the limit, and a process stopped longer than the limit inside a call
// (Ctrl+Z, a debugger) are not stalled.
TEST_F(GLStartGuard, TheWatchdogEndsOnlyACallThatStalledWhileTheProcessRan) {
    static TGLCallSite b{"glTestB"};
    const auto limit = std::chrono::milliseconds(400);
    int status = InChild([&] {
        auto guard = Guard(limit);
        guard->Activate();
        Call(b, [&] { std::this_thread::sleep_for(limit * 50); });
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), TGLStartGuard::kStalledInDriver);
    ASSERT_EQ(Record().Verdicts.size(), 1u);
    EXPECT_EQ(Record().Verdicts[0].How, "stalled");
    EXPECT_EQ(Record().Verdicts[0].Call, "glTestB");

    struct TRow {
        const char* What;
        std::function<void()> Calls;
    };
    static TGLCallSite c{"glTestC"}, d{"glTestD"}, e{"glTestE"};
    const TRow rows[] = {
        {"ten limits of short calls",
         [&] {
             const auto end = std::chrono::steady_clock::now() + limit * 10;
             while (std::chrono::steady_clock::now() < end)
                 Call(c, [&] { std::this_thread::sleep_for(limit / 10); });
         }},
        {"calls of half the limit",
         [&] {
             for (int i = 0; i < 3; ++i) Call(d, [&] { std::this_thread::sleep_for(limit / 2); });
         }},
    };
    for (const TRow& r : rows) {
        SCOPED_TRACE(r.What);
        Clear();
        status = InChild([&] {
            auto guard = Guard(limit);
            guard->Activate();
            r.Calls();
        });
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_TRUE(Record().Verdicts.empty());
        EXPECT_EQ(NextStart(), TGLDecision::Use);
    }

    // Stopped inside a call for several limits, then continued.
    Clear();
    const pid_t child = fork();
    if (child == 0) {
        {
            auto guard = Guard(limit);
            guard->Activate();
            Call(e, [] { raise(SIGSTOP); });
        }
        _exit(0);
    }
    ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
    ASSERT_TRUE(WIFSTOPPED(status)) << status;
    std::this_thread::sleep_for(limit * 5);
    kill(child, SIGCONT);
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(Record().Verdicts.empty());
    EXPECT_EQ(NextStart(), TGLDecision::Use);
}

// The watchdog's count of a call's time: what passed between two looks, at most one tick each,
// so that a process stopped or not scheduled (however long, however often) counts at most one tick
// per stop. Each row is a list of looks at one call: how long since the last look, and whether
// the call has stalled by then.
TEST(GLStartWatchdog, TheCallsTimeLeavesOutTheTimeTheProcessDidNotRun) {
    using namespace std::chrono_literals;
    using TDuration = TGLRunTime::TDuration;
    const TDuration limit = 30s, tick = 250ms;
    struct TLook {
        TDuration Elapsed;
        int Call; // 0: none; another number, another call
        std::uint64_t Entered;
    };
    // Running for Ran in looks a tick apart, at call 1.
    const auto running = [&](TDuration Ran, std::vector<TLook>& Looks, int Call = 1,
                             std::uint64_t Entered = 1) {
        for (TDuration t{}; t < Ran; t += tick) Looks.push_back({tick, Call, Entered});
    };
    struct TRow {
        const char* What;
        std::vector<TLook> Looks;
        std::optional<size_t> StalledAt; // the look at which it stalled, none: never
    };
    std::vector<TRow> rows;
    {
        // A healthy first call of 12 s running time, the process stopped 2 s after each second
        // it ran (a CPU limiter).
        TRow r{"stopped 2 s, run 1 s, again and again", {{0s, 1, 1}}, std::nullopt};
        for (int i = 0; i < 12; ++i) {
            running(1s, r.Looks);
            r.Looks.push_back({2s, 1, 1});
        }
        rows.push_back(r);
    }
    {
        // 20 s of running time cut up by 20 stops of many lengths.
        TRow r{"stops of many lengths", {{0s, 1, 1}}, std::nullopt};
        const TDuration stops[] = {1ms, 300ms, 1s, 7s, 29s, 40s, 10min, 3h};
        for (int i = 0; i < 20; ++i) {
            running(1s, r.Looks);
            r.Looks.push_back({stops[i % std::size(stops)], 1, 1});
        }
        rows.push_back(r);
    }
    {
        TRow r{"a call that does not return", {{0s, 1, 1}}, std::nullopt};
        running(40s, r.Looks);
        r.StalledAt = limit / tick; // the first look (which saw the call) counts nothing
        rows.push_back(r);
    }
    {
        // Stopped near the limit, it goes on after the stop: it stalls once it ran for the limit.
        TRow r{"a call that goes on after a stop", {{0s, 1, 1}}, std::nullopt};
        running(29s, r.Looks);
        r.Looks.push_back({60s, 1, 1});
        running(2s, r.Looks);
        r.StalledAt = 1 + 29s / tick + 1 + (1s - tick) / tick - 1;
        rows.push_back(r);
    }
    {
        // Every new call, or a new entry of the same call, starts at zero.
        TRow r{"calls one after another", {}, std::nullopt};
        for (int i = 1; i <= 10; ++i) {
            r.Looks.push_back({tick, i % 2 + 1, static_cast<std::uint64_t>(i)});
            running(20s, r.Looks, i % 2 + 1, static_cast<std::uint64_t>(i));
            r.Looks.push_back({tick, 0, static_cast<std::uint64_t>(i)});
        }
        rows.push_back(r);
    }
    {
        // Looks closer than a tick (the watchdog woken for a chore) count what passed.
        TRow r{"looks closer than a tick", {{0s, 1, 1}}, std::nullopt};
        for (int i = 0; i < 300; ++i) r.Looks.push_back({100ms, 1, 1});
        r.StalledAt = 300;
        rows.push_back(r);
    }
    const int calls[3] = {};
    for (const TRow& r : rows) {
        SCOPED_TRACE(r.What);
        TGLRunTime ran(limit, tick);
        std::optional<size_t> stalledAt;
        for (size_t i = 0; i < r.Looks.size() && !stalledAt; ++i) {
            const TLook& look = r.Looks[i];
            if (ran.Look(look.Elapsed, look.Call ? &calls[look.Call] : nullptr, look.Entered)) stalledAt = i;
        }
        EXPECT_EQ(stalledAt, r.StalledAt);
    }
}

// A write of the record that fails after the mark (the disk full, the folder read-only) never
// has the watchdog spin: over a second of its clock it tries a few times, with a growing wait,
// logs the failure once, and once more when writing works again; then the mark goes.
TEST_F(GLStartGuard, AFailingWriteIsTriedAgainLaterAndLoggedOnce) {
    const std::filesystem::path file = temp_.Path() / "record" / "OpenGLStart.guard";
    TGLStartGuard guard(TGLRecordFiles({file}), std::chrono::minutes(10), std::chrono::milliseconds(0));
    EXPECT_EQ(guard.Decide(), TGLDecision::Use);
    guard.FirstCall("glTestWrite");
    guard.FirstCallDone();
    ASSERT_TRUE(guard.MarkOnDisk());
    // No write can go anywhere: a folder at the record's place.
    std::filesystem::rename(file, temp_.Path() / "aside");
    std::filesystem::create_directories(file);
    logged_.clear();

    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    Clock::time_point now = start;
    int looks = 0;
    while (now < start + std::chrono::seconds(1) && looks < 10000) {
        now = guard.Look(now);
        ++looks;
    }
    EXPECT_LE(looks, 10);
    EXPECT_GE(looks, 3) << "tried again within the second";
    EXPECT_TRUE(guard.MarkOnDisk());
    const auto count = [&](const std::string& part) {
        return std::count_if(logged_.begin(), logged_.end(),
                             [&](const std::string& line) { return line.find(part) != std::string::npos; });
    };
    EXPECT_EQ(count("not written"), 1) << ::testing::PrintToString(logged_);

    // The waits grow, up to their bound.
    Clock::duration longest{};
    for (int i = 0; i < 20; ++i) {
        const Clock::time_point next = guard.Look(now);
        longest = std::max(longest, next - now);
        now = next;
    }
    EXPECT_GT(longest, kGLRetryFirst * 10);
    EXPECT_LE(longest, kGLRetryMost);
    EXPECT_EQ(count("not written"), 1);

    // Writable again: the mark goes at the next try, logged once.
    std::filesystem::remove(file);
    for (int i = 0; i < 3 && guard.MarkOnDisk(); ++i) now = guard.Look(now);
    EXPECT_FALSE(guard.MarkOnDisk());
    EXPECT_EQ(count("written again"), 1) << ::testing::PrintToString(logged_);
    EXPECT_TRUE(TGLRecordFiles({file}).ReadRecord().Record.Open.empty());
}

// A fault inside a driver call that a handler installed before recovers from (a write barrier that
// mends its page and returns, a probe that jumps out) is taken back: the process goes on, its next
// first call writes the record again (the writer place was given back), and no verdict stands.
// One that the earlier handler leaves as it was (it returns without mending) keeps its verdict.
namespace recovering {
char* Page = nullptr;
sigjmp_buf Out;
enum class TKind { Mends, JumpsOut, LeavesIt };
TKind Kind;
void Earlier(int, siginfo_t* info, void*) {
    if (Kind == TKind::JumpsOut) siglongjmp(Out, 1);
    if (Kind == TKind::Mends) mprotect(info->si_addr, 1, PROT_READ | PROT_WRITE);
}
void Fault() {
    if (Kind == TKind::JumpsOut && sigsetjmp(Out, 1) != 0) return;
    *static_cast<volatile char*>(Page) = 1;
}
// In the child, before the guard: a read-only page to fault on, and Earlier as SIGSEGV's handler
// that recovers the Kind given (or not).
void Install(TKind Given) {
    Kind = Given;
    Page = ReadOnlyPages();
    InstallEarlier(SIGSEGV, Earlier);
}
} // namespace recovering

TEST_F(GLStartGuard, AFaultAnEarlierHandlerRecoversFromIsTakenBack) {
    using recovering::TKind;
    static TGLCallSite b{"glTestB"}, c{"glTestC"};
    const struct {
        const char* Name;
        TKind Kind;
        bool GoesOn;
        bool Unguarded; // no folder holds the start's token: it runs unguarded, its verdict is written
    } rows[] = {
        {"mends and returns", TKind::Mends, true, false},
        {"jumps out", TKind::JumpsOut, true, false},
        {"returns without mending", TKind::LeavesIt, false, false},
        {"mends and returns, in a start whose token no folder holds", TKind::Mends, true, true},
        {"returns without mending, in a start whose token no folder holds", TKind::LeavesIt, false, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        Clear();
        if (row.Unguarded)
            for (const std::filesystem::path& file : Files()) {
                std::filesystem::create_directories(file.parent_path());
                std::ofstream(file.parent_path() / "starts") << "not a folder";
            }
        const int status = InChild([&] {
            DefaultFor(SIGSEGV);
            // A safety net: a start that hangs for good ends the child as a failure.
            alarm(60);
            recovering::Install(row.Kind);
            auto guard = Guard();
            guard->Activate();
            Call(b, recovering::Fault);
            Call(c);
            if (guard->MarkOnDisk() == row.Unguarded) _exit(4);
        });
        if (row.GoesOn) {
            ASSERT_TRUE(WIFEXITED(status)) << status;
            EXPECT_EQ(WEXITSTATUS(status), 0);
            EXPECT_EQ(NextStart(), TGLDecision::Use);
            EXPECT_TRUE(Record().Verdicts.empty());
        } else {
            ASSERT_TRUE(WIFSIGNALED(status)) << status;
            EXPECT_EQ(WTERMSIG(status), SIGSEGV);
            EXPECT_EQ(NextStart(), TGLDecision::Off);
            ASSERT_EQ(Record().Verdicts.size(), 1u);
            EXPECT_EQ(Record().Verdicts[0].Call, "glTestB");
        }
    }
}

// A verdict appended from a signal handler while another thread of the start writes the record
// waits for that write to end: the write, made from the record as read before, would replace
// the file after the append. The record holds the write's change and the verdict (and the
// withdrawn line of the fault, which an earlier handler recovers from, so that the start goes on
// and its writing thread ends).
namespace writing {
std::filesystem::path File;
std::atomic<bool> Held{false}, AppendWaited{false};
std::string Text() {
    std::ifstream in(File, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
// The writing thread stays inside its write until the append waits for it, or went on without it
// (the record changed meanwhile).
void Hook(TGLWriterPlace Place) {
    // The appended lines stay for the parent to read: the watchdog does not drop them.
    if (Place == TGLWriterPlace::Drops)
        for (;;) pause();
    if (Place == TGLWriterPlace::AppendWaits) {
        AppendWaited.store(true);
        return;
    }
    const std::string before = Text();
    Held.store(true);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!AppendWaited.load() && Text() == before && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}
} // namespace writing

TEST_F(GLStartGuard, AVerdictFromASignalWaitsForAnotherThreadsWrite) {
    static TGLCallSite b{"glTestB"};
    const int status = InChild([&] {
        DefaultFor(SIGSEGV);
        alarm(60);
        recovering::Install(recovering::TKind::JumpsOut);
        writing::File = Files().front();
        auto guard = Guard();
        guard->Activate();
        SetGLWriterHook(writing::Hook);
        std::thread writer;
        Call(b, [&] {
            // The engineer's "try again" on another thread, held inside its write.
            writer = std::thread([&] { guard->TryAgain(); });
            while (!writing::Held.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            recovering::Fault();
        });
        writer.join();
        // Ends without the guard's normal end, which would settle the record: the record stays
        // as the write and the appends left it.
        _exit(writing::AppendWaited.load() ? 0 : 3);
    });
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "3: the append did not wait for the write";
    const TGLDriverRecord record = Record();
    EXPECT_TRUE(std::any_of(record.Cleared.begin(), record.Cleared.end(), [&](const TGLCleared& c) {
        return c.Driver == Driver();
    })) << "the write's change";
    ASSERT_EQ(record.Verdicts.size(), 1u) << "the verdict appended meanwhile";
    EXPECT_EQ(record.Verdicts[0].How, "crashed");
    EXPECT_EQ(record.Verdicts[0].Call, "glTestB");
    EXPECT_EQ(record.Withdrawn.size(), 1u);
}

// A signal handler that wrote to the record keeps the writer place while the process ends, so
// that no write of another thread comes after its line: a handler installed before the guard (a
// crash reporter) runs with the place still held by the faulting thread, for the driver's fault
// (its verdict) and for the program's (the line that closes the mark). A signal that a handler
// installed before decides on (the process may go on) gives the place back before that handler.
// The rule itself, as a table: kept for a fault and while the process ends.
namespace keeping {
int Told = -1; // where the handler installed before tells what it found
char* Page = nullptr;
// Whether the handler's own thread holds the place ('k'), or gave it back ('g': another thread's
// write may have it by now).
char Found() {
    return GLWriterPlaceHolder() == static_cast<long>(syscall(SYS_gettid)) ? 'k' : 'g';
}
void Reporter(int signal, siginfo_t*, void*) {
    const char found = Found();
    if (write(Told, &found, 1) != 1) _exit(3);
    // Hands the fault on: it comes again under the default action.
    std::signal(signal, SIG_DFL);
}
void Decider(int) {
    const char found = Found();
    _exit(write(Told, &found, 1) == 1 ? 0 : 3);
}
void Fault() {
    *static_cast<volatile char*>(Page) = 1;
}
} // namespace keeping

TEST_F(GLStartGuard, TheWriterPlaceIsKeptWhileTheProcessEnds) {
    const struct {
        bool Fault, Ending, Kept;
    } rules[] = {{true, true, true}, {true, false, true}, {false, true, true}, {false, false, false}};
    for (const auto& rule : rules)
        EXPECT_EQ(GLWriterPlaceKept(rule.Fault, rule.Ending), rule.Kept) << rule.Fault << rule.Ending;

    static TGLCallSite a{"glTestA"}, b{"glTestB"};
    enum TKind { DriversFault, ProgramsFault, DecidedSignal };
    const struct {
        const char* What;
        TKind Kind;
        char Found;
    } rows[] = {
        {"the driver's fault, a reporter installed before", DriversFault, 'k'},
        {"the program's fault while the mark stands, a reporter installed before", ProgramsFault, 'k'},
        {"a logout the program's own handler decides on", DecidedSignal, 'g'},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.What);
        Clear();
        TPipe told;
        const int status = InChild([&] {
            DefaultFor(SIGSEGV);
            DefaultFor(SIGTERM);
            alarm(60);
            keeping::Told = told.Fd[1];
            keeping::Page = ReadOnlyPages();
            struct sigaction earlier {};
            sigemptyset(&earlier.sa_mask);
            if (row.Kind == DecidedSignal) {
                earlier.sa_handler = keeping::Decider;
                sigaction(SIGTERM, &earlier, nullptr);
            } else {
                earlier.sa_flags = SA_SIGINFO;
                earlier.sa_sigaction = keeping::Reporter;
                sigaction(SIGSEGV, &earlier, nullptr);
            }
            auto guard = Guard();
            guard->Activate();
            Call(a); // the open mark stands from here on
            if (row.Kind == DriversFault) Call(b, keeping::Fault);
            if (row.Kind == ProgramsFault) keeping::Fault();
            if (row.Kind == DecidedSignal) Call(b, [] { raise(SIGTERM); });
            _exit(4);
        });
        // A child that told nothing leaves nothing to read.
        close(std::exchange(told.Fd[1], -1));
        char found = 0;
        EXPECT_EQ(read(told.Fd[0], &found, 1), 1);
        EXPECT_EQ(found, row.Found);
        const TGLDriverRecord record = Record();
        if (row.Kind == DecidedSignal) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
            continue;
        }
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), SIGSEGV);
        EXPECT_EQ(record.Verdicts.size(), row.Kind == DriversFault ? 1u : 0u);
        EXPECT_EQ(NextStart(), row.Kind == DriversFault ? TGLDecision::Off : TGLDecision::Use);
    }
}

// The standard error of a child, kept in a file of the test's folder.
std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}
constexpr const char* kRecovered = "recovered";

// A crash reporter installed before the guard that hands the fault on to the default action (it
// puts the default action back and returns, so that the instruction faults again, or sends the
// signal itself) costs that start only: the verdict stays on disk, names the call that ran at the
// fault (not the first call the start's mark names, which had returned), and nothing says that
// the process recovered.
namespace handingOn {
char* Page = nullptr;
bool Raises = false;
void Reporter(int signal, siginfo_t*, void*) {
    std::signal(signal, SIG_DFL);
    if (Raises) raise(signal);
}
} // namespace handingOn

TEST_F(GLStartGuard, AReporterThatHandsTheFaultOnCostsThatStartOnly) {
    static TGLCallSite a{"glTestA"}, c{"glTestC"};
    // Called before the guard: no first call, so the start's mark names the last first call.
    Call(c);
    for (const bool raises : {false, true}) {
        SCOPED_TRACE(raises ? "it raises the signal" : "it returns");
        Clear();
        const std::filesystem::path errors = temp_.Path() / "errors";
        const int status = InChild([&] {
            const int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(fd, STDERR_FILENO);
            DefaultFor(SIGSEGV);
            alarm(60);
            handingOn::Raises = raises;
            handingOn::Page = ReadOnlyPages();
            InstallEarlier(SIGSEGV, handingOn::Reporter);
            auto guard = Guard();
            guard->Activate();
            Call(a);
            Call(c, [] { *static_cast<volatile char*>(handingOn::Page) = 1; });
        });
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), SIGSEGV);
        EXPECT_EQ(NextStart(), TGLDecision::Off);
        const TGLDriverRecord record = Record();
        ASSERT_EQ(record.Verdicts.size(), 1u);
        EXPECT_EQ(record.Verdicts[0].Call, "glTestC");
        EXPECT_TRUE(record.Withdrawn.empty());
        const std::string said = ReadAll(errors);
        EXPECT_EQ(Count(said, "failed in glTestC"), 1u) << said;
        EXPECT_EQ(Count(said, kRecovered), 0u) << said;
    }
}

// A fault inside a driver call that the earlier handler recovers from is taken back while the
// start runs (the window thread went on past it), once, and said once: a handler that mends and
// returns, one that leaves by setcontext, one that throws a C++ exception. The thread's next fault
// is told and recovered from the same way.
namespace leaving {
char* Page = nullptr;
enum class TKind { Mends, SetContext, Throws };
TKind Kind;
ucontext_t Resume;
void Earlier(int, siginfo_t* info, void*) {
    if (Kind == TKind::SetContext) setcontext(&Resume);
    if (Kind == TKind::Throws) throw std::runtime_error("fault");
    mprotect(info->si_addr, 1, PROT_READ | PROT_WRITE);
}
void Store() {
    *static_cast<volatile char*>(Page) = 1;
}
void (*volatile StoreCalled)() = Store; // may throw, as far as the compiler knows
void Fault() {
    mprotect(Page, 4096, PROT_READ);
    if (Kind == TKind::SetContext) {
        volatile bool resumed = false;
        getcontext(&Resume);
        if (!resumed) {
            resumed = true;
            Store();
        }
    } else if (Kind == TKind::Throws) {
        try {
            StoreCalled();
        } catch (const std::runtime_error&) {
        }
        // As without the guard, the exception left the signal blocked.
        sigset_t segv;
        sigemptyset(&segv);
        sigaddset(&segv, SIGSEGV);
        pthread_sigmask(SIG_UNBLOCK, &segv, nullptr);
    } else {
        Store();
    }
}
} // namespace leaving

TEST_F(GLStartGuard, AFaultRecoveredFromIsTakenBackOnceTheStartRanOnPastIt) {
    using leaving::TKind;
    static TGLCallSite b{"glTestB"}, d{"glTestD"};
    const struct {
        const char* Name;
        TKind Kind;
    } rows[] = {{"mends and returns", TKind::Mends},
                {"leaves by setcontext", TKind::SetContext},
                {"throws an exception", TKind::Throws}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        Clear();
        const std::filesystem::path errors = temp_.Path() / "errors";
        const int status = InChild([&] {
            const int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(fd, STDERR_FILENO);
            DefaultFor(SIGSEGV);
            alarm(60);
            leaving::Kind = row.Kind;
            leaving::Page = ReadOnlyPages();
            InstallEarlier(SIGSEGV, leaving::Earlier);
            auto guard = Guard(std::chrono::minutes(10), std::chrono::milliseconds(0));
            guard->Activate();
            std::size_t recovered = 0;
            for (TGLCallSite* site : {&b, &d}) {
                Call(*site, leaving::Fault);
                // The watchdog takes it back while the start runs on.
                ++recovered;
                while (Count(ReadAll(errors), kRecovered) < recovered)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            // Ends without the guard's normal end, which would take back every fault returned
            // from; its mark gone first (a start that ended at a first call is judged).
            guard->Settle();
            _exit(guard->MarkOnDisk() ? 3 : 0);
        });
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_EQ(NextStart(), TGLDecision::Use);
        EXPECT_TRUE(Record().Verdicts.empty());
        const std::string said = ReadAll(errors);
        EXPECT_EQ(Count(said, "failed in glTestB"), 1u) << said;
        EXPECT_EQ(Count(said, "failed in glTestD"), 1u) << said;
        EXPECT_EQ(Count(said, kRecovered), 2u) << said;
    }
}

// A driver's fault an earlier handler recovers from, again and again (a write barrier at every
// call): each appends its verdict and the line that takes it back, up to the verdicts a process
// appends from signal handlers; the record stays bounded however often it comes, and the start
// goes on.
namespace again {
char* Pages = nullptr;
constexpr std::size_t kPage = 4096;
void Mend(int, siginfo_t*, void*) {
    mprotect(Pages, kPage, PROT_READ | PROT_WRITE);
}
std::size_t LinesOf(const std::filesystem::path& File) {
    std::ifstream in(File, std::ios::binary);
    return static_cast<std::size_t>(
        std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n'));
}
} // namespace again

TEST_F(GLStartGuard, AFaultRecoveredFromAgainAndAgainAppendsABoundedRecord) {
    static TGLCallSite call{"glTestAgain"};
    constexpr std::size_t kFaults = 5 * kGLMaxSignalVerdicts;
    const int status = InChild([&] {
        DefaultFor(SIGSEGV);
        alarm(60);
        again::Pages = ReadOnlyPages(again::kPage);
        InstallEarlier(SIGSEGV, again::Mend);
        auto guard = Guard();
        guard->Activate();
        Call(call);
        const std::size_t before = again::LinesOf(Files()[0]);
        // Each fault at another address: none is the same fault come again at once.
        for (std::size_t i = 0; i < kFaults; ++i) {
            mprotect(again::Pages, again::kPage, PROT_READ);
            Call(call, [i] { static_cast<volatile char*>(again::Pages)[i * 64] = 1; });
        }
        const std::size_t grown = again::LinesOf(Files()[0]) - before;
        guard.reset(); // a normal end: the mark goes
        _exit(grown <= 2 * kGLMaxSignalVerdicts ? 0
                                                : static_cast<int>(10 + std::min<std::size_t>(grown, 200)));
    });
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the record grew by " << WEXITSTATUS(status) - 10 << " lines";
    EXPECT_EQ(NextStart(), TGLDecision::Use);
    EXPECT_TRUE(Record().Verdicts.empty());
}

// A driver's fault recovered from again and again, faster than the watchdog drops what it wrote
// (held back here), and then one that is not: the next start finds its verdict, however it ends
// the start. A handler that hands it on (the default action put back, then returned or raised)
// takes the last place, kept for it; one that returns without mending, or a fault no handler
// decides (an abort), always has its line. Once the watchdog dropped the lines of the faults
// recovered from, the record is as before them and their places are back: a handler that then
// ends the process itself leaves a verdict too. Meanwhile the record grows by at most a verdict
// and its withdrawn line per place.
namespace burst {
enum class TLast { HandsOnAndReturns, HandsOnAndRaises, ReturnsWithoutMending, Aborts, EndsItself };
TLast Last;
std::atomic<bool> Recovering{true}, HoldDrops{true};
void Earlier(int signal, siginfo_t*, void*) {
    if (Recovering.load()) {
        mprotect(again::Pages, again::kPage, PROT_READ | PROT_WRITE);
        return;
    }
    if (Last == TLast::EndsItself) _exit(7);
    if (Last == TLast::HandsOnAndReturns || Last == TLast::HandsOnAndRaises) std::signal(signal, SIG_DFL);
    if (Last == TLast::HandsOnAndRaises) raise(signal);
}
void Hook(TGLWriterPlace Place) {
    while (Place == TGLWriterPlace::Drops && HoldDrops.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}
} // namespace burst

TEST_F(GLStartGuard, AFaultNotRecoveredFromAfterManyThatWereLeavesItsVerdict) {
    using burst::TLast;
    static TGLCallSite call{"glTestBurst"};
    constexpr std::size_t kFaults = 3 * kGLMaxSignalVerdicts;
    const struct {
        const char* Name;
        TLast Last;
        int Ends; // the signal, or the exit code
        bool BySignal;
    } rows[] = {
        {"hands the fault on and returns", TLast::HandsOnAndReturns, SIGSEGV, true},
        {"hands the fault on and raises it", TLast::HandsOnAndRaises, SIGSEGV, true},
        {"returns without mending", TLast::ReturnsWithoutMending, SIGSEGV, true},
        {"an abort no handler decides", TLast::Aborts, SIGABRT, true},
        {"ends the process itself, once the watchdog dropped the lines", TLast::EndsItself, 7, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        Clear();
        const int status = InChild([&] {
            DefaultFor(SIGSEGV);
            DefaultFor(SIGABRT);
            alarm(60);
            burst::Last = row.Last;
            again::Pages = ReadOnlyPages(again::kPage);
            InstallEarlier(SIGSEGV, burst::Earlier);
            SetGLWriterHook(burst::Hook);
            // No mark stands at the faults: only a verdict written for one tells the next start.
            auto guard = Guard(std::chrono::minutes(10), std::chrono::milliseconds(0));
            guard->Activate();
            Call(call);
            guard->Settle();
            if (guard->MarkOnDisk()) _exit(5);
            const std::size_t before = again::LinesOf(Files()[0]);
            // Each fault at another address: none is the same fault come again at once.
            for (std::size_t i = 0; i < kFaults; ++i) {
                mprotect(again::Pages, again::kPage, PROT_READ);
                Call(call, [i] { static_cast<volatile char*>(again::Pages)[i * 64] = 1; });
            }
            const std::size_t grown = again::LinesOf(Files()[0]) - before;
            if (grown > 2 * kGLMaxSignalVerdicts)
                _exit(static_cast<int>(10 + std::min<std::size_t>(grown, 200)));
            if (row.Last == TLast::EndsItself) {
                burst::HoldDrops.store(false);
                while (guard->SignalVerdictsHeld() > 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                if (again::LinesOf(Files()[0]) > before) _exit(3);
            }
            burst::Recovering.store(false);
            mprotect(again::Pages, again::kPage, PROT_READ);
            Call(call, [&] {
                if (row.Last == TLast::Aborts) std::abort();
                static_cast<volatile char*>(again::Pages)[kFaults * 64] = 1;
            });
            _exit(4);
        });
        if (row.BySignal) {
            ASSERT_TRUE(WIFSIGNALED(status)) << status;
            EXPECT_EQ(WTERMSIG(status), row.Ends);
        } else {
            ASSERT_TRUE(WIFEXITED(status)) << status;
            EXPECT_EQ(WEXITSTATUS(status), row.Ends)
                << "3: the record kept lines of faults recovered from; 10 and more: it grew by that less 10";
        }
        EXPECT_EQ(NextStart(), TGLDecision::Off);
        const TGLDriverRecord record = Record();
        ASSERT_EQ(record.Verdicts.size(), 1u);
        EXPECT_EQ(record.Verdicts[0].How, "crashed");
        EXPECT_EQ(record.Verdicts[0].Call, "glTestBurst");
    }
}

// A driver's fault whose earlier handler returned keeps its verdict while its thread has not run on
// past it, and loses it once it has. The thread is held right after the return (THeldPage: in a page
// fault, neither waiting in a system call nor running):
// - the window thread, inside its call: the watchdog's looks meanwhile leave the verdict standing;
//   once its calls went on (the call returned), the next look takes it back;
// - a driver's thread, at the start's normal end: the process ran on past every fault, the verdict
//   goes; a start that ends without its normal end keeps it.
namespace held {
THeldPage* Page = nullptr;
std::atomic<int> Mended{0};
// Makes the page of the fault writable, as a write barrier does, and counts it.
void Mend(int, siginfo_t* info, void*) {
    const auto page = reinterpret_cast<std::uintptr_t>(info->si_addr) & ~std::uintptr_t(4095);
    mprotect(reinterpret_cast<void*>(page), 4096, PROT_READ | PROT_WRITE);
    ++Mended;
}
void Store() {
    *static_cast<volatile char*>(Page->Page()) = 1;
}
// The verdicts of the record that no withdrawn line takes back.
std::size_t Standing(const TGLDriverRecord& Record) {
    return static_cast<std::size_t>(
        std::count_if(Record.Verdicts.begin(), Record.Verdicts.end(), [&](const TGLVerdict& v) {
            return std::find(Record.Withdrawn.begin(), Record.Withdrawn.end(),
                             TGLWithdrawn{v.Token, v.Number}) == Record.Withdrawn.end();
        }));
}
constexpr int kNoUserfaultfd = 5;
} // namespace held

TEST_F(GLStartGuard, AWindowThreadsFaultIsTakenBackOnlyOnceItsCallsWentOn) {
    static TGLCallSite b{"glTestHeldB"};
    const int status = InChild([&] {
        DefaultFor(SIGSEGV);
        alarm(60);
        // The second page holds the window thread again once its call returned: seen only by its
        // calls going on (it neither waits in a system call nor runs).
        THeldPage page, after;
        if (!page.Valid() || !after.Valid()) _exit(held::kNoUserfaultfd);
        held::Page = &page;
        InstallEarlier(SIGSEGV, held::Mend);
        auto guard = Guard();
        guard->Activate();
        int result = 0;
        std::thread watchdog([&] {
            if (!page.Holds()) {
                result = 6;
                page.Release();
                after.Release();
                return;
            }
            // The watchdog's looks while the window thread is held in its call.
            auto now = std::chrono::steady_clock::now();
            for (int i = 0; i < 10; ++i) now = guard->Look(now + std::chrono::seconds(1));
            if (held::Standing(Record()) != 1) result = 7;
            page.Release();
            if (!after.Holds()) result = 6;
            // The watchdog's own thread may be taking it back meanwhile: its line comes soon.
            const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            do now = guard->Look(now + std::chrono::seconds(1));
            while (held::Standing(Record()) != 0 && std::chrono::steady_clock::now() < limit);
            if (result == 0 && held::Standing(Record()) != 0) result = 8;
            after.Release();
        });
        Call(b, held::Store);
        if (*static_cast<volatile char*>(after.Page()) != 0) result = 9;
        watchdog.join();
        _exit(result);
    });
    ASSERT_TRUE(WIFEXITED(status)) << status;
    ASSERT_NE(WEXITSTATUS(status), held::kNoUserfaultfd) << "no userfaultfd here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "6: not held; 7: the verdict went while the thread was held in its "
                                         "call; 8: it stayed once the call returned";
}

TEST_F(GLStartGuard, ANormalEndTakesBackEveryFaultReturnedFrom) {
    static TGLCallSite b{"glTestHeldEnd"};
    for (const bool normalEnd : {true, false}) {
        SCOPED_TRACE(normalEnd ? "a normal end" : "an end without the normal end");
        Clear();
        const int status = InChild([&] {
            DefaultFor(SIGSEGV);
            alarm(60);
            THeldPage page;
            if (!page.Valid()) _exit(held::kNoUserfaultfd);
            held::Page = &page;
            InstallEarlier(SIGSEGV, held::Mend);
            auto guard = Guard(std::chrono::minutes(10), std::chrono::milliseconds(0));
            guard->Activate();
            // A thread started in a call: the driver's.
            std::thread driversThread;
            Call(b, [&] { driversThread = std::thread(held::Store); });
            if (!page.Holds()) _exit(6);
            // Only the verdict tells the next start: the mark goes.
            guard->Settle();
            if (guard->MarkOnDisk()) _exit(3);
            if (held::Standing(Record()) != 1) _exit(7);
            // The thread is still held here: it never ran on past its fault.
            if (!normalEnd) _exit(0);
            guard.reset();
            page.Release();
            driversThread.join();
            _exit(0);
        });
        ASSERT_TRUE(WIFEXITED(status)) << status;
        ASSERT_NE(WEXITSTATUS(status), held::kNoUserfaultfd) << "no userfaultfd here";
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_EQ(NextStart(), normalEnd ? TGLDecision::Use : TGLDecision::Off);
    }
}

// While this start's mark stands, a fault of another preloaded library's code on its own thread (a
// memory probe recovering from its own faults, again and again) leaves the mark as it is; a fault of
// the program's own code that a handler recovers from closes it (the start writes it again at its
// next first call).
TEST_F(GLStartGuard, AnotherPreloadedLibrarysFaultLeavesTheOpenMark) {
    static TGLCallSite a{"glTestMarkA"};
    for (const bool probes : {true, false}) {
        SCOPED_TRACE(probes ? "a preloaded probe's faults" : "a fault of the program's own thread");
        Clear();
        const int status = InChild([&] {
            DefaultFor(SIGSEGV);
            alarm(60);
            int (*recovered)() = [] { return held::Mended.load(); };
            char* page = nullptr;
            if (probes) {
                setenv("LD_PRELOAD", QUELVO_TEST_MEMORY_PROBE, 1);
                void* probe = dlopen(QUELVO_TEST_MEMORY_PROBE, RTLD_NOW | RTLD_LOCAL);
                recovered =
                    probe ? reinterpret_cast<int (*)()>(dlsym(probe, "QuelvoProbeRecovered")) : nullptr;
                if (!recovered) _exit(5);
            } else {
                page = ReadOnlyPages();
                InstallEarlier(SIGSEGV, held::Mend);
            }
            auto guard = Guard();
            guard->Activate();
            Call(a); // the mark stands from here on
            if (!guard->MarkOnDisk()) _exit(3);
            const int before = recovered();
            if (!probes) std::thread([page] { *static_cast<volatile char*>(page) = 1; }).join();
            while (recovered() < before + (probes ? 20 : 1))
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            const TGLDriverRecord record = Record();
            const bool stands = guard->MarkOnDisk() && record.Open.size() == 1 && record.Closed.empty();
            _exit(stands == probes ? 0 : 7);
        });
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 0)
            << (probes ? "7: the probe's fault closed the mark" : "7: the mark stayed");
    }
}

// A signal that is not the driver's closes this start's mark (a closed line, appended from its
// handler) while the watchdog's renaming of the mark waits for the writer place: the rename leaves
// the mark closed, so that a normal end leaves no mark standing for the next start to judge. The
// signal: a fault of a thread of the program's that a handler installed before mends (the process
// goes on). Its handler is held in its append by the record's lock, taken here, until the watchdog
// waits.
namespace renaming {
// Whether the thread sleeps in a wait of its own (for the record's lock, for the writer place): its
// system call is clock_nanosleep.
bool Sleeps(pid_t Thread) {
    std::ifstream syscallFile("/proc/self/task/" + std::to_string(Thread) + "/syscall");
    long number = -1;
    return syscallFile >> number && number == SYS_clock_nanosleep;
}
// Whether a thread of this process but those two sleeps so.
bool AnotherSleeps(pid_t Except1, pid_t Except2) {
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        const pid_t thread = static_cast<pid_t>(std::stol(task.path().filename().string()));
        if (thread != Except1 && thread != Except2 && Sleeps(thread)) return true;
    }
    return false;
}
} // namespace renaming

TEST_F(GLStartGuard, ARenameLeavesAMarkASignalClosedMeanwhileClosed) {
    static TGLCallSite a{"glTestRenameA"}, b{"glTestRenameB"};
    const int status = InChild([&] {
        alarm(60);
        DefaultFor(SIGSEGV);
        char* const page = ReadOnlyPages();
        InstallEarlier(SIGSEGV, held::Mend);
        auto guard = Guard();
        guard->Activate();
        Call(a); // the mark stands from here on
        if (!guard->MarkOnDisk()) _exit(3);
        // The record's lock, held here: the handler's append waits for it, holding the writer place.
        std::vector<int> locks;
        for (const std::filesystem::path& file : Files()) {
            const int fd = open((file.string() + ".lock").c_str(), O_RDWR | O_CLOEXEC);
            if (fd >= 0 && flock(fd, LOCK_EX) == 0) locks.push_back(fd);
        }
        if (locks.empty()) _exit(5);
        const pid_t main = static_cast<pid_t>(syscall(SYS_gettid));
        std::atomic<pid_t> signalled{0};
        std::thread sender([&] {
            signalled.store(static_cast<pid_t>(syscall(SYS_gettid)));
            *static_cast<volatile char*>(page) = 1;
        });
        while (signalled.load() == 0 || !renaming::Sleeps(signalled.load())) sched_yield();
        // A later first call: the watchdog renames the mark, and waits for the writer place.
        Call(b, [&] {
            while (!renaming::AnotherSleeps(main, signalled.load())) sched_yield();
        });
        for (const int fd : locks) close(fd);
        sender.join();
        if (guard->MarkOnDisk()) _exit(6);
        guard.reset(); // a normal end, once the watchdog's write is done
        _exit(0);
    });
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(Record().Open.empty());
    EXPECT_EQ(NextStart(), TGLDecision::Use);
}

// A signal that is not the driver's closes this start's mark only where the process ends of it, so
// that a driver that ends the process without a signal (its crash handler that exits) in a first
// call the mark stands for is judged at the next start even after such a signal. Taken while the
// window thread is in a first call, on another thread: a profiler's SIGPROF a thousand times a
// second of processor time, its handler installed before the guard, leaves the mark (the driver
// then exits: the next start runs without OpenGL); a fault of the program's own, which a crash
// reporter installed before hands on or ends the process with itself, and a logout without a
// handler end the process and close the mark (the next start uses OpenGL). Each in a process of
// its own.
namespace closing {
std::atomic<int> Ticks{0};
void Tick(int) {
    ++Ticks;
}
void Exits(int, siginfo_t*, void*) {
    _exit(9);
}
} // namespace closing

TEST_F(GLStartGuard, OnlyASignalTheProcessEndsOfClosesTheMark) {
    static TGLCallSite a{"glTestClosingA"}, b{"glTestClosingB"};
    enum TKind { Profiler, HandedOn, ReporterExits, Logout };
    const struct {
        const char* What;
        TKind Kind;
        bool BySignal;
        int End;          // the signal or the exit code the process ends with
        TGLDecision Next; // the next start's decision
    } rows[] = {
        {"a profiler's ticks, then the driver exits", Profiler, false, 1, TGLDecision::Off},
        {"the program's fault, handed on by a reporter", HandedOn, true, SIGSEGV, TGLDecision::Use},
        {"the program's fault, a reporter that exits", ReporterExits, false, 9, TGLDecision::Use},
        {"a logout", Logout, true, SIGTERM, TGLDecision::Use},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.What);
        Clear();
        const int status = InChild([&] {
            alarm(60);
            DefaultFor(SIGSEGV);
            DefaultFor(SIGTERM);
            char* const page = ReadOnlyPages();
            if (row.Kind == Profiler) {
                struct sigaction tick {};
                tick.sa_handler = closing::Tick;
                tick.sa_flags = SA_RESTART;
                sigemptyset(&tick.sa_mask);
                sigaction(SIGPROF, &tick, nullptr);
                const itimerval every{{0, 1000}, {0, 1000}};
                setitimer(ITIMER_PROF, &every, nullptr);
            }
            if (row.Kind == HandedOn) {
                handingOn::Raises = false;
                InstallEarlier(SIGSEGV, handingOn::Reporter);
            }
            if (row.Kind == ReporterExits) InstallEarlier(SIGSEGV, closing::Exits);
            auto guard = Guard();
            guard->Activate();
            Call(a); // the mark stands from here on
            TPipe go;
            std::thread program([&] {
                go.Wait();
                if (row.Kind == Logout) raise(SIGTERM);
                if (row.Kind == HandedOn || row.Kind == ReporterExits) *static_cast<volatile char*>(page) = 1;
            });
            Call(b, [&] {
                go.Send();
                program.join();
                // The profiler's ticks come while this call runs.
                while (row.Kind == Profiler && closing::Ticks.load() < 20) {
                }
                // The driver's crash handler that exits.
                _exit(1);
            });
        });
        if (row.BySignal) {
            ASSERT_TRUE(WIFSIGNALED(status)) << status;
            EXPECT_EQ(WTERMSIG(status), row.End);
        } else {
            ASSERT_TRUE(WIFEXITED(status)) << status;
            EXPECT_EQ(WEXITSTATUS(status), row.End);
        }
        EXPECT_EQ(NextStart(), row.Next);
    }
}

} // namespace
