#include "app/core/RecoveryCopy.h"

#include "platform/win/Sha256.h"
#include "tests/platform/PlatformTestSupport.h"
#include "tests/support/InterposedFileCalls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Recovery::TCopyState;
using Recovery::TRecoveryCopy;

std::string Token(char digit) {
    return std::string(32, digit);
}

TRecoveryCopy Copy(const std::string& token, const std::string& installation, int64_t changedAt,
                   const std::string& project = "/home/e/plate.rzq") {
    TRecoveryCopy copy{
        installation,        token, project, changedAt, std::string("project\0bytes\n\xff", 15),
        Proc::ThisMachine(), {},    {}};
    return copy;
}

// The found copies' tokens, in their order.
std::vector<std::string> Tokens(const Recovery::TCopiesFound& found) {
    std::vector<std::string> tokens;
    for (const Recovery::TFoundCopy& f : found.Offered) tokens.push_back(f.Copy.Token);
    return tokens;
}

const auto kAllEnded = [](std::string_view) { return Proc::TStartLiveness::Ended; };

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(RecoveryCopy, PlacesInTheProgramsConfigurationFolder) {
    const std::filesystem::path config = "/home/e/.config/.quelvo/Helmquad";
    EXPECT_EQ(Recovery::RecoveryFolder(config), config / "recovery");
    EXPECT_EQ(Recovery::StartsFolder(config), config / "starts");
    EXPECT_EQ(Recovery::CopyPath(config / "recovery", Token('a')),
              config / "recovery" / (Token('a') + ".recovery"));
}

TEST(RecoveryCopy, ReadsBackWhatItWrote) {
    struct Row {
        const char* what;
        TRecoveryCopy copy;
    };
    const Row rows[] = {
        {"a saved project", Copy(Token('1'), "/opt/quelvo/bin", 1700000000)},
        {"a project never saved", Copy(Token('2'), "/opt/quelvo/bin", 0, "")},
        {"line breaks and backslashes in the paths",
         Copy(Token('3'), "/opt/a\\b\nc", -5, "/home/e/two\nlines\\n.rzq")},
        {"no project bytes", {"/x", Token('4'), "/p.rzq", 42, "", "", {}, {}}},
        {"another host, the file's state noted",
         {"/x",
          Token('5'),
          "/p.rzq",
          42,
          "abc",
          "host-2",
          {true, 3, 1700000000123456789, std::string(64, 'e')},
          {Token('6'), Token('7')}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        TRecoveryCopy read;
        ASSERT_EQ(Recovery::DecodeCopy(Recovery::EncodeCopy(r.copy), read), TCopyState::Valid);
        EXPECT_EQ(read.Installation, r.copy.Installation);
        EXPECT_EQ(read.Token, r.copy.Token);
        EXPECT_EQ(read.ProjectPath, r.copy.ProjectPath);
        EXPECT_EQ(read.ChangedAt, r.copy.ChangedAt);
        EXPECT_EQ(read.ProjectBytes, r.copy.ProjectBytes);
        EXPECT_EQ(read.Host, r.copy.Host);
        EXPECT_EQ(read.Base, r.copy.Base);
        EXPECT_EQ(read.Took, r.copy.Took);
    }
    // A copy of version 1 (no host, no file state) is read too.
    const std::string v1 = "Quelvo Helmquad recovery copy\nversion 1\ninstallation /x\ntoken " + Token('6') +
                           "\nproject /p.rzq\nchanged 5\nsize 2\ndigest " + Win::Sha256Hex("ab") + "\n\nab";
    TRecoveryCopy read;
    ASSERT_EQ(Recovery::DecodeCopy(v1, read), TCopyState::Valid);
    EXPECT_EQ(read.ProjectBytes, "ab");
    EXPECT_FALSE(read.Base.Exists);
}

TEST(RecoveryCopy, TellsDamagedAndForeignCopies) {
    const std::string good = Recovery::EncodeCopy(Copy(Token('5'), "/opt/quelvo/bin", 1700000000));
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string bytes = good;
        const size_t at = bytes.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) bytes.replace(at, from.size(), to);
        return bytes;
    };
    struct Row {
        const char* what;
        std::string bytes;
        bool projectLoads;
        TCopyState expected;
    };
    const Row rows[] = {
        {"the copy as written", good, true, TCopyState::Valid},
        {"empty", "", true, TCopyState::Foreign},
        {"another program's file", "PK\3\4 something else\n", true, TCopyState::Foreign},
        {"a later format version", replaced("version 3\n", "version 4\n"), true, TCopyState::Foreign},
        {"a relative project path", replaced("project /home/e/plate.rzq", "project ../../x.rzq"), true,
         TCopyState::Damaged},
        {"a damaged file state", replaced("file 0 0 0 -", "file 1 0 0 -"), true, TCopyState::Damaged},
        {"cut short", good.substr(0, good.size() - 3), true, TCopyState::Damaged},
        {"cut in the header", good.substr(0, 60), true, TCopyState::Damaged},
        {"a byte of the project changed", good.substr(0, good.size() - 1) + "x", true, TCopyState::Damaged},
        {"a bytes more", good + "x", true, TCopyState::Damaged},
        {"a token that names no start", replaced("token " + Token('5'), "token 55"), true,
         TCopyState::Damaged},
        {"a time that is no number", replaced("changed 1700000000", "changed soon"), true,
         TCopyState::Damaged},
        {"a broken escape", replaced("installation /opt", "installation \\q/opt"), true, TCopyState::Damaged},
        {"no blank line after the header", replaced("\n\nproject", "\nproject"), true, TCopyState::Damaged},
        {"the project's bytes do not read as a project", good, false, TCopyState::Unreadable},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        TRecoveryCopy read;
        const bool loads = r.projectLoads;
        EXPECT_EQ(Recovery::DecodeCopy(r.bytes, read, [loads](std::string_view) { return loads; }),
                  r.expected);
        if (r.expected != TCopyState::Valid) {
            EXPECT_TRUE(read.ProjectBytes.empty());
        }
    }
}

TEST(RecoveryCopy, IsWrittenWholeOrNotAtAll) {
    TTempFolder temp;
    const std::filesystem::path folder = temp.Path() / "config" / "recovery";
    const TRecoveryCopy copy = Copy(Token('6'), "/opt/quelvo/bin", 1700000000);
    std::string reason;
    ASSERT_TRUE(Recovery::WriteCopy(folder, copy, reason)) << reason;
    EXPECT_EQ(ReadFile(Recovery::CopyPath(folder, Token('6'))), Recovery::EncodeCopy(copy));
    // Written again over itself: the folder holds the one copy and nothing beside it.
    TRecoveryCopy later = copy;
    later.ChangedAt += 10;
    ASSERT_TRUE(Recovery::WriteCopy(folder, later, reason)) << reason;
    EXPECT_EQ(ReadFile(Recovery::CopyPath(folder, Token('6'))), Recovery::EncodeCopy(later));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);

    EXPECT_TRUE(Recovery::RemoveCopy(folder, Token('6')));
    EXPECT_FALSE(std::filesystem::exists(Recovery::CopyPath(folder, Token('6'))));
    EXPECT_TRUE(Recovery::RemoveCopy(folder, Token('6'))) << "none left is what was asked";

    // A file where the folder should be: nothing written, the reason given.
    const std::filesystem::path blocked = temp.Path() / "blocked";
    WriteFile(blocked, "a file");
    EXPECT_FALSE(Recovery::WriteCopy(blocked / "recovery", copy, reason));
    EXPECT_FALSE(reason.empty());
    EXPECT_EQ(ReadFile(blocked), "a file");
}

// A recovery folder of a test's own (not made yet) and the installation the tests start from.
class RecoveryFolder : public ::testing::Test {
protected:
    TTempFolder temp;
    const std::filesystem::path folder = temp.Path() / "recovery";
    const std::string here = "/opt/quelvo/bin";
    std::string reason;
};

TEST_F(RecoveryFolder, OffersTheCopiesOfEndedStartsOfThisInstallationNewestFirst) {
    const std::string elsewhere = temp.Path().string(); // another installation that is there
    const std::string gone = (temp.Path() / "updated-away").string();
    const std::filesystem::path project = temp.Path() / "plate.rzq";
    struct Row {
        const char* what;
        char token;
        std::string bytes; // empty: the copy below written by WriteCopy
        TRecoveryCopy copy;
        bool running;
    };
    std::string damaged = Recovery::EncodeCopy(Copy(Token('d'), here, 7));
    damaged.back() ^= 1;
    std::string later = Recovery::EncodeCopy(Copy(Token('b'), here, 7));
    later.replace(later.find("version 3"), 9, "version 9");
    TRecoveryCopy otherHost = Copy(Token('c'), here, 600);
    otherHost.Host = "another-host";
    TRecoveryCopy stale = Copy(Token('a'), here, 700, project.string());
    WriteFile(project, stale.ProjectBytes);
    TRecoveryCopy unreadable = Copy(Token('8'), here, 800);
    unreadable.ProjectBytes = "no project";
    const Row rows[] = {
        {"older, ended", '1', "", Copy(Token('1'), here, 100), false},
        {"newest, ended", '2', "", Copy(Token('2'), here, 300), false},
        {"middle, ended", '3', "", Copy(Token('3'), here, 200), false},
        {"a running start's", '4', "", Copy(Token('4'), here, 400), true},
        {"another installation's", '5', "", Copy(Token('5'), elsewhere, 500), false},
        {"an installation's that is gone", '7', "", Copy(Token('7'), gone, 250), false},
        {"another host's", 'c', "", otherHost, false},
        {"stale: its file holds its bytes", 'a', "", stale, false},
        {"its project does not read here", '8', "", unreadable, false},
        {"a running start's, damaged", '6', damaged, {}, true},
        {"damaged", 'd', damaged, {}, false},
        {"damaged, its new name taken by a folder", '0', damaged, {}, false},
        {"of a later format", 'b', later, {}, false},
        {"not a copy", 'f', "not a copy", {}, false},
        {"naming another start than its name",
         'e',
         Recovery::EncodeCopy(Copy(Token('9'), here, 1)),
         {},
         false},
    };
    std::set<std::string> running;
    for (const Row& r : rows) {
        if (r.bytes.empty())
            ASSERT_TRUE(Recovery::WriteCopy(folder, r.copy, reason)) << r.what;
        else
            WriteFile(Recovery::CopyPath(folder, Token(r.token)), r.bytes);
        if (r.running) running.insert(Token(r.token));
    }
    WriteFile(folder / "notes.txt", "the engineer's own file");
    WriteFile(folder / (Token('7') + ".damaged"), "set aside before");
    std::filesystem::create_directory(Recovery::CopyPath(folder, Token('0')).string() + ".damaged");

    const Recovery::TCopiesFound found = Recovery::FindCopies(
        folder, here,
        [&](std::string_view token) {
            return running.count(std::string(token)) ? Proc::TStartLiveness::Running
                                                     : Proc::TStartLiveness::Ended;
        },
        [](std::string_view bytes) { return bytes != "no project"; });

    EXPECT_EQ(Tokens(found), (std::vector<std::string>{Token('2'), Token('7'), Token('3'), Token('1')}));
    for (const Recovery::TFoundCopy& f : found.Offered) {
        EXPECT_EQ(f.File, Recovery::CopyPath(folder, f.Copy.Token));
        EXPECT_EQ(f.OtherInstallation, f.Copy.Token == Token('7'));
    }
    std::set<std::string> setAside;
    for (const Recovery::TSetAsideCopy& s : found.SetAside) {
        setAside.insert(s.File.filename().string());
        EXPECT_EQ(s.NewName, s.File.string() + ".damaged");
        EXPECT_TRUE(std::filesystem::exists(s.NewName));
        EXPECT_FALSE(std::filesystem::exists(s.File));
    }
    EXPECT_EQ(setAside, (std::set<std::string>{Token('d') + ".recovery", Token('e') + ".recovery"}));
    // One that cannot be renamed is not said to be set aside: it stays, named with the reason.
    ASSERT_EQ(found.NotRead.size(), 1u);
    EXPECT_EQ(found.NotRead[0].File, Recovery::CopyPath(folder, Token('0')));
    EXPECT_EQ(found.NotRead[0].Reason, std::string("damaged, not set aside: ") + std::strerror(EISDIR));
    EXPECT_EQ(found.StaleRemoved, 1);
    EXPECT_FALSE(std::filesystem::exists(Recovery::CopyPath(folder, Token('a'))));
    // Left as they are: running starts', other installations', other hosts', later formats', copies
    // this build cannot read, files that are no copies, other files.
    for (char token : {'4', '5', '6', '8', 'b', 'c', 'f', '0'})
        EXPECT_TRUE(std::filesystem::exists(Recovery::CopyPath(folder, Token(token)))) << token;
    EXPECT_EQ(ReadFile(folder / "notes.txt"), "the engineer's own file");
    EXPECT_EQ(ReadFile(folder / (Token('7') + ".damaged")), "set aside before");
}

// The copies an installation that is no longer there left, which this build cannot open, are named
// once: found the first time, a mark made beside each, never changed, renamed or removed; another
// installation's that is there, and this installation's own of a later format, are not named.
TEST_F(RecoveryFolder, CopiesOfAnInstallationThatIsGoneAreNamedOnce) {
    const std::string gone = (temp.Path() / "updated-away").string();
    const std::string there = temp.Path().string();
    const auto laterOf = [](const TRecoveryCopy& copy) {
        std::string bytes = Recovery::EncodeCopy(copy);
        bytes.replace(bytes.find("version 3"), 9, "version 9");
        return bytes;
    };
    TRecoveryCopy unreadable = Copy(Token('2'), gone, 200);
    unreadable.ProjectBytes = "no project";
    std::string damaged = Recovery::EncodeCopy(Copy(Token('3'), gone, 300));
    damaged.back() ^= 1;
    struct Row {
        const char* what;
        char token;
        std::string bytes;
        bool named;
    };
    const Row rows[] = {
        {"gone, of a later format", '1', laterOf(Copy(Token('1'), gone, 100)), true},
        {"gone, its project not read here", '2', Recovery::EncodeCopy(unreadable), true},
        {"gone, damaged", '3', damaged, true},
        {"gone, readable: offered", '4', Recovery::EncodeCopy(Copy(Token('4'), gone, 400)), false},
        {"there, of a later format", '5', laterOf(Copy(Token('5'), there, 500)), false},
        {"this installation's, of a later format", '6', laterOf(Copy(Token('6'), here, 600)), false},
    };
    std::filesystem::create_directories(folder);
    for (const Row& r : rows) WriteFile(Recovery::CopyPath(folder, Token(r.token)), r.bytes);
    const auto loads = [](std::string_view bytes) { return bytes != "no project"; };
    const auto named = [&](const Recovery::TCopiesFound& found) {
        std::set<std::string> names;
        for (const std::filesystem::path& file : found.NotOffered) names.insert(file.filename().string());
        return names;
    };

    const Recovery::TCopiesFound first = Recovery::FindCopies(folder, here, kAllEnded, loads);
    std::set<std::string> expected;
    for (const Row& r : rows)
        if (r.named) expected.insert(Token(r.token) + ".recovery");
    EXPECT_EQ(named(first), expected);
    EXPECT_EQ(Tokens(first), std::vector<std::string>{Token('4')});
    EXPECT_TRUE(first.SetAside.empty());

    const Recovery::TCopiesFound second = Recovery::FindCopies(folder, here, kAllEnded, loads);
    EXPECT_TRUE(second.NotOffered.empty()) << "named once";
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(ReadFile(Recovery::CopyPath(folder, Token(r.token))), r.bytes) << "left as it is";
        EXPECT_EQ(std::filesystem::exists(folder / (Token(r.token) + ".recovery.named")), r.named);
    }

    // A mark goes with its copy; the others stay.
    std::filesystem::remove(Recovery::CopyPath(folder, Token('1')));
    EXPECT_TRUE(Recovery::FindCopies(folder, here, kAllEnded, loads).NotOffered.empty());
    EXPECT_FALSE(std::filesystem::exists(folder / (Token('1') + ".recovery.named")));
    EXPECT_TRUE(std::filesystem::exists(folder / (Token('2') + ".recovery.named")));
}

// A copy is offered by one start at a time: while a start holds it (its own copy, or one it
// offers) another start finds nothing, even where the holder's start file is gone.
TEST_F(RecoveryFolder, ACopyHeldByAStartIsNotOfferedElsewhere) {
    ASSERT_TRUE(Recovery::WriteCopy(folder, Copy(Token('1'), here, 100), reason)) << reason;
    {
        Recovery::TCopiesFound first = Recovery::FindCopies(folder, here, kAllEnded);
        ASSERT_EQ(Tokens(first), std::vector<std::string>{Token('1')});
        EXPECT_TRUE(Recovery::FindCopies(folder, here, kAllEnded).Offered.empty()) << "the first holds it";
    }
    EXPECT_EQ(Tokens(Recovery::FindCopies(folder, here, kAllEnded)), std::vector<std::string>{Token('1')})
        << "let go: offered again";

    // A running start's own copy, its start file removed (every token reads as ended).
    Recovery::TOwnCopy own(folder, Token('2'));
    Recovery::THandle replaced;
    ASSERT_TRUE(own.Write(Copy(Token('0'), here, 200), reason, &replaced)) << reason;
    EXPECT_FALSE(replaced) << "none before";
    struct stat first {};
    ASSERT_EQ(fstat(own.Written().Fd(), &first), 0);
    ASSERT_TRUE(own.Write(Copy(Token('0'), here, 201), reason, &replaced)) << reason;
    // The copy replaced is handed over (for its file to be freed elsewhere), still locked.
    struct stat before {};
    ASSERT_TRUE(replaced);
    ASSERT_EQ(fstat(replaced.Fd(), &before), 0);
    EXPECT_EQ(before.st_ino, first.st_ino);
    EXPECT_EQ(before.st_nlink, 0u) << "no longer named";
    replaced = Recovery::THandle();
    EXPECT_EQ(Tokens(Recovery::FindCopies(folder, here, kAllEnded)), std::vector<std::string>{Token('1')});
    own = Recovery::TOwnCopy();
    EXPECT_EQ(Tokens(Recovery::FindCopies(folder, here, kAllEnded)),
              (std::vector<std::string>{Token('2'), Token('1')}))
        << "the start ended";
}

// A copy taken over goes only once the start's own copy is written.
TEST_F(RecoveryFolder, ATakenCopyGoesOnlyAfterItsSuccessorIsWritten) {
    ASSERT_TRUE(Recovery::WriteCopy(folder, Copy(Token('1'), here, 100), reason)) << reason;
    Recovery::TCopiesFound found = Recovery::FindCopies(folder, here, kAllEnded);
    ASSERT_EQ(found.Offered.size(), 1u);
    Recovery::TOwnCopy own(folder, Token('2'));
    own.TakeOver(std::move(found.Offered[0]));

    // The folder cannot be written (a file in its place): the taken copy stays.
    const std::filesystem::path moved = temp.Path() / "moved";
    std::filesystem::rename(folder, moved);
    WriteFile(folder, "in the folder's place");
    EXPECT_FALSE(own.Write(Copy(Token('2'), here, 100), reason));
    EXPECT_TRUE(std::filesystem::exists(Recovery::CopyPath(moved, Token('1'))));
    std::filesystem::remove(folder);
    std::filesystem::rename(moved, folder);
    EXPECT_TRUE(Recovery::FindCopies(folder, here, kAllEnded).Offered.empty()) << "held while taken";

    ASSERT_TRUE(own.Write(Copy(Token('2'), here, 100), reason)) << reason;
    EXPECT_FALSE(std::filesystem::exists(Recovery::CopyPath(folder, Token('1'))));
    EXPECT_TRUE(std::filesystem::exists(Recovery::CopyPath(folder, Token('2'))));
    own.Remove();
    EXPECT_FALSE(std::filesystem::exists(Recovery::CopyPath(folder, Token('2'))));
}

// The copies are the user's alone, in a real folder of the user's: no link is followed.
TEST_F(RecoveryFolder, TheFolderIsARealPrivateFolder) {
    std::filesystem::create_directories(folder);
    std::filesystem::permissions(folder, std::filesystem::perms(0755));
    ASSERT_TRUE(Recovery::WriteCopy(folder, Copy(Token('1'), here, 100), reason)) << reason;
    struct stat info {};
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    ASSERT_EQ(stat(Recovery::CopyPath(folder, Token('1')).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);

    // "recovery" a link to a folder of the engineer's holding a file named like a copy.
    const std::filesystem::path documents = temp.Path() / "documents";
    const std::filesystem::path linked = temp.Path() / "linked";
    std::filesystem::create_directories(documents);
    std::filesystem::create_symlink(documents, linked);
    const std::string bytes = Recovery::EncodeCopy(Copy(Token('3'), here, 100)).substr(0, 80);
    WriteFile(documents / (Token('3') + ".recovery"), bytes);
    const Recovery::TCopiesFound found = Recovery::FindCopies(linked, here, kAllEnded);
    EXPECT_TRUE(found.Offered.empty());
    EXPECT_TRUE(found.SetAside.empty());
    EXPECT_EQ(ReadFile(documents / (Token('3') + ".recovery")), bytes);
    EXPECT_FALSE(Recovery::WriteCopy(linked, Copy(Token('4'), here, 100), reason));
    EXPECT_FALSE(std::filesystem::exists(documents / (Token('4') + ".recovery")));
    EXPECT_FALSE(Recovery::RemoveCopy(linked, Token('3')) &&
                 !std::filesystem::exists(documents / (Token('3') + ".recovery")));
    EXPECT_TRUE(std::filesystem::exists(documents / (Token('3') + ".recovery")));
    // A copy that is a link is not read either.
    std::filesystem::create_symlink(documents / (Token('3') + ".recovery"),
                                    folder / (Token('5') + ".recovery"));
    EXPECT_TRUE(Recovery::FindCopies(folder, here, kAllEnded).Offered.size() == 1u);
    EXPECT_TRUE(std::filesystem::is_symlink(folder / (Token('5') + ".recovery")));
}

// What became of the project's file since the changes were made from it: its bytes decide; gone
// is nothing under its name (a file there that cannot be read is not gone); a state never noted
// says nothing.
TEST(RecoveryCopy, TellsWhatBecameOfTheFile) {
    using Recovery::TFileSince;
    const Recovery::TFileState noted{true, 9, 100, "aa"};
    const Recovery::TFileState none;
    const struct {
        const char* what;
        Recovery::TFileState noted, now;
        bool present;
        TFileSince since;
    } rows[] = {
        {"unchanged", noted, noted, true, TFileSince::Unchanged},
        {"written again with the same bytes", noted, {true, 9, 200, "aa"}, true, TFileSince::Unchanged},
        {"other bytes", noted, {true, 9, 100, "bb"}, true, TFileSince::Changed},
        {"gone", noted, none, false, TFileSince::Gone},
        {"there, not readable", noted, none, true, TFileSince::Changed},
        {"never noted, there", none, noted, true, TFileSince::Unchanged},
        {"never noted, gone", none, none, false, TFileSince::Unchanged},
    };
    for (const auto& r : rows) EXPECT_EQ(Recovery::FileSince(r.noted, r.now, r.present), r.since) << r.what;
}

// The offer tells whether the project's file is no longer as the changes found it.
TEST_F(RecoveryFolder, TellsAFileChangedSinceTheCopysChangesBegan) {
    const std::filesystem::path file = temp.Path() / "plate.rzq";
    WriteFile(file, "as opened");
    TRecoveryCopy copy = Copy(Token('1'), here, 100, file.string());
    copy.Base = Recovery::StateOfFile(file);
    EXPECT_TRUE(copy.Base.Exists);
    EXPECT_EQ(copy.Base.Size, 9u);
    ASSERT_TRUE(Recovery::WriteCopy(folder, copy, reason)) << reason;
    using Recovery::TFileSince;
    struct Row {
        const char* what;
        const char* bytes; // nullptr: the file removed; "": a folder in its place
        TFileSince since;
    };
    const Row rows[] = {
        {"as it was", "as opened", TFileSince::Unchanged},
        {"written again with the same bytes", "as opened", TFileSince::Unchanged},
        {"saved by another program", "a colleague's", TFileSince::Changed},
        {"removed", nullptr, TFileSince::Gone},
        {"a folder in its place", "", TFileSince::Changed},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        std::filesystem::remove(file);
        if (r.bytes && *r.bytes)
            WriteFile(file, r.bytes);
        else if (r.bytes)
            std::filesystem::create_directory(file);
        const Recovery::TCopiesFound found = Recovery::FindCopies(folder, here, kAllEnded);
        ASSERT_EQ(found.Offered.size(), 1u);
        EXPECT_EQ(found.Offered[0].ProjectFile, r.since);
        EXPECT_EQ(found.Offered[0].Copy.Base, copy.Base);
    }
}

TEST(RecoveryCopy, FindsNothingInAMissingFolder) {
    TTempFolder temp;
    const auto found = Recovery::FindCopies(temp.Path() / "none", "/opt", kAllEnded);
    EXPECT_TRUE(found.Offered.empty());
    EXPECT_TRUE(found.SetAside.empty());
}

} // namespace

namespace {

// The names in a folder, sorted.
std::vector<std::string> NamesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The status of a child process that ended.
int Waited(pid_t child) {
    int status = 0;
    return waitpid(child, &status, 0) == child ? status : -1;
}

// A restore, ended by a kill at each of its steps (a start of its own, a child process that kills
// itself with SIGKILL at the step): before its own copy is written, as the written copy is given
// its name, before the copy it took over is removed, and after. The next start asks once, for the
// restored changes, and the folder holds one copy and nothing of the write.
TEST_F(RecoveryFolder, ARestoreKilledAtAnyStepIsOfferedOnce) {
    const struct {
        const char* What;
        int CallsBeforeKill; // renameat and unlinkat calls let through; -1: killed after the write
    } rows[] = {
        {"taken over, nothing written", 0},
        {"its copy written, not yet named", 0},
        {"its copy named, the old one not yet removed", 1},
        {"the old one removed", -1},
    };
    int row = 0;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.What);
        std::filesystem::remove_all(folder);
        TRecoveryCopy old = Copy(Token('1'), here, 100);
        old.ProjectBytes = "the restored changes";
        ASSERT_TRUE(Recovery::WriteCopy(folder, old, reason)) << reason;
        const bool writes = row++ != 0;
        const pid_t child = fork();
        if (child == 0) {
            Recovery::TCopiesFound found = Recovery::FindCopies(folder, here, kAllEnded);
            if (found.Offered.size() != 1) _exit(1);
            Recovery::TOwnCopy own(folder, Token('2'));
            own.TakeOver(std::move(found.Offered[0]));
            Interposed::KillBeforeCall = writes ? std::max(r.CallsBeforeKill, 0) : 0;
            if (!writes) raise(SIGKILL);
            if (r.CallsBeforeKill < 0) Interposed::KillBeforeCall = -1;
            std::string why;
            TRecoveryCopy restored = old;
            restored.ChangedAt = 200;
            if (!own.Write(restored, why)) _exit(2);
            raise(SIGKILL);
        }
        const int status = Waited(child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

        Recovery::TCopiesFound found = Recovery::FindCopies(folder, here, kAllEnded);
        ASSERT_EQ(found.Offered.size(), 1u) << "asked once";
        EXPECT_EQ(found.Offered[0].Copy.ProjectBytes, "the restored changes");
        std::vector<std::string> left = NamesIn(folder);
        EXPECT_EQ(left.size(), 1u) << "one copy, nothing of a write left";
        EXPECT_EQ(left, std::vector<std::string>{found.Offered[0].File.filename().string()});
    }
}

// A write that fails on a full file system (a small one of its own, with room for the first copy
// and not for the next) leaves the copy written before as it was and nothing of itself; the copy
// taken over stays too. Needs a mount of its own (a mount namespace of its own as the super-user);
// skipped where there is none.
TEST_F(RecoveryFolder, AWriteOnAFullFileSystemKeepsTheCopyBefore) {
    std::filesystem::create_directories(folder);
    const pid_t child = fork();
    if (child == 0) {
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("none", folder.c_str(), "tmpfs", 0, "size=64k") != 0)
            _exit(77);
        std::string why;
        Recovery::TOwnCopy own(folder, Token('2'));
        const TRecoveryCopy first = Copy(Token('2'), here, 200);
        if (!own.Write(first, why)) _exit(1);
        if (!Recovery::WriteCopy(folder, Copy(Token('1'), here, 100), why)) _exit(2);
        Recovery::TCopiesFound found = Recovery::FindCopies(folder, here, kAllEnded);
        if (found.Offered.size() != 1) _exit(3);
        own.TakeOver(std::move(found.Offered[0]));
        // Filled, then 8 kB given back: the next copy's first bytes go in, the rest does not.
        const int fill = open((folder / "fill").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        const std::string block(4096, 'x');
        off_t size = 0;
        for (ssize_t n; (n = write(fill, block.data(), block.size())) > 0;) size += n;
        if (ftruncate(fill, size - 8192) != 0) _exit(4);
        close(fill);
        TRecoveryCopy larger = Copy(Token('2'), here, 300);
        larger.ProjectBytes.assign(40000, 'p');
        if (own.Write(larger, why)) _exit(5);
        if (why != std::strerror(ENOSPC)) _exit(6);
        if (ReadFile(Recovery::CopyPath(folder, Token('2'))) != Recovery::EncodeCopy(first)) _exit(7);
        if (!std::filesystem::exists(Recovery::CopyPath(folder, Token('1')))) _exit(8);
        for (const std::string& name : NamesIn(folder))
            if (name.front() == '.') _exit(9);
        _exit(0);
    }
    const int status = Waited(child);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77) GTEST_SKIP() << "no file system of its own here";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << (WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                : "check " + std::to_string(WEXITSTATUS(status)));
}

// Where flock is kept as record locks (NFS) a crashed start's copy is offered and No removes it;
// where no lock can be had at all, the copy is named with the reason, not offered, and stays.
TEST_F(RecoveryFolder, CopiesOnANetworkHomeAreOfferedOrNamed) {
    ASSERT_TRUE(Recovery::WriteCopy(folder, Copy(Token('1'), here, 100), reason)) << reason;
    Interposed::Locks = Interposed::TLocks::Record;
    Recovery::TCopiesFound found = Recovery::FindCopies(folder, here, kAllEnded);
    Interposed::Locks = Interposed::TLocks::System;
    ASSERT_EQ(Tokens(found), std::vector<std::string>{Token('1')});
    EXPECT_TRUE(found.NotRead.empty());
    Interposed::Locks = Interposed::TLocks::Record;
    EXPECT_TRUE(Recovery::FindCopies(folder, here, kAllEnded).Offered.empty()) << "held while offered";
    EXPECT_TRUE(Recovery::RemoveFound(folder, found.Offered[0]));
    Interposed::Locks = Interposed::TLocks::System;
    EXPECT_FALSE(std::filesystem::exists(Recovery::CopyPath(folder, Token('1'))));

    ASSERT_TRUE(Recovery::WriteCopy(folder, Copy(Token('2'), here, 100), reason)) << reason;
    Interposed::Locks = Interposed::TLocks::Refused;
    found = Recovery::FindCopies(folder, here, kAllEnded);
    Interposed::Locks = Interposed::TLocks::System;
    EXPECT_TRUE(found.Offered.empty());
    ASSERT_EQ(found.NotRead.size(), 1u);
    EXPECT_EQ(found.NotRead[0].File, Recovery::CopyPath(folder, Token('2')));
    EXPECT_EQ(found.NotRead[0].Reason, std::strerror(ENOLCK));
    EXPECT_TRUE(std::filesystem::exists(Recovery::CopyPath(folder, Token('2'))));
}

// A copy is this machine's by its id, or by its host name as earlier releases wrote it; another
// machine's copy (written there, or of a start another machine's start file names) is named once,
// never offered, renamed or removed; what an ended start's write left under a copy's first name goes,
// a running start's stays.
TEST_F(RecoveryFolder, AnotherMachinesCopiesAreNamedOnce) {
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    TRecoveryCopy byHostName = Copy(Token('1'), here, 100);
    byHostName.Host = host;
    TRecoveryCopy otherMachine = Copy(Token('2'), here, 200);
    otherMachine.Host = std::string(32, 'f');
    for (const TRecoveryCopy& copy : {byHostName, otherMachine, Copy(Token('3'), here, 300)})
        ASSERT_TRUE(Recovery::WriteCopy(folder, copy, reason)) << reason;
    WriteFile(folder / ("." + Token('5') + ".writing"), "cut");
    WriteFile(folder / ("." + Token('6') + ".writing"), "being written");
    // Files of other names an engineer or a tool may leave in the folder are never taken for
    // copies or for what a write left, whatever start their name holds.
    const std::vector<std::string> others = {"plate.rzq",
                                             "plate.rzq.backup",
                                             "plate.rzq~",
                                             Token('5') + ".recovery~",
                                             Token('5') + ".recovery.201224",
                                             "." + Token('5') + ".writing~",
                                             "." + Token('5') + ".writing.bak",
                                             Token('5') + ".writing",
                                             ".writing",
                                             "notes.named"};
    for (const std::string& name : others) WriteFile(folder / name, "the engineer's");
    const auto liveness = [](std::string_view token) {
        return token == Token('3')   ? Proc::TStartLiveness::Elsewhere
               : token == Token('6') ? Proc::TStartLiveness::Running
                                     : Proc::TStartLiveness::Ended;
    };
    const auto named = [](const Recovery::TCopiesFound& found) {
        std::set<std::string> names;
        for (const std::filesystem::path& file : found.OtherMachine) names.insert(file.filename().string());
        return names;
    };
    const std::vector<std::string> before = {Token('1') + ".recovery", Token('2') + ".recovery",
                                             Token('3') + ".recovery"};
    {
        const Recovery::TCopiesFound found = Recovery::FindCopies(folder, here, liveness);
        EXPECT_EQ(Tokens(found), std::vector<std::string>{Token('1')});
        EXPECT_EQ(named(found), (std::set<std::string>{before[1], before[2]}));
        EXPECT_EQ(found.WritingRemoved, 1);
    }
    const Recovery::TCopiesFound again = Recovery::FindCopies(folder, here, liveness);
    EXPECT_TRUE(again.OtherMachine.empty()) << "named once";
    for (const std::string& name : before) EXPECT_TRUE(std::filesystem::exists(folder / name)) << name;
    EXPECT_EQ(ReadFile(Recovery::CopyPath(folder, Token('2'))), Recovery::EncodeCopy(otherMachine));
    EXPECT_FALSE(std::filesystem::exists(folder / ("." + Token('5') + ".writing")));
    EXPECT_TRUE(std::filesystem::exists(folder / ("." + Token('6') + ".writing")));
    for (const std::string& name : others) EXPECT_EQ(ReadFile(folder / name), "the engineer's") << name;
}

// No program started by this one holds a copy's lock: a program started while the written copy's
// descriptor is handed out for its flush inherits none of it, and once this start has ended its
// copy is offered although that program still runs.
TEST_F(RecoveryFolder, AProgramStartedMeanwhileHoldsNoCopysLock) {
    Recovery::TOwnCopy own(folder, Token('1'));
    ASSERT_TRUE(own.Write(Copy(Token('1'), here, 100), reason)) << reason;
    Recovery::THandle flushed = own.Written();
    ASSERT_TRUE(flushed);
    // Another program, waiting on its input; once it runs, the end of the second pipe it had
    // before is closed.
    int input[2], started[2];
    ASSERT_EQ(pipe2(input, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(started, O_CLOEXEC), 0);
    const pid_t program = fork();
    if (program == 0) {
        dup2(input[0], STDIN_FILENO);
        execlp("cat", "cat", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(input[0]);
    close(started[1]);
    char none;
    EXPECT_EQ(read(started[0], &none, 1), 0);
    close(started[0]);
    flushed = Recovery::THandle(); // flushed
    own = Recovery::TOwnCopy();    // this start ended: its descriptors went
    EXPECT_EQ(Tokens(Recovery::FindCopies(folder, here, kAllEnded)), std::vector<std::string>{Token('1')});
    close(input[1]);
    EXPECT_EQ(Waited(program), 0);
}

} // namespace
