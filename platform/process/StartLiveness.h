#pragma once
// Whether a start of the program is still running, by construction: each start holds an
// exclusive lock on a file of its own ("<token>.<host>.live" in a folder of the user's) for its
// whole life, and the kernel releases that lock when the process ends, however it ends (a crash,
// a SIGKILL, an out-of-memory kill). Another start asks by trying the lock: no process ids, start
// times or boot ids, so another PID namespace (a sandbox, a container sharing the home), a second
// installation or a pid used again change nothing. Qt-free.
//
// Locks are the machine's: where a network home's locks are kept by each machine apart, another
// machine's running start holds no lock seen here. So the file names its machine (ThisMachine),
// and a start judges and removes the files of its own machine only; a token of another machine's
// file is Elsewhere. A file of an earlier release ("<token>.live", no machine, or
// "<token>.<host>.live", naming this machine's host name) is taken for this machine's: that release
// judged it by its lock alone as well.
//
// The file holds the start's note as well: a short text the start stores with a few writes (its
// first kStartNoteBytes bytes, whose blocks are written when the file is made, so a store never
// needs a free one), which the kernel keeps in the file however the process ends, and which other
// processes read at once. Nothing of it is mapped: a full or failing file system costs the note,
// never the process.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Proc {

enum class TStartLiveness {
    Running,   // its lock is held: the start runs (this process's own token included)
    Ended,     // its lock is free, or no file names it: the start has ended
    Elsewhere, // another machine's start: not this machine's to judge (neither running nor ended here)
};

// Whether a token can name a start: 32 lowercase hex digits.
bool IsStartToken(std::string_view Token);

// A new token of the kind a start is named by (32 hexadecimal digits from the system's random
// source), for what names this process where no folder holds its token.
std::string NewStartToken();

// This machine as it stands in the names of its start files, in its recovery copies and in the
// name of its driver record: what a new host name leaves as it is, the machine's id (the 32 hex
// digits of /etc/machine-id, else of /var/lib/dbus/machine-id) where the system has one, else its
// host name (1 to 64 of [A-Za-z0-9_.:-], others become '_'; "unknown" where the system names none).
const std::string& ThisMachine();
// The identity of a machine with those id files (the first that holds an id) and that host name.
std::string MachineIdentity(const std::vector<std::filesystem::path>& IdFiles, std::string_view HostName);
// This machine's host name as earlier releases put it in file names (cleaned as above): where it
// differs from ThisMachine, the files an earlier release wrote here bear it.
const std::string& ThisMachinesHostName();
// Whether a name in a file's name or a copy names this machine: its identity, or its host name as
// earlier releases named it (raw, or as a start file's name has it).
bool IsThisMachine(std::string_view Name);

// This process's token in Folder, made on the first call for that folder and held until the
// process ends (the file is locked through a descriptor that is closed on exec, so a program the
// start runs does not keep it alive). Empty when the folder cannot hold the file (read-only,
// full, missing and not creatable; WhyNoStartToken says why): the start then cannot be told apart
// from an ended one there. The files of ended starts in the folder are removed when the token is
// made (RemoveEndedStarts). Asked again, it first makes the file again where it no longer stands
// (KeepThisStartFiles).
std::string ThisStartToken(const std::filesystem::path& Folder);
// This process's files, made again under their tokens where they no longer stand: removed (a
// cleaner of old files, a reaper of temporary folders, the folder removed with them) or replaced
// under their names by another file. Else the start would be taken for ended by whoever asks (its
// open mark judged, its recovery copy offered). Each is made as the first time (locked before it
// has its name) with the note it held; the lock on the old one goes after. Cheap where nothing
// was removed (one look at the name); a start asks now and then (its watchdog), and asking for
// the token or the note asks too, as does a store that finds the file removed. Returns how many
// it made.
int KeepThisStartFiles();
// Why ThisStartToken made no token in Folder (the system's words, with the place); empty when it
// made one, or was not asked yet.
std::string WhyNoStartToken(const std::filesystem::path& Folder);

// Whether the start of that token in Folder is running. A token that names no file, or a file of
// this machine's that cannot be opened, is Ended; a token only another machine's file names, Elsewhere.
TStartLiveness LivenessOf(const std::filesystem::path& Folder, std::string_view Token);

// Removes this machine's files of ended starts in Folder (each only once its lock was had), and the
// files a start that died while it made its own left under their first name, but for those that
// hold a note (for whoever reads it to remove, by its token) and those whose tokens StillNamed returns
// true for (a record still naming them). Another machine's files stay. Returns how many went.
template <class F> int RemoveEndedStarts(const std::filesystem::path& Folder, F&& StillNamed);
// Removes this machine's file of the start of that token once it has ended, its note too.
int RemoveEndedStartFile(const std::filesystem::path& Folder, std::string_view Token);

// The note's place at the start of a start's file: the file is made at least this long.
struct TStartNoteArea {
    char Magic[8];          // kStartNoteMagic: anything else is no note
    std::uint32_t Sequence; // odd while a note is being stored
    std::uint32_t Length;   // of Text
    char Text[112];
};
inline constexpr std::size_t kStartNoteBytes = sizeof(TStartNoteArea);
inline constexpr std::size_t kStartNoteText = sizeof(TStartNoteArea::Text);
inline constexpr char kStartNoteMagic[8] = {'Q', 'n', 'o', 't', 'e', ' ', '1', '\n'};

// This start's note in a folder: stores go to its file, three writes each. Copies share the file,
// which stays open as long as the process (in a child made by fork, stores go nowhere).
class TStartNote {
public:
    struct TNoteFile;
    TStartNote() = default; // no note: stores go nowhere
    explicit operator bool() const { return FFile != nullptr; }
    // Text in place of the note (an empty one clears it; a text longer than kStartNoteText clears
    // it too, rather than leaving a part). Stores of several threads go one after the other; a
    // reader never takes a part of one. A store that cannot be written leaves no note. A store
    // looks whether its file was removed (the first, then one in a tenth of a second at most) and
    // makes it again (KeepThisStartFiles), with this note.
    void Store(std::string_view Text) const;

private:
    friend TStartNote ThisStartNote(const std::filesystem::path& Folder);
    explicit TStartNote(TNoteFile* File) : FFile(File) {}
    TNoteFile* FFile = nullptr;
};

// The note of this process's start in Folder, in the file of the token ThisStartToken made there
// (none before, where it made none, or where the file could not take the note's bytes). The note
// follows its file where it is made again (KeepThisStartFiles); where the new file cannot take the
// note's bytes, stores go nowhere from then on.
TStartNote ThisStartNote(const std::filesystem::path& Folder);
// The note this machine's start of that token left in Folder, running or ended: empty when there is
// none, when the file holds no note (another content, too short) or when the start was storing
// one as it ended.
std::string StartNoteOf(const std::filesystem::path& Folder, std::string_view Token);

// A file (Name in the folder of FolderFd, or AT_FDCWD; no link followed, a regular file) opened
// and locked as a file no running holder has: exclusively through a descriptor open for writing
// where it opens so (a file system that keeps flock as record locks, such as NFS, grants an
// exclusive lock only then), else shared, which no holder's exclusive lock lets through either.
// The descriptor (closed on exec) holds the lock; -1 where it was not had, Error saying why
// (EWOULDBLOCK: a holder has it).
struct TFreeFile {
    int Fd = -1;
    int Error = 0;
};
TFreeFile LockIfFree(int FolderFd, const char* Name);

// What a name in a starts folder is: a start's file (of this machine, of another, of an earlier
// release), the first name of one being made, or nothing of a start's.
struct TStartFileName {
    enum TKind { None, Live, Making } Kind = None;
    std::string Token;
    std::string Host; // empty: an earlier release's (no host)
};
TStartFileName ReadStartFileName(std::string_view Name);
// Removes the first name of a start's file whose start died while it made it (its lock free).
bool RemoveDeadMaking(const std::filesystem::path& Folder, const std::string& Name);

} // namespace Proc

template <class F> int Proc::RemoveEndedStarts(const std::filesystem::path& Folder, F&& StillNamed) {
    std::error_code error;
    int removed = 0;
    for (std::filesystem::directory_iterator it(Folder, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        const TStartFileName read = ReadStartFileName(name);
        if (read.Kind == TStartFileName::None || (!read.Host.empty() && !IsThisMachine(read.Host))) continue;
        if (read.Kind == TStartFileName::Making) {
            removed += RemoveDeadMaking(Folder, name) ? 1 : 0;
            continue;
        }
        if (!StartNoteOf(Folder, read.Token).empty() || StillNamed(std::string_view(read.Token))) continue;
        removed += RemoveEndedStartFile(Folder, read.Token);
    }
    return removed;
}
