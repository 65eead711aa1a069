#pragma once
// The graphics driver record: which driver this process runs on, and what drivers did to earlier
// starts. Free of the window toolkit.
//
// The identity of a driver is read without making a context: the environment variables that
// choose the driver, normalised (one display written two ways, a new display number of the same
// kind, a search path in another order are the same), and the content digests of the driver's
// files: the driver libraries loaded now, the preloaded files, and the vendor and DRI files the
// loader can load, found without loading them. Identical bytes reinstalled are the same driver,
// other bytes another. Digests are cached in the record by the file's place, size and time, so a
// start hashes only files that changed.
//
// The record holds a short list of verdicts, one per driver (a start on that driver ended inside
// a driver call), the open marks of the starts now at a first call of their driver (one per start,
// named by its token: StartLiveness.h), the closed lines of starts whose marks went, the digest
// cache, and the lines this release does not understand. Its text is line based:
//   Quelvo OpenGL driver record 4
//   verdict <driver-key> <since> <starts> <how> <call> [<token> <number>]
//   strings <driver-key> <since> <the driver's strings>
//   open <driver-key> <since> <call> <token>
//   closed <token>
//   withdrawn <token> <number>
//   cleared <driver-key> <since>
//   digest <device> <inode> <size> <modified-ns> <sha256> <path>
// Lines come in any order; of several verdict lines on one driver the newest counts (of two since
// the same start the one that counted more starts, else the later line), so a verdict line
// appended after the last line is read. A cleared line takes back the verdicts on its driver
// that are older than it (a verdict wins a tie), in any file of the record. A line of another
// kind, or one of a known kind that does not read, is kept as it stands (up to
// kGLMaxKeptLineBytes) and written back: a later release's record is read for what this one
// knows, and one damaged line costs that line only.
//
// Each host has a record of its own (its name in the file's name), so that a network home shared
// by two machines never judges the marks of the other's starts. The record an earlier release
// wrote ("OpenGLStart.guard", one for all hosts) is read for its verdicts and cleared lines only,
// and never written.
//
// Every process of the engineer shares the record (two installations, two machines with one
// network home): a write reads the files under a lock, changes what the process changes and
// writes the result, so that no process undoes what another wrote.

#include "platform/process/StartLiveness.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// ---------------------------------------------------------------------------------------------
// The driver's identity

// Whether a library of that file name belongs to the graphics driver (its dispatch, vendor,
// loader and driver libraries, GLU, and the Vulkan loader and Mesa's Vulkan drivers an OpenGL
// driver may run on), rather than to the program or its toolkit.
bool IsDriverLibrary(std::string_view FileName);
// The Vulkan drivers the Vulkan loader loads, as their manifests name them (library_path): a path
// (one relative to its manifest made absolute) or a file name the loader searches for. The
// manifests are those VK_DRIVER_FILES or VK_ICD_FILENAMES name, else the icd.d folders of the
// configuration and data folders (XDG_CONFIG_DIRS, /etc, XDG_DATA_HOME or HOME, XDG_DATA_DIRS),
// and those VK_ADD_DRIVER_FILES names.
std::vector<std::string>
VulkanDriverLibraries(const std::vector<std::pair<std::string, std::string>>& Environment);
// The environment variables that choose the driver or how it is reached.
const std::vector<const char*>& DriverSelectionVariables();
// The selection variables that are set (and not empty) among Environment, in the order of
// DriverSelectionVariables, each value normalised: DISPLAY as the kind of display (a local one,
// or one over the network on a named host, whatever its number and screen), WAYLAND_DISPLAY as
// set, path lists as their sorted set of entries; other values as they are.
std::vector<std::pair<std::string, std::string>>
NormalisedSelection(const std::vector<std::pair<std::string, std::string>>& Environment);

// A file's content digest as cached, for the place, size and time the file had.
struct TGLFileDigest {
    std::string Path;
    std::uint64_t Device = 0, Inode = 0, Size = 0;
    std::int64_t ModifiedNs = 0;
    std::string Digest; // SHA-256, hex
    bool operator==(const TGLFileDigest&) const = default;
};

// Where the driver's files are looked for.
struct TGLDriverSources {
    std::vector<std::pair<std::string, std::string>> Environment; // variable, value (as set)
    std::vector<std::string> Loaded;                              // libraries mapped into the process
    std::vector<std::string> LibraryFolders;                      // where the loader finds them
    std::vector<std::string> EglVendorFolders; // the EGL vendor files' folders unless chosen
    // This process: its selection variables, the dispatch, vendor and preloaded libraries loaded
    // now, their folders and the C library's, the usual EGL vendor folders.
    static TGLDriverSources OfThisProcess();
};

// The files of the driver, each once, sorted: the loaded dispatch, vendor and GLU libraries and the
// preloaded ones, the dispatch, vendor (libGLX_*, libEGL_*), GLU and gallium libraries in the library
// folders and those of LD_LIBRARY_PATH, every *.so in the DRI folders (LIBGL_DRIVERS_PATH, else
// dri/ in each library folder), the EGL vendor files (*.json in __EGL_VENDOR_LIBRARY_DIRS, else
// the sources' folders, and those __EGL_VENDOR_LIBRARY_FILENAMES names). Only regular files
// (a link counts as the file it leads to); none is loaded. What only a context loads (the shader
// compiler, drm) is not among them: the files are the same before and after the first context.
std::vector<std::string> DriverFiles(const TGLDriverSources& Sources);

struct TGLDriverIdentity {
    std::string Key;  // hex; equal keys = the same driver
    std::string Text; // for the log: the selection and the files with their digests
    bool operator==(const TGLDriverIdentity&) const = default;
};
// The identity of the driver the sources describe. Cache holds the digests known (the record's);
// it is replaced by the digests of the files found now. A file is hashed only when the cache has
// no entry for its path, device, inode, size and time, and a file reached by several names
// (hard or symbolic links) once. A file that cannot be read counts by its name.
TGLDriverIdentity DriverIdentity(const TGLDriverSources& Sources, std::vector<TGLFileDigest>& Cache);
// The same for this process (the same before and after its first context).
TGLDriverIdentity DriverIdentityOfThisProcess(std::vector<TGLFileDigest>& Cache);

// ---------------------------------------------------------------------------------------------
// The record

// Whether the start of a token is running (TGLRecordFiles::StartStateOf): only a mark whose start
// is Ended is judged.
using TGLLivenessCheck = std::function<Proc::TStartLiveness(std::string_view Token)>;
// The note an ended start left (Proc::StartNoteOf in the record's starts folders): the first call
// it was in last, stored before that call; empty where it left none.
using TGLNoteRead = std::function<std::string(std::string_view Token)>;

// A driver ended a start (or starts) inside a call of its own.
struct TGLVerdict {
    std::string Driver;      // the driver's key
    std::int64_t Since = 0;  // unix seconds: the start that ended
    std::int32_t Starts = 0; // starts without OpenGL on this driver since
    std::string How;         // one token: crashed | stalled | ended
    std::string Call;        // one token: the driver call it ended in
    std::string Strings;     // the driver's strings where a context read them, else empty
    std::string Token;       // the start that wrote it from a signal handler, with its number
    std::uint64_t Number = 0;
    bool operator==(const TGLVerdict&) const = default;
};
// A start is at a first call of a driver (written before that call), named by its token.
struct TGLOpenMark {
    std::string Driver;
    std::string Call;
    std::int64_t Since = 0;
    std::string Token;
    bool operator==(const TGLOpenMark&) const = default;
};
// A verdict taken back (the engineer's "try again", or a start that got through its first
// calls): it outweighs the verdicts on that driver up to Since in every file of the record.
struct TGLCleared {
    std::string Driver;
    std::int64_t Since = 0;
    bool operator==(const TGLCleared&) const = default;
};
// The start of that token removed its mark, or ended without the driver's fault: its marks are
// not judged, whichever file still holds them.
struct TGLClosed {
    std::string Token;
    bool operator==(const TGLClosed&) const = default;
};
// The verdict line of that start's token and number is taken back (written for a fault the
// process went on after).
struct TGLWithdrawn {
    std::string Token;
    std::uint64_t Number = 0;
    bool operator==(const TGLWithdrawn&) const = default;
};
struct TGLDriverRecord {
    std::vector<TGLVerdict> Verdicts;    // one per driver, newest first
    std::vector<TGLOpenMark> Open;       // one per start
    std::vector<TGLCleared> Cleared;     // one per driver, newest first
    std::vector<TGLClosed> Closed;       // kept while a mark of their start is read
    std::vector<TGLFileDigest> Digests;  // the digest cache
    std::vector<TGLWithdrawn> Withdrawn; // kept while a verdict they take back is read
    // Lines this release does not understand (another release's, damaged ones), each once, as
    // they stand: written back after the known lines.
    std::vector<std::string> Kept;
    bool operator==(const TGLDriverRecord&) const = default;
};

inline constexpr std::size_t kGLMaxVerdicts = 8; // verdicts (and cleared ones) kept, newest
inline constexpr std::size_t kGLMaxMarks = 64;   // open marks kept, newest
inline constexpr std::size_t kGLMaxKeptLines = 64;
inline constexpr std::size_t kGLMaxKeptLineBytes = 512; // a longer line is not kept
inline constexpr std::int32_t kGLRetryAfterStarts = 10;
inline constexpr std::int64_t kGLRetryAfterSeconds = 30 * 24 * 3600;

std::string RecordText(const TGLDriverRecord& Record);
// The record from a file's text; nullopt when it is none: its first line is not a heading
// "Quelvo OpenGL driver record <number>" of this release or a later one. Several lines on one
// driver (or process) become the newest; lines that do not read are kept (RecordText).
std::optional<TGLDriverRecord> RecordFromText(std::string_view Text);
// Whether a call's or how's name can stand in a line: 1 to 64 of [A-Za-z0-9_.:-].
bool IsRecordToken(std::string_view Token);
// Lines made without allocating (safe in a signal handler), into the caller's buffer: the length
// written including the final '\n'; 0 when the line does not fit or a field cannot stand in one
// (the driver no key, how not one of crashed | stalled | ended, the call or the token no token, a
// negative time).
// "verdict <driver> <since> 0 <how> <call> <token> <number>\n": Number counts the verdicts this
// start wrote (its token), so that a withdrawn line can name this one; without a token (empty),
// "verdict <driver> <since> 0 <how> <call>\n".
std::size_t VerdictLineInto(char* Buffer, std::size_t Size, std::string_view Driver, std::int64_t Since,
                            std::string_view How, std::string_view Call, std::string_view Token,
                            std::uint64_t Number);
// "withdrawn <token> <number>\n": takes back the verdict line of that token and number, whichever
// file of the record holds it (the process went on after the fault it was written for).
std::size_t WithdrawnLineInto(char* Buffer, std::size_t Size, std::string_view Token, std::uint64_t Number);
// "closed <token>\n"
std::size_t ClosedLineInto(char* Buffer, std::size_t Size, std::string_view Token);

// The records of several files as one: of the verdicts and cleared ones on a driver the newest
// counts, of the marks of a start the newest, the closed, withdrawn, digest and kept lines of all
// (the first file's first).
TGLDriverRecord MergedRecords(const std::vector<TGLDriverRecord>& Records);

// ---------------------------------------------------------------------------------------------
// The rules

enum class TGLDecision {
    Use,   // no verdict on this driver stands: OpenGL, guarded
    Retry, // the verdict on this driver has expired: one guarded start with OpenGL
    Off,   // a verdict on this driver stands: the start runs without OpenGL
};
// The record a start goes on from. The marks of a start whose closed line is read go; a mark of a
// start that has not Ended (Liveness: running, or another host's) stays; any other becomes a
// verdict on its driver ("ended" in the call its start's note names, else in the mark's call,
// since the mark; a verdict written since the same second wins: it names the call that was
// running). Verdicts taken back go (a newer
// cleared line on their driver, a withdrawn line of their start and number); closed and
// withdrawn lines go once nothing they take back is read; the lists are bounded (newest kept).
// A note that is no call's name (no record token) counts as none.
TGLDriverRecord Settled(TGLDriverRecord Record, const TGLLivenessCheck& Liveness,
                        const TGLNoteRead& Note = {});
// The newest verdict on that driver that stands (not taken back), in the settled record.
std::optional<TGLVerdict> VerdictOn(const TGLDriverRecord& Record, const std::string& Driver);
// Off while a verdict on this driver stands, Retry once it has expired (after kGLRetryAfterStarts
// starts without OpenGL, or kGLRetryAfterSeconds, whichever comes first), Use otherwise. Decides on
// the settled record: a mark of a process that ended counts as a verdict, a mark kept counts as
// nothing.
TGLDecision Decide(const TGLDriverRecord& Record, const TGLDriverIdentity& Driver, std::int64_t Now,
                   const TGLLivenessCheck& Liveness);
// A start without OpenGL on that driver: its verdict counts one more start.
void CountStartWithoutOpenGL(TGLDriverRecord& Record, const std::string& Driver);
// Takes the verdict on that driver back as of Now (and the marks on it older than Now).
void RemoveVerdict(TGLDriverRecord& Record, const std::string& Driver, std::int64_t Now);
// Adds the verdict, in place of one on the same driver; the list stays bounded.
void AddVerdict(TGLDriverRecord& Record, TGLVerdict Verdict);
// Puts the mark in place of the marks of its start (and of its closed line).
void SetMark(TGLDriverRecord& Record, TGLOpenMark Mark);
// Removes the marks of the start and says so in a closed line, for a file that still holds one.
void RemoveMark(TGLDriverRecord& Record, const std::string& Token);

// ---------------------------------------------------------------------------------------------
// The record's files

// What reading the record's files found.
struct TGLRecordRead {
    TGLDriverRecord Record;              // the readable ones merged (MergedRecords)
    bool Found = false;                  // a file was there
    std::vector<std::string> Unreadable; // files whose text is no record (logged)
};

// What Update did.
struct TGLRecordUpdate {
    TGLDriverRecord Record;              // the record as it now stands (as written)
    bool Written = false;                // a file holds it (written now, or holding it already)
    std::vector<std::string> Unreadable; // files whose text was no record (logged; replaced)
};

// The verdict lines a process appended from signal handlers that the record may still hold, at
// most kGLMaxSignalVerdicts: a fault the process goes on after (a handler recovered from it) may
// come again and again, each appending its verdict and the line that takes it back. A verdict
// stands once its line is appended, and is withdrawn once the line taking it back is; the
// watchdog's write of the record then drops both lines (Update), and its place goes back. Only
// while faults come faster than that does the bound hold verdicts back, and then the last place
// is kept for a fault the process does not go on after (its handler handed it on). A closed line
// (once per mark, which a write of the record replaces) and the last line of a process that ends
// at once are not counted: they are bounded by what they follow.
inline constexpr std::size_t kGLMaxSignalVerdicts = 8;
class TGLSignalVerdicts {
public:
    // A place for the verdict line of that number, taken if one is free among the first
    // kGLMaxSignalVerdicts - 1, or among all of them for the Last. Safe in a signal handler.
    bool Take(std::uint64_t Number, bool Last);
    // The verdict's line is taken back by a line appended now. Safe in a signal handler.
    void MarkWithdrawn(std::uint64_t Number);
    // The verdict's place is free again: its line was not written, or the record holds neither
    // it nor its withdrawal any more. Safe in a signal handler.
    void GiveBack(std::uint64_t Number);
    // The numbers of the verdicts withdrawn, and how many places are taken.
    std::vector<std::uint64_t> Withdrawn() const;
    std::size_t Taken() const;

private:
    enum : int { kFree, kFilling, kStanding, kWithdrawn };
    struct TPlace {
        std::atomic<int> State{kFree};
        std::atomic<std::uint64_t> Number{0};
    };
    TPlace FPlaces[kGLMaxSignalVerdicts];
};

// What appending a line to the record from a signal handler needs, prepared ahead: the lock's
// descriptor (a description of its own, so that it excludes this process's other threads too),
// the record's files at their resolved places, the heading, temporary names for a file made new.
struct TGLSignalAppend {
    struct TFile {
        std::string File;                     // the record's file (its folder resolved where it exists)
        std::string Folder;                   // its folder
        std::vector<std::string> Temporaries; // names of the atomic save's form in the folder
    };
    std::vector<TFile> Files;              // in the record's order
    std::string Heading;                   // the first line of a record made new, with its '\n'
    int LockFd = -1;                       // -1: no lock could be opened
    std::shared_ptr<const void> LockOwner; // closes LockFd once the last copy goes
    // The verdicts appended from signal handlers, shared by the copies.
    std::shared_ptr<TGLSignalVerdicts> Verdicts = std::make_shared<TGLSignalVerdicts>();
};

// The record's file, "OpenGLStart.<host>.guard" in the program's folder of the user's
// configuration folder, then of the user's cache folder and of the user's runtime folder (beside
// each, an earlier release's "OpenGLStart.guard" is read for its verdicts). Only a regular file
// counts: a link, a folder, a pipe or a device at its place is neither read, written through nor
// removed. Reading reads every one (a verdict anywhere counts); writing writes the first folder
// where a write works, with the atomic save, and removes the record of later folders.
//
// Every write is made under a lock (flock on "<the record's name>.lock" beside the record, in the
// first of its folders where that file can be opened), shared by every process of the user and
// by the signal-time append; a lock that is not had within about 2 s is gone on without (logged).
// Copies of an object share its lock and what it wrote last; Update may be called from any
// thread.
class TGLRecordFiles {
public:
    explicit TGLRecordFiles(std::vector<std::filesystem::path> Files);
    // The files of Host (this machine's unless given: Proc::ThisMachine) in the given folders, each left
    // out where its folder is empty.
    static std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& ConfigFolder,
                                                      const std::filesystem::path& CacheFolder = {},
                                                      const std::filesystem::path& RuntimeFolder = {},
                                                      const std::string& Host = {});
    // The files of this user: the configuration folder given, $XDG_CACHE_HOME (else
    // $HOME/.cache) and $XDG_RUNTIME_DIR, each only when absolute.
    static std::vector<std::filesystem::path> FilesOfThisUser(const std::filesystem::path& ConfigFolder);
    const std::vector<std::filesystem::path>& Files() const { return FFiles; }
    // Where the starts hold their tokens (StartLiveness.h): "starts" beside the first file; beside
    // each file, where a start finds no place in the earlier folders. A mark's start runs while
    // its token's lock is held in any of them.
    std::filesystem::path StartsFolder() const;
    std::vector<std::filesystem::path> StartsFolders() const;
    // This start's token: in the first of StartsFolders that can hold one (empty: none can, and
    // WhyNoToken says why, folder by folder).
    std::string StartToken() const;
    std::string WhyNoToken() const;
    // Whether the start of a token runs: Running where its lock is held in any starts folder, else
    // Elsewhere where only another host's file names it (never judged here), else Ended.
    Proc::TStartLiveness StartStateOf(std::string_view Token) const;
    // This start's note, in its token's file (none where it has no token), and the note the start
    // of a token left (the first of its files that holds one).
    Proc::TStartNote StartNote() const;
    std::string NoteOf(std::string_view Token) const;

    // Every file's record, merged, not settled; files that are no record are named (and logged).
    // Read-only: takes no lock.
    TGLRecordRead ReadRecord() const;

    // Under the lock: reads every file, merges and settles them, applies Change (may be empty) and
    // writes the result (unless the file holds that text already) in the first folder where a
    // write works, removing the record of later folders. A mark is judged only when its start's
    // token says it ended (StartStateOf), with its note (NoteOf); once the record that judged it is
    // written and no other file holds the mark, the start's files go. A verdict taken back by a
    // withdrawn line goes with that line (the line stays only where a file not written holds the
    // verdict). Sync: the file is synced
    // before it is renamed into place, and its folder after; without, it is renamed into place
    // unsynced (SyncLastWrite later).
    TGLRecordUpdate Update(const std::function<void(TGLDriverRecord&)>& Change, bool Sync = true);
    // Syncs the file Update wrote last, and its folder. Any thread, also while Update runs.
    void SyncLastWrite() const;

    // For AppendInSignal (the first folder of the record made where missing; the places of folders
    // that are not there yet are looked at as they are named): nullopt when no folder of the record
    // can be reached.
    std::optional<TGLSignalAppend> PrepareSignalAppend() const;

private:
    struct TState;
    std::vector<std::filesystem::path> FFiles;
    std::shared_ptr<TState> FState;
};

// Appends Line (one whole line, with its '\n') to the record, with calls safe in a signal
// handler and no allocation: under the lock (waited for about 1 s at most, then gone on without),
// to the first record file that exists as a record and can take it, synced; where none does, a
// record with the heading and the line is made at the first free place that can hold it (with
// the atomic save). False when the line was written nowhere.
bool AppendInSignal(const TGLSignalAppend& Prepared, std::string_view Line);
