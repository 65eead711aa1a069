// A start's liveness: the lock of its own file, held for its life and released by the kernel.
#include "platform/process/StartLiveness.h"
#include "tests/support/ChildStart.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct TTempFolder {
    fs::path Path;
    TTempFolder() {
        char name[] = "/tmp/quelvo-liveness-XXXXXX";
        Path = mkdtemp(name);
    }
    ~TTempFolder() {
        std::error_code error;
        fs::remove_all(Path, error);
    }
};

TEST(StartLiveness, ARunningStartHoldsItsLockUntilItEndsHoweverItEnds) {
    TTempFolder folder;
    TChildStart child(folder.Path);
    ASSERT_TRUE(Proc::IsStartToken(child.Token)) << child.Token;
    EXPECT_EQ(Proc::LivenessOf(folder.Path, child.Token), Proc::TStartLiveness::Running);
    // Asking takes no lock that outlasts the question: still running when asked twice.
    EXPECT_EQ(Proc::LivenessOf(folder.Path, child.Token), Proc::TStartLiveness::Running);
    EXPECT_EQ(Proc::RemoveEndedStartFile(folder.Path, child.Token), 0) << "a running start's file stays";
    child.Kill(); // SIGKILL: no handler of the start runs
    EXPECT_EQ(Proc::LivenessOf(folder.Path, child.Token), Proc::TStartLiveness::Ended);
    EXPECT_EQ(Proc::RemoveEndedStartFile(folder.Path, child.Token), 1);
    EXPECT_FALSE(fs::exists(folder.Path / (child.Token + ".live")));
}

TEST(StartLiveness, ThisStartIsRunningWithOneTokenPerFolder) {
    TTempFolder folder;
    const std::string token = Proc::ThisStartToken(folder.Path / "starts");
    ASSERT_TRUE(Proc::IsStartToken(token));
    EXPECT_EQ(Proc::ThisStartToken(folder.Path / "starts"), token);
    EXPECT_EQ(Proc::LivenessOf(folder.Path / "starts", token), Proc::TStartLiveness::Running);
    TChildStart other(folder.Path / "starts");
    EXPECT_NE(other.Token, token);
    // Removing ended starts leaves both running ones.
    EXPECT_EQ(Proc::RemoveEndedStarts(folder.Path / "starts", [](std::string_view) { return false; }), 0);
    other.Kill();
    int kept = 0;
    EXPECT_EQ(Proc::RemoveEndedStarts(folder.Path / "starts",
                                      [&](std::string_view t) { return t == other.Token && ++kept > 0; }),
              0)
        << "a token a record still names is kept";
    EXPECT_EQ(kept, 1);
    EXPECT_EQ(Proc::RemoveEndedStarts(folder.Path / "starts", [](std::string_view) { return false; }), 1);
}

TEST(StartLiveness, WhatNamesNoRunningStartIsEnded) {
    TTempFolder folder;
    std::ofstream(folder.Path / "0123456789abcdef0123456789abcdef.live") << "";
    fs::create_directory(folder.Path / "fedcba9876543210fedcba9876543210.live");
    const struct {
        const char* Token;
        bool IsToken;
    } rows[] = {
        {"0123456789abcdef0123456789abcdef", true},   // a file no process holds
        {"fedcba9876543210fedcba9876543210", true},   // a folder in the file's place
        {"00000000000000000000000000000000", true},   // no file
        {"../../../../etc/passwd00000000000", false}, // no token: never a path
        {"0123456789ABCDEF0123456789ABCDEF", false},  // upper case is no token
        {"", false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(Proc::IsStartToken(row.Token), row.IsToken) << row.Token;
        EXPECT_EQ(Proc::LivenessOf(folder.Path, row.Token), Proc::TStartLiveness::Ended) << row.Token;
    }
}

TEST(StartLiveness, ANewStartRemovesTheFilesOfEndedStartsOnly) {
    TTempFolder folder;
    TChildStart ended(folder.Path), running(folder.Path);
    ended.Kill();
    ASSERT_TRUE(fs::exists(folder.Path / (ended.Token + ".live")));
    // Files of other names beside them are nobody's start: they stay, whatever they hold.
    const std::string others[] = {"plate.rzq.backup",
                                  "plate.201224",
                                  "plate.rzq~",
                                  "notes.live",
                                  ended.Token + ".live~",
                                  ended.Token + ".live.bak",
                                  "." + ended.Token + ".live.new"};
    for (const std::string& name : others) std::ofstream(folder.Path / name) << "kept";
    const std::string token = Proc::ThisStartToken(folder.Path);
    EXPECT_FALSE(fs::exists(folder.Path / (ended.Token + ".live")));
    for (const std::string& name : others) {
        EXPECT_TRUE(fs::exists(folder.Path / name)) << name;
        fs::remove(folder.Path / name);
    }
    EXPECT_EQ(Proc::LivenessOf(folder.Path, running.Token), Proc::TStartLiveness::Running);
    EXPECT_EQ(Proc::LivenessOf(folder.Path, token), Proc::TStartLiveness::Running);
    // Only the named files of starts are left: no file under the name a start locks first.
    int files = 0;
    for (const auto& entry : fs::directory_iterator(folder.Path)) {
        EXPECT_EQ(entry.path().extension(), ".live") << entry.path();
        ++files;
    }
    EXPECT_EQ(files, 2);
}

TEST(StartLiveness, AFolderThatCannotHoldTheFileGivesNoToken) {
    TTempFolder folder;
    std::ofstream(folder.Path / "file") << "x";
    EXPECT_EQ(Proc::ThisStartToken(folder.Path / "file" / "starts"), "");
}

} // namespace
