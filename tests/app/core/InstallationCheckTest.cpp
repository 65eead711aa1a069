#include "app/core/InstallationCheck.h"

#include "tests/platform/PlatformTestSupport.h"

#include "platform/win/WideText.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

// A complete installation in a temporary folder; each case removes one file.
struct TCheckCase {
    const char* Removed; // relative to "Quelvo Shared", or "" for none
    bool LanguageInstalled;
    int32_t Message;     // the message's text; 0: the check passes; kNoLanguage: kNoLanguageMessage
    const char* Library; // the calculation library named below the message, or nullptr
};
constexpr int32_t kNoLanguage = -1;

// A language library's texts of the check (German).
const TCauseTexts kGerman = [](int32_t id) -> std::u16string {
    switch (id) {
    case CauseText::LibraryMissing:
        return u"%s fehlt in %s.";
    case CauseText::NoDatabase:
        return u"Die Datenbank wurde nicht gefunden.";
    case CauseText::NoCalcModule:
        return u"Das Berechnungsmodul wurde nicht gefunden.";
    case CauseText::UntrustedInstallation:
        return u"Ohne dieses Verzeichnis kann nichts vertraut werden.";
    default:
        return u"";
    }
};

const char* const kRequired[] = {"data/QuelvoAnchors.db", "data/profiles.db", "DLL/Quelvo_SK.so",
                                 "DLL/Quelvo_EURO.so"};

std::u16string U16(const std::string& s) {
    return std::u16string(s.begin(), s.end());
}

// Each missing file gives its step's message; a missing calculation library is named below it with
// the folder it is missing from; both in the language of the texts (English without), but for the
// start without any language library.
TEST(InstallationCheck, EachMissingFileGivesItsMessage) {
    const TCheckCase cases[] = {
        {"", true, 0, nullptr},
        {"", false, kNoLanguage, nullptr},
        {"data/QuelvoAnchors.db", true, CauseText::NoDatabase, nullptr},
        {"data/profiles.db", true, CauseText::NoDatabase, nullptr},
        {"DLL/Quelvo_SK.so", true, CauseText::NoCalcModule, "Quelvo_SK.so"},
        {"DLL/Quelvo_EURO.so", true, CauseText::NoCalcModule, "Quelvo_EURO.so"},
        // the language step comes first, whatever else is missing
        {"data/profiles.db", false, kNoLanguage, nullptr},
    };
    EXPECT_EQ(CauseEnglish(CauseText::NoCalcModule),
              u"Could not find calculation module. Please perform an update or a new installation.");
    EXPECT_EQ(CauseEnglish(CauseText::NoDatabase),
              u"Could not find database. Please perform an update or a new installation.");
    for (const TCheckCase& c : cases) {
        for (bool translated : {false, true}) {
            SCOPED_TRACE(std::string(c.Removed) + (translated ? " (German)" : ""));
            TTempFolder folder;
            for (const char* file : kRequired) WriteTextFile(folder.Path() / "Quelvo Shared" / file, "x");
            if (*c.Removed) std::filesystem::remove(folder.Path() / "Quelvo Shared" / c.Removed);
            TInstallationFacts facts{c.LanguageInstalled, folder.Path(), {}, {}};
            if (translated) facts.Texts = kGerman;
            const auto message = CheckInstallationFacts(facts);
            if (c.Message == 0) {
                EXPECT_FALSE(message.has_value());
                continue;
            }
            std::u16string expected = c.Message == kNoLanguage ? std::u16string(kNoLanguageMessage)
                                      : translated             ? kGerman(c.Message)
                                                               : CauseEnglish(c.Message);
            if (c.Library != nullptr)
                expected += u"\n" + U16(c.Library) + (translated ? u" fehlt in " : u" is missing from ") +
                            U16((folder.Path() / "Quelvo Shared" / "DLL").string()) + u"/.";
            EXPECT_EQ(message.value_or(u"(passed)"), expected);
        }
    }
}

// An installation record that cannot vouch for any file is named before everything else: without
// it every language library would count as missing. What follows its fault is said in the
// settings' language from the texts built into the program, whatever a library's texts say.
TEST(InstallationCheck, AnUnusableRecordIsNamedFirstInTheSettingsLanguage) {
    TTempFolder folder;
    for (const char* file : kRequired) WriteTextFile(folder.Path() / "Quelvo Shared" / file, "x");
    const std::u16string fault = u"The installation record /opt/bin/QuelvoResources.sha256 is missing.";
    const std::u16string german = u"Ohne dieses Verzeichnis kann keiner Bibliothek und keinem Katalog der "
                                  u"Installation vertraut werden. Bitte führen Sie ein Update oder eine "
                                  u"Neuinstallation durch.";
    const struct {
        int32_t Language;
        std::u16string Said;
    } rows[] = {{2, german},
                {3, CauseEnglish(CauseText::UntrustedInstallation)},
                // Russian has no text of its own; none known
                {4, CauseEnglish(CauseText::UntrustedInstallation)},
                {-1, CauseEnglish(CauseText::UntrustedInstallation)}};
    for (const auto& row : rows)
        for (bool languageInstalled : {true, false})
            for (const TCauseTexts& texts : {TCauseTexts{}, kGerman}) {
                SCOPED_TRACE(row.Language);
                TInstallationFacts facts{languageInstalled, folder.Path(), fault, texts};
                facts.Language = row.Language;
                EXPECT_EQ(CheckInstallationFacts(facts).value_or(u"(passed)"), fault + u" " + row.Said);
            }
}

// The built-in texts are the language libraries' text 80132, word for word.
TEST(InstallationCheck, TheBuiltInUntrustedInstallationTextsAreTheLibrariesTexts) {
    const struct {
        int32_t Language;
        const char* Code;
    } rows[] = {{2, "deu"}, {3, "eng"}, {5, "fin"}, {7, "pol"}, {8, "fra"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Code);
        std::ifstream file(std::filesystem::path(QUELVO_FIXTURES) / ".." / ".." / "languages" / "texts" /
                           (std::string(row.Code) + ".txt"));
        ASSERT_TRUE(file.is_open());
        std::string text;
        for (std::string line; std::getline(file, line);)
            if (line.rfind("80132\t", 0) == 0) text = line.substr(6);
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(UntrustedInstallationText(row.Language), Win::Utf8ToUtf16(text));
    }
}

TEST(InstallationCheck, NoOrRelativeCommonFilesFolderIsNotInstalled) {
    for (const char* folder : {"", "relative/common"}) {
        SCOPED_TRACE(folder);
        EXPECT_EQ(CheckInstallationFacts({true, folder, {}, {}}).value_or(u"(passed)"),
                  CauseEnglish(CauseText::NoDatabase));
    }
}

TEST(InstallationCheck, AFolderInPlaceOfAFileIsMissing) {
    TTempFolder folder;
    for (const char* file : kRequired) WriteTextFile(folder.Path() / "Quelvo Shared" / file, "x");
    std::filesystem::remove(folder.Path() / "Quelvo Shared/DLL/Quelvo_EURO.so");
    std::filesystem::create_directory(folder.Path() / "Quelvo Shared/DLL/Quelvo_EURO.so");
    EXPECT_EQ(CheckInstallationFacts({true, folder.Path(), {}, {}}).value_or(u"(passed)"),
              CauseEnglish(CauseText::NoCalcModule) +
                  (u"\nQuelvo_EURO.so is missing from " +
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
        {false, fault, fault + u" " + CauseEnglish(CauseText::UntrustedInstallation)},
        {true, fault, fault + u" " + CauseEnglish(CauseText::UntrustedInstallation)},
    };
    for (const auto& row : rows) {
        const TInstallationFacts facts{row.LanguageInstalled, folder.Path(), row.RecordFault, {}};
        EXPECT_EQ(CheckInstallationLanguage(facts), row.Expected);
        EXPECT_TRUE(CheckInstallationFacts(facts).has_value());
    }
}

} // namespace
