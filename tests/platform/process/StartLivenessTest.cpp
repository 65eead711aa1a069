// A start's liveness: the lock of its own file, held for its life and released by the kernel.
#include "platform/process/StartLiveness.h"
#include "tests/support/ChildStart.h"
#include "tests/support/InterposedFileCalls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The name of this machine's file of a start.
std::string LiveName(const std::string& Token) {
    return Token + "." + Proc::ThisMachine() + ".live";
}

// This host's name as a start file's name holds it (no other character in the test machines' names).
std::string HostName() {
    char name[256] = {};
    gethostname(name, sizeof name - 1);
    return name;
}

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
    EXPECT_FALSE(fs::exists(folder.Path / LiveName(child.Token)));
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
    ASSERT_TRUE(fs::exists(folder.Path / LiveName(ended.Token)));
    // Files of other names beside them are nobody's start: they stay, whatever they hold.
    const std::string others[] = {"plate.rzq.backup",
                                  "plate.201224",
                                  "plate.rzq~",
                                  "notes.live",
                                  ended.Token + ".live~",
                                  LiveName(ended.Token) + ".bak",
                                  ended.Token + ".live.new",
                                  "." + ended.Token + ".no host!.live.new"};
    for (const std::string& name : others) std::ofstream(folder.Path / name) << "kept";
    const std::string token = Proc::ThisStartToken(folder.Path);
    EXPECT_FALSE(fs::exists(folder.Path / LiveName(ended.Token)));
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
        std::ofstream(folder.Path / LiveName(token(i)), std::ios::binary) << rows[i].Content;
    fs::create_directory(folder.Path / LiveName(token(14)));
    EXPECT_EQ(Proc::StartNoteOf(folder.Path, token(14)), "") << "a folder";
    EXPECT_EQ(Proc::StartNoteOf(folder.Path, token(15)), "") << "no file";
    for (size_t i = 0; i < std::size(rows); ++i)
        EXPECT_EQ(Proc::StartNoteOf(folder.Path, token(i)), rows[i].Read) << rows[i].What;
    Proc::RemoveEndedStarts(folder.Path, [](std::string_view) { return false; });
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].What);
        const fs::path file = folder.Path / LiveName(token(i));
        EXPECT_EQ(fs::exists(file), !rows[i].Read.empty());
        if (rows[i].Read.empty()) continue;
        EXPECT_EQ(Proc::RemoveEndedStartFile(folder.Path, token(i)), 1);
        EXPECT_FALSE(fs::exists(file));
    }
}

// A running start whose file was removed (a cleaner of old files, a reaper of temporary folders
// that takes the folder too, a file put in its place, the file moved to a trash folder) makes it
// again under its token, with its
// note, where it next asks for its token or note, stores a note, or looks (its watchdog): asked
// from another descriptor, it is running again. Nothing else of it is left in the folder.
TEST(StartLiveness, AStartWhoseFileWasRemovedMakesItAgain) {
    TTempFolder folder;
    enum TRemoval { Removed, Replaced, FolderRemoved, MovedAway };
    enum TPoint { Token, Note, Store, Look };
    const struct {
        const char* What;
        TRemoval Removal;
        TPoint Point;
    } rows[] = {
        {"removed; the token asked for", Removed, Token},
        {"removed; the note asked for", Removed, Note},
        {"removed; a note stored", Removed, Store},
        {"removed; a look", Removed, Look},
        {"another file in its place; the token asked for", Replaced, Token},
        {"another file in its place; a look", Replaced, Look},
        {"the folder removed; the token asked for", FolderRemoved, Token},
        {"the folder removed; a note stored", FolderRemoved, Store},
        {"the folder removed; a look", FolderRemoved, Look},
        {"moved to a trash folder; the note asked for", MovedAway, Note},
        {"moved to a trash folder; a look", MovedAway, Look},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        const auto& row = rows[i];
        SCOPED_TRACE(row.What);
        const fs::path starts = folder.Path / std::to_string(i);
        const std::string token = Proc::ThisStartToken(starts);
        ASSERT_TRUE(Proc::IsStartToken(token));
        // A store looks at the file (the first at once): the note before the removal is the one
        // a store then stores.
        const std::string note = row.Point == Store ? "glTestAfter" : "glTestBefore";
        if (row.Point != Store) Proc::ThisStartNote(starts).Store(note);
        const Proc::TStartNote held = Proc::ThisStartNote(starts);
        const fs::path file = starts / LiveName(token);
        if (row.Removal == FolderRemoved)
            fs::remove_all(starts);
        else if (row.Removal == MovedAway)
            fs::rename(file, folder.Path / ("trash" + std::to_string(i)));
        else
            fs::remove(file);
        if (row.Removal == Replaced) std::ofstream(file) << "restored from a backup";
        ASSERT_EQ(Proc::LivenessOf(starts, token), Proc::TStartLiveness::Ended) << "taken for ended";
        switch (row.Point) {
        case Token:
            EXPECT_EQ(Proc::ThisStartToken(starts), token);
            break;
        case Note:
            EXPECT_TRUE(Proc::ThisStartNote(starts));
            break;
        case Store:
            held.Store(note);
            break;
        case Look:
            EXPECT_GE(Proc::KeepThisStartFiles(), 1);
            EXPECT_EQ(Proc::KeepThisStartFiles(), 0) << "made again once";
            break;
        }
        EXPECT_EQ(Proc::LivenessOf(starts, token), Proc::TStartLiveness::Running);
        EXPECT_EQ(Proc::StartNoteOf(starts, token), note);
        std::vector<std::string> names;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(starts, error))
            names.push_back(entry.path().filename());
        EXPECT_EQ(names, std::vector<std::string>{LiveName(token)});
        // Later stores go to the new file; another start's tidying leaves it, noted or not.
        held.Store("glTestLater");
        EXPECT_EQ(Proc::StartNoteOf(starts, token), "glTestLater");
        held.Store({});
        EXPECT_EQ(Proc::RemoveEndedStarts(starts, [](std::string_view) { return false; }), 0);
        EXPECT_EQ(Proc::LivenessOf(starts, token), Proc::TStartLiveness::Running);
    }
}

TEST(StartLiveness, AFolderThatCannotHoldTheFileGivesNoToken) {
    TTempFolder folder;
    std::ofstream(folder.Path / "file") << "x";
    EXPECT_EQ(Proc::ThisStartToken(folder.Path / "file" / "starts"), "");
}

// A home shared by machines whose locks each machine keeps apart: another host's start file,
// whose lock no start here holds, is neither judged nor removed, and neither is the first name of
// one it makes; this host's files and an earlier release's (no host: taken for this host's) are,
// once ended, and so is the first name a start left as it died making its file.
TEST(StartLiveness, AnotherHostsStartsAreNotJudgedHere) {
    TTempFolder folder;
    const auto token = [](int i) { return std::string(31, 'a') + "0123456789abcdef"[i]; };
    const struct {
        const char* What;
        std::string Name;
        Proc::TStartLiveness Liveness;
        bool Stays;
    } rows[] = {
        {"another host's start", token(1) + ".far-host.example.org.live", Proc::TStartLiveness::Elsewhere,
         true},
        {"this host's ended start", LiveName(token(2)), Proc::TStartLiveness::Ended, false},
        {"an earlier release's ended start", token(3) + ".live", Proc::TStartLiveness::Ended, false},
        {"another host's first name", "." + token(4) + ".far-host.live.new", Proc::TStartLiveness::Ended,
         true},
        {"this host's dead first name", "." + LiveName(token(5)) + ".new", Proc::TStartLiveness::Ended,
         false},
        {"an earlier release's dead first name", "." + token(6) + ".live.new", Proc::TStartLiveness::Ended,
         false},
        {"an earlier release's ended start named by this host's name", token(7) + "." + HostName() + ".live",
         Proc::TStartLiveness::Ended, false},
    };
    for (const auto& row : rows) std::ofstream(folder.Path / row.Name) << "";
    for (int i = 0; i < static_cast<int>(std::size(rows)); ++i)
        EXPECT_EQ(Proc::LivenessOf(folder.Path, token(i + 1)), rows[i].Liveness) << rows[i].What;
    EXPECT_EQ(Proc::RemoveEndedStartFile(folder.Path, token(1)), 0);
    const std::string mine = Proc::ThisStartToken(folder.Path);
    ASSERT_TRUE(Proc::IsStartToken(mine));
    EXPECT_TRUE(fs::exists(folder.Path / LiveName(mine))) << "this start's file names its host";
    for (const auto& row : rows) EXPECT_EQ(fs::exists(folder.Path / row.Name), row.Stays) << row.What;
    EXPECT_EQ(Proc::LivenessOf(folder.Path, token(1)), Proc::TStartLiveness::Elsewhere);
}

// A machine is known by its machine id where it has one (a new host name leaves it as it is),
// else by its host name as a file's name holds it; its host name still names it as earlier
// releases named it.
TEST(StartLiveness, AMachineIsKnownByItsIdElseByItsHostName) {
    TTempFolder folder;
    const std::string id(32, 'c'), other(32, 'd');
    std::ofstream(folder.Path / "id") << id << "\n";
    std::ofstream(folder.Path / "other") << other;
    std::ofstream(folder.Path / "empty") << "";
    std::ofstream(folder.Path / "garbage") << "not a machine id\n";
    const struct {
        const char* What;
        std::vector<fs::path> Files;
        std::string Host;
        std::string Identity;
    } rows[] = {
        {"the id", {folder.Path / "id", folder.Path / "other"}, "vm", id},
        {"the second file's id where the first has none",
         {folder.Path / "missing", folder.Path / "other"},
         "vm",
         other},
        {"no id: the host name",
         {folder.Path / "empty", folder.Path / "garbage"},
         "build-7.lab",
         "build-7.lab"},
        {"no id: the host name as a file's name holds it", {}, "my host/1", "my_host_1"},
        {"no id, no host name", {}, "", "unknown"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(Proc::MachineIdentity(row.Files, row.Host), row.Identity) << row.What;
    EXPECT_TRUE(Proc::IsThisMachine(Proc::ThisMachine()));
    EXPECT_TRUE(Proc::IsThisMachine(HostName())) << "as earlier releases named it";
    EXPECT_FALSE(Proc::IsThisMachine("far-host.example.org"));
    EXPECT_FALSE(Proc::IsThisMachine(""));
}

// This machine is its machine id, which a new host name leaves as it is: in a mount and a host name
// of its own (namespaces of its own as the super-user), with an id of the test's in place of the
// system's and another host name, the machine asked anew (by a process started anew: the answer is
// kept for a process's life) is that id, and its host name is still taken for this machine's, as
// earlier releases named files by it. Skipped where there are no such namespaces.
TEST(StartLiveness, ThisMachineIsItsIdWhateverItsHostName) {
    TTempFolder folder;
    const std::string id = "0123456789abcdef0123456789abcdef", host = "renamed-host";
    fs::create_directory(folder.Path / "etc");
    std::ofstream(folder.Path / "etc" / "machine-id") << id << "\n";
    // Entered by the calling process: its own mounts, the test's folder over /etc, its own host name.
    const auto enter = [&] {
        return unshare(CLONE_NEWNS | CLONE_NEWUTS) == 0 &&
               mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
               mount((folder.Path / "etc").c_str(), "/etc", nullptr, MS_BIND, nullptr) == 0 &&
               sethostname(host.data(), host.size()) == 0;
    };
    const pid_t child = fork();
    if (child == 0) _exit(enter() ? 0 : 77);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77) GTEST_SKIP() << "no namespaces of its own here";
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            if (!enter()) _exit(3);
            const std::string machine = Proc::ThisMachine();
            const bool hostIsThisMachine = Proc::IsThisMachine(host);
            umount2("/etc", MNT_DETACH);
            std::error_code error;
            fs::remove_all(folder.Path, error);
            std::fprintf(stderr, "this machine: %s; its host name is this machine's: %s\n", machine.c_str(),
                         hostIsThisMachine ? "yes" : "no");
            _exit(0);
        },
        ::testing::ExitedWithCode(0), "this machine: " + id + "; its host name is this machine's: yes");
}

// Where flock is kept as record locks (NFS), an exclusive lock is granted only through a
// descriptor open for writing: an ended start's file still goes, by its token and when a new
// start tidies the folder; a running start's stays.
TEST(StartLiveness, AnEndedStartsFileGoesWhereLocksAreRecordLocks) {
    TTempFolder folder;
    TChildStart running(folder.Path), ended(folder.Path), tidied(folder.Path);
    ended.Kill();
    tidied.Kill();
    Interposed::Locks = Interposed::TLocks::Record;
    EXPECT_EQ(Proc::RemoveEndedStartFile(folder.Path, running.Token), 0);
    EXPECT_EQ(Proc::RemoveEndedStartFile(folder.Path, ended.Token), 1);
    EXPECT_EQ(Proc::RemoveEndedStarts(folder.Path, [](std::string_view) { return false; }), 1);
    Interposed::Locks = Interposed::TLocks::System;
    EXPECT_TRUE(fs::exists(folder.Path / LiveName(running.Token)));
    EXPECT_FALSE(fs::exists(folder.Path / LiveName(ended.Token)));
    EXPECT_FALSE(fs::exists(folder.Path / LiveName(tidied.Token)));
}

// A start on a full file system (a small one of its own, filled to the last block, or with no
// free file left): it goes on, with a token where a file can still be made (without a note: no
// block for it) and none, with the reason, where not; no first name is left behind. Needs a mount
// of its own (a mount namespace of its own as the super-user); skipped where there is none.
TEST(StartLiveness, AFullFileSystemCostsTheNoteNeverTheStart) {
    const struct {
        const char* What;
        const char* Options;
        bool Token;
    } rows[] = {
        {"no free block", "size=64k", true},
        {"no free file", "size=4m,nr_inodes=4", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.What);
        TTempFolder folder;
        const pid_t child = fork();
        if (child == 0) {
            if (unshare(CLONE_NEWNS) != 0 ||
                mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                mount("none", folder.Path.c_str(), "tmpfs", 0, row.Options) != 0)
                _exit(77);
            const fs::path starts = folder.Path / "starts";
            fs::create_directory(starts);
            // Filled: a file until no block is left, then empty ones until no file can be made
            // (where their number is bounded).
            const std::string block(4096, 'x');
            const int fd = open((folder.Path / "fill").c_str(), O_WRONLY | O_CREAT, 0600);
            while (fd >= 0 && write(fd, block.data(), block.size()) > 0) {
            }
            for (int i = 0; i < 100 && !row.Token; ++i) {
                const int more = open((folder.Path / std::to_string(i)).c_str(), O_WRONLY | O_CREAT, 0600);
                if (more < 0) break;
                close(more);
            }
            const std::string token = Proc::ThisStartToken(starts);
            if (Proc::IsStartToken(token) != row.Token) _exit(1);
            if (!row.Token && Proc::WhyNoStartToken(starts).find(std::strerror(ENOSPC)) == std::string::npos)
                _exit(2);
            Proc::ThisStartNote(starts).Store("glClear");
            if (row.Token && (Proc::LivenessOf(starts, token) != Proc::TStartLiveness::Running ||
                              !Proc::StartNoteOf(starts, token).empty()))
                _exit(3);
            for (const auto& entry : fs::directory_iterator(starts))
                if (entry.path().filename().string().front() == '.') _exit(4);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 77) GTEST_SKIP() << "no file system of its own here";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << (WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                    : "check " + std::to_string(WEXITSTATUS(status)));
    }
}

// A note made while the file system had room is kept once it is full: a store overwrites the
// note's own bytes.
TEST(StartLiveness, ANoteIsStoredOnAFileSystemFilledSinceItsStart) {
    TTempFolder folder;
    const pid_t child = fork();
    if (child == 0) {
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("none", folder.Path.c_str(), "tmpfs", 0, "size=64k") != 0)
            _exit(77);
        const fs::path starts = folder.Path / "starts";
        const std::string token = Proc::ThisStartToken(starts);
        const int fd = open((folder.Path / "fill").c_str(), O_WRONLY | O_CREAT, 0600);
        const std::string block(4096, 'x');
        while (fd >= 0 && write(fd, block.data(), block.size()) > 0) {
        }
        Proc::ThisStartNote(starts).Store("glDrawArrays");
        _exit(Proc::StartNoteOf(starts, token) == "glDrawArrays" ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77) GTEST_SKIP() << "no file system of its own here";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

} // namespace
