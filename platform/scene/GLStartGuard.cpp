// The OpenGL start guard: the open mark, the signal handlers and the watchdog.
#include "platform/scene/GLStartGuard.h"

#include "platform/scene/GLDriverCall.h"
#include "platform/win/FailureLog.h"
#include "platform/win/SignalHooks.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <string_view>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

std::atomic<TGLStartGuard*> Installed{nullptr};

long ThreadId() {
    return static_cast<long>(syscall(SYS_gettid));
}

// One writer of the record at a time, signal handlers included: holds the thread's id.
std::atomic<long> Writer{0};

class TWriterLock {
public:
    TWriterLock() {
        long free = 0;
        const long me = ThreadId();
        while (!Writer.compare_exchange_weak(free, me)) {
            free = 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~TWriterLock() { Writer.store(0); }
    TWriterLock(const TWriterLock&) = delete;
    TWriterLock& operator=(const TWriterLock&) = delete;
};

// In a signal handler: waits a while for another thread's write to end (a thread of this
// process interrupted inside its own write goes on at once); the handler's write is the last.
void TakeWriterInSignal() {
    const long me = ThreadId();
    for (int i = 0; i < 2000; ++i) {
        long free = 0;
        if (Writer.compare_exchange_strong(free, me) || free == me) return;
        const timespec pause{0, 1000000};
        nanosleep(&pause, nullptr);
    }
}

void WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text.remove_prefix(static_cast<size_t>(n));
    }
}

} // namespace

// What a signal handler writes: the record as it stands without the open mark, and the
// beginning of a verdict line on this driver, at the record's file.
struct TGLStartGuard::TPrepared {
    std::string Clear;
    std::string VerdictPrefix;
    Win::TPreparedFileWrite File;
};

TGLStartGuard::TGLStartGuard(TGLRecordFiles Files, std::chrono::milliseconds Limit,
                             std::chrono::milliseconds Quiet)
    : FFiles(std::move(Files)), FLimit(Limit), FQuiet(Quiet) {}

TGLStartGuard::~TGLStartGuard() {
    {
        std::lock_guard lock(FMutex);
        FStopping = true;
    }
    FWake.notify_all();
    if (FWatchdog.joinable()) FWatchdog.join();
    if (FActive) {
        std::lock_guard lock(FMutex);
        // This start got through its first calls: a verdict being retried goes with the mark.
        if (FMarkOnDisk.load()) {
            if (FVerdict) RemoveVerdict(FRecord, FDriver.Key, Now());
            if (WriteLocked(FRecord)) FMarkOnDisk.store(false);
        }
        Win::RemoveSignalHook();
    }
    if (InstalledGLStartGuard() == this) InstallGLStartGuard(nullptr);
}

std::int64_t TGLStartGuard::Now() const {
    return static_cast<std::int64_t>(std::time(nullptr));
}

TGLDecision TGLStartGuard::Decide() {
    if (FDecision) return *FDecision;
    TGLRecordRead read = FFiles.ReadRecord();
    FUnreadable = read.Unreadable;
    for (const std::string& file : FUnreadable)
        Win::LogFailure(
            "OpenGL start guard: " + file +
            " holds no driver record; it is replaced, and no earlier start is taken for the driver's");
    FRecord = Settled(std::move(read.Record), Now());
    FDriver = DriverIdentityOfThisProcess(FRecord.Digests);
    FDecision = ::Decide(FRecord, FDriver, Now());
    if (*FDecision != TGLDecision::Use) FVerdict = VerdictOn(FRecord, FDriver.Key);
    return *FDecision;
}

void TGLStartGuard::StartWithoutOpenGL() {
    std::lock_guard lock(FMutex);
    CountStartWithoutOpenGL(FRecord, FDriver.Key);
    WriteLocked(FRecord);
}

bool TGLStartGuard::TryAgain() {
    std::lock_guard lock(FMutex);
    RemoveVerdict(FRecord, FDriver.Key, Now());
    return WriteLocked(FRecord);
}

bool TGLStartGuard::WriteLocked(const TGLRecord& Record) {
    const std::string text = RecordText(Record);
    bool written = false;
    {
        const TWriterLock writer;
        written = FFiles.Write(text);
    }
    if (FActive) PrepareLocked();
    return written;
}

void TGLStartGuard::PrepareLocked() {
    auto prepared = std::make_unique<TPrepared>();
    prepared->Clear = RecordText(FRecord);
    prepared->VerdictPrefix = VerdictLinePrefix(FDriver.Key, Now());
    if (std::optional<TGLSignalWrite> target = FFiles.PrepareSignalWrite())
        prepared->File = Win::TPreparedFileWrite(target->File);
    FPrepared.store(prepared.get());
    FPreparedKept.push_back(std::move(prepared));
}

void TGLStartGuard::Activate() {
    std::lock_guard lock(FMutex);
    if (FActive) return;
    Decide();
    FActive = true;
    FWindowThread = ThreadId();
    PrepareLocked();
    InstallGLStartGuard(this);
    if (!Win::InstallSignalHook(&TGLStartGuard::OnSignal))
        Win::LogFailure("OpenGL start guard: a signal handler could not be installed");
    FWatchdog = std::thread([this] { Watch(); });
}

void TGLStartGuard::FirstCall(const char* Name) {
    std::lock_guard lock(FMutex);
    ++FFirstOpen;
    FLastFirst = std::chrono::steady_clock::now();
    if (FMarkOnDisk.load() || FUnguarded.load()) return;
    TGLRecord marked = FRecord;
    marked.Open = TGLOpenMark{FDriver.Key, IsRecordToken(Name) ? Name : "driver-call", Now()};
    if (WriteLocked(marked)) {
        FMarkOnDisk.store(true);
    } else {
        FUnguarded.store(true);
        Win::LogFailure("OpenGL start guard: no folder holds the driver record; this start runs unguarded");
    }
}

void TGLStartGuard::FirstCallDone() {
    std::lock_guard lock(FMutex);
    if (FFirstOpen > 0) --FFirstOpen;
    FLastFirst = std::chrono::steady_clock::now();
}

void TGLStartGuard::Settle() {
    std::lock_guard lock(FMutex);
    if (!FMarkOnDisk.load() || FFirstOpen > 0) return;
    if (std::chrono::steady_clock::now() - FLastFirst < FQuiet) return;
    // Past its first calls, a retried driver has made it: its verdict goes.
    if (FVerdict) {
        RemoveVerdict(FRecord, FDriver.Key, Now());
        FVerdict.reset();
    }
    if (WriteLocked(FRecord)) FMarkOnDisk.store(false);
}

void TGLStartGuard::NotTheDriver() {
    std::lock_guard lock(FMutex);
    if (!FActive || !FMarkOnDisk.load()) return;
    if (WriteLocked(FRecord)) FMarkOnDisk.store(false);
}

void TGLStartGuard::OnSignal(int Signal) {
    TGLStartGuard* guard = Installed.load();
    if (!guard || !guard->FActive) return;
    const TPrepared* prepared = guard->FPrepared.load();
    if (!prepared || !prepared->File.Prepared()) return;
    const char* call = GLDriverCalls::Progress.Call.load(std::memory_order_relaxed);
    const bool driver = Win::IsFaultSignal(Signal) && call && ThreadId() == guard->FWindowThread;
    if (!driver && !guard->FMarkOnDisk.load()) return; // the record stands as it was
    TakeWriterInSignal();
    if (driver) {
        const std::string_view parts[] = {prepared->Clear, prepared->VerdictPrefix, "crashed ", call, "\n"};
        prepared->File.Write(parts, 5);
        const std::string_view line[] = {"OpenGL: the graphics driver failed in ", call,
                                         ": the next starts run without OpenGL until the driver changes\n"};
        for (std::string_view part : line) WriteAll(STDERR_FILENO, part);
    } else {
        const std::string_view parts[] = {prepared->Clear};
        prepared->File.Write(parts, 1);
    }
}

void TGLStartGuard::EndStalled(const char* Call) {
    TakeWriterInSignal();
    if (const TPrepared* prepared = FPrepared.load(); prepared && prepared->File.Prepared()) {
        const std::string_view parts[] = {prepared->Clear, prepared->VerdictPrefix, "stalled ", Call, "\n"};
        prepared->File.Write(parts, 5);
    }
    const std::string_view line[] = {
        "OpenGL: the graphics driver stalled in ", Call,
        ": the start ends, and the next starts run without OpenGL until the driver "
        "changes\n"};
    for (std::string_view part : line) WriteAll(STDERR_FILENO, part);
    _exit(kStalledInDriver);
}

void TGLStartGuard::Watch() {
    // Wakes a few times per limit: a call seen open with no call entered since, for the limit,
    // has stalled. Between calls (and with no call at all) it only sleeps.
    const auto period = std::clamp<std::chrono::milliseconds>(FLimit / 4, std::chrono::milliseconds(10),
                                                              std::chrono::milliseconds(5000));
    std::uint64_t lastEntered = 0;
    const char* lastCall = nullptr;
    std::optional<std::chrono::steady_clock::time_point> openSince;
    std::unique_lock lock(FMutex);
    while (!FStopping) {
        FWake.wait_for(lock, period);
        if (FStopping) break;
        const char* call = GLDriverCalls::Progress.Call.load(std::memory_order_relaxed);
        const std::uint64_t entered = GLDriverCalls::Progress.Entered.load(std::memory_order_relaxed);
        const auto now = std::chrono::steady_clock::now();
        if (!call || entered != lastEntered || call != lastCall)
            openSince = call ? std::optional(now) : std::nullopt;
        else if (openSince && now - *openSince >= FLimit)
            EndStalled(call);
        lastEntered = entered;
        lastCall = call;
        lock.unlock();
        Settle();
        lock.lock();
    }
}

void InstallGLStartGuard(TGLStartGuard* Guard) {
    Installed.store(Guard);
}

TGLStartGuard* InstalledGLStartGuard() {
    return Installed.load();
}

namespace GLDriverCalls {

void FirstCall(TGLCallSite& Site) {
    Site.Called = true;
    if (TGLStartGuard* guard = Installed.load(); guard && guard->Active()) guard->FirstCall(Site.Name);
}

void FirstCallDone() {
    if (TGLStartGuard* guard = Installed.load(); guard && guard->Active()) guard->FirstCallDone();
}

} // namespace GLDriverCalls
