/*
 * Builds the language-specific web address, turns an anchor record's steel flags into a text
 * identifier and its loaded text, and opens a file from a catalogue folder. Opening goes from
 * OpenCatalogueFile to CatalogueFilePath to IsPlainFileName. A path is returned only when the name
 * is plain, the folder is absolute and exists, and the file resolves, after links, to an entry
 * directly in the canonical folder.
 */
#include "project/ui/LinkHelpers.h"

#include "platform/win/WideText.h"
#include "project/AnchorRecord.h"
#include "project/GetResources.h"
#include "project/TextIds.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

#include <system_error>

void GetWebAddress(int32_t LanguageNumber, std::u16string& Url) {
    Url = MakerWebAddress;
    switch (LanguageNumber) {
    case 2: // Intended: German gets the English page, because the address table has no German one.
    case 3:
        Url += u"en";
        break;
    case 4:
        Url += u"ru";
        break;
    case 5:
        Url += u"fi";
        break;
    case 6:
        Url += u"se";
        break;
    case 7:
        Url += u"pl";
        break;
    case 8:
        Url += u"fr";
        break;
    case 9:
        Url += u"lt";
        break;
    // Any number not listed, such as 0 or 1, leaves Url as the bare address.
    default:
        break;
    }
}

int32_t AnchorSteelTextId(const TUniversalObject* Rec) {
    if (!Rec) return 0;
    // The first check that matches wins, so a record with several flags set gets the text of the
    // earliest one.
    if (IsAnchorGalvanized58(Rec)) return TextId::GalvanizedSteel58;
    if (IsAnchorGalvanized68(Rec)) return TextId::GalvanizedSteel68;
    if (IsAnchorGalvanized88(Rec)) return TextId::GalvanizedSteel88;
    if (IsAnchorGalvanized109(Rec)) return TextId::GalvanizedSteel109;
    if (IsAnchorStainlessA4(Rec)) return TextId::A4;
    if (IsAnchorHcr(Rec)) return TextId::HCR;
    return 0;
}

void GetAnchorSteelText(const TUniversalObject* Rec, std::u16string& Text) {
    const int32_t id = AnchorSteelTextId(Rec);
    if (id == 0) return;
    // Without a loaded language, the text becomes empty rather than staying unchanged.
    Text = LanguageLoader ? LanguageLoader->GetText(id) : std::u16string();
}

bool IsPlainFileName(const std::u16string& Name) {
    if (Name.empty()) return false;
    // ".." is refused anywhere in the name, so "a..b" fails as well as "..".
    if (Name.find(u"..") != std::u16string::npos) return false;
    for (char16_t c : Name)
        if (c == u'/' || c == u'\\' || c == u'\0') return false;
    return true;
}

std::optional<std::filesystem::path> CatalogueFilePath(const std::filesystem::path& Folder,
                                                       const std::u16string& Name) {
    if (!IsPlainFileName(Name) || Folder.empty() || !Folder.is_absolute()) return std::nullopt;
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::canonical(Folder, ec);
    if (ec || !std::filesystem::is_directory(folder, ec)) return std::nullopt;
    // The name is joined to Folder as given, not to its canonical form; the later comparison uses
    // the canonical folder, so both spellings of the folder lead to the same verdict.
    const std::filesystem::path path = Folder / Win::PathFromWide(Name);
    // is_regular_file follows links, so a link to a regular file gets through here and is judged
    // by where it resolves.
    if (!std::filesystem::is_regular_file(path, ec) || ec) return std::nullopt;
    // A link may lead out of the folder; what it names must lie directly in the folder too.
    const std::filesystem::path target = std::filesystem::canonical(path, ec);
    if (ec || target.parent_path() != folder) return std::nullopt;
    return path;
}

bool OpenCatalogueFile(const std::filesystem::path& Folder, const std::u16string& Name) {
    const std::optional<std::filesystem::path> path = CatalogueFilePath(Folder, Name);
    if (!path) return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path->string())));
}
