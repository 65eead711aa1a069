#include "app/core/InstallationCheck.h"

#include "tests/platform/PlatformTestSupport.h"

#include "platform/win/WideText.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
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

// A language library's table (languages/texts/<code>.txt) as a text function.
TCauseTexts LibraryTable(const std::string& code) {
    std::ifstream file(std::filesystem::path(QUELVO_FIXTURES) / ".." / ".." / "languages" / "texts" /
                       (code + ".txt"));
    EXPECT_TRUE(file.is_open()) << code;
    std::map<int32_t, std::u16string> texts;
    for (std::string line; std::getline(file, line);) {
        const size_t tab = line.find('\t');
        if (line.empty() || line[0] == '#' || tab == std::string::npos) continue;
        texts[std::stoi(line.substr(0, tab))] = Win::Utf8ToUtf16(line.substr(tab + 1));
    }
    return [texts](int32_t id) {
        const auto found = texts.find(id);
        return found == texts.end() ? std::u16string(u"(no text)") : found->second;
    };
}

// The settings' languages, with the table each is said in: the five languages' own; English for
// a language without a library of its own (Russian) and for none known.
const struct {
    int32_t Language;
    const char* Table;
} kLanguages[] = {{2, "deu"}, {3, "eng"}, {5, "fin"}, {7, "pol"}, {8, "fra"}, {4, "eng"}, {-1, "eng"}};

const int32_t kRecordFaults[] = {CauseText::RecordMissing, CauseText::RecordTooLarge,
                                 CauseText::RecordUnreadable, CauseText::RecordWithoutEntry};

// The texts built into the program are the language libraries' texts, word for word.
TEST(InstallationCheck, TheBuiltInStartTextsAreTheLibrariesTexts) {
    for (const auto& language : kLanguages) {
        const TCauseTexts table = LibraryTable(language.Table);
        for (const int32_t id : kRecordFaults)
            for (const int32_t shown : {id, int32_t(CauseText::UntrustedInstallation)}) {
                SCOPED_TRACE(std::to_string(language.Language) + " " + std::to_string(shown));
                EXPECT_EQ(SayCause(BuiltInStartTexts(language.Language), shown), table(shown));
            }
    }
    // Nothing else is built in.
    EXPECT_EQ(BuiltInStartTexts(2)(CauseText::NoDatabase), u"");
}

// An installation record that cannot vouch for any file is named before everything else: without
// it every language library would count as missing. The whole message (the record's fault and
// the words that follow it) is said in the settings' language from the texts built into the
// program, whatever a library's texts say.
TEST(InstallationCheck, AnUnusableRecordIsNamedFirstInTheSettingsLanguage) {
    TTempFolder folder;
    for (const char* file : kRequired) WriteTextFile(folder.Path() / "Quelvo Shared" / file, "x");
    const std::string record = "/opt/bin/QuelvoResources.sha256";
    for (const auto& language : kLanguages) {
        const TCauseTexts table = LibraryTable(language.Table);
        for (const int32_t fault : kRecordFaults)
            for (bool languageInstalled : {true, false})
                for (const TCauseTexts& texts : {TCauseTexts{}, kGerman}) {
                    SCOPED_TRACE(std::to_string(language.Language) + " " + std::to_string(fault));
                    TInstallationFacts facts{languageInstalled, folder.Path(), TCause(fault, {record}),
                                             texts};
                    facts.Language = language.Language;
                    const std::u16string expected =
                        SayCause(table, fault, {record}) + u" " + table(CauseText::UntrustedInstallation);
                    EXPECT_EQ(CheckInstallationLanguage(facts).value_or(u"(passed)"), expected);
                    EXPECT_EQ(CheckInstallationFacts(facts).value_or(u"(passed)"), expected);
                }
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
    const TCause fault(CauseText::RecordMissing, {"/opt/bin/QuelvoResources.sha256"});
    const std::u16string said = u"The installation record /opt/bin/QuelvoResources.sha256 is missing. " +
                                CauseEnglish(CauseText::UntrustedInstallation);
    const struct {
        bool LanguageInstalled;
        TCause RecordFault;
        std::optional<std::u16string> Expected;
    } rows[] = {
        {true, {}, std::nullopt},
        {false, {}, std::u16string(kNoLanguageMessage)},
        {false, fault, said},
        {true, fault, said},
    };
    for (const auto& row : rows) {
        const TInstallationFacts facts{row.LanguageInstalled, folder.Path(), row.RecordFault, {}};
        EXPECT_EQ(CheckInstallationLanguage(facts), row.Expected);
        EXPECT_TRUE(CheckInstallationFacts(facts).has_value());
    }
}

} // namespace
