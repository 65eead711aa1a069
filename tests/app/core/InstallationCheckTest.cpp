#include "app/core/InstallationCheck.h"

#include "tests/platform/PlatformTestSupport.h"

#include <gtest/gtest.h>

namespace {

// A complete installation in a temporary folder; each case removes one file.
struct TCheckCase {
    const char* Removed; // relative to "Quelvo Shared", or "" for none
    bool LanguageInstalled;
    const char16_t* Expected; // nullptr: the check passes
};

const char* const kRequired[] = {"data/QuelvoAnchors.db", "data/profiles.db", "DLL/Quelvo_SK.so",
                                 "DLL/Quelvo_EURO.so"};

TEST(InstallationCheck, EachMissingFileGivesItsMessage) {
    const TCheckCase cases[] = {
        {"", true, nullptr},
        {"", false, kNoLanguageMessage},
        {"data/QuelvoAnchors.db", true, kNoDatabaseMessage},
        {"data/profiles.db", true, kNoDatabaseMessage},
        {"DLL/Quelvo_SK.so", true, kNoCalcModuleMessage},
        {"DLL/Quelvo_EURO.so", true, kNoCalcModuleMessage},
        // the language step comes first, whatever else is missing
        {"data/profiles.db", false, kNoLanguageMessage},
    };
    for (const TCheckCase& c : cases) {
        SCOPED_TRACE(c.Removed);
        TTempFolder folder;
        for (const char* file : kRequired) WriteTextFile(folder.Path() / "Quelvo Shared" / file, "x");
        if (*c.Removed) std::filesystem::remove(folder.Path() / "Quelvo Shared" / c.Removed);
        const auto message = CheckInstallationFacts({c.LanguageInstalled, folder.Path(), {}});
        if (c.Expected == nullptr)
            EXPECT_FALSE(message.has_value());
        else
            EXPECT_EQ(message.value_or(u"(passed)"), std::u16string(c.Expected));
    }
}

// An installation record that cannot vouch for any file is named before everything else: without
// it every language library would count as missing.
TEST(InstallationCheck, AnUnusableRecordIsNamedFirst) {
    TTempFolder folder;
    for (const char* file : kRequired) WriteTextFile(folder.Path() / "Quelvo Shared" / file, "x");
    const std::u16string fault = u"The installation record /opt/bin/QuelvoResources.sha256 is missing.";
    for (bool languageInstalled : {true, false}) {
        EXPECT_EQ(CheckInstallationFacts({languageInstalled, folder.Path(), fault}).value_or(u"(passed)"),
                  fault + u" " + kUntrustedInstallationMessage);
    }
}

TEST(InstallationCheck, NoOrRelativeCommonFilesFolderIsNotInstalled) {
    for (const char* folder : {"", "relative/common"}) {
        SCOPED_TRACE(folder);
        EXPECT_EQ(CheckInstallationFacts({true, folder, {}}).value_or(u"(passed)"),
                  std::u16string(kNoDatabaseMessage));
    }
}

TEST(InstallationCheck, AFolderInPlaceOfAFileIsMissing) {
    TTempFolder folder;
    for (const char* file : kRequired) WriteTextFile(folder.Path() / "Quelvo Shared" / file, "x");
    std::filesystem::remove(folder.Path() / "Quelvo Shared/DLL/Quelvo_EURO.so");
    std::filesystem::create_directory(folder.Path() / "Quelvo Shared/DLL/Quelvo_EURO.so");
    EXPECT_EQ(CheckInstallationFacts({true, folder.Path(), {}}).value_or(u"(passed)"),
              std::u16string(kNoCalcModuleMessage));
}

} // namespace
