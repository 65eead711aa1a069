#include "app/core/InstallationCheck.h"

#include "tests/platform/PlatformTestSupport.h"

#include <gtest/gtest.h>

namespace {

// A complete installation in a temporary folder; each case removes one file.
struct TCheckCase {
    const char* Removed; // relative to "Quelvo Shared", or "" for none
    bool LanguageInstalled;
    const char16_t* Expected; // nullptr: the check passes
    const char* Library;      // the calculation library named below the message, or nullptr
};

const char* const kRequired[] = {"data/QuelvoAnchors.db", "data/profiles.db", "DLL/Quelvo_SK.so",
                                 "DLL/Quelvo_EURO.so"};

std::u16string U16(const std::string& s) {
    return std::u16string(s.begin(), s.end());
}

// Each missing file gives its step's message; a missing calculation library is named below it with
// the folder it is missing from, in the language of the texts (English without).
TEST(InstallationCheck, EachMissingFileGivesItsMessage) {
    const TCheckCase cases[] = {
        {"", true, nullptr, nullptr},
        {"", false, kNoLanguageMessage, nullptr},
        {"data/QuelvoAnchors.db", true, kNoDatabaseMessage, nullptr},
        {"data/profiles.db", true, kNoDatabaseMessage, nullptr},
        {"DLL/Quelvo_SK.so", true, kNoCalcModuleMessage, "Quelvo_SK.so"},
        {"DLL/Quelvo_EURO.so", true, kNoCalcModuleMessage, "Quelvo_EURO.so"},
        // the language step comes first, whatever else is missing
        {"data/profiles.db", false, kNoLanguageMessage, nullptr},
    };
    const TCauseTexts german = [](int32_t id) {
        return id == CauseText::LibraryMissing ? std::u16string(u"%s fehlt in %s.") : std::u16string();
    };
    for (const TCheckCase& c : cases) {
        for (bool translated : {false, true}) {
            SCOPED_TRACE(std::string(c.Removed) + (translated ? " (German)" : ""));
            TTempFolder folder;
            for (const char* file : kRequired) WriteTextFile(folder.Path() / "Quelvo Shared" / file, "x");
            if (*c.Removed) std::filesystem::remove(folder.Path() / "Quelvo Shared" / c.Removed);
            TInstallationFacts facts{c.LanguageInstalled, folder.Path(), {}, {}};
            if (translated) facts.Texts = german;
            const auto message = CheckInstallationFacts(facts);
            if (c.Expected == nullptr) {
                EXPECT_FALSE(message.has_value());
                continue;
            }
            std::u16string expected = c.Expected;
            if (c.Library != nullptr)
                expected += u"\n" + U16(c.Library) + (translated ? u" fehlt in " : u" is missing from ") +
                            U16((folder.Path() / "Quelvo Shared" / "DLL").string()) + u"/.";
            EXPECT_EQ(message.value_or(u"(passed)"), expected);
        }
    }
}

// An installation record that cannot vouch for any file is named before everything else: without
// it every language library would count as missing.
TEST(InstallationCheck, AnUnusableRecordIsNamedFirst) {
    TTempFolder folder;
    for (const char* file : kRequired) WriteTextFile(folder.Path() / "Quelvo Shared" / file, "x");
    const std::u16string fault = u"The installation record /opt/bin/QuelvoResources.sha256 is missing.";
    for (bool languageInstalled : {true, false}) {
        EXPECT_EQ(CheckInstallationFacts({languageInstalled, folder.Path(), fault, {}}).value_or(u"(passed)"),
                  fault + u" " + kUntrustedInstallationMessage);
    }
}

TEST(InstallationCheck, NoOrRelativeCommonFilesFolderIsNotInstalled) {
    for (const char* folder : {"", "relative/common"}) {
        SCOPED_TRACE(folder);
        EXPECT_EQ(CheckInstallationFacts({true, folder, {}, {}}).value_or(u"(passed)"),
                  std::u16string(kNoDatabaseMessage));
    }
}

TEST(InstallationCheck, AFolderInPlaceOfAFileIsMissing) {
    TTempFolder folder;
    for (const char* file : kRequired) WriteTextFile(folder.Path() / "Quelvo Shared" / file, "x");
    std::filesystem::remove(folder.Path() / "Quelvo Shared/DLL/Quelvo_EURO.so");
    std::filesystem::create_directory(folder.Path() / "Quelvo Shared/DLL/Quelvo_EURO.so");
    EXPECT_EQ(CheckInstallationFacts({true, folder.Path(), {}, {}}).value_or(u"(passed)"),
              kNoCalcModuleMessage + (u"\nQuelvo_EURO.so is missing from " +
                                      U16((folder.Path() / "Quelvo Shared" / "DLL").string()) + u"/."));
}

// Before any language is loaded only the record and the language libraries are checked: what
// else is missing is named later, in the program's language.
TEST(InstallationCheck, TheLanguageStepsLookAtTheRecordAndTheLanguagesOnly) {
    TTempFolder folder; // holds no file of the installation
    const std::u16string fault = u"The installation record /opt/bin/QuelvoResources.sha256 is missing.";
    const struct {
        bool LanguageInstalled;
        std::u16string RecordFault;
        std::optional<std::u16string> Expected;
    } rows[] = {
        {true, u"", std::nullopt},
        {false, u"", std::u16string(kNoLanguageMessage)},
        {false, fault, fault + u" " + kUntrustedInstallationMessage},
    };
    for (const auto& row : rows) {
        const TInstallationFacts facts{row.LanguageInstalled, folder.Path(), row.RecordFault, {}};
        EXPECT_EQ(CheckInstallationLanguage(facts), row.Expected);
        EXPECT_TRUE(CheckInstallationFacts(facts).has_value());
    }
}

} // namespace
