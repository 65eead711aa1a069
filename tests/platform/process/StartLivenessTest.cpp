// A start's liveness: the lock of its own file, held for its life and released by the kernel.
#include "platform/process/StartLiveness.h"
#include "tests/support/ChildStart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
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
    TChildStart ended(folder.Path), running(folder.Path), noted(folder.Path, {"glTestB"});
    ended.Kill();
    noted.Kill();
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
    // An ended start's note stays for the record that judges the start to read.
    EXPECT_EQ(Proc::StartNoteOf(folder.Path, noted.Token), "glTestB");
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
    EXPECT_EQ(files, 3);
}

// A start's note is read by another process while the start runs and after it ended (a SIGKILL:
// nothing of the start's runs at its end). The last store counts; an empty one, or one longer
// than the area, leaves none.
TEST(StartLiveness, ANoteIsReadWhileItsStartRunsAndAfterItEnded) {
    TTempFolder folder;
    const std::string longest(Proc::kStartNoteText, 'x');
    const struct {
        std::vector<std::string> Stored;
        std::string Read;
    } rows[] = {
        {{}, ""},
        {{"glTestA"}, "glTestA"},
        {{"glTestA", "glTestB"}, "glTestB"},
        {{"glCompressedTexSubImage3D", "glB"}, "glB"},
        {{"glTestA", ""}, ""},
        {{longest}, longest},
        {{"glTestA", longest + "y"}, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(row.Stored));
        TChildStart child(folder.Path, row.Stored);
        ASSERT_TRUE(Proc::IsStartToken(child.Token));
        EXPECT_EQ(Proc::StartNoteOf(folder.Path, child.Token), row.Read) << "while it runs";
        child.Kill();
        EXPECT_EQ(Proc::StartNoteOf(folder.Path, child.Token), row.Read) << "after it ended";
    }
}

// A start has a note only where it has its token; a child made by fork has a note of its own, and
// a store through the parent's note it copied leaves the parent's as it was.
TEST(StartLiveness, AChildsStoreLeavesTheParentsNote) {
    TTempFolder folder;
    EXPECT_FALSE(Proc::ThisStartNote(folder.Path));
    const std::string token = Proc::ThisStartToken(folder.Path);
    ASSERT_TRUE(Proc::IsStartToken(token));
    const Proc::TStartNote note = Proc::ThisStartNote(folder.Path);
    ASSERT_TRUE(note);
    note.Store("glParent");
    const pid_t child = fork();
    if (child == 0) {
        note.Store("glChild");
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(Proc::StartNoteOf(folder.Path, token), "glParent");
    note.Store({});
    EXPECT_EQ(Proc::StartNoteOf(folder.Path, token), "");
}

// What holds no whole note is none: a store its start was making as it ended, no store, another
// content or length, a file shorter than the area (an earlier release's start), a folder, no
// file. Removing the files of ended starts leaves those with a note, for the record that judges
// their starts to read; such a file goes by its token.
TEST(StartLiveness, WhatHoldsNoWholeNoteIsNone) {
    TTempFolder folder;
    const auto area = [](std::uint32_t sequence, std::string_view text, std::uint32_t length) {
        Proc::TStartNoteArea a{};
        std::memcpy(a.Magic, Proc::kStartNoteMagic, sizeof a.Magic);
        a.Sequence = sequence;
        a.Length = length;
        std::memcpy(a.Text, text.data(), std::min(text.size(), sizeof a.Text));
        return std::string(reinterpret_cast<const char*>(&a), sizeof a);
    };
    std::string foreign = area(2, "glTestB", 7);
    foreign[1] = 'N';
    const struct {
        const char* What;
        std::string Content;
        std::string Read;
    } rows[] = {
        {"a whole note", area(2, "glTestB", 7), "glTestB"},
        {"more after the area", area(4, "glB", 3) + "more", "glB"},
        {"stored as its start ended", area(3, "glTestB", 7), ""},
        {"never stored", area(0, "", 0), ""},
        {"another magic", foreign, ""},
        {"a length beyond the area", area(2, "glTestB", Proc::kStartNoteText + 1), ""},
        {"shorter than the area", area(2, "glTestB", 7).substr(0, Proc::kStartNoteBytes - 1), ""},
        {"an empty file", "", ""},
    };
    const auto token = [](size_t i) { return std::string(31, 'e') + "0123456789abcdef"[i]; };
    for (size_t i = 0; i < std::size(rows); ++i)
        std::ofstream(folder.Path / (token(i) + ".live"), std::ios::binary) << rows[i].Content;
    fs::create_directory(folder.Path / (token(14) + ".live"));
    EXPECT_EQ(Proc::StartNoteOf(folder.Path, token(14)), "") << "a folder";
    EXPECT_EQ(Proc::StartNoteOf(folder.Path, token(15)), "") << "no file";
    for (size_t i = 0; i < std::size(rows); ++i)
        EXPECT_EQ(Proc::StartNoteOf(folder.Path, token(i)), rows[i].Read) << rows[i].What;
    Proc::RemoveEndedStarts(folder.Path, [](std::string_view) { return false; });
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].What);
        const fs::path file = folder.Path / (token(i) + ".live");
        EXPECT_EQ(fs::exists(file), !rows[i].Read.empty());
        if (rows[i].Read.empty()) continue;
        EXPECT_EQ(Proc::RemoveEndedStartFile(folder.Path, token(i)), 1);
        EXPECT_FALSE(fs::exists(file));
    }
}

TEST(StartLiveness, AFolderThatCannotHoldTheFileGivesNoToken) {
    TTempFolder folder;
    std::ofstream(folder.Path / "file") << "x";
    EXPECT_EQ(Proc::ThisStartToken(folder.Path / "file" / "starts"), "");
}

} // namespace
