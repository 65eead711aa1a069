/*
 * Reads and writes the program settings through generated accessors and keeps the recent-files
 * list in memory. AddRecentFile changes only that list, SaveRecentFiles writes it into the child
 * with key 2008, and LoadRecentFiles replaces it from there, so a change not saved before a load
 * is lost.
 */
#include "project/DatenformatEinstellungen.h"

#include <algorithm>
#include <sys/stat.h>

#include "dataobjects/UniProperties.h"
#include "platform/win/TextConvert.h"

bool TProgrammeinstellungen::Reset() {
    if (!ResetObject()) return false;
    FList->SetHeaderInt(0);
    FRecentFiles.clear();
    SetStrictEdgeRule(false);
    SetWindowTop(-1);
    SetWindowLeft(-1);
    SetWindowWidth(1024);
    SetWindowHeight(768);
    SetWindowMaximized(false);
    SetLanguage(3);
    SetInfoWindowEnabled(true);
    SetCompactPrintout(false);
    return true;
}

bool TProgrammeinstellungen::GetCompactPrintout() {
    bool value = false;
    if (FObject && FObject->GetBoolean(IdCompactPrintout, value)) return value;
    SetCompactPrintout(false);
    return false;
}

bool TProgrammeinstellungen::IsExistingFile(const std::u16string& fileName) const {
    // A name with an embedded NUL would be checked only up to the NUL, that is as another file.
    if (fileName.empty() || fileName.find(u'\0') != std::u16string::npos) return false;
    // The FileExists hook, when set, replaces the file-system check entirely; otherwise stat runs
    // on the UTF-8 name, and S_ISREG refuses directories.
    if (FileExists) return FileExists(fileName);
    struct stat info {};
    return stat(ProjectText::WideToUtf8(fileName).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

void TProgrammeinstellungen::AddRecentFile(const std::u16string& fileName) {
    if (!IsExistingFile(fileName)) return;
    // Example with the entries a, b, c, d: adding c gives c, a, b, d; adding an existing file e
    // next gives e, c, a, b after the trim.
    std::erase(FRecentFiles, fileName);
    FRecentFiles.insert(FRecentFiles.begin(), fileName);
    if (FRecentFiles.size() > MaxRecentFiles) FRecentFiles.resize(MaxRecentFiles);
}

void TProgrammeinstellungen::LoadRecentFiles() {
    // The list is cleared first, so an unbound view or a missing child leaves it empty.
    FRecentFiles.clear();
    if (!FObject) return;
    TUniversalObject* child = FObject->Children()->FindByKey(RecentFilesKey, true);
    if (!child) return;
    const TPropertyList_Short* props = child->ShortPropList();
    if (!props) return;
    for (int32_t i = 0; i < props->Count(); ++i) {
        const TPropertyObject_Short* prop = props->Items(i);
        if (prop && prop->Kind() == pkWideString)
            FRecentFiles.push_back(static_cast<const TPr_WideString_Short*>(prop)->GetValue());
    }
}

void TProgrammeinstellungen::SaveRecentFiles() {
    if (!FObject) return;
    TUniversalList* children = FObject->Children();
    TUniversalObject* child = children->FindByKey(RecentFilesKey, true);
    if (child) {
        // Old properties are cleared so that, when four stored paths shrink to two, ids 2 and 3 do
        // not remain.
        if (TPropertyList_Short* props = child->ShortPropList()) props->Clear();
    } else {
        child = children->AddWithNewId(nullptr, RecentFilesKey, "LastOpenFiles");
        if (!child) return;
    }
    for (size_t i = 0; i < FRecentFiles.size(); ++i)
        child->SetWideString(FRecentFiles[i], static_cast<int32_t>(i));
}
