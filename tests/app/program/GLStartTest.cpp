// Whether a start may make OpenGL contexts: the switches, the plan from the guard and the child's
// probe, and the guard file.
#include "platform/scene/GLStart.h"
#include "platform/win/FailureLog.h"
#include "tests/platform/PlatformTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

TEST(GLStart, SwitchesAreReadAndToldApartFromTheProject) {
    struct TRow {
        std::vector<std::string> Arguments;
        bool NoOpenGL;
        bool Probe;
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
        EXPECT_EQ(s.ProbeOpenGL, r.Probe);
    }
    EXPECT_TRUE(IsOpenGLSwitch("--no-opengl"));
    EXPECT_TRUE(IsOpenGLSwitch("--probe-opengl"));
    EXPECT_FALSE(IsOpenGLSwitch("/home/e/--no-opengl"));
    EXPECT_FALSE(IsOpenGLSwitch(""));
}

// The plan from the switch, the guard and the child's probe: only a guard asks the child; a child
// that made (or was refused) its context without a crash brings OpenGL back under a new guard; a
// child that crashed, hung or could not be started keeps the start without OpenGL.
TEST(GLStart, PlanFromTheGuardAndTheChildsProbe) {
    using C = TGLChildProbe;
    using R = TGLOffReason;
    struct TRow {
        bool Switch;
        bool Guard;
        C Child;
        bool AskChild;
        bool UseOpenGL;
        bool WriteGuard;
        R Reason;
    };
    const TRow rows[] = {
        {false, false, C::NotRun, false, true, true, R::None},
        {false, true, C::ContextMade, true, true, true, R::None},
        {false, true, C::NoContext, true, true, true, R::None},
        {false, true, C::Crashed, true, false, false, R::DriverCrashed},
        {false, true, C::NotStarted, true, false, false, R::DriverCrashed},
        {false, true, C::NotRun, true, false, false, R::DriverCrashed},
        {true, false, C::NotRun, false, false, false, R::Asked},
        {true, true, C::NotRun, false, false, false, R::Asked},
        {true, true, C::ContextMade, false, false, false, R::Asked},
    };
    for (const TRow& r : rows) {
        SCOPED_TRACE(::testing::Message() << "switch " << r.Switch << " guard " << r.Guard << " child "
                                          << static_cast<int>(r.Child));
        const TGLStartFacts facts{r.Switch, r.Guard, r.Child};
        EXPECT_EQ(ChildProbeNeeded(facts), r.AskChild);
        const TGLStartPlan plan = PlanOpenGLStart(facts);
        EXPECT_EQ(plan.UseOpenGL, r.UseOpenGL);
        EXPECT_EQ(plan.WriteGuard, r.WriteGuard);
        EXPECT_EQ(plan.Reason, r.Reason);
    }
}

TEST(GLStart, ChildsProbeFromHowItEnded) {
    using K = Win::TProgramEnd::TKind;
    struct TRow {
        Win::TProgramEnd End;
        TGLChildProbe Probe;
    };
    const TRow rows[] = {
        {{K::Exited, kProbeContextMade, 0}, TGLChildProbe::ContextMade},
        {{K::Exited, kProbeNoContext, 0}, TGLChildProbe::NoContext},
        {{K::Exited, 1, 0}, TGLChildProbe::NoContext},
        {{K::Signalled, 0, 11}, TGLChildProbe::Crashed},
        {{K::Signalled, 0, 6}, TGLChildProbe::Crashed},
        {{K::TimedOut, 0, 0}, TGLChildProbe::Crashed},
        {{K::NotStarted, 0, 0}, TGLChildProbe::NotStarted},
    };
    for (const TRow& r : rows)
        EXPECT_EQ(ChildProbeFromEnd(r.End), r.Probe) << static_cast<int>(r.End.Kind) << " " << r.End.ExitCode;
}

// The guard is written whole in the program's configuration folder (made when missing), leaves no
// temporary file, and goes again; a guard that cannot be written is logged, and nothing throws.
TEST(GLStart, GuardIsWrittenWholeAndRemoved) {
    TTempFolder temp;
    const TGLStartGuard guard(TGLStartGuard::FileIn(temp.Path() / "config"));
    EXPECT_EQ(guard.File(), temp.Path() / "config" / ".quelvo" / "Helmquad" / "OpenGLStart.guard");
    EXPECT_FALSE(guard.Present());
    ASSERT_TRUE(guard.Write());
    EXPECT_TRUE(guard.Present());
    EXPECT_NE(ReadTextFile(guard.File()).find("OpenGL context"), std::string::npos);
    ASSERT_TRUE(guard.Write()); // over a guard already there
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(guard.File().parent_path()))
        ++files;
    EXPECT_EQ(files, 1u);
    EXPECT_TRUE(guard.Remove());
    EXPECT_FALSE(guard.Present());
    EXPECT_TRUE(guard.Remove()); // gone already

    // A configuration folder that is a file: nothing can be written there.
    WriteTextFile(temp.Path() / "blocked", "a file where the folder would be");
    std::vector<std::string> logged;
    const Win::TFailureSink previous =
        Win::SetFailureSink([&](const std::string& line) { logged.push_back(line); });
    const TGLStartGuard blocked(TGLStartGuard::FileIn(temp.Path() / "blocked"));
    EXPECT_FALSE(blocked.Write());
    EXPECT_FALSE(blocked.Present());
    const TGLStartGuard nowhere(TGLStartGuard::FileIn({}));
    EXPECT_FALSE(nowhere.Write());
    EXPECT_FALSE(nowhere.Present());
    Win::SetFailureSink(previous);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("OpenGL start guard not written"), std::string::npos);
}

} // namespace
