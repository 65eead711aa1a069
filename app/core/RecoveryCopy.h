#pragma once
// The recovery copy of a project's unsaved changes: what a start keeps in the program's own
// configuration folder while its project has changes not yet saved, and what the next start
// offers once the start that wrote it has ended without saving (killed, crashed, a power loss).
//
// One copy per start, "<config>/recovery/<token>.recovery", named after the start's token
// (platform/process/StartLiveness.h, in "<config>/starts"): never beside or over the engineer's
// file. The copy is a short text header (its format version, the installation and the machine
// that wrote it, the start's token, the tokens of the copies it took over, the project's absolute path or
// none for a project never saved, the time of the last change, the state of the project's file the changes
// were made from, the size and digest of the project's bytes) and then the project's bytes as the store
// writes a project file. It obeys the store's size limit.
//
// The folder is a real folder of the user (no link followed), 0700; a copy is 0600. A start
// holds a lock on its own copy as long as it runs, and another start holds one on a copy while
// it offers it: a locked copy is never offered, so one start at a time offers a copy, and a start
// whose start file was removed still keeps its copy for itself. Copies are written whole under
// another name and then renamed over the one before. Qt-free.

#include "platform/process/StartLiveness.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Recovery {

// The format version this build writes; it reads this one and the ones before. A copy of a
// later version is another installation's: never opened, renamed or removed.
inline constexpr int32_t CopyFormatVersion = 3;
// The copy's file name: the token and this extension.
inline constexpr const char* CopyExtension = ".recovery";
// The name a damaged copy of this installation is set aside under: its name and this extension.
inline constexpr const char* SetAsideExtension = ".damaged";
// Beside a copy of an installation that is no longer there which this build cannot open: an empty
// file of the copy's name and this extension, made when the copy was named, so that it is named
// once. No installation reads it as a copy; it goes with its copy.
inline constexpr const char* NamedExtension = ".named";

// A file's state: whether it is there, its size, time of last change and the digest of its bytes.
struct TFileState {
    bool Exists = false;
    uint64_t Size = 0;
    int64_t ModifiedNs = 0; // nanoseconds since 1970 (UTC)
    std::string Digest;     // SHA-256 of its bytes (hex); empty when it is not there
    bool operator==(const TFileState&) const = default;
};
// The state of the file at path as it is now (links followed: it is the engineer's file); a file
// that cannot be read counts as not there.
TFileState StateOfFile(const std::filesystem::path& path);
// Whether the file still holds what it held in the state noted (the bytes decide: a file written
// again with the same bytes is the same file).
bool SameFile(const TFileState& noted, const TFileState& now);

// How the project's file stands against the state the changes were made from.
enum class TFileSince {
    Unchanged, // it holds what it held, or no state was noted (a project never saved, an old copy)
    Changed,   // it holds other bytes (another program or a later start wrote it), or cannot be read
    Gone,      // nothing is under its name any more (deleted, moved or renamed)
};
// Noted: the state the changes were made from; now: the file's state now; present: whether
// anything is under its name now, read or not.
TFileSince FileSince(const TFileState& noted, const TFileState& now, bool present);

struct TRecoveryCopy {
    std::string Installation; // the program's folder of the start that wrote it
    std::string Token;        // that start's token
    std::string ProjectPath;  // the project's file (UTF-8, absolute); empty for a project never saved
    int64_t ChangedAt = 0;    // the last change, seconds since 1970 (UTC)
    std::string ProjectBytes; // the project as the store writes it
    std::string Host;         // the machine the start ran on (Proc::ThisMachine; a host name in
                              // earlier copies, none in copies of version 1)
    // The project's file as the changes found it (opened or last saved); not noted (Exists false,
    // no digest) for a project never saved and in copies of version 1.
    TFileState Base;
    // The copies whose changes this one took over (a restore), by token: they go once it is
    // written, and a start that finds one of them beside it removes it (none before version 3).
    std::vector<std::string> Took;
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
    Damaged,    // a copy of this format whose header or project's bytes do not read (cut, changed)
    Foreign,    // not a copy of a format this build reads (another file, a later version)
    Unreadable, // whole, but its project's bytes do not read as a project this build can open
};
// Reads a copy's bytes. ProjectLoads, when given, tells whether the project's bytes read as a
// project; a whole copy whose bytes do not is Unreadable. Whatever the state, the installation
// and the machine are filled in when their lines read (in a copy of a later version too, where they
// stand as this version writes them); the project's bytes only for a valid copy.
// A project path that is not absolute makes the copy Damaged.
TCopyState DecodeCopy(std::string_view bytes, TRecoveryCopy& copy,
                      const std::function<bool(std::string_view)>& projectLoads = {});

// An open descriptor, closed with its owner; a lock taken through it lasts as long.
class THandle {
public:
    THandle() = default;
    explicit THandle(int fd) : FFd(fd) {}
    THandle(THandle&& other) noexcept : FFd(other.Release()) {}
    THandle& operator=(THandle&& other) noexcept;
    THandle(const THandle&) = delete;
    THandle& operator=(const THandle&) = delete;
    ~THandle();
    int Fd() const { return FFd; }
    explicit operator bool() const { return FFd >= 0; }
    int Release() {
        const int fd = FFd;
        FFd = -1;
        return fd;
    }

private:
    int FFd = -1;
};

// Opens the recovery folder: a real folder (not a link) of this user, made when missing (its
// parents too) and Create; its mode made 0700 when it is laxer. An empty handle, with the reason,
// for anything else (a link, another's folder, a file in its place).
THandle OpenFolder(const std::filesystem::path& recoveryFolder, bool create, std::string& reason);

// Writes the copy as CopyPath(recoveryFolder, copy.Token) (0600, written whole under another name
// first), the folder made first. False, with the reason, when it cannot be written (a read-only
// or full folder, a file or a link where the folder should be) or when it would be larger than
// the store reads. Locked: the written copy's descriptor, locked, is handed over (it stays locked
// while the handle lives).
bool WriteCopy(const std::filesystem::path& recoveryFolder, const TRecoveryCopy& copy, std::string& reason,
               THandle* locked = nullptr);
// Removes the copy of that token; true when none is left.
bool RemoveCopy(const std::filesystem::path& recoveryFolder, std::string_view token);

// A copy found at the start, locked by this start while the handle lives.
struct TFoundCopy {
    std::filesystem::path File;
    TRecoveryCopy Copy;
    TFileState FileNow; // the project's file as it is now (not there for a project never saved)
    TFileSince ProjectFile = TFileSince::Unchanged; // the file against what the changes were made from
    bool OtherInstallation = false;                 // written by an installation that is no longer there
    THandle Lock;
};
struct TSetAsideCopy {
    std::filesystem::path File;    // the name it had
    std::filesystem::path NewName; // the name it has now
};
struct TCopiesFound {
    std::vector<TFoundCopy> Offered;     // ended starts' copies, newest change first
    std::vector<TSetAsideCopy> SetAside; // damaged copies of this installation, renamed to *.damaged
    // Copies of installations that are no longer there which this build cannot open (of a later
    // format, a project it cannot read, damaged), left as they are; each is found here once.
    std::vector<std::filesystem::path> NotOffered;
    // Copies of another machine's starts (written there, or named by another machine's start
    // file): never read as offerable, renamed or removed here; each is found here once.
    std::vector<std::filesystem::path> OtherMachine;
    // Copies of ended starts this start cannot lock (but for a start holding it) or read, and
    // damaged copies of this installation that could not be set aside, and why.
    struct TNotRead {
        std::filesystem::path File;
        std::string Reason;
    };
    std::vector<TNotRead> NotRead;
    int StaleRemoved = 0;     // copies whose file holds their bytes already: removed
    int TakenOverRemoved = 0; // copies another copy found took over: removed, the other offered
    int WritingRemoved = 0;   // what writes of ended starts left under a copy's first name: removed
};

// The copies to offer: those in the recovery folder that no start holds (Liveness tells it from
// the token; a copy another start has locked, running or offering it, is not read), written on
// this machine, by this installation or by one that is no longer there; a copy another copy found
// took over is removed (both hold its changes: offered once). A damaged copy of this installation
// is set aside; a stale one (its project's file holds its bytes) is removed. Left as they are:
// another machine's copies, another installation's, copies of a later format, copies whose project
// this build cannot read, and whatever does not read as a copy. Of these, the copies of an
// installation that is no longer there are found in NotOffered, and another machine's in
// OtherMachine, the first time (their mark made beside them); a mark whose copy is gone goes. What
// ended starts' writes left under a copy's first name goes. Nothing is followed or touched outside
// the folder; the folder itself must be a real one of the user.
TCopiesFound FindCopies(const std::filesystem::path& recoveryFolder, const std::string& installation,
                        const std::function<Proc::TStartLiveness(std::string_view token)>& liveness,
                        const std::function<bool(std::string_view)>& projectLoads = {});
// Removes a found copy (No was the answer), while it is still locked; true when it went.
bool RemoveFound(const std::filesystem::path& recoveryFolder, TFoundCopy& found);

// This start's copy: written at each change, held locked as long as the start runs, removed when
// the changes are saved or given up. Copies of ended starts whose changes this start took over
// stay (locked) until this start's own copy is written, and go with it.
class TOwnCopy {
public:
    TOwnCopy() = default;
    TOwnCopy(std::filesystem::path folder, std::string token);
    const std::string& Token() const { return FToken; }
    // Writes the copy (its token is set to this start's). False, with the reason, when it could not
    // be: the copy before stays, and so do the copies taken over. Replaced, when given, receives
    // the descriptor of the copy the new one replaced, whose closing frees that file's space.
    bool Write(TRecoveryCopy copy, std::string& reason, THandle* replaced = nullptr);
    // A descriptor of the written copy, closed on exec like every one of the copy's (a program
    // started meanwhile holds no lock of it), for a flush off the window's thread; none before a
    // write.
    THandle Written() const;
    // Removes this start's copy and the copies taken over.
    void Remove();
    // Holds the copy until this start's own is written (then removed).
    void TakeOver(TFoundCopy found);
    bool Holds() const { return static_cast<bool>(FOwn) || !FTaken.empty(); }

private:
    std::filesystem::path FFolder;
    std::string FToken;
    THandle FOwn;
    std::vector<TFoundCopy> FTaken;
};

} // namespace Recovery
