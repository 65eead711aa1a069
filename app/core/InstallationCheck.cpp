#include "app/core/InstallationCheck.h"

#include <system_error>

namespace {

bool IsFile(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

} // namespace

std::u16string UntrustedInstallationText(int32_t language) {
    switch (language) {
    case 2:
        return u"Ohne dieses Verzeichnis kann keiner Bibliothek und keinem Katalog der Installation vertraut "
               u"werden. Bitte führen Sie ein Update oder eine Neuinstallation durch.";
    case 5:
        return u"Ilman sitä mihinkään asennuksen kirjastoon tai luetteloon ei voi luottaa. Päivitä ohjelma "
               u"tai asenna se uudelleen.";
    case 7:
        return u"Bez niego nie można ufać żadnej bibliotece ani katalogowi instalacji. Należy przeprowadzić "
               u"aktualizację lub nową instalację.";
    case 8:
        return u"Sans lui, aucune bibliothèque ni aucun catalogue de l'installation n'est digne de "
               u"confiance. Veuillez effectuer une mise à jour ou une nouvelle installation.";
    default:
        return CauseEnglish(CauseText::UntrustedInstallation);
    }
}

std::optional<std::u16string> CheckInstallationLanguage(const TInstallationFacts& facts) {
    if (!facts.RecordFault.empty())
        return facts.RecordFault + u" " + UntrustedInstallationText(facts.Language);
    if (!facts.LanguageInstalled) return std::u16string(kNoLanguageMessage);
    return std::nullopt;
}

std::optional<std::u16string> CheckInstallationFacts(const TInstallationFacts& facts) {
    if (auto message = CheckInstallationLanguage(facts)) return message;
    const std::filesystem::path& common = facts.CommonFilesFolder;
    const std::u16string noDatabase = SayCause(facts.Texts, CauseText::NoDatabase);
    if (common.empty() || !common.is_absolute()) return noDatabase;
    const std::filesystem::path shared = common / "Quelvo Shared";
    if (!IsFile(shared / "data" / "QuelvoAnchors.db") || !IsFile(shared / "data" / "profiles.db"))
        return noDatabase;
    // Intended: both libraries required although the driver can skip Quelvo_SK: an installation ships both.
    std::u16string missing;
    for (const char* library : {"Quelvo_SK.so", "Quelvo_EURO.so"})
        if (!IsFile(shared / "DLL" / library))
            missing += u"\n" + SayCause(facts.Texts, CauseText::LibraryMissing,
                                        {library, (shared / "DLL").string() + "/"});
    if (!missing.empty()) return SayCause(facts.Texts, CauseText::NoCalcModule) + missing;
    return std::nullopt;
}
