/*
 * Tests the path and updater helpers against a fake platform. The fixture points the program file
 * and the user configuration folder into a temporary folder before each test and resets the
 * platform locations afterwards. Registry values are read from a text hive, machine.reg, beside
 * the program file; each row rewrites or deletes that hive before calling the helper, so no row
 * sees values left over from another. The checks cover the common-files folder, the install
 * folder, the setup language, the application-data fallback to the environment, and the updater,
 * which must start only from the install folder.
 */
#include "tests/platform/PlatformTestSupport.h"

#include "platform/win/SpecialFolders.h"
#include "platform/win/WideText.h"
#include "project/Paths.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

class PathsTest : public ::testing::Test {
protected:
    // The locations must be set before any helper runs, because every helper reads them; the
    // ASSERT aborts the test if the temporary folder could not be made.
    void SetUp() override {
        ASSERT_FALSE(temp_.Path().empty());
        Win::TPlatformLocations loc;
        loc.ProgramFile = temp_.Path() / "bin" / "QuelvoHelmquad";
        loc.UserConfigFolder = temp_.Path() / "config";
        Win::SetPlatformLocations(loc);
    }
    // Without the reset, later tests would still see the temporary locations.
    void TearDown() override { Win::ResetPlatformLocations(); }

    // Each call replaces the whole hive file, so only the keys of the current row exist.
    void WriteMachineHive(const std::string& text) {
        WriteTextFile(temp_.Path() / "bin" / "machine.reg", text);
    }
    std::u16string Wide(const std::filesystem::path& p) const { return Win::WideFromPath(p); }

    TTempFolder temp_;
};

// Hive section headers: rows append their value lines beneath one of these.
const char* kWindowsKey = "[SOFTWARE\\Microsoft\\Windows\\CurrentVersion]\n";
const char* kCompanyKey = "[Software\\Quelvo Oy]\n";

} // namespace

TEST(Paths, TrailingDelimiter) {
    struct Row {
        std::u16string in, out;
    } rows[] = {{u"", u"/"}, {u"/opt/q", u"/opt/q/"}, {u"/opt/q/", u"/opt/q/"}, {u"/", u"/"}};
    for (const Row& r : rows) EXPECT_EQ(IncludeTrailingPathDelimiter(r.in), r.out);
}

TEST_F(PathsTest, CommonFilesFolder) {
    struct Row {
        std::string values; // lines under the Windows key; "-" for no hive at all
        std::optional<std::u16string> expected;
    } rows[] = {
        {"-", std::nullopt},
        {"", std::nullopt},                                    // value missing
        {"\"CommonFilesDir\"=\"\"\n", std::nullopt},           // empty: not the root
        {"\"CommonFilesDir\"=\"common\"\n", std::nullopt},     // relative: not the current folder
        {"\"CommonFilesDir\"=dword:00000002\n", std::nullopt}, // wrong type
        {"\"CommonFilesDir\"=\"/opt/common\"\n", u"/opt/common/"},
        {"\"CommonFilesDir\"=\"/opt/common/\"\n", u"/opt/common/"}, // no second delimiter
    };
    for (const Row& r : rows) {
        // The hive is removed first so that the "-" row really has none; removing a file that does
        // not exist is not an error for std::filesystem::remove.
        std::filesystem::remove(temp_.Path() / "bin" / "machine.reg");
        if (r.values != "-") WriteMachineHive(kWindowsKey + r.values);
        EXPECT_EQ(GetCommonFilesFolder(), r.expected) << r.values;
    }
}

TEST_F(PathsTest, InstallFolderAndSetupLanguage) {
    struct Row {
        std::string values; // lines under the company key
        std::u16string installDir;
        int32_t setupLanguage;
    } rows[] = {
        {"", u"", -1},
        {"\"InstallDir\"=\"\"\n\"SetupLanguage\"=\"3\"\n", u"", -1}, // empty folder, text language
        {"\"InstallDir\"=\"bin\"\n", u"", -1},                       // relative
        {"\"InstallDir\"=dword:00000001\n\"SetupLanguage\"=dword:00000003\n", u"", 3},
        {"\"InstallDir\"=\"/opt/q\"\n\"SetupLanguage\"=dword:00000008\n", u"/opt/q/", 8},
        {"\"InstallDir\"=\"/opt/q/\"\n", u"/opt/q/", -1},
    };
    for (const Row& r : rows) {
        WriteMachineHive(kCompanyKey + r.values);
        EXPECT_EQ(ReadInstallDir(), r.installDir) << r.values;
        EXPECT_EQ(ReadSetupLanguage(), r.setupLanguage) << r.values;
    }
    // With no hive at all, both readers fall back to their empty or -1 values.
    std::filesystem::remove(temp_.Path() / "bin" / "machine.reg");
    EXPECT_EQ(ReadInstallDir(), u"");
    EXPECT_EQ(ReadSetupLanguage(), -1);
}

TEST_F(PathsTest, AppDataFolder) {
    // While the configured locations are set, the application-data folder is the configuration
    // folder plus a delimiter.
    EXPECT_EQ(GetAppDataFolder(), Wide(temp_.Path() / "config") + u"/");
    // After the reset, the folder is taken from XDG_CONFIG_HOME or HOME.
    Win::ResetPlatformLocations();
    {
        TScopedEnv a("XDG_CONFIG_HOME", nullptr);
        TScopedEnv b("HOME", nullptr);
        EXPECT_EQ(GetAppDataFolder(), std::nullopt); // never the root
    }
    {
        const std::string home = (temp_.Path() / "home").string();
        TScopedEnv a("XDG_CONFIG_HOME", nullptr);
        TScopedEnv b("HOME", home.c_str());
        // With XDG_CONFIG_HOME unset, the result is HOME/.config/.
        EXPECT_EQ(GetAppDataFolder(), Wide(temp_.Path() / "home" / ".config") + u"/");
    }
}

TEST_F(PathsTest, UpdaterStartsOnlyFromTheInstallFolder) {
    const auto install = temp_.Path() / "install";
    const auto out = temp_.Path() / "updater-args.txt";
    // The script writes each argument followed by '|', so "3|" proves that exactly one argument,
    // "3", was passed.
    const std::string script = "#!/bin/sh\nprintf '%s|' \"$@\" > '" + out.string() + "'\n";

    // No install folder in the registry: nothing is started, not even an updater in the
    // current folder.
    const auto cwd = std::filesystem::current_path();
    WriteTextFile(temp_.Path() / "QuelvoHelmquadUpdate", script);
    chmod((temp_.Path() / "QuelvoHelmquadUpdate").c_str(), 0755);
    // An executable updater is placed in the current folder to prove that it is not picked up when
    // the install folder is missing or empty.
    std::filesystem::current_path(temp_.Path());
    WriteMachineHive(std::string(kCompanyKey));
    EXPECT_FALSE(StartUpdater(3));
    WriteMachineHive(std::string(kCompanyKey) + "\"InstallDir\"=\"\"\n");
    EXPECT_FALSE(StartUpdater(3));
    // Restores the working folder so that the rest of this test and later tests are unaffected.
    std::filesystem::current_path(cwd);

    // An install folder without the updater, or with a folder of that name.
    WriteMachineHive(std::string(kCompanyKey) + "\"InstallDir\"=\"" + install.string() + "\"\n");
    EXPECT_FALSE(StartUpdater(3));
    std::filesystem::create_directories(install / "QuelvoHelmquadUpdate");
    // A folder with the updater's name is not started.
    EXPECT_FALSE(StartUpdater(3));
    std::filesystem::remove(install / "QuelvoHelmquadUpdate");
    // None of the failed starts ran the script.
    EXPECT_FALSE(std::filesystem::exists(out));

    // The updater present: started with the language number as its only argument, which it
    // writes into a named pipe.
    WriteTextFile(install / "QuelvoHelmquadUpdate", script);
    chmod((install / "QuelvoHelmquadUpdate").c_str(), 0755);
    // A named pipe makes the read wait for the script's write, so the check does not race the
    // started process.
    ASSERT_TRUE(MakeNamedPipe(out));
    ASSERT_TRUE(StartUpdater(3));
    EXPECT_EQ(ReadTextFile(out), "3|");
}
