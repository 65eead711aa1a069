#pragma once
// The anchor list's product files: which submenus the popup menu holds for the selected anchor,
// in which installed folder a listed file lies, whether a name from the catalogue may be opened
// at all, whether the desktop has a program for a CAD drawing, and the copy of a drawing that
// never replaces an existing file. Qt-free; the main window shows the menus and the dialogs.

#include "project/Cause.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class TUniversalObject;

// The kind of a listed file; its value is the tag of the menu items (and the catalogue id the
// name is read from).
enum class TProductFileKind : int32_t { Document = 51, Picture = 52, Dxf = 9, Dwg = 10 };

// One submenu of the popup menu with the file names of the selected anchor.
struct TProductFileMenu {
    const char* ObjectName = ""; // the submenu's control name
    TProductFileKind Kind = TProductFileKind::Document;
    int32_t ImageIndex = -1;           // image of the submenu in the main window's image list
    bool EnabledOnlyWithItems = false; // Documents and Pictures are disabled when empty
    std::vector<std::u16string> Files;
};

// The four submenus in the order of the popup menu: Documents, Pictures, DXF, DWG, each with
// the names the record lists for the region (no record: every list empty).
std::vector<TProductFileMenu> ProductFileMenus(const TUniversalObject* Rec, int32_t Region);

// The folder of a kind relative to the common-files folder: documents in
// "Quelvo Shared/products/pdf", pictures and drawings in "Quelvo Shared/products/images".
std::filesystem::path ProductFolder(TProductFileKind Kind);

// Whether a name from the catalogue names a file directly in its folder: not empty, not "." or
// "..", no "/" or "\" (so no absolute path and no way into another folder), no NUL character.
bool IsPlainProductFileName(const std::u16string& Name);

enum class TProductFileStatus {
    Found,   // a regular file directly in the product folder
    Missing, // the name is acceptable, but no such file lies in the folder
    Refused  // the name leads elsewhere (a folder part, "..", an absolute path, or a link out)
};
struct TProductFile {
    TProductFileStatus Status = TProductFileStatus::Missing;
    std::filesystem::path Path; // set when found
};
// Where the listed file of that kind lies under the common-files folder (an absolute path;
// none: Missing). A link inside the folder is followed and must end directly in the folder.
TProductFile ResolveProductFile(const std::filesystem::path& CommonFilesFolder, TProductFileKind Kind,
                                const std::u16string& Name);

// The message shown for a refused name, in the language of texts (English where it has none).
std::u16string RefusedProductFileMessage(const TCauseTexts& Texts, const std::u16string& Name);

// The MIME type of a drawing kind ("image/vnd.dxf", "image/vnd.dwg"); empty for the others.
std::string DrawingMimeType(TProductFileKind Kind);
// The filter of the copy dialog: "DWG|*.dwg" or "DXF|*.dxf"; empty for the others.
std::u16string DrawingCopyFilter(TProductFileKind Kind);

// ---- the desktop's program for a file type (the XDG MIME applications lists) ----------------

struct TMimeAppsFolders {
    std::vector<std::filesystem::path> ConfigFolders; // $XDG_CONFIG_HOME, then $XDG_CONFIG_DIRS
    std::vector<std::filesystem::path> DataFolders;   // $XDG_DATA_HOME, then $XDG_DATA_DIRS
    std::vector<std::string> Desktops;                // $XDG_CURRENT_DESKTOP, lower case
};
// The folders from the environment (a variable answered by GetEnv, nullptr when unset), with
// the XDG defaults: $HOME/.config, /etc/xdg, $HOME/.local/share, /usr/local/share:/usr/share.
// Relative entries are ignored.
TMimeAppsFolders MimeAppsFoldersFromEnvironment(const std::function<const char*(const char*)>& GetEnv);
// The association lists in lookup order: for each configuration folder, then for each data
// folder's "applications", the desktop-specific "<desktop>-mimeapps.list" before "mimeapps.list".
std::vector<std::filesystem::path> MimeAppsListFiles(const TMimeAppsFolders& Folders);
// The desktop entry (file name "*.desktop") that opens the MIME type; empty when there is none.
// Lookup: the first installed entry of [Default Applications] in the lists' order; else the
// first installed entry of [Added Associations] in that order, then of the data folders'
// "applications/mimeinfo.cache", leaving out what any list names in [Removed Associations].
// An entry is installed when its file lies in the "applications" folder of a data folder.
std::string DefaultApplicationFor(const std::string& MimeType, const TMimeAppsFolders& Folders);

// ---- copying a drawing ---------------------------------------------------------------------

enum class TProductCopyResult { Copied, TargetExists, Failed };
// Copies the file; an existing target is left as it is (TargetExists), also when it appears
// while copying.
TProductCopyResult CopyProductFile(const std::filesystem::path& Source, const std::filesystem::path& Target);
