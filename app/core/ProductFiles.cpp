/*
 * Supplies the anchor list's product-file features: the four file submenus built from an anchor
 * record, and the resolution of a catalogue name to a file that must lie directly in its product
 * folder. It also chooses the desktop program for a drawing's MIME type and copies a drawing
 * without overwriting. Program lookup runs in a chain. MimeAppsFoldersFromEnvironment gathers the
 * XDG folders, MimeAppsListFiles orders the association lists, and DefaultApplicationFor reads
 * their groups through GroupEntries and checks every candidate with Installed.
 */
#include "app/core/ProductFiles.h"

#include "platform/win/FileSizeLimit.h"
#include "platform/win/WideText.h"
#include "project/AnchorRecord.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

std::vector<TProductFileMenu> ProductFileMenus(const TUniversalObject* Rec, int32_t Region) {
    // Kinds, image indexes and the enabled-only-with-items flags are fixed here. Only the Files
    // lists depend on the record.
    std::vector<TProductFileMenu> menus(4);
    menus[0] = {"menuItemDuebelDokumente", TProductFileKind::Document, 21, true, {}};
    menus[1] = {"menuItemDuebelBilder", TProductFileKind::Picture, 47, true, {}};
    menus[2] = {"menuItemDXF", TProductFileKind::Dxf, 45, false, {}};
    menus[3] = {"menuItemDWG", TProductFileKind::Dwg, 46, false, {}};
    // Without a record the four submenus come back with empty file lists.
    if (Rec == nullptr) return menus;
    ListDocuments(Rec, Region, menus[0].Files);
    ListPictures(Rec, Region, menus[1].Files);
    ListDxfFiles(Rec, Region, menus[2].Files);
    ListDwgFiles(Rec, Region, menus[3].Files);
    return menus;
}

fs::path ProductFolder(TProductFileKind Kind) {
    const fs::path products = fs::path("Quelvo Shared") / "products";
    // Every kind except Document, drawings included, uses the images folder.
    return Kind == TProductFileKind::Document ? products / "pdf" : products / "images";
}

bool IsPlainProductFileName(const std::u16string& Name) {
    if (Name.empty() || Name == u"." || Name == u"..") return false;
    // Any ".." substring is refused, including one inside an ordinary name such as "a..b.pdf".
    if (Name.find(u"..") != std::u16string::npos) return false;
    return std::none_of(Name.begin(), Name.end(),
                        [](char16_t c) { return c == u'/' || c == u'\\' || c == 0; });
}

TProductFile ResolveProductFile(const fs::path& CommonFilesFolder, TProductFileKind Kind,
                                const std::u16string& Name) {
    TProductFile result;
    // The name is checked before the file system is touched, so a refused name never reaches a
    // path lookup.
    if (!IsPlainProductFileName(Name)) {
        result.Status = TProductFileStatus::Refused;
        return result;
    }
    // An empty or relative base yields the default Missing status.
    if (CommonFilesFolder.empty() || !CommonFilesFolder.is_absolute()) return result;
    std::error_code ec;
    // The canonical folder resolves links in the base itself, so it can be compared with the
    // canonical target. If the folder does not exist, canonical fails and the result is Missing.
    const fs::path folder = fs::canonical(CommonFilesFolder / ProductFolder(Kind), ec);
    if (ec) return result;
    // This path is built from the caller's base rather than the canonical one, and it is the one
    // returned.
    const fs::path path = CommonFilesFolder / ProductFolder(Kind) / Win::PathFromWide(Name);
    // symlink_status is used so that a link, even a dangling one, counts as present and goes on to
    // the canonical check.
    if (!fs::exists(fs::symlink_status(path, ec))) return result;
    // A link may lead out of the folder: what it names must lie directly in the folder too.
    const fs::path target = fs::canonical(path, ec);
    if (ec) return result; // a dangling link names nothing
    // The target must sit directly in the folder: a link to a subfolder or to anywhere outside it
    // is refused, not reported missing.
    if (target.parent_path() != folder) {
        result.Status = TProductFileStatus::Refused;
        return result;
    }
    // A directory or special file at the target counts as Missing.
    if (!fs::is_regular_file(target, ec)) return result;
    result.Status = TProductFileStatus::Found;
    result.Path = path;
    return result;
}

std::u16string RefusedProductFileMessage(const TCauseTexts& Texts, const std::u16string& Name) {
    // The name is converted to UTF-8 and passed as the message's only argument.
    return SayCause(Texts, CauseText::ProductFileRefused, {Win::Utf16ToUtf8(Name)});
}

std::string DrawingMimeType(TProductFileKind Kind) {
    switch (Kind) {
    case TProductFileKind::Dxf:
        return "image/vnd.dxf";
    case TProductFileKind::Dwg:
        return "image/vnd.dwg";
    default:
        return std::string();
    }
}

std::u16string DrawingCopyFilter(TProductFileKind Kind) {
    switch (Kind) {
    case TProductFileKind::Dxf:
        return u"DXF|*.dxf";
    case TProductFileKind::Dwg:
        return u"DWG|*.dwg";
    default:
        return std::u16string();
    }
}

// ---- MIME applications ----------------------------------------------------------------------

namespace {

// Splits a colon list and keeps only absolute entries. For example, "rel:/usr/share::x" gives just
// "/usr/share".
std::vector<fs::path> AbsoluteFolders(const std::string& list) {
    std::vector<fs::path> folders;
    std::stringstream in(list);
    std::string part;
    while (std::getline(in, part, ':'))
        if (!part.empty() && part.front() == '/') folders.emplace_back(part);
    return folders;
}

std::string Trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) return std::string();
    // Removes only spaces, tabs and CR at both ends; an all-blank string becomes empty.
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

std::vector<std::string> SplitEntries(const std::string& value) {
    // Splits on ';', trims each entry and drops empty ones, so "a.desktop;;b.desktop;" gives two
    // entries.
    std::vector<std::string> entries;
    std::stringstream in(value);
    std::string part;
    while (std::getline(in, part, ';')) {
        part = Trim(part);
        if (!part.empty()) entries.push_back(part);
    }
    return entries;
}

// The entries of the MIME type in one group of a list file, in their order; none from a file
// beyond the size limit.
std::vector<std::string> GroupEntries(const fs::path& file, const std::string& group,
                                      const std::string& mimeType) {
    // Comment lines and blank lines are skipped, and lines before the first group header never
    // count.
    if (!Win::IsReadableFileSize(file)) return {};
    std::ifstream in(file);
    std::string line;
    bool inGroup = false;
    std::vector<std::string> entries;
    while (std::getline(in, line)) {
        line = Trim(line);
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            // The header must equal "[group]" exactly after the line is trimmed, so "[ Default
            // Applications ]" does not match. A group that appears twice is read both times.
            inGroup = line == "[" + group + "]";
            continue;
        }
        if (!inGroup) continue;
        const auto equals = line.find('=');
        // The key is trimmed before it is compared. Several matching lines add their entries in
        // file order.
        if (equals == std::string::npos || Trim(line.substr(0, equals)) != mimeType) continue;
        for (std::string& e : SplitEntries(line.substr(equals + 1))) entries.push_back(std::move(e));
    }
    return entries;
}

bool IsDesktopEntryName(const std::string& entry) {
    // The name must be longer than ".desktop" itself and contain no "/" or "..", so it can only
    // name a file directly in an applications folder.
    return entry.size() > 8 && entry.compare(entry.size() - 8, 8, ".desktop") == 0 &&
           entry.find('/') == std::string::npos && entry.find("..") == std::string::npos;
}

// An entry counts as installed only as a regular file in a data folder's applications directory;
// configuration folders are not searched.
bool Installed(const std::string& entry, const TMimeAppsFolders& folders) {
    if (!IsDesktopEntryName(entry)) return false;
    std::error_code ec;
    for (const fs::path& data : folders.DataFolders)
        if (fs::is_regular_file(data / "applications" / entry, ec)) return true;
    return false;
}

} // namespace

TMimeAppsFolders MimeAppsFoldersFromEnvironment(const std::function<const char*(const char*)>& GetEnv) {
    auto value = [&](const char* name) {
        // A null GetEnv makes every variable read as empty, so only the defaults apply. With HOME
        // empty and no XDG_CONFIG_HOME or XDG_DATA_HOME, the home folders stay empty and
        // contribute nothing.
        const char* v = GetEnv ? GetEnv(name) : nullptr;
        return std::string(v ? v : "");
    };
    const std::string home = value("HOME");
    TMimeAppsFolders folders;
    std::string configHome = value("XDG_CONFIG_HOME");
    if (configHome.empty() && !home.empty()) configHome = home + "/.config";
    std::string configDirs = value("XDG_CONFIG_DIRS");
    if (configDirs.empty()) configDirs = "/etc/xdg";
    std::string dataHome = value("XDG_DATA_HOME");
    if (dataHome.empty() && !home.empty()) dataHome = home + "/.local/share";
    std::string dataDirs = value("XDG_DATA_DIRS");
    if (dataDirs.empty()) dataDirs = "/usr/local/share:/usr/share";
    // Home folders come first, so user lists are read before system ones.
    for (const std::string& list : {configHome, configDirs})
        for (fs::path& f : AbsoluteFolders(list)) folders.ConfigFolders.push_back(std::move(f));
    for (const std::string& list : {dataHome, dataDirs})
        for (fs::path& f : AbsoluteFolders(list)) folders.DataFolders.push_back(std::move(f));
    std::stringstream desktops(value("XDG_CURRENT_DESKTOP"));
    std::string desktop;
    // Desktop names are lower-cased, and empty names or names containing '/' are dropped. For
    // example, "ubuntu:GNOME" gives "ubuntu" then "gnome".
    while (std::getline(desktops, desktop, ':')) {
        std::transform(desktop.begin(), desktop.end(), desktop.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (!desktop.empty() && desktop.find('/') == std::string::npos) folders.Desktops.push_back(desktop);
    }
    return folders;
}

std::vector<fs::path> MimeAppsListFiles(const TMimeAppsFolders& Folders) {
    std::vector<fs::path> files;
    // For desktops {"kde"} each folder contributes "kde-mimeapps.list", then "mimeapps.list".
    auto add = [&](const fs::path& folder) {
        for (const std::string& desktop : Folders.Desktops)
            files.push_back(folder / (desktop + "-mimeapps.list"));
        files.push_back(folder / "mimeapps.list");
    };
    for (const fs::path& config : Folders.ConfigFolders) add(config);
    for (const fs::path& data : Folders.DataFolders) add(data / "applications");
    return files;
}

std::string DefaultApplicationFor(const std::string& MimeType, const TMimeAppsFolders& Folders) {
    if (MimeType.empty()) return std::string();
    const std::vector<fs::path> lists = MimeAppsListFiles(Folders);
    // The first pass ignores removed associations, so an installed default wins even if a list
    // removes it.
    for (const fs::path& list : lists)
        for (const std::string& entry : GroupEntries(list, "Default Applications", MimeType))
            if (Installed(entry, Folders)) return entry;
    // All removals are collected from every list before the second pass, so a removal in a later
    // list still hides an entry added by an earlier one.
    std::set<std::string> removed;
    for (const fs::path& list : lists)
        for (std::string& entry : GroupEntries(list, "Removed Associations", MimeType)) removed.insert(entry);
    // The caches come after every list, so added associations take priority over cache entries.
    std::vector<fs::path> candidates = lists;
    for (const fs::path& data : Folders.DataFolders)
        candidates.push_back(data / "applications" / "mimeinfo.cache");
    for (const fs::path& file : candidates) {
        // The group is chosen by file name: caches use [MIME Cache], lists use [Added
        // Associations].
        const bool cache = file.filename() == "mimeinfo.cache";
        for (const std::string& entry :
             GroupEntries(file, cache ? "MIME Cache" : "Added Associations", MimeType))
            if (!removed.count(entry) && Installed(entry, Folders)) return entry;
    }
    return std::string();
}

// ---- copy ------------------------------------------------------------------------------------

TProductCopyResult CopyProductFile(const fs::path& Source, const fs::path& Target) {
    std::error_code ec;
    // symlink_status lets even a dangling link at the target count as an existing file.
    if (fs::exists(fs::symlink_status(Target, ec))) return TProductCopyResult::TargetExists;
    // copy_options::none fails on an existing target instead of replacing it.
    if (fs::copy_file(Source, Target, fs::copy_options::none, ec)) return TProductCopyResult::Copied;
    // This covers a target created between the check above and the copy.
    if (ec == std::errc::file_exists) return TProductCopyResult::TargetExists;
    return TProductCopyResult::Failed;
}
