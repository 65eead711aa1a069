#pragma once
// The OpenGL start guard: what the graphics driver did to earlier starts, and the guard over its
// first uses in this one. Free of the window toolkit.
//
// A graphics driver that fails while it makes a context, or at a first use of one, takes the whole
// process down before any window could say why. Each such first use is a span: making the start's
// contexts, a view's first frame, a picture buffer's first use. While a span is open, the driver
// record (a small file) says so, names the open spans and the driver's identity; a span that stalls
// while it can make progress is ended by the watchdog after a limit. A start that finds the record
// open found the verdict of a start that ended inside a span: while the driver is the same one,
// starts run without OpenGL; once it has changed (another driver library, another driver chosen in
// the environment), the next start uses OpenGL again, guarded anew. So a driver that fails at the
// same first use at every start costs one start, whichever first use it is.
//
// Only driver work is guarded: the rest of a start (the installation check, opening a project)
// is outside every span, and a failure of the window toolkit itself (no display) closes the span
// it happens in (TGLStartGuard::NotTheDriver).

#include "platform/scene/GLDriverRecord.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

// The guarded first uses of the driver.
enum class TGLSpan {
    Contexts,     // the start's first contexts (the toolkit's shared one and the probe's)
    DrawingFrame, // a view's first frame: its context, its frame buffers, its paint and read back
    Picture,      // a picture buffer's first use: made ahead a step at a time, or its first picture
};
inline constexpr int kGLSpanCount = 3;
// The span as the log and the record name it ("while ..."), and back (nullopt: no span's name).
const char* GLSpanText(TGLSpan Span);
const char* GLSpanName(TGLSpan Span);
std::optional<TGLSpan> GLSpanNamed(std::string_view Name);

// A driver library file as found on disk.
struct TGLDriverFile {
    std::string Path;
    std::uint64_t Device = 0, Inode = 0, Size = 0;
    std::int64_t ModifiedNs = 0;
    bool operator==(const TGLDriverFile&) const = default;
};
// The file at the path as it is now; nullopt where it is not a regular file.
std::optional<TGLDriverFile> DriverFileNow(const std::string& Path);
// Which driver a process runs on, as far as it can be read without making a context: the
// selection variables that are set, and the driver library files with their size, time and
// place on disk; the driver's own strings where a context has read them (for the log only).
struct TGLDriverFileSet {
    std::vector<std::pair<std::string, std::string>> Environment; // in the order of the variables
    std::vector<TGLDriverFile> Files;                             // by path, each once
    std::string Strings; // "vendor | renderer | version"; empty when not read
    // This process: the selection variables, the driver libraries loaded now, the files the
    // preload variable names, and the files of Also as they are now (each left out where missing).
    static TGLDriverFileSet OfThisProcess(const std::vector<std::string>& Also = {});
};
// Whether a start that reads Now (OfThisProcess with the record's files as Also) runs on the
// driver the record was written on: the same selection, and the same files, none added or changed.
bool SameDriver(const TGLDriverFileSet& Recorded, const TGLDriverFileSet& Now);

// The driver record's contents: the spans open when it was written (none: the start that wrote
// it was past them, or ended normally) and the driver.
struct TGLDriverRecord {
    std::vector<TGLSpan> OpenSpans;
    TGLDriverFileSet Driver;
};
std::string GuardRecordText(const TGLDriverRecord& Record);
// The record from a file's text; nullopt when it is not one (damaged, or of an earlier release).
std::optional<TGLDriverRecord> GuardRecordFromText(std::string_view Text);

// What a start found in the record.
enum class TGLStartVerdict {
    None,        // no record, or one with no span open: the driver has ended no start
    ThisDriver,  // a start ended inside a span on the driver this start runs on
    OtherDriver, // a start ended inside a span, on a driver that has changed since
    Unreadable,  // a record that cannot be read (damaged, or of an earlier release)
};

// The guard of this start: the record, the spans and the watchdog.
//
// States of the whole: Idle (not guarding: the start uses no OpenGL, or has not begun), Clear
// (guarding, no span open, the record says so), Open (a span open, the record stands open) and
// Unguarded (a span open, but no folder could hold the record). Each span counts how often it is
// open; every open span is work of the driver's that runs on its own, so it is watched. The
// watchdog is a thread of its own that runs while a span is open: when the limit passes with no
// span opening or closing, it writes which span
// stalled to standard error (the failure log) and ends the process with kStalledInDriver, leaving
// the record open.
class TGLStartGuard {
public:
    enum class TState { Idle, Clear, Open, Unguarded };
    static constexpr int kStalledInDriver = 43;

    TGLStartGuard(TGLRecordFiles Files, std::chrono::milliseconds Limit);
    // A normal end: open spans close (the record says no span is open), the watchdog stops.
    ~TGLStartGuard();
    TGLStartGuard(const TGLStartGuard&) = delete;
    TGLStartGuard& operator=(const TGLStartGuard&) = delete;

    // Reads the record and judges it against this process's driver (once; later calls return the
    // same). The record read stays for what follows.
    TGLStartVerdict Verdict();
    // The spans that were open when the driver ended a start, as the record names them ("" when
    // unknown), and its driver strings.
    std::string VerdictSpans() const;
    std::string VerdictStrings() const;
    // A start that runs without OpenGL on this verdict: an unreadable record becomes one of this
    // driver, so that a later change of the driver is seen.
    void KeepVerdict();

    // Guards this start's first uses from now on (the start uses OpenGL).
    void Activate();
    TState State() const;
    // Opens a span: the record is written open (false when no folder could hold it; the span
    // opens all the same). Idle: nothing.
    bool Begin(TGLSpan Span);
    // Closes one opening of the span: the record names the spans still open, or none.
    void End(TGLSpan Span);
    // The driver's strings, read by a context; written with the record from now on.
    void DriverStrings(std::string Strings);
    // The window toolkit failed on its own (no display, no platform): the spans open now were
    // not the driver's; they close and the record is cleared. Then the process ends.
    void NotTheDriver();

    int OpenCount(TGLSpan Span) const;
    bool Watched() const;

private:
    void WriteRecord(bool open);
    void Watch(); // the watchdog thread's loop
    void ArmOrDisarm(std::unique_lock<std::mutex>& lock);
    bool WatchedLocked() const;
    std::optional<TGLSpan> WatchedSpanLocked() const;

    TGLRecordFiles FFiles;
    std::chrono::milliseconds FLimit;
    std::optional<TGLStartVerdict> FVerdict;
    std::optional<TGLDriverRecord> FFound;
    bool FActive = false;
    bool FUnguarded = false;
    std::string FStrings;
    std::vector<std::string> FKnownFiles; // driver files of the record found or written
    std::optional<std::string> FWritten;  // the record this start wrote last

    mutable std::mutex FMutex;
    std::condition_variable FWake;
    int FOpen[kGLSpanCount] = {0, 0, 0};
    std::optional<std::chrono::steady_clock::time_point> FDeadline;
    bool FStopping = false;
    std::thread FWatchdog;
};

// The guard of this process that the spans open and close (none: nothing is guarded).
void InstallGLStartGuard(TGLStartGuard* Guard);
TGLStartGuard* InstalledGLStartGuard();
// A span of this process's guard for the lifetime of the object (nothing without a guard).
class TGLGuardedSpan {
public:
    explicit TGLGuardedSpan(TGLSpan Span);
    ~TGLGuardedSpan();
    TGLGuardedSpan(const TGLGuardedSpan&) = delete;
    TGLGuardedSpan& operator=(const TGLGuardedSpan&) = delete;

private:
    TGLSpan FSpan;
    TGLStartGuard* FGuard;
};
