/*
 * Resolves the program's standard folders and hive file paths. Each function first returns a path
 * set through SetPlatformLocations, then falls back to the environment, /proc/self/exe or the
 * user-dirs.dirs file. Failure shows as an empty path, never as an error. CommonFilesFolder reads
 * its path from the machine hive, whose place MachineHivePath gives.
 */
#include "platform/win/SpecialFolders.h"

#include "platform/win/FileSizeLimit.h"
#include "platform/win/Registry.h"
#include "platform/win/WideText.h"

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>

namespace Win {

namespace {
TPlatformLocations gLocations;

// An unset, empty or relative variable counts as missing, so fallbacks never get a relative path.
std::filesystem::path EnvPath(const char* name) {
    const char* v = std::getenv(name);
    if (v == nullptr || *v == 0) return {};
    std::filesystem::path p(v);
    return p.is_absolute() ? p : std::filesystem::path{};
}

// The value of XDG_DOCUMENTS_DIR in a user-dirs.dirs file ("$HOME/..." or an absolute path);
// a file beyond the size limit is not read.
std::filesystem::path DocumentsFromUserDirs(const std::filesystem::path& file,
                                            const std::filesystem::path& home) {
    if (!IsReadableFileSize(file)) return {};
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        const std::string key = "XDG_DOCUMENTS_DIR=";
        if (line.rfind(key, 0) != 0) continue;
        std::string value = line.substr(key.size());
        // Quotes are removed only when they surround the value, e.g. "$HOME/Docs" becomes
        // $HOME/Docs.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        const std::string homeVar = "$HOME";
        if (value.rfind(homeVar, 0) == 0) {
            if (home.empty()) return {};
            // $HOME is replaced with the HOME path by plain text joining, e.g. with HOME=/home/a
            // the value $HOME/Docs gives /home/a/Docs; only the first XDG_DOCUMENTS_DIR line is
            // used.
            return home.string() + value.substr(homeVar.size());
        }
        std::filesystem::path p(value);
        return p.is_absolute() ? p : std::filesystem::path{};
    }
    return {};
}
} // namespace

void SetPlatformLocations(const TPlatformLocations& locations) {
    gLocations = locations;
}
void ResetPlatformLocations() {
    gLocations = TPlatformLocations{};
}

std::filesystem::path ProgramFilePath() {
    if (!gLocations.ProgramFile.empty()) return gLocations.ProgramFile;
    std::error_code ec;
    // /proc/self/exe links to the running program's file; a read failure gives an empty path.
    std::filesystem::path p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path{} : p;
}

std::filesystem::path ProgramFolder() {
    const std::filesystem::path p = ProgramFilePath();
    return p.empty() ? p : p.parent_path();
}

std::filesystem::path UserConfigFolder() {
    if (!gLocations.UserConfigFolder.empty()) return gLocations.UserConfigFolder;
    if (auto p = EnvPath("XDG_CONFIG_HOME"); !p.empty()) return p;
    if (auto home = EnvPath("HOME"); !home.empty()) return home / ".config";
    return {};
}

std::filesystem::path DocumentsFolder() {
    if (!gLocations.DocumentsFolder.empty()) return gLocations.DocumentsFolder;
    if (auto p = EnvPath("XDG_DOCUMENTS_DIR"); !p.empty()) return p;
    const std::filesystem::path home = EnvPath("HOME");
    // The order is: override, XDG_DOCUMENTS_DIR, user-dirs.dirs under the config folder, then
    // HOME/Documents; with none of these the result is empty.
    if (auto config = UserConfigFolder(); !config.empty())
        if (auto p = DocumentsFromUserDirs(config / "user-dirs.dirs", home); !p.empty()) return p;
    return home.empty() ? home : home / "Documents";
}

std::filesystem::path MachineHivePath() {
    if (!gLocations.MachineHive.empty()) return gLocations.MachineHive;
    const std::filesystem::path folder = ProgramFolder();
    return folder.empty() ? folder : folder / kMachineHiveFileName;
}

std::filesystem::path UserHivePath() {
    if (!gLocations.UserHive.empty()) return gLocations.UserHive;
    const std::filesystem::path config = UserConfigFolder();
    return config.empty() ? config : config / kUserHiveRelativePath;
}

std::filesystem::path CommonFilesFolder() {
    TRegistry reg(TRootKey::LocalMachine);
    if (!reg.OpenKeyReadOnly(u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion")) return {};
    const std::optional<std::u16string> value = reg.ReadString(u"CommonFilesDir");
    // An empty or relative CommonFilesDir yields an empty path, as does a missing hive or key.
    if (!value || value->empty()) return {};
    std::filesystem::path p = PathFromWide(*value);
    return p.is_absolute() ? p : std::filesystem::path{};
}

} // namespace Win
