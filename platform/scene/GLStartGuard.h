#pragma once
// The OpenGL start guard: what graphics drivers did to earlier starts, and the guard over every
// call into the driver in this one. Free of the window toolkit; for the window thread only,
// except where said.
//
// A graphics driver that fails in a call of its own takes the whole process down before any
// window could say why. Every call into the driver stands in a region (GLDriverCall.h), and the
// threads the driver starts in its calls are known (GLDriverThreads.h), so:
// - a fault of the driver's code, inside a region on the window thread or on one of the driver's
//   threads at any time, appends a verdict on this driver to the driver record (GLDriverRecord.h)
//   before the process ends as the signal asks; a fault of the program's or the toolkit's own
//   threads, or outside every region, is not the driver's, and neither is a signal that asks the
//   process to end: where the process ends of it (a fault, or a signal no handler installed
//   before takes), the record then says that this process's open mark is gone; a signal another
//   library's handler takes while the process goes on (a profiler's tick) leaves the mark;
// - while the first calls at places of the program run, and for a quiet time after the last one,
//   the record holds an open mark naming this start (its token) and the call, so that a driver
//   whose crash handler exits, a SIGKILL or a power loss at a first call is still caught (a mark
//   is judged only once its start has ended); the mark is written
//   on the calling thread before such a call (without waiting for the disk: the watchdog thread
//   syncs it) and goes once the quiet time has passed, or at a normal end; a later first call
//   renames it off the calling thread, and is named before the call in the start's note (in
//   memory its token's file shares: StartLiveness.h), which the judge of the mark reads;
// - the watchdog, a thread of the guard's, ends the process when one call has not returned for
//   the limit while the process ran (TGLRunTime), after writing the verdict; a write of the record
//   that fails is tried again after a growing wait (kGLRetryFirst doubling up to kGLRetryMost).
// Every write reads the record on disk under its lock and changes only this process's entries
// (its mark, its driver's verdict and count), so starts of one engineer never undo each other.
// A start that finds a verdict on its own driver runs without OpenGL; a verdict expires after
// some starts or days (one guarded retry), and the engineer can take it back.

#include "platform/scene/GLDriverRecord.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// The time one driver call ran, as the watchdog counts it: it looks every Tick while a call is open
// and adds what passed since its last look, but at most one Tick. Time the process was stopped or
// not scheduled therefore counts at most one Tick per look, however long and however often it
// was stopped. Qt-free and clock-free: the caller says how much time passed.
class TGLRunTime {
public:
    using TDuration = std::chrono::steady_clock::duration;
    TGLRunTime(TDuration Limit, TDuration Tick) : FLimit(Limit), FTick(Tick) {}
    // One look: Elapsed since the last one, the call in progress (nullptr: none) and how many
    // calls were entered so far. A call seen for the first time starts at zero. True when the
    // call has run for the limit.
    bool Look(TDuration Elapsed, const void* Call, std::uint64_t Entered);
    TDuration Ran() const { return FRan; }

private:
    TDuration FLimit, FTick;
    TDuration FRan{};
    const void* FCall = nullptr;
    std::uint64_t FEntered = 0;
};

// The first wait before a failed write of the record is tried again, and the longest.
inline constexpr std::chrono::milliseconds kGLRetryFirst{100};
inline constexpr std::chrono::milliseconds kGLRetryMost{10000};

class TGLStartGuard {
public:
    static constexpr int kStalledInDriver = 43;

    // Limit: how long one call may take; Quiet: how long after the last first call the open
    // mark goes.
    TGLStartGuard(TGLRecordFiles Files, std::chrono::milliseconds Limit,
                  std::chrono::milliseconds Quiet = std::chrono::seconds(2));
    // A normal end: the open mark goes (a verdict being retried with it), the watchdog stops,
    // the signals' earlier handlers come back.
    ~TGLStartGuard();
    TGLStartGuard(const TGLStartGuard&) = delete;
    TGLStartGuard& operator=(const TGLStartGuard&) = delete;

    // Reads the record, settles it (a start that ended at a first call left a verdict) and
    // decides for this process's driver (once; later calls answer the same).
    TGLDecision Decide();
    // The verdict on this driver that the decision rests on (Off, Retry); none for Use.
    const std::optional<TGLVerdict>& VerdictOnThisDriver() const { return FVerdict; }
    // The record's files whose text was no record (they are replaced at the next write).
    const std::vector<std::string>& UnreadableFiles() const { return FUnreadable; }
    const TGLDriverIdentity& Driver() const { return FDriver; }

    // A start without OpenGL on the verdict: counted in the record.
    void StartWithoutOpenGL();
    // The engineer takes the verdict on this driver back: the next start uses OpenGL, guarded.
    bool TryAgain();

    // Guards every call into the driver from now on, on the calling thread (the window thread):
    // the signal handlers, the watchdog.
    void Activate();
    bool Active() const { return FActive; }
    // A first call found no folder for the record: this start runs unguarded (logged).
    bool Unguarded() const { return FUnguarded.load(); }
    // Whether the open mark stands on disk now (any thread).
    bool MarkOnDisk() const { return FMarkOnDisk.load(); }
    // Whether the driver's threads are known in this process (logged at Activate when not).
    bool DriverThreadsSeen() const { return FThreadsSeen; }
    // The window toolkit failed on its own (no display, no platform): this process's open mark
    // goes. Then the process ends.
    void NotTheDriver();
    // The open mark goes when no first call is under way and none came for the quiet time (the
    // watchdog calls it; any thread).
    void Settle();

    // This start's token (StartLiveness.h; empty where its folder cannot hold one), and the last
    // number given to a verdict line of its (0: none): a withdrawn line names a verdict by it.
    const std::string& Token() const { return FToken; }
    std::uint64_t LastVerdictNumber() const { return FVerdictNumber.load(); }
    // The verdicts appended from signal handlers that the record may still hold (TGLSignalVerdicts).
    std::size_t SignalVerdictsHeld() const { return FAppend ? FAppend->Verdicts->Taken() : 0; }

    // The first call at a place (GLDriverCall.h), on the thread that makes it (any thread).
    void FirstCall(const char* Name);
    void FirstCallDone();

    // One look of the watchdog at the time Now: a stalled call ends the process; the mark is
    // synced, renamed or removed where due (a failed write waits before it is tried again); this
    // start's file is made again where it was removed (Proc::KeepThisStartFiles).
    // Returns when the next look is due. The watchdog's thread calls it; a test may call it
    // instead of Activate, to run the watchdog on a clock of its own.
    std::chrono::steady_clock::time_point Look(std::chrono::steady_clock::time_point Now);

private:
    static void OnSignal(int Signal, const siginfo_t* Info, const void* Context, bool Ending);
    static void OnReturned(int Signal);              // a fault's earlier handler returned
    static void OnSurvived(int Signal, long Thread); // a fault OnSignal told was run past: taken back
    static void OnAgain(int Signal);                 // a fault told came again at once: the process ends
    // A verdict that waited for a place (Waiting: its call), written now that its fault turns out
    // to end the process: in the last place (Counted), or uncounted where it ends at once.
    static void WriteWaitingVerdict(const char*& Waiting, bool& WriterTaken, std::uint64_t& Verdict,
                                    bool Counted);
    // Appends the verdict line of that number on the driver's fault in Call and says so; its
    // number, else 0 (and its place goes back). In a signal handler.
    std::uint64_t AppendVerdict(const char* Call, std::uint64_t Number);
    // The watchdog's write that drops the verdicts withdrawn and their withdrawn lines, and gives
    // their places back (FMutex not held): false when the write failed.
    bool DropWithdrawnVerdicts();
    static void SeeFaultsPast(); // faults handlers returned from whose thread ran on (the watchdog)
    [[noreturn]] void EndStalled(const char* Call);
    void Watch();
    // One write of this process's entries: the record on disk, changed (FMutex not held).
    TGLRecordUpdate Write(const std::function<void(TGLDriverRecord&)>& Change, bool Sync = true);
    // This process's mark goes: once quiet, or at the end whatever the time (FMutex not held).
    bool RemoveMark(bool AtTheEnd);
    // The mark names the first call in progress (the watchdog; FMutex not held): false when the
    // write failed.
    bool RenameMark();
    bool QuietLocked() const; // the mark may go (FMutex held)
    void Wake();              // the watchdog has a chore (FMutex held)
    std::int64_t Now() const;

    TGLRecordFiles FFiles;
    std::chrono::milliseconds FLimit, FQuiet;
    std::optional<TGLDecision> FDecision;
    std::optional<TGLVerdict> FVerdict;
    std::vector<std::string> FUnreadable;
    TGLDriverIdentity FDriver;
    std::string FToken;
    // Names this start's verdicts and their withdrawal: the token, or one of its own where no
    // folder holds a token (the start then runs unguarded, but a verdict it writes can be taken back).
    std::string FVerdictToken;
    std::atomic<std::uint64_t> FVerdictNumber{0}; // verdict lines this start wrote
    bool FActive = false;
    bool FThreadsSeen = false;

    // FWriteMutex: one write of the record at a time in this process (taken before FMutex, never
    // while holding it). FMutex: the state below, held briefly.
    std::mutex FWriteMutex;
    mutable std::mutex FMutex;
    std::condition_variable FWake;
    bool FStopping = false;
    bool FAttention = false; // a chore for the watchdog came since it last looked
    bool FRemoving = false;  // the mark is being removed
    int FFirstOpen = 0;
    std::chrono::steady_clock::time_point FLastFirst;
    std::atomic<const char*> FMarkedCall{nullptr}; // the call the mark on disk names
    std::atomic<const char*> FFirstCall{nullptr};  // the first call in progress (else the last)
    // Names the first call in progress (else the last) while the mark stands (FMutex held).
    Proc::TStartNote FNote;
    bool FSyncPending = false; // a mark written that the watchdog syncs
    // The watchdog: its count of the call's time, its last look, and when a failed write is tried
    // again (FRetryWait: how long it waited last; zero while writes work).
    TGLRunTime FRunTime;
    std::optional<std::chrono::steady_clock::time_point> FLastLook;
    std::chrono::steady_clock::time_point FRetryAt{};
    std::chrono::milliseconds FRetryWait{0};
    std::atomic<bool> FMarkOnDisk{false};
    std::atomic<bool> FUnguarded{false};
    std::optional<TGLSignalAppend> FAppend; // what a signal handler writes with: prepared ahead
    std::thread FWatchdog;
};

// The guard of this process (none: nothing is guarded).
void InstallGLStartGuard(TGLStartGuard* Guard);
TGLStartGuard* InstalledGLStartGuard();

// For tests: a hook on the place of this process's writer of the record (none by default). It is
// called inside the guard's writes for Decide, StartWithoutOpenGL and TryAgain, once the record
// is read, with the place held (Held); and by a signal handler's append that finds the place held
// by another thread, before it waits for it (AppendWaits: in the handler, so the hook must be
// safe there).
// Drops: called by the watchdog before its write that drops the verdicts withdrawn (on its own
// thread, holding nothing).
enum class TGLWriterPlace { Held, AppendWaits, Drops };
using TGLWriterHook = void (*)(TGLWriterPlace);
void SetGLWriterHook(TGLWriterHook Hook);
// For tests: the thread (its kernel id) that holds the place of this process's writer of the
// record now; 0: none. Safe in a signal handler.
long GLWriterPlaceHolder();

// Whether a signal handler that wrote to the record keeps the place of this process's writer once
// the guard's part of it is done, so that every later write of another thread waits: while the
// process ends (Ending), lest a write of another thread (the watchdog naming the call anew, a
// write that waited) come after the handler's line and replace the file without it; and for a
// fault, until the handler installed before returns or leaves it (the process may go on then).
// Another signal's handler installed before may keep the process going: the place goes back.
bool GLWriterPlaceKept(bool Fault, bool Ending);
