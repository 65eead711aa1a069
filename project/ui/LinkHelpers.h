#pragma once
// Small helpers the windows share: the maker's web address per language, the steel text of an
// anchor catalogue record, the verdict icon index, the sign of a number, and opening an
// installed product file named by the catalogue with the program the desktop associates with it.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "project/SignOf.h" // SignOf, shared with the project document

class TUniversalObject;

// The maker's web address, to which the language suffix is appended.
inline constexpr char16_t MakerWebAddress[] = u"https://www.quelvo.example/";

// Url := the maker's web address + the suffix of the language number: "en" for 2 and 3, "ru" 4,
// "fi" 5, "se" 6, "pl" 7, "fr" 8, "lt" 9; any other number gives the bare address.
void GetWebAddress(int32_t LanguageNumber, std::u16string& Url);

// The text identifier of the first steel flag of the record that is set, in the order 60, 61,
// 62, 63, 6, 7; 0 when none is set (or for no record).
int32_t AnchorSteelTextId(const TUniversalObject* Rec);
// Text := the text of that identifier in the loaded language; unchanged when no flag is set.
void GetAnchorSteelText(const TUniversalObject* Rec, std::u16string& Text);

// The image index of the verdict icon: 1 when Ok, else 2.
constexpr int VerdictIconIndex(bool Ok) {
    return Ok ? 1 : 2;
}

// Whether a file name from catalogue data is a plain name: not empty, no folder separator
// ("/" or "\"), no "..", no NUL character.
bool IsPlainFileName(const std::u16string& Name);
// The path of a plain-named regular file that lies directly in Folder (an absolute path),
// also after following links; nullopt for anything else.
std::optional<std::filesystem::path> CatalogueFilePath(const std::filesystem::path& Folder,
                                                       const std::u16string& Name);
// Opens such a file with its associated program through the desktop services (a file URL, no
// command line). False when the name is refused or nothing could be opened.
bool OpenCatalogueFile(const std::filesystem::path& Folder, const std::u16string& Name);
