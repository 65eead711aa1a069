#include "app/core/RecoveryCopy.h"

#include "tests/platform/PlatformTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace {

using Recovery::TCopyState;
using Recovery::TRecoveryCopy;

std::string Token(char digit) {
    return std::string(32, digit);
}

TRecoveryCopy Copy(const std::string& token, const std::string& installation, int64_t changedAt,
                   const std::string& project = "/home/e/plate.rzq") {
    return {installation, token, project, changedAt, std::string("project\0bytes\n\xff", 15)};
}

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
        {"no project bytes", {"/x", Token('4'), "/p.rzq", 42, ""}},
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
    }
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
        {"another format version", replaced("version 1\n", "version 2\n"), true, TCopyState::Foreign},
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
        {"the project's bytes do not read as a project", good, false, TCopyState::Damaged},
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

TEST(RecoveryCopy, OffersTheCopiesOfEndedStartsOfThisInstallationNewestFirst) {
    TTempFolder temp;
    const std::filesystem::path folder = temp.Path() / "recovery";
    const std::string here = "/opt/quelvo/bin";
    std::string reason;
    struct Row {
        const char* what;
        char token;
        std::string bytes; // empty: a copy of this installation written by WriteCopy
        const char* installation;
        int64_t changedAt;
        bool running;
    };
    const std::string foreign = "not a copy";
    std::string damaged = Recovery::EncodeCopy(Copy(Token('d'), here, 7));
    damaged.back() ^= 1;
    const Row rows[] = {
        {"older, ended", '1', "", "/opt/quelvo/bin", 100, false},
        {"newest, ended", '2', "", "/opt/quelvo/bin", 300, false},
        {"middle, ended", '3', "", "/opt/quelvo/bin", 200, false},
        {"a running start's", '4', "", "/opt/quelvo/bin", 400, true},
        {"another installation's", '5', "", "/home/e/quelvo-2/bin", 500, false},
        {"a running start's, damaged", '6', damaged, "", 0, true},
        {"damaged", 'd', damaged, "", 0, false},
        {"foreign", 'f', foreign, "", 0, false},
        {"naming another start than its name", 'e', Recovery::EncodeCopy(Copy(Token('9'), here, 1)), "", 0,
         false},
    };
    std::set<std::string> running;
    for (const Row& r : rows) {
        if (r.bytes.empty())
            ASSERT_TRUE(
                Recovery::WriteCopy(folder, Copy(Token(r.token), r.installation, r.changedAt), reason));
        else
            WriteFile(Recovery::CopyPath(folder, Token(r.token)), r.bytes);
        if (r.running) running.insert(Token(r.token));
    }
    WriteFile(folder / "notes.txt", "the engineer's own file");
    WriteFile(folder / (Token('7') + ".damaged"), "set aside before");

    const Recovery::TCopiesFound found = Recovery::FindCopies(
        folder, here, [&](std::string_view token) { return running.count(std::string(token)) == 0; });

    std::vector<std::string> offered;
    for (const Recovery::TFoundCopy& f : found.Offered) {
        offered.push_back(f.Copy.Token);
        EXPECT_EQ(f.File, Recovery::CopyPath(folder, f.Copy.Token));
        EXPECT_EQ(f.Copy.Installation, here);
    }
    EXPECT_EQ(offered, (std::vector<std::string>{Token('2'), Token('3'), Token('1')}));

    std::set<std::string> setAside;
    for (const Recovery::TSetAsideCopy& s : found.SetAside) {
        setAside.insert(s.File.filename().string());
        EXPECT_EQ(s.NewName, s.File.string() + ".damaged");
        EXPECT_TRUE(std::filesystem::exists(s.NewName));
        EXPECT_FALSE(std::filesystem::exists(s.File));
    }
    EXPECT_EQ(setAside, (std::set<std::string>{Token('d') + ".recovery", Token('e') + ".recovery",
                                               Token('f') + ".recovery"}));
    // Left as they are: the running starts' copies, the other installation's, other files.
    for (char token : {'4', '5', '6'})
        EXPECT_TRUE(std::filesystem::exists(Recovery::CopyPath(folder, Token(token)))) << token;
    EXPECT_EQ(ReadFile(folder / "notes.txt"), "the engineer's own file");
    EXPECT_EQ(ReadFile(folder / (Token('7') + ".damaged")), "set aside before");
}

TEST(RecoveryCopy, FindsNothingInAMissingFolder) {
    TTempFolder temp;
    const auto found =
        Recovery::FindCopies(temp.Path() / "none", "/opt", [](std::string_view) { return true; });
    EXPECT_TRUE(found.Offered.empty());
    EXPECT_TRUE(found.SetAside.empty());
}

} // namespace
