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
// a driver call), at most one open mark (a start is at a first call of the driver: a start that
// finds it ended there) and the digest cache. Its text is line based:
//   Quelvo OpenGL driver record 3
//   verdict <driver-key> <since> <starts> <how> <call>
//   strings <driver-key> <since> <the driver's strings>
//   open <driver-key> <since> <call>
//   cleared <driver-key> <since>
//   digest <device> <inode> <size> <modified-ns> <sha256> <path>
// Lines come in any order; of several verdict and cleared lines on one driver the newest counts
// (a verdict wins a tie, and of equal verdicts the later line), so a verdict line appended after
// the last line is read.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// ---------------------------------------------------------------------------------------------
// The driver's identity

// Whether a library of that file name belongs to the graphics driver (its dispatch, vendor,
// loader and driver libraries), rather than to the program or its toolkit.
bool IsDriverLibrary(std::string_view FileName);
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
    std::vector<std::string> Loaded;                              // driver libraries mapped into the process
    std::vector<std::string> LibraryFolders;                      // folders of the dispatch libraries
    std::vector<std::string> EglVendorFolders; // the EGL vendor files' folders unless chosen
    // This process: its selection variables, the driver libraries loaded now (else the C
    // library's) and their folders, the usual EGL vendor folders.
    static TGLDriverSources OfThisProcess();
};

// The files of the driver, each once, sorted: the loaded ones, the preloaded ones named with a
// folder, the GLVND vendor libraries (libGLX_*, libEGL_*) and gallium libraries in the library
// folders and those of LD_LIBRARY_PATH, every *.so in the DRI folders (LIBGL_DRIVERS_PATH, else
// dri/ in each library folder), the EGL vendor files (*.json in __EGL_VENDOR_LIBRARY_DIRS, else
// the sources' folders, and those __EGL_VENDOR_LIBRARY_FILENAMES names). Only regular files
// (a link counts as the file it leads to); none is loaded.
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
// The same for this process. Take it once, before the first context: the libraries a context
// loads are among the loaded ones only from then on.
TGLDriverIdentity DriverIdentityOfThisProcess(std::vector<TGLFileDigest>& Cache);

// ---------------------------------------------------------------------------------------------
// The record

// A driver ended a start (or starts) inside a call of its own.
struct TGLVerdict {
    std::string Driver;      // the driver's key
    std::int64_t Since = 0;  // unix seconds: the start that ended
    std::int32_t Starts = 0; // starts without OpenGL on this driver since
    std::string How;         // one token: crashed | stalled | ended
    std::string Call;        // one token: the driver call it ended in
    std::string Strings;     // the driver's strings where a context read them, else empty
    bool operator==(const TGLVerdict&) const = default;
};
// A start is at a first call of a driver (written before that call).
struct TGLOpenMark {
    std::string Driver;
    std::string Call;
    std::int64_t Since = 0;
    bool operator==(const TGLOpenMark&) const = default;
};
// A verdict taken back (the engineer's "try again", or a start that got through its first
// calls): it outweighs the verdicts on that driver up to Since in every file of the record.
struct TGLCleared {
    std::string Driver;
    std::int64_t Since = 0;
    bool operator==(const TGLCleared&) const = default;
};
struct TGLRecord {
    std::vector<TGLVerdict> Verdicts; // one per driver, newest first
    std::optional<TGLOpenMark> Open;
    std::vector<TGLCleared> Cleared;    // one per driver, newest first
    std::vector<TGLFileDigest> Digests; // the digest cache
    bool operator==(const TGLRecord&) const = default;
};

inline constexpr std::size_t kGLMaxVerdicts = 8; // verdicts (and cleared ones) kept, newest
inline constexpr std::int32_t kGLRetryAfterStarts = 10;
inline constexpr std::int64_t kGLRetryAfterSeconds = 30 * 24 * 3600;

std::string RecordText(const TGLRecord& Record);
// The record from a file's text; nullopt when it is not one (damaged, or of an earlier release).
// Several lines on one driver become the newest.
std::optional<TGLRecord> RecordFromText(std::string_view Text);
// The beginning of a verdict line on that driver: "verdict <key> <since> 0 "; a line ends with
// "<how> <call>\n". Appended to a record's text, it is that record with this verdict.
std::string VerdictLinePrefix(const std::string& Key, std::int64_t Since);
// Whether a call's or how's name can stand in a line: 1 to 64 of [A-Za-z0-9_.:-].
bool IsRecordToken(std::string_view Token);

// The records of several files as one: of the verdicts and cleared ones on a driver the newest
// counts, the newest open mark, the digests of all (the first file's first).
TGLRecord MergedRecords(const std::vector<TGLRecord>& Records);

// ---------------------------------------------------------------------------------------------
// The rules

enum class TGLDecision {
    Use,   // no verdict on this driver stands: OpenGL, guarded
    Retry, // the verdict on this driver has expired: one guarded start with OpenGL
    Off,   // a verdict on this driver stands: the start runs without OpenGL
};
// The record a start goes on from: an open mark became a verdict on its driver ("ended" in its
// call, since the mark), verdicts taken back dropped, the lists bounded (newest kept).
TGLRecord Settled(TGLRecord Record, std::int64_t Now);
// The newest verdict on that driver that stands (not taken back), in the settled record.
std::optional<TGLVerdict> VerdictOn(const TGLRecord& Record, const std::string& Driver);
// Off while a verdict on this driver stands, Retry once it has expired (after kGLRetryAfterStarts
// starts without OpenGL, or kGLRetryAfterSeconds, whichever comes first), Use otherwise. Decides on
// the settled record (an open mark counts as a verdict).
TGLDecision Decide(const TGLRecord& Record, const TGLDriverIdentity& Driver, std::int64_t Now);
// A start without OpenGL on that driver: its verdict counts one more start.
void CountStartWithoutOpenGL(TGLRecord& Record, const std::string& Driver);
// Takes the verdict on that driver back as of Now (and an open mark on it).
void RemoveVerdict(TGLRecord& Record, const std::string& Driver, std::int64_t Now);
// Adds the verdict, in place of one on the same driver; the list stays bounded.
void AddVerdict(TGLRecord& Record, TGLVerdict Verdict);

// ---------------------------------------------------------------------------------------------
// The record's files

// What reading the record's files found.
struct TGLRecordRead {
    TGLRecord Record;                    // the readable ones merged (MergedRecords)
    bool Found = false;                  // a file was there
    std::vector<std::string> Unreadable; // files whose text is no record (logged)
};

// What a fatal-signal handler needs to write the record with async-signal-safe calls only:
// open(Temporary, O_WRONLY|O_CREAT|O_EXCL|O_NOFOLLOW|O_CLOEXEC, 0600), write, fsync, close,
// rename(Temporary, File). The temporary's name is of the atomic save's form, so the next save
// of the record removes it when it was left behind.
struct TGLSignalWrite {
    std::string File;      // the record's file, final (no link)
    std::string Folder;    // its folder
    std::string Temporary; // a temporary name in the folder, chosen now
};

// The record's file, "OpenGLStart.guard" in the program's folder of the user's configuration
// folder, then of the user's cache folder and of the user's runtime folder. Only a regular file
// counts: a link, a folder, a pipe or a device at its place is neither read, written through nor
// removed. Reading reads every one (a verdict anywhere counts); writing writes the first folder
// where a write works, with the atomic save, and removes the record of later folders.
class TGLRecordFiles {
public:
    explicit TGLRecordFiles(std::vector<std::filesystem::path> Files) : FFiles(std::move(Files)) {}
    // The files in the given folders, each left out where its folder is empty.
    static std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& ConfigFolder,
                                                      const std::filesystem::path& CacheFolder = {},
                                                      const std::filesystem::path& RuntimeFolder = {});
    // The files of this user: the configuration folder given, $XDG_CACHE_HOME (else
    // $HOME/.cache) and $XDG_RUNTIME_DIR, each only when absolute.
    static std::vector<std::filesystem::path> FilesOfThisUser(const std::filesystem::path& ConfigFolder);
    const std::vector<std::filesystem::path>& Files() const { return FFiles; }

    // Every file's record, merged; files that are no record are named (and logged).
    TGLRecordRead ReadRecord() const;
    // The text of the first regular file there (at most 1 MiB); nullopt when there is none.
    std::optional<std::string> Read() const;
    // Writes the text (a full file or none) in the first folder where that works, making the
    // folder when missing, unless that file holds the text already; removes the record's files
    // in later folders. False when none could hold it (logged).
    bool Write(const std::string& Text) const;
    // The file the next Write goes to (the last written one, else the first folder where a
    // write can work), with a fresh temporary name; nullopt when no folder can hold it.
    std::optional<TGLSignalWrite> PrepareSignalWrite() const;

private:
    std::vector<std::filesystem::path> FFiles;
    mutable std::optional<std::size_t> FWrittenAt; // index of the file written last
};
