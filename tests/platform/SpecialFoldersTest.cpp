/*
 * Checks how the platform finds its locations. The program file comes from the running executable,
 * the configuration folder from XDG_CONFIG_HOME or HOME, and the documents folder from the
 * environment, user-dirs.dirs or a default. The common-files folder is read from the machine hive.
 * UTF-8/UTF-16 conversion and FileExists are tested too. Most tests reset the locations first, so
 * values another test set do not hide the ones found from the system. TScopedEnv with null stands
 * for an unset variable, as the rows with nullptr expect.
 */
#include "platform/win/SpecialFolders.h"
#include "platform/win/FileSizeLimit.h"
#include "platform/win/WideText.h"
#include "tests/platform/PlatformTestSupport.h"
#include "tests/support/PlatformLocationsGuard.h"

#include <gtest/gtest.h>

using namespace Win;

namespace {

// A home and a configuration folder of their own in a temporary folder, named by the
// environment, which names no documents folder.
struct TUserFolders {
    // Member order matters. Temp comes first so Home and Config can use its path, and the
    // variables come after the strings whose c_str they take. Members are destroyed in reverse
    // order, so the variables go before their strings.
    TTempFolder Temp;
    const std::string Home = (Temp.Path() / "home").string();
    const std::string Config = (Temp.Path() / "config").string();
    TScopedEnv HomeVariable{"HOME", Home.c_str()};
    TScopedEnv ConfigVariable{"XDG_CONFIG_HOME", Config.c_str()};
    // Leaving this unset lets the documents folder come from the file or the default.
    TScopedEnv DocumentsVariable{"XDG_DOCUMENTS_DIR", nullptr};
};

} // namespace

TEST(SpecialFolders, ProgramFileIsTheRunningExecutable) {
    ResetPlatformLocations();
    const std::filesystem::path exe = ProgramFilePath();
    ASSERT_FALSE(exe.empty());
    EXPECT_TRUE(exe.is_absolute());
    // test_platform is the name of this test binary.
    EXPECT_EQ(exe.filename(), "test_platform");
    EXPECT_EQ(ProgramFolder(), exe.parent_path());
    EXPECT_EQ(MachineHivePath(), exe.parent_path() / "machine.reg");
}

// Rows: an absolute XDG_CONFIG_HOME wins. A relative one falls back to HOME/.config. With no HOME,
// or only a relative one, the folder is empty, and so is the user hive path.
TEST(SpecialFolders, ConfigurationFolderFromTheEnvironment) {
    ResetPlatformLocations();
    TTempFolder temp;
    const std::string home = (temp.Path() / "home").string();
    const std::string xdg = (temp.Path() / "xdg").string();
    struct Row {
        const char* xdgConfig;
        const char* home;
        std::filesystem::path expected;
    } rows[] = {
        {xdg.c_str(), home.c_str(), xdg},
        {"relative/config", home.c_str(), std::filesystem::path(home) / ".config"}, // relative ignored
        {nullptr, home.c_str(), std::filesystem::path(home) / ".config"},
        {nullptr, nullptr, {}},
        {"", "relative-home", {}},
    };
    for (const Row& r : rows) {
        // Both variables are scoped to one loop iteration, so each row starts from its own values
        // only.
        TScopedEnv a("XDG_CONFIG_HOME", r.xdgConfig);
        TScopedEnv b("HOME", r.home);
        EXPECT_EQ(UserConfigFolder(), r.expected) << (r.xdgConfig ? r.xdgConfig : "(unset)");
        EXPECT_EQ(UserHivePath(), r.expected.empty() ? r.expected : r.expected / ".quelvo" / "user.reg");
    }
}

TEST(SpecialFolders, DocumentsFolder) {
    ResetPlatformLocations();
    const TUserFolders folders;
    EXPECT_EQ(DocumentsFolder(), std::filesystem::path(folders.Home) / "Documents");
    WriteTextFile(std::filesystem::path(folders.Config) / "user-dirs.dirs",
                  "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                  "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    // The file's $HOME is expanded with the value of HOME.
    EXPECT_EQ(DocumentsFolder(), std::filesystem::path(folders.Home + "/Dokumente"));
    TScopedEnv named("XDG_DOCUMENTS_DIR", "/srv/docs");
    // A set XDG_DOCUMENTS_DIR wins over the file.
    EXPECT_EQ(DocumentsFolder(), std::filesystem::path("/srv/docs"));
}

// A user-folders file beyond the size limit is not read: the documents folder is the default.
TEST(SpecialFolders, UserFoldersFileBeyondTheSizeLimitIsNotRead) {
    ResetPlatformLocations();
    const TUserFolders folders;
    const std::filesystem::path file = std::filesystem::path(folders.Config) / "user-dirs.dirs";
    // At MaxReadFileSize + 1 bytes the file is ignored. Cut back to exactly MaxReadFileSize, with
    // the text still at its start, it is read, so the limit itself is allowed.
    WriteSparseFile(file, "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n", MaxReadFileSize + 1);
    EXPECT_EQ(DocumentsFolder(), std::filesystem::path(folders.Home) / "Documents");
    std::filesystem::resize_file(file, MaxReadFileSize);
    EXPECT_EQ(DocumentsFolder(), std::filesystem::path(folders.Home + "/Dokumente"));
}

TEST(SpecialFolders, CommonFilesFolderFromTheMachineHive) {
    TTempFolder temp;
    TPlatformLocations loc;
    loc.ProgramFile = temp.Path() / "bin" / "QuelvoHelmquad";
    // The guard sets only the program file for this test, which puts the machine hive at
    // bin/machine.reg.
    const TPlatformLocationsGuard place(loc);
    const auto hive = temp.Path() / "bin" / "machine.reg";
    struct Row {
        const char* hiveText; // null: no hive file
        std::filesystem::path expected;
    } rows[] = {
        {nullptr, {}},
        {"[SOFTWARE\\Microsoft\\Windows\\CurrentVersion]\n", {}},
        {"[SOFTWARE\\Microsoft\\Windows\\CurrentVersion]\n\"CommonFilesDir\"=\"\"\n", {}},
        {"[SOFTWARE\\Microsoft\\Windows\\CurrentVersion]\n\"CommonFilesDir\"=\"common\"\n", {}},
        {"[SOFTWARE\\Microsoft\\Windows\\CurrentVersion]\n\"CommonFilesDir\"=dword:00000001\n", {}},
        {"[SOFTWARE\\Microsoft\\Windows\\CurrentVersion]\n\"CommonFilesDir\"=\"/opt/common/\"\n",
         "/opt/common/"},
    };
    for (const Row& r : rows) {
        // Removing the hive first makes a row with null text see no file instead of the previous
        // row's.
        std::filesystem::remove(hive);
        if (r.hiveText) WriteTextFile(hive, r.hiveText);
        EXPECT_EQ(CommonFilesFolder(), r.expected) << (r.hiveText ? r.hiveText : "(no hive)");
    }
}

TEST(WideText, ConversionsAndFileTest) {
    const std::u16string wide = u"D\u00FCbel \u0141\U0001F600";
    EXPECT_EQ(Utf16ToUtf8(wide), "D\xC3\xBC"
                                 "bel \xC5\x81\xF0\x9F\x98\x80");
    EXPECT_EQ(Utf8ToUtf16(Utf16ToUtf8(wide)), wide);
    // Malformed input becomes U+FFFD instead of being dropped or read past the end.
    EXPECT_EQ(Utf8ToUtf16("a\xFF"
                          "b\xC3"),
              u"a\uFFFDb\uFFFD");
    // An overlong three-byte sequence gives a single U+FFFD, not one per byte.
    EXPECT_EQ(Utf8ToUtf16("\xE0\x80\x80"), u"\uFFFD"); // overlong
    // A lone high surrogate is written as the UTF-8 bytes of U+FFFD.
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
    EXPECT_EQ(WideFromPath(PathFromWide(wide)), wide);

    TTempFolder temp;
    // FileExists is false for a folder, a missing path and an empty path.
    EXPECT_FALSE(FileExists(temp.Path())); // a folder is not a file
    EXPECT_FALSE(FileExists(temp.Path() / "missing"));
    EXPECT_FALSE(FileExists({}));
    WriteTextFile(temp.Path() / "f.txt", "x");
    EXPECT_TRUE(FileExists(temp.Path() / "f.txt"));
}
