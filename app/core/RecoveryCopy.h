#pragma once
// The recovery copy of a project's unsaved changes: what a start keeps in the program's own
// configuration folder while its project has changes not yet saved, and what the next start
// offers once the start that wrote it has ended without saving (killed, crashed, a power loss).
//
// One copy per start, "<config>/recovery/<token>.recovery", named after the start's token
// (platform/process/StartLiveness.h, in "<config>/starts"): never beside or over the engineer's
// file. The copy is a short text header (its format version, the installation that wrote it, the
// start's token, the project's path or none for a project never saved, the time of the last
// change, the size and digest of the project's bytes) and then the project's bytes as the store
// writes a project file. It is written with the atomic save and obeys the store's size limit.
// Qt-free.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Recovery {

// The format version the header names; a copy of another version is not this program's to open.
inline constexpr int32_t CopyFormatVersion = 1;
// The copy's file name: the token and this extension.
inline constexpr const char* CopyExtension = ".recovery";
// The name a copy that cannot be read is set aside under: its name and this extension.
inline constexpr const char* SetAsideExtension = ".damaged";

struct TRecoveryCopy {
    std::string Installation; // the program's folder of the start that wrote it
    std::string Token;        // that start's token
    std::string ProjectPath;  // the project's file (UTF-8); empty for a project never saved
    int64_t ChangedAt = 0;    // the last change, seconds since 1970 (UTC)
    std::string ProjectBytes; // the project as the store writes it
};

// The folders in the program's configuration folder ("<user config>/.quelvo/Helmquad").
std::filesystem::path RecoveryFolder(const std::filesystem::path& programConfigFolder);
std::filesystem::path StartsFolder(const std::filesystem::path& programConfigFolder);
// The copy of the start with that token in the recovery folder.
std::filesystem::path CopyPath(const std::filesystem::path& recoveryFolder, std::string_view token);

// The copy's bytes: the header, then the project's bytes.
std::string EncodeCopy(const TRecoveryCopy& copy);

enum class TCopyState {
    Valid,
    Damaged, // this program's copy, but its header or its project's bytes do not read
    Foreign, // not a copy this program writes (another format, another version)
};
// Reads a copy's bytes. ProjectLoads, when given, tells whether the project's bytes read as a
// project; a copy whose bytes do not is Damaged.
TCopyState DecodeCopy(std::string_view bytes, TRecoveryCopy& copy,
                      const std::function<bool(std::string_view)>& projectLoads = {});

// Writes the copy as CopyPath(recoveryFolder, copy.Token) with the atomic save, the folder made
// first. False, with the reason, when it cannot be written (a read-only or full folder, a file
// where the folder should be) or when it would be larger than the store reads.
bool WriteCopy(const std::filesystem::path& recoveryFolder, const TRecoveryCopy& copy, std::string& reason);
// Removes the copy of that token; true when none is left.
bool RemoveCopy(const std::filesystem::path& recoveryFolder, std::string_view token);

// A copy found at the start.
struct TFoundCopy {
    std::filesystem::path File;
    TRecoveryCopy Copy;
};
struct TSetAsideCopy {
    std::filesystem::path File;    // the name it had
    std::filesystem::path NewName; // the name it has now (empty when it could not be renamed)
};
struct TCopiesFound {
    std::vector<TFoundCopy> Offered;     // ended starts of this installation, newest change first
    std::vector<TSetAsideCopy> SetAside; // damaged or foreign copies, renamed to *.damaged
};

// The copies to offer: those in the recovery folder whose start has ended (Ended tells it from
// the token) and that this installation wrote; a damaged or foreign copy (in a name of the copy
// form) is set aside and named; a running start's copy and another installation's are left as
// they are.
TCopiesFound FindCopies(const std::filesystem::path& recoveryFolder, const std::string& installation,
                        const std::function<bool(std::string_view token)>& ended,
                        const std::function<bool(std::string_view)>& projectLoads = {});

} // namespace Recovery
