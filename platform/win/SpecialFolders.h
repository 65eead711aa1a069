#pragma once
// Where the program, its registry hives and the user's folders are.
//
// - The program file: /proc/self/exe.
// - The machine hive (HKEY_LOCAL_MACHINE): the text file "machine.reg" beside the program.
// - The user's configuration folder (the application-data folder): $XDG_CONFIG_HOME when it is
//   an absolute path, else $HOME/.config.
// - The user hive (HKEY_CURRENT_USER): ".quelvo/user.reg" in the configuration folder.
// - The documents folder: $XDG_DOCUMENTS_DIR, else the XDG_DOCUMENTS_DIR line of
//   "user-dirs.dirs" in the configuration folder, else $HOME/Documents.
// - The common-files folder: the machine hive's "CommonFilesDir" (see Registry.h).
//
// Every location can be replaced, so that tests never touch the real program folder or home.

#include <filesystem>

namespace Win {

struct TPlatformLocations {
    std::filesystem::path ProgramFile;      // empty: /proc/self/exe
    std::filesystem::path MachineHive;      // empty: "machine.reg" beside the program file
    std::filesystem::path UserConfigFolder; // empty: from XDG_CONFIG_HOME / HOME
    std::filesystem::path UserHive;         // empty: ".quelvo/user.reg" in the configuration folder
    std::filesystem::path DocumentsFolder;  // empty: the XDG documents folder
};

// Replaces the locations (an empty field keeps the system's answer); the defaults come back
// with ResetPlatformLocations.
void SetPlatformLocations(const TPlatformLocations& locations);
void ResetPlatformLocations();

inline constexpr const char* kMachineHiveFileName = "machine.reg";
inline constexpr const char* kUserHiveRelativePath = ".quelvo/user.reg";

// The full path of the running program file; empty when it cannot be determined.
std::filesystem::path ProgramFilePath();
// The folder of the program file; empty when unknown.
std::filesystem::path ProgramFolder();
// The user's configuration folder (absolute); empty when neither variable gives one.
std::filesystem::path UserConfigFolder();
// The user's documents folder (absolute); empty when unknown.
std::filesystem::path DocumentsFolder();
// The hive files.
std::filesystem::path MachineHivePath();
std::filesystem::path UserHivePath();
// The common-files folder named by the machine hive; empty when the value is missing, empty or
// not an absolute path.
std::filesystem::path CommonFilesFolder();

} // namespace Win
