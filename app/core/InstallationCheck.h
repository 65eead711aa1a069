#pragma once
// The start-up check of the installation: a usable installation record, at least one language
// library, both catalogue files and both calculation libraries under the common-files folder.

#include "project/Cause.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

// The message of a start that finds no language library: said in English, as no language can be.
inline constexpr char16_t kNoLanguageMessage[] =
    u"Could not find any language. Please perform an update or a new installation.";
// The other messages are said in the language of the facts' texts (CauseText::NoDatabase,
// NoCalcModule), but for the untrusted installation: no language library can be trusted without
// the installation record, so its message (the record's fault and the words that follow it) is
// said in the texts built into the program for the settings' language (BuiltInStartTexts).

// What the check looks at: whether a language library is installed and the common-files folder
// (empty when the installation names none).
struct TInstallationFacts {
    bool LanguageInstalled = false;
    std::filesystem::path CommonFilesFolder;
    // What is wrong with the installation record (TInstallationRecord::FaultCause); empty when
    // usable.
    TCause RecordFault;
    // The language library's texts, for the messages and the causes added to them (their
    // English wording without).
    TCauseTexts Texts;
    // The settings' language number (kLanguageOrder), read without a language library; -1 when
    // none is known.
    int32_t Language = -1;
};

// The texts said before any language library can be trusted: the installation record's faults
// (CauseText::RecordMissing, RecordTooLarge, RecordUnreadable, RecordWithoutEntry) and the words
// that follow them (CauseText::UntrustedInstallation), in the language numbered `language`, word
// for word the language libraries' texts. Built into the program for German, English, Finnish,
// Polish and French; for any other number, and any other text, the function answers empty (the
// English wording is said).
TCauseTexts BuiltInStartTexts(int32_t language);

// The steps that come before any language is loaded: the installation record and a language
// library. The message of the first failing one; nullopt when both pass.
std::optional<std::u16string> CheckInstallationLanguage(const TInstallationFacts& facts);

// The message of the first failing step; nullopt when the installation is complete. An unusable
// record comes first (it names the record): every language library would count as missing
// without it. A missing common-files folder fails the catalogue step (nothing under it can be
// found). Each missing calculation library is named below the message, with the folder it is
// missing from.
std::optional<std::u16string> CheckInstallationFacts(const TInstallationFacts& facts);
