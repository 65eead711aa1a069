#include "platform/win/Process.h"
#include "tests/platform/PlatformTestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>

using namespace Win;

namespace {

// A script that writes each argument on a line of Out, a named pipe made here.
std::filesystem::path MakeArgumentRecorder(const std::filesystem::path& folder,
                                           const std::filesystem::path& out) {
    const std::filesystem::path script = folder / "recorder";
    WriteTextFile(script, "#!/bin/sh\n"
                          "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" +
                              out.string() + "'\n");
    chmod(script.c_str(), 0755);
    EXPECT_TRUE(MakeNamedPipe(out));
    return script;
}

} // namespace

TEST(Process, PassesArgumentsLiterallyWithoutAShell) {
    TTempFolder temp;
    const auto out = temp.Path() / "args.txt";
    const auto script = MakeArgumentRecorder(temp.Path(), out);
    ASSERT_TRUE(StartProgram(script, {"3", "a b", "$HOME", "x; touch pwned", "*", "'q'"}));
    EXPECT_EQ(ReadTextFile(out), "3\na b\n$HOME\nx; touch pwned\n*\n'q'\n");
    EXPECT_FALSE(std::filesystem::exists(temp.Path() / "pwned"));
    // Started detached: no child is left for this process to wait for.
    errno = 0;
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST(Process, FailuresAreReported) {
    TTempFolder temp;
    WriteTextFile(temp.Path() / "plain.txt", "#!/bin/sh\n");
    chmod((temp.Path() / "plain.txt").c_str(), 0644);
    struct Row {
        std::filesystem::path program;
    } rows[] = {
        {"recorder"},                // not absolute
        {temp.Path() / "missing"},   // no file
        {temp.Path() / "plain.txt"}, // not executable
        {temp.Path()},               // a folder
    };
    for (const Row& r : rows) EXPECT_FALSE(StartProgram(r.program, {"1"})) << r.program;
}

// A program run to its end: how it ended, with its exit code or signal; one that outlives its
// time is killed and reaped, and one that cannot be executed is told apart from one that ran.
TEST(Process, RunToItsEndTellsHowItEnded) {
    TTempFolder temp;
    const auto script = [&](const char* name, const std::string& body) {
        const std::filesystem::path file = temp.Path() / name;
        WriteTextFile(file, "#!/bin/sh\n" + body + "\n");
        chmod(file.c_str(), 0755);
        return file;
    };
    WriteTextFile(temp.Path() / "plain.txt", "#!/bin/sh\n");
    chmod((temp.Path() / "plain.txt").c_str(), 0644);
    using TKind = TProgramEnd::TKind;
    struct Row {
        std::filesystem::path program;
        std::vector<std::string> arguments;
        std::chrono::milliseconds timeout;
        TKind kind;
        int exitCode;
        int signal;
    } rows[] = {
        {script("zero", "exit 0"), {}, std::chrono::minutes(5), TKind::Exited, 0, 0},
        {script("code", "exit \"$1\""), {"3"}, std::chrono::minutes(5), TKind::Exited, 3, 0},
        {script("segv", "kill -SEGV $$"), {}, std::chrono::minutes(5), TKind::Signalled, 0, SIGSEGV},
        {script("hangs", "exec sleep 600"), {}, std::chrono::milliseconds(50), TKind::TimedOut, 0, 0},
        {"relative", {}, std::chrono::minutes(5), TKind::NotStarted, 0, 0},
        {temp.Path() / "missing", {}, std::chrono::minutes(5), TKind::NotStarted, 0, 0},
        {temp.Path() / "plain.txt", {}, std::chrono::minutes(5), TKind::NotStarted, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.program.string());
        const TProgramEnd end = RunProgram(r.program, r.arguments, r.timeout);
        EXPECT_EQ(end.Kind, r.kind);
        EXPECT_EQ(end.ExitCode, r.exitCode);
        EXPECT_EQ(end.Signal, r.signal);
    }
    // Every child was reaped.
    errno = 0;
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}
