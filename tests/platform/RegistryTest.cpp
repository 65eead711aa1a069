/*
 * Each test points the platform locations at its own temporary folder, so the machine hive lies
 * beside a program file in bin and the user hive under the config folder. The tests then either
 * write hive text directly or write through TRegistry. They open keys, read typed values and check
 * whether the hive file was created or changed. Hive text is a bracketed key path followed by
 * quoted names set to a quoted string or to dword: and hexadecimal digits. TearDown resets the
 * locations, so later tests do not keep paths into a folder that is deleted with the fixture.
 */
#include "platform/win/Registry.h"
#include "platform/win/FileSizeLimit.h"
#include "platform/win/SpecialFolders.h"
#include "tests/platform/PlatformTestSupport.h"

#include <gtest/gtest.h>

using namespace Win;

namespace {

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // If the temporary folder could not be made, this stops the test before the locations are
        // pointed at an empty path.
        ASSERT_FALSE(temp_.Path().empty());
        TPlatformLocations loc;
        // The program file only fixes bin as the folder of the machine hive. The program file
        // itself is never created.
        loc.ProgramFile = temp_.Path() / "bin" / "QuelvoHelmquad";
        loc.UserConfigFolder = temp_.Path() / "config";
        SetPlatformLocations(loc);
    }
    // Without the reset, later tests in this binary would resolve their hives inside this
    // temporary folder after it is gone.
    void TearDown() override { ResetPlatformLocations(); }

    std::filesystem::path MachineHive() const { return temp_.Path() / "bin" / "machine.reg"; }
    std::filesystem::path UserHive() const { return temp_.Path() / "config" / ".quelvo" / "user.reg"; }

    TTempFolder temp_;
};

} // namespace

// The free path functions and TRegistry::HivePath must give the same file for each root.
TEST_F(RegistryTest, HivesLieBesideTheProgramAndInTheConfigFolder) {
    EXPECT_EQ(MachineHivePath(), MachineHive());
    EXPECT_EQ(UserHivePath(), UserHive());
    EXPECT_EQ(TRegistry(TRootKey::LocalMachine).HivePath(), MachineHive());
    EXPECT_EQ(TRegistry(TRootKey::CurrentUser).HivePath(), UserHive());
}

// With no hive file, every query fails, and OpenKey without create fails as well. The last check
// shows that none of these calls creates the file.
TEST_F(RegistryTest, MissingHiveIsEmpty) {
    TRegistry reg(TRootKey::LocalMachine);
    EXPECT_FALSE(reg.KeyExists(u"Software\\Quelvo Oy"));
    EXPECT_FALSE(reg.OpenKeyReadOnly(u"Software\\Quelvo Oy"));
    EXPECT_FALSE(reg.ValueExists(u"InstallDir"));
    EXPECT_EQ(reg.ReadString(u"InstallDir"), std::nullopt);
    EXPECT_EQ(reg.GetDataType(u"InstallDir"), TRegDataType::Unknown);
    EXPECT_FALSE(reg.OpenKey(u"Software\\Quelvo Oy", false));
    EXPECT_FALSE(std::filesystem::exists(MachineHive()));
}

TEST_F(RegistryTest, ReadsTypedValues) {
    // One hive covers a comment line, a blank line, both LF and CRLF line ends, spaces around '=',
    // the escapes \" and \\, and a UTF-8 string. A value outside the opened key is included to
    // check that keys are kept apart.
    WriteTextFile(MachineHive(), "; installation\n"
                                 "[SOFTWARE\\Microsoft\\Windows\\CurrentVersion]\n"
                                 "\"CommonFilesDir\"=\"/opt/common files/\"\n"
                                 "\n"
                                 "[Software\\Quelvo Oy]\r\n"
                                 "\"InstallDir\" = \"/opt/q \\\"x\\\" \\\\ y/\"\r\n"
                                 "\"SetupLanguage\"=dword:00000003\n"
                                 "\"Minus\"=dword:FFFFFFFF\n"
                                 "\"Text\"=\"D\xC3\xBC"
                                 "bel\"\n");
    TRegistry reg(TRootKey::LocalMachine);
    // Key and value names compare without regard to case.
    ASSERT_TRUE(reg.OpenKeyReadOnly(u"\\software\\QUELVO OY\\"));
    EXPECT_EQ(reg.ReadString(u"installdir"), u"/opt/q \"x\" \\ y/");
    EXPECT_EQ(reg.ReadInteger(u"SetupLanguage"), 3);
    // dword:FFFFFFFF reads as -1, so the 32 bits are taken as signed.
    EXPECT_EQ(reg.ReadInteger(u"Minus"), -1);
    EXPECT_EQ(reg.ReadString(u"Text"), u"D\u00FCbel");
    EXPECT_EQ(reg.GetDataType(u"SetupLanguage"), TRegDataType::DWord);
    EXPECT_EQ(reg.GetDataType(u"InstallDir"), TRegDataType::String);

    // Reading a value as the wrong type gives nullopt, not a converted value.
    struct Row {
        const char16_t* name;
        bool isString, isInteger;
    } rows[] = {
        {u"InstallDir", true, false},    // a string is no integer
        {u"SetupLanguage", false, true}, // a DWORD is no string
        {u"Missing", false, false},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(reg.ReadString(r.name).has_value(), r.isString);
        EXPECT_EQ(reg.ReadInteger(r.name).has_value(), r.isInteger);
    }
    // Values of another key are not visible.
    EXPECT_FALSE(reg.ValueExists(u"CommonFilesDir"));
    // Read-only keys refuse writes and leave the file alone.
    const std::string before = ReadTextFile(MachineHive());
    // A key opened read-only refuses the write, and the file text stays byte for byte as before.
    EXPECT_FALSE(reg.WriteInteger(u"SetupLanguage", 4));
    EXPECT_EQ(ReadTextFile(MachineHive()), before);
    reg.CloseKey();
    // After CloseKey no key is open, so value queries fail again.
    EXPECT_FALSE(reg.ValueExists(u"InstallDir"));
}

TEST_F(RegistryTest, WritesCreateTheUserHiveAndReadBack) {
    {
        TRegistry reg(TRootKey::CurrentUser);
        // Opening with create true makes the hive file at once, before any value is written.
        ASSERT_TRUE(reg.OpenKey(u"Software\\Quelvo Oy", true));
        EXPECT_TRUE(std::filesystem::exists(UserHive()));
        EXPECT_FALSE(reg.ValueExists(u"ShowAdd"));
        EXPECT_TRUE(reg.WriteInteger(u"ShowAdd", 0));
        // Quotes, a backslash, CR LF and a character outside the BMP (a surrogate pair in UTF-16)
        // must all survive the text format.
        EXPECT_TRUE(reg.WriteString(u"Path", u"/a \"b\"\\c\r\nnext \u0141\U0001F600"));
        EXPECT_TRUE(reg.WriteInteger(u"showadd", 1)); // replaces, names compare without case
    }
    // A new object, made after the first one was destroyed, reads the values back.
    TRegistry reg(TRootKey::CurrentUser);
    ASSERT_TRUE(reg.OpenKeyReadOnly(u"Software\\Quelvo Oy"));
    EXPECT_EQ(reg.ReadInteger(u"ShowAdd"), 1);
    EXPECT_EQ(reg.ReadString(u"Path"), u"/a \"b\"\\c\r\nnext \u0141\U0001F600");
    // The user hive is not the machine hive.
    EXPECT_FALSE(TRegistry(TRootKey::LocalMachine).KeyExists(u"Software\\Quelvo Oy"));
}

TEST_F(RegistryTest, MalformedHiveIsReadButNeverRewritten) {
    // The text has a line that is no value and a dword with nine hex digits. The good value still
    // reads, the bad one counts as absent, and the write is refused so the file stays unchanged.
    const std::string text = "[Software\\Quelvo Oy]\n"
                             "\"ShowAdd\"=dword:00000001\n"
                             "this line is not a value\n"
                             "\"Bad\"=dword:123456789\n";
    WriteTextFile(UserHive(), text);
    TRegistry reg(TRootKey::CurrentUser);
    ASSERT_TRUE(reg.OpenKey(u"Software\\Quelvo Oy", true));
    EXPECT_EQ(reg.ReadInteger(u"ShowAdd"), 1);
    EXPECT_FALSE(reg.ValueExists(u"Bad"));
    EXPECT_FALSE(reg.WriteInteger(u"ShowAdd", 0));
    EXPECT_EQ(ReadTextFile(UserHive()), text);
}

// A hive beyond the size limit is judged from its size and not read: no value of it counts, and
// nothing is written over it (the file keeps its size).
TEST_F(RegistryTest, HiveBeyondTheSizeLimitIsNotRead) {
    const std::string text = "[Software\\Quelvo Oy]\n\"ShowAdd\"=dword:00000001\n";
    for (const auto& [root, file] :
         {std::pair{TRootKey::LocalMachine, MachineHive()}, std::pair{TRootKey::CurrentUser, UserHive()}}) {
        // The file holds the text and is extended to one byte past MaxReadFileSize. It is refused
        // by its size alone.
        WriteSparseFile(file, text, MaxReadFileSize + 1);
        TRegistry reg(root);
        EXPECT_FALSE(reg.KeyExists(u"Software\\Quelvo Oy")) << file;
        EXPECT_FALSE(reg.OpenKeyReadOnly(u"Software\\Quelvo Oy")) << file;
        // Even OpenKey with create fails, so the oversized file is not replaced by a fresh hive.
        EXPECT_FALSE(reg.OpenKey(u"Software\\Quelvo Oy", true)) << file;
        EXPECT_EQ(reg.ReadInteger(u"ShowAdd"), std::nullopt) << file;
        EXPECT_EQ(std::filesystem::file_size(file), MaxReadFileSize + 1) << file;
    }
    // The same text within the limit reads.
    WriteTextFile(UserHive(), text);
    TRegistry reg(TRootKey::CurrentUser);
    ASSERT_TRUE(reg.OpenKeyReadOnly(u"Software\\Quelvo Oy"));
    EXPECT_EQ(reg.ReadInteger(u"ShowAdd"), 1);
}
