#pragma once
// The start-up check of the installation: at least one language library, both catalogue files
// and both calculation libraries under the common-files folder.

#include <filesystem>
#include <optional>
#include <string>

// The fixed English messages of the check.
inline constexpr char16_t kNoLanguageMessage[] =
    u"Could not find any language. Please perform an update or a new installation.";
inline constexpr char16_t kNoDatabaseMessage[] =
    u"Could not find database. Please perform an update or a new installation.";
inline constexpr char16_t kNoCalcModuleMessage[] =
    u"Could not find calculation module. Please perform an update or a new installation.";

// What the check looks at: whether a language library is installed and the common-files folder
// (empty when the installation names none).
struct TInstallationFacts {
    bool LanguageInstalled = false;
    std::filesystem::path CommonFilesFolder;
};

// The message of the first failing step; nullopt when the installation is complete. A missing
// common-files folder fails the catalogue step (nothing under it can be found).
std::optional<std::u16string> CheckInstallationFacts(const TInstallationFacts& facts);
