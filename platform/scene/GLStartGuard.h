#pragma once
// The OpenGL start guard: what graphics drivers did to earlier starts, and the guard over every
// call into the driver in this one. Free of the window toolkit; for the window thread only,
// except where said.
//
// A graphics driver that fails in a call of its own takes the whole process down before any
// window could say why. Every call into the driver stands in a region (GLDriverCall.h), so:
// - a fault inside a region (a crash of the driver) writes a verdict on this driver into the
//   driver record (GLDriverRecord.h) before the process ends as the signal asks; a fault outside
//   every region is not the driver's, and neither is a signal that asks the process to end
//   (SIGTERM, SIGINT, SIGHUP, SIGQUIT): the record is put back as it stood before;
// - before the first call at each place of the program, the record stands with an open mark on
//   this driver, so that a driver whose crash handler exits, a SIGKILL or a power loss at a first
//   call is still caught; the mark goes once no new place has called for a while;
// - the watchdog, a thread of the guard's, ends the process when one call has not returned for
//   the limit, after writing the verdict.
// A start that finds a verdict on its own driver runs without OpenGL; a verdict on another driver
// counts for that one only; a verdict expires after some starts or days (one guarded retry), and
// the engineer can take it back.

#include "platform/scene/GLDriverRecord.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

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
    // The window toolkit failed on its own (no display, no platform): the record is put back as
    // it stood before the open mark. Then the process ends.
    void NotTheDriver();
    // The open mark goes when no first call is under way and none came for the quiet time (the
    // watchdog calls it; any thread).
    void Settle();

    // The first call at a place (GLDriverCall.h), on the window thread.
    void FirstCall(const char* Name);
    void FirstCallDone();

private:
    struct TPrepared; // what a signal handler writes: prepared ahead, never freed while active
    static void OnSignal(int Signal);
    [[noreturn]] void EndStalled(const char* Call);
    void Watch();
    bool WriteLocked(const TGLRecord& Record); // FMutex held
    void PrepareLocked();                      // FMutex held
    std::int64_t Now() const;

    TGLRecordFiles FFiles;
    std::chrono::milliseconds FLimit, FQuiet;
    std::optional<TGLDecision> FDecision;
    std::optional<TGLVerdict> FVerdict;
    std::vector<std::string> FUnreadable;
    TGLDriverIdentity FDriver;
    TGLRecord FRecord; // the record as it stands without the open mark
    bool FActive = false;
    long FWindowThread = 0;

    mutable std::mutex FMutex;
    std::condition_variable FWake;
    bool FStopping = false;
    int FFirstOpen = 0;
    std::chrono::steady_clock::time_point FLastFirst;
    std::atomic<bool> FMarkOnDisk{false};
    std::atomic<bool> FUnguarded{false};
    std::vector<std::unique_ptr<TPrepared>> FPreparedKept;
    std::atomic<const TPrepared*> FPrepared{nullptr};
    std::thread FWatchdog;
};

// The guard of this process (none: nothing is guarded).
void InstallGLStartGuard(TGLStartGuard* Guard);
TGLStartGuard* InstalledGLStartGuard();
