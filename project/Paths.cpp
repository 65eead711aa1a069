/*
 * Reads installation folders and setup values from the machine registry hive and the user's
 * configuration folder, and starts the updater. Registry reads go through ReadMachineString, which
 * opens a local-machine key read-only. Folder texts pass through AbsoluteFolder, so only absolute
 * paths come out, each ending in '/'. StartUpdater builds on ReadInstallDir and checks that the
 * updater file exists before launching it.
 */
#include "project/Paths.h"

#include "platform/win/Process.h"
#include "platform/win/Registry.h"
#include "platform/win/SpecialFolders.h"
#include "platform/win/WideText.h"

#include <filesystem>

namespace {

constexpr char16_t kWindowsKey[] = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
constexpr char16_t kCompanyKey[] = u"Software\\Quelvo Oy";

// A folder from a path text: absolute, with a trailing delimiter; empty otherwise.
std::u16string AbsoluteFolder(const std::u16string& path) {
    // Absoluteness is judged on the converted path, so a relative text such as "data" gives empty.
    if (path.empty() || !Win::PathFromWide(path).is_absolute()) return {};
    return IncludeTrailingPathDelimiter(path);
}

std::optional<std::u16string> ReadMachineString(const char16_t* key, const char16_t* name) {
    Win::TRegistry reg(Win::TRootKey::LocalMachine);
    // A key that cannot be opened gives nullopt; a missing value comes back as whatever ReadString
    // answers.
    if (!reg.OpenKeyReadOnly(key)) return std::nullopt;
    return reg.ReadString(name);
}

} // namespace

std::u16string IncludeTrailingPathDelimiter(const std::u16string& path) {
    // A text already ending in '/' is returned unchanged, so "C:/x/" stays "C:/x/" and "C:/x"
    // becomes "C:/x/".
    if (!path.empty() && path.back() == u'/') return path;
    return path + u'/';
}

std::optional<std::u16string> GetCommonFilesFolder() {
    const auto value = ReadMachineString(kWindowsKey, u"CommonFilesDir");
    if (!value) return std::nullopt;
    std::u16string folder = AbsoluteFolder(*value);
    if (folder.empty()) return std::nullopt;
    return folder;
}

std::optional<std::u16string> GetAppDataFolder() {
    const std::filesystem::path config = Win::UserConfigFolder();
    std::u16string folder = AbsoluteFolder(Win::WideFromPath(config));
    if (folder.empty()) return std::nullopt;
    return folder;
}

std::u16string ReadInstallDir() {
    const auto value = ReadMachineString(kCompanyKey, u"InstallDir");
    return value ? AbsoluteFolder(*value) : std::u16string{};
}

int32_t ReadSetupLanguage() {
    Win::TRegistry reg(Win::TRootKey::LocalMachine);
    // A missing key and a missing value both answer -1.
    if (!reg.OpenKeyReadOnly(kCompanyKey)) return -1;
    return reg.ReadInteger(u"SetupLanguage").value_or(-1);
}

bool StartUpdater(int32_t LanguageNumber) {
    const std::u16string folder = ReadInstallDir();
    if (folder.empty()) return false;
    // The folder already ends in '/', so the file name is appended directly.
    const std::filesystem::path updater = Win::PathFromWide(folder + kUpdaterFileName);
    if (!Win::FileExists(updater)) return false;
    return Win::StartProgram(updater, {std::to_string(LanguageNumber)});
}
