#pragma once
// Installation folders, registry values and the updater start.
//
// Folders are wide paths ending in '/'. A folder that the registry or the environment does not
// name, or names by an empty or relative path, is an error (nullopt or empty), never the
// current folder or the root: callers append "Quelvo Shared/..." and must not end up reading
// data or loading libraries from wherever the program happens to run.

#include <cstdint>
#include <optional>
#include <string>

// Appends '/' unless the text already ends in one.
std::u16string IncludeTrailingPathDelimiter(const std::u16string& path);

// The common-files folder: the machine hive's "CommonFilesDir" under
// "SOFTWARE\Microsoft\Windows\CurrentVersion", with a trailing '/'; nullopt when the value is
// missing, not a string, empty or not absolute.
std::optional<std::u16string> GetCommonFilesFolder();

// The user's application-data folder (the XDG configuration folder) with a trailing '/';
// nullopt when the environment names none.
std::optional<std::u16string> GetAppDataFolder();

// The install folder: the machine hive's "InstallDir" under "Software\Quelvo Oy", with a
// trailing '/'; empty when the key or the value is missing, not a string, empty or not absolute.
std::u16string ReadInstallDir();

// The language number chosen at setup ("SetupLanguage" under "Software\Quelvo Oy"); -1 when
// the key or the value is missing or the value is not a DWORD.
int32_t ReadSetupLanguage();

// The updater's file name in the install folder.
inline constexpr char16_t kUpdaterFileName[] = u"QuelvoHelmquadUpdate";

// Starts the updater from the install folder with the language number as its only argument,
// without a shell and without waiting. Does nothing (false) when there is no install folder or
// no updater file in it; true when the updater was started.
bool StartUpdater(int32_t LanguageNumber);
