// Whether a start may make OpenGL contexts: the switches, the plan from the guard, the child's
// verdict, the guard file and the steps it covers.
#include "app/program/GLStart.h"
#include "platform/win/FailureLog.h"
#include "tests/platform/PlatformTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The probe switch counts only with the marker a start sets for its child: typed by the engineer
// it leaves an ordinary start (and is no project to open).
TEST(GLStart, SwitchesAreReadAndToldApartFromTheProject) {
    struct TRow {
        std::vector<std::string> Arguments;
        const char* Marker;
        bool NoOpenGL;
        bool Probe;
        bool ProbeIgnored;
    };
    const TRow rows[] = {
        {{}, nullptr, false, false, false},
        {{"/home/e/plate.rzq"}, nullptr, false, false, false},
        {{"--no-opengl"}, nullptr, true, false, false},
        {{"/home/e/plate.rzq", "--no-opengl"}, nullptr, true, false, false},
        {{"--probe-opengl", "/home/e/plate.rzq"}, "4711", false, true, false},
        {{"--probe-opengl", "/home/e/plate.rzq"}, nullptr, false, false, true},
        {{"--probe-opengl"}, "", false, false, true},
        {{"/home/e/plate.rzq"}, "4711", false, false, false},
        {{"--no-openGL", "-no-opengl", "no-opengl", "--probe"}, "4711", false, false, false},
    };
    for (const TRow& r : rows) {
        SCOPED_TRACE(::testing::PrintToString(r.Arguments) + " marker " + (r.Marker ? r.Marker : "unset"));
        const TOpenGLSwitches s = ReadOpenGLSwitches(r.Arguments, r.Marker);
        EXPECT_EQ(s.NoOpenGL, r.NoOpenGL);
        EXPECT_EQ(s.ProbeOpenGL, r.Probe);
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

// The plan from the switch and the guard: the switch starts without OpenGL; a guard found starts
// without OpenGL at once and has the driver probed beside the start; otherwise OpenGL under a
// guard of this start's own.
TEST(GLStart, PlanFromTheSwitchAndTheGuard) {
    using O = TSceneOpenGL;
    struct TRow {
        bool Switch;
        bool Guard;
        O OpenGL;
        bool ProbeBeside;
    };
    const TRow rows[] = {
        {false, false, O::Used, false},
        {false, true, O::DriverEnded, true},
        {true, false, O::SwitchedOff, false},
        {true, true, O::SwitchedOff, false},
    };
    for (const TRow& r : rows) {
        SCOPED_TRACE(::testing::Message() << "switch " << r.Switch << " guard " << r.Guard);
        const TGLStartPlan plan = PlanOpenGLStart({r.Switch, r.Guard});
        EXPECT_EQ(plan.OpenGL, r.OpenGL);
        EXPECT_EQ(plan.ProbeBeside, r.ProbeBeside);
    }
}

// Only the child's own exit codes count: any other end, an exit status of a crash handler among
// them, is a crash, and only a child that made its context (or was refused one) clears the guard.
TEST(GLStart, ChildsVerdictFromHowItEnded) {
    using K = Win::TProgramEnd::TKind;
    using C = TGLChildProbe;
    struct TRow {
        Win::TProgramEnd End;
        C Probe;
        bool ClearsGuard;
    };
    const TRow rows[] = {
        {{K::Exited, kProbeContextMade, 0}, C::ContextMade, true},
        {{K::Exited, kProbeNoContext, 0}, C::NoContext, true},
        {{K::Exited, 0, 0}, C::Crashed, false},
        {{K::Exited, 1, 0}, C::Crashed, false}, // the address sanitizer's exit after a SIGSEGV
        {{K::Exited, 127, 0}, C::Crashed, false},
        {{K::Exited, kStalledInDriver, 0}, C::Crashed, false},
        {{K::Signalled, 0, 11}, C::Crashed, false},
        {{K::Signalled, 0, 6}, C::Crashed, false},
        {{K::TimedOut, 0, 0}, C::Crashed, false},
        {{K::NotStarted, 0, 0}, C::NotStarted, false},
    };
    for (const TRow& r : rows) {
        SCOPED_TRACE(::testing::Message() << static_cast<int>(r.End.Kind) << " " << r.End.ExitCode);
        EXPECT_EQ(ChildProbeFromEnd(r.End), r.Probe);
        EXPECT_EQ(ChildProbeClearsGuard(ChildProbeFromEnd(r.End)), r.ClearsGuard);
    }
}

class GLStartGuard : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = Win::SetFailureSink([this](const std::string& line) { logged_.push_back(line); });
    }
    void TearDown() override { Win::SetFailureSink(previous_); }
    static size_t FilesIn(const std::filesystem::path& folder) {
        size_t files = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++files;
        return files;
    }
    TTempFolder temp_;
    std::vector<std::string> logged_;
    Win::TFailureSink previous_;
};

// The guard is written whole in the program's configuration folder (made when missing), leaves no
// temporary file, and goes again.
TEST_F(GLStartGuard, IsWrittenWholeAndRemoved) {
    const TGLStartGuard guard(TGLStartGuard::FilesIn(temp_.Path() / "config", temp_.Path() / "cache"));
    ASSERT_EQ(guard.Files().size(), 2u);
    const std::filesystem::path file = temp_.Path() / "config" / ".quelvo" / "Helmquad" / "OpenGLStart.guard";
    EXPECT_EQ(guard.Files()[0], file);
    EXPECT_FALSE(guard.Present());
    ASSERT_TRUE(guard.Write());
    EXPECT_TRUE(guard.Present());
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_NE(ReadTextFile(file).find("OpenGL"), std::string::npos);
    ASSERT_TRUE(guard.Write()); // over a guard already there
    EXPECT_EQ(FilesIn(file.parent_path()), 1u);
    EXPECT_FALSE(std::filesystem::exists(temp_.Path() / "cache"));
    EXPECT_TRUE(guard.Remove());
    EXPECT_FALSE(guard.Present());
    EXPECT_TRUE(guard.Remove()); // gone already
    EXPECT_TRUE(logged_.empty());
}

// Where the program's configuration folder cannot be written (here it is a file), the guard goes
// to the next folder, is found there and removed; where none can hold it, that is logged once.
TEST_F(GLStartGuard, GoesWhereItCanBeWritten) {
    WriteTextFile(temp_.Path() / "config" / ".quelvo" / "Helmquad", "a file where the folder would be");
    const TGLStartGuard guard(
        TGLStartGuard::FilesIn(temp_.Path() / "config", temp_.Path() / "cache", temp_.Path() / "runtime"));
    ASSERT_TRUE(guard.Write());
    EXPECT_TRUE(guard.Present());
    EXPECT_TRUE(
        std::filesystem::exists(temp_.Path() / "cache" / ".quelvo" / "Helmquad" / "OpenGLStart.guard"));
    EXPECT_FALSE(std::filesystem::exists(temp_.Path() / "runtime"));
    EXPECT_TRUE(guard.Remove());
    EXPECT_FALSE(guard.Present());
    EXPECT_TRUE(logged_.empty());

    WriteTextFile(temp_.Path() / "blocked", "a file where the folders would be");
    const TGLStartGuard nowhere(TGLStartGuard::FilesIn(temp_.Path() / "blocked", temp_.Path() / "blocked"));
    EXPECT_FALSE(nowhere.Write());
    EXPECT_FALSE(nowhere.Present());
    EXPECT_TRUE(nowhere.Remove());
    const TGLStartGuard noFolder(TGLStartGuard::FilesIn({}));
    EXPECT_FALSE(noFolder.Write());
    ASSERT_EQ(logged_.size(), 2u);
    EXPECT_NE(logged_[0].find("OpenGL start guard not written"), std::string::npos);
    EXPECT_NE(logged_[0].find("blocked"), std::string::npos);
}

// The user's folders: configuration, cache ($XDG_CACHE_HOME, else $HOME/.cache) and runtime, each
// only when absolute.
TEST_F(GLStartGuard, FoldersOfThisUser) {
    struct TRow {
        const char* Cache;
        const char* Home;
        const char* Runtime;
        std::vector<std::filesystem::path> Folders;
    };
    const TRow rows[] = {
        {"/c", "/h", "/r", {"/conf", "/c", "/r"}},
        {nullptr, "/h", "/r", {"/conf", "/h/.cache", "/r"}},
        {"relative", "/h", nullptr, {"/conf", "/h/.cache"}},
        {nullptr, nullptr, "relative", {"/conf"}},
    };
    const char* names[] = {"XDG_CACHE_HOME", "HOME", "XDG_RUNTIME_DIR"};
    std::vector<std::optional<std::string>> saved;
    for (const char* name : names)
        saved.push_back(std::getenv(name) ? std::optional<std::string>(std::getenv(name)) : std::nullopt);
    for (const TRow& r : rows) {
        const char* values[] = {r.Cache, r.Home, r.Runtime};
        for (int i = 0; i < 3; ++i) values[i] ? setenv(names[i], values[i], 1) : unsetenv(names[i]);
        std::vector<std::filesystem::path> expected;
        for (const std::filesystem::path& folder : r.Folders)
            expected.push_back(folder / ".quelvo" / "Helmquad" / "OpenGLStart.guard");
        EXPECT_EQ(TGLStartGuard::FilesOfThisUser("/conf"), expected);
    }
    for (int i = 0; i < 3; ++i) saved[i] ? setenv(names[i], saved[i]->c_str(), 1) : unsetenv(names[i]);
}

// The guard stands from the first step that begins until the last open one ends, and a normal
// end removes it while steps are open.
TEST_F(GLStartGuard, StandsOverTheOpenSteps) {
    using S = TGLStartSteps::TStep;
    const TGLStartGuard guard(TGLStartGuard::FilesIn(temp_.Path() / "config"));
    {
        TGLStartSteps steps(guard);
        EXPECT_TRUE(steps.Begin(S::Contexts));
        EXPECT_TRUE(guard.Present());
        EXPECT_TRUE(steps.Begin(S::WindowComposed));
        steps.End(S::Contexts);
        EXPECT_TRUE(guard.Present()) << "the window's first frame is still to come";
        EXPECT_TRUE(steps.Begin(S::Picture));
        steps.End(S::WindowComposed);
        EXPECT_TRUE(guard.Present()) << "the first picture is still being drawn";
        steps.End(S::Picture);
        EXPECT_FALSE(guard.Present());
        steps.End(S::Picture); // not open: nothing
        EXPECT_FALSE(guard.Present());
        // A later first use writes it again.
        EXPECT_TRUE(steps.Begin(S::DrawingFrame));
        EXPECT_TRUE(guard.Present());
    }
    EXPECT_FALSE(guard.Present()) << "a normal end removes the guard";

    // Where the guard cannot be written, the step opens all the same and says so.
    WriteTextFile(temp_.Path() / "blocked", "");
    const TGLStartGuard blocked(TGLStartGuard::FilesIn(temp_.Path() / "blocked"));
    TGLStartSteps steps(blocked);
    EXPECT_FALSE(steps.Begin(S::Contexts));
    EXPECT_TRUE(steps.Open(S::Contexts));
}

} // namespace
