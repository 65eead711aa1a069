#pragma once
// The program-settings view (type id 108) of the settings list, with the list of recently
// opened project files kept in memory and stored in the settings object's child with key 2008.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "project/DatenformatBase.h"

#define QUELVO_PROGRAMMEINSTELLUNGEN_TABLE(X)                                                                \
    X(Boolean, StrictEdgeRule, 2000, false)                                                                  \
    X(LongInt, WindowTop, 2001, 0)                                                                           \
    X(LongInt, WindowLeft, 2002, 0)                                                                          \
    X(LongInt, WindowWidth, 2003, 0)                                                                         \
    X(LongInt, WindowHeight, 2004, 0)                                                                        \
    X(Boolean, WindowMaximized, 2005, false)                                                                 \
    X(LongInt, Language, 2006, 0)                                                                            \
    X(Boolean, InfoWindowEnabled, 2007, false)                                                               \
    X(Boolean, ShowCustomAnchors, 2009, false)

class TProgrammeinstellungen : public TProjectView {
public:
    static constexpr int32_t RecentFilesKey = 2008;
    static constexpr size_t MaxRecentFiles = 4;

    explicit TProgrammeinstellungen(TUniversalList* list)
        : TProjectView(list, DatenIdProgrammeinstellungen, "Programmeinstellungen") {}
    // Fresh settings object with the reset values; the list's header value 0; no recent files.
    bool Reset();

    QUELVO_PROGRAMMEINSTELLUNGEN_TABLE(QUELVO_VIEW_ACCESSOR)

    // Compact summary in the report (2010). A missing value reads false and is then written
    // as false.
    static constexpr int32_t IdCompactPrintout = 2010;
    bool GetCompactPrintout();
    bool SetCompactPrintout(bool value) { return WriteBoolean(IdCompactPrintout, value); }

    // Recent project files, newest first, full paths.
    const std::vector<std::u16string>& RecentFiles() const { return FRecentFiles; }
    // Puts an existing file (not a directory) first; an entry with the same path (compared as
    // the file system compares names: exactly, letter case included) is moved rather than
    // repeated; the list keeps at most 4 entries. A name of no existing file (also an empty name
    // or one with an embedded NUL) changes nothing.
    void AddRecentFile(const std::u16string& fileName);
    // Refills the list from the child with key 2008 (every wide-string property in stored order).
    void LoadRecentFiles();
    // Writes the list into the child with key 2008 (property id = position), creating the child
    // with a new id when it is missing.
    void SaveRecentFiles();

    // Whether a regular file of that name exists; replaceable for tests.
    std::function<bool(const std::u16string&)> FileExists;

private:
    std::vector<std::u16string> FRecentFiles;
    bool IsExistingFile(const std::u16string& fileName) const;
};
