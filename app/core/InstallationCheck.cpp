/*
 * Decides the start-up message from a filled TInstallationFacts. CheckInstallationFacts first runs
 * CheckInstallationLanguage, which checks the record and then the language library, and then looks
 * for the two catalogue files and the two calculation libraries under a fixed subfolder of the
 * common-files folder. Record faults are worded through BuiltInStartTexts for the settings'
 * language, the other messages through the facts' own texts. Only the regular-file tests touch the
 * file system, and no state is kept between calls.
 */
#include "app/core/InstallationCheck.h"

#include <iterator>
#include <system_error>

namespace {

bool IsFile(const std::filesystem::path& path) {
    // The error_code overload of is_regular_file reports a missing or unreadable path as false
    // instead of throwing, so a broken folder ends in a message rather than an exception.
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

} // namespace

namespace {

// One language's built-in start texts, in the order of kStartTextIds.
struct TStartTexts {
    int32_t Language;
    const char16_t* Texts[5];
};

// Position i here pairs with Texts[i] of every kStartTexts row, so both lists must keep the same
// order and a length of five.
constexpr int32_t kStartTextIds[5] = {CauseText::RecordMissing, CauseText::RecordTooLarge,
                                      CauseText::RecordUnreadable, CauseText::RecordWithoutEntry,
                                      CauseText::UntrustedInstallation};

// The language libraries' texts (languages/texts/<lang>.txt); English is Cause.cpp's wording.
constexpr TStartTexts kStartTexts[] = {
    {2,
     {u"Das Installationsverzeichnis %s fehlt.",
      u"Das Installationsverzeichnis %s ist größer als jedes Verzeichnis, das die Installation schreibt.",
      u"Das Installationsverzeichnis %s kann nicht gelesen werden.",
      u"Das Installationsverzeichnis %s ist leer oder beschädigt: Es nennt keine Datei.",
      u"Ohne dieses Verzeichnis kann keiner Bibliothek und keinem Katalog der Installation vertraut "
      u"werden. Bitte führen Sie ein Update oder eine Neuinstallation durch."}},
    {5,
     {u"Asennustietue %s puuttuu.",
      u"Asennustietue %s on suurempi kuin mikään asennuksen kirjoittama tietue.",
      u"Asennustietuetta %s ei voi lukea.",
      u"Asennustietue %s on tyhjä tai vaurioitunut: se ei nimeä yhtään tiedostoa.",
      u"Ilman sitä mihinkään asennuksen kirjastoon tai luetteloon ei voi luottaa. Päivitä ohjelma "
      u"tai asenna se uudelleen."}},
    {7,
     {u"Brak rejestru instalacji %s.",
      u"Rejestr instalacji %s jest większy niż jakikolwiek rejestr zapisywany przez instalację.",
      u"Nie można odczytać rejestru instalacji %s.",
      u"Rejestr instalacji %s jest pusty lub uszkodzony: nie wymienia żadnego pliku.",
      u"Bez niego nie można ufać żadnej bibliotece ani katalogowi instalacji. Należy przeprowadzić "
      u"aktualizację lub nową instalację."}},
    {8,
     {u"Le registre d'installation %s est absent.",
      u"Le registre d'installation %s est plus grand que tout registre écrit par l'installation.",
      u"Le registre d'installation %s ne peut pas être lu.",
      u"Le registre d'installation %s est vide ou endommagé : il n'indique aucun fichier.",
      u"Sans lui, aucune bibliothèque ni aucun catalogue de l'installation n'est digne de "
      u"confiance. Veuillez effectuer une mise à jour ou une nouvelle installation."}},
};

} // namespace

TCauseTexts BuiltInStartTexts(int32_t language) {
    // The language is captured by value, so the returned texts do not depend on the caller's
    // variable. A language with no row, or an id not in kStartTextIds, falls through to an empty
    // string.
    return [language](int32_t id) -> std::u16string {
        for (const TStartTexts& texts : kStartTexts) {
            if (texts.Language != language) continue;
            for (size_t i = 0; i < std::size(kStartTextIds); ++i)
                if (kStartTextIds[i] == id) return texts.Texts[i];
        }
        return {};
    };
}

std::optional<std::u16string> CheckInstallationLanguage(const TInstallationFacts& facts) {
    if (!facts.RecordFault.Empty()) {
        const TCauseTexts texts = BuiltInStartTexts(facts.Language);
        // Record faults use the built-in texts instead of facts.Texts, because the language
        // library is not trusted yet. The fault's sentence and the sentence that follows it are
        // joined by one space.
        return facts.RecordFault.Say(texts) + u" " + SayCause(texts, CauseText::UntrustedInstallation);
    }
    if (!facts.LanguageInstalled) return std::u16string(kNoLanguageMessage);
    return std::nullopt;
}

std::optional<std::u16string> CheckInstallationFacts(const TInstallationFacts& facts) {
    if (auto message = CheckInstallationLanguage(facts)) return message;
    const std::filesystem::path& common = facts.CommonFilesFolder;
    const std::u16string noDatabase = SayCause(facts.Texts, CauseText::NoDatabase);
    // A relative folder is treated like a missing one, so the catalogue paths below are only built
    // on an absolute folder.
    if (common.empty() || !common.is_absolute()) return noDatabase;
    const std::filesystem::path shared = common / "Quelvo Shared";
    if (!IsFile(shared / "data" / "QuelvoAnchors.db") || !IsFile(shared / "data" / "profiles.db"))
        return noDatabase;
    // Intended: both libraries required although the driver can skip Quelvo_SK: an installation ships both.
    std::u16string missing;
    // Every library is checked, not just the first missing one. Each absence adds a new line with
    // the library name and its folder, and the folder ends in a slash.
    for (const char* library : {"Quelvo_SK.so", "Quelvo_EURO.so"})
        if (!IsFile(shared / "DLL" / library))
            missing += u"\n" + SayCause(facts.Texts, CauseText::LibraryMissing,
                                        {library, (shared / "DLL").string() + "/"});
    if (!missing.empty()) return SayCause(facts.Texts, CauseText::NoCalcModule) + missing;
    return std::nullopt;
}
