// The OpenGL start guard: the open mark, the signal handlers and the watchdog.
#include "platform/scene/GLStartGuard.h"

#include "platform/process/SignalHooks.h"
#include "platform/process/StartLiveness.h"
#include "platform/scene/GLDriverCall.h"
#include "platform/scene/GLDriverThreads.h"
#include "platform/win/FailureLog.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <string_view>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

std::atomic<TGLStartGuard*> Installed{nullptr};

// The regions' first calls reach the installed guard while it is active.
const GLDriverCalls::TFirstCallHooks GuardHooks{
    [](const char* Name) {
        if (TGLStartGuard* guard = Installed.load(); guard && guard->Active()) guard->FirstCall(Name);
    },
    [] {
        if (TGLStartGuard* guard = Installed.load(); guard && guard->Active()) guard->FirstCallDone();
        // A first call may have loaded more of the driver's libraries.
        GLDriverThreads::NoteDriverCode();
    }};

void WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text.remove_prefix(static_cast<size_t>(n));
    }
}

// The time as the record writes it, in a signal handler too.
std::int64_t UnixSeconds() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<std::int64_t>(now.tv_sec);
}

long ThreadId() {
    return static_cast<long>(syscall(SYS_gettid));
}

// The thread of this process that writes the record now (0: none). The record's file lock is the
// process's, not a thread's: a signal handler's append must wait for this process's own write to
// end, or that write would replace the file with a text read before the append.
std::atomic<long> Writer{0};
std::atomic<TGLWriterHook> WriterHook{nullptr};

class TWriting {
public:
    TWriting() {
        const long me = ThreadId();
        for (long free = 0; !Writer.compare_exchange_weak(free, me); free = 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~TWriting() { Writer.store(0); }
    TWriting(const TWriting&) = delete;
    TWriting& operator=(const TWriting&) = delete;
};

// In a signal handler: waits a while for another thread's write to end (a write of this thread,
// interrupted by the signal, goes on at once), then keeps later writes out until released; true
// when it took the writer's place (to be given back if the process goes on).
bool TakeWriterInSignal() {
    const long me = ThreadId();
    for (int i = 0; i < 2000; ++i) {
        long free = 0;
        if (Writer.compare_exchange_strong(free, me)) return true;
        if (free == me) return false;
        if (const TGLWriterHook hook = WriterHook.load(); hook && i == 0) hook(TGLWriterPlace::AppendWaits);
        const timespec pause{0, 1000000};
        nanosleep(&pause, nullptr);
    }
    return false;
}

// What OnSignal did for a fault of a thread (one told at a time, one a thread waiting to be seen
// past), taken back if the process runs on past it: the writer place it took, the number of the
// verdict line it wrote (0: none) or the driver's call whose verdict waits for a place (written
// once the fault turns out to end the process), and for the window thread its calls entered and
// the call in progress at the fault (it ran on past the fault once they changed). Thread: 0 free,
// negative while being filled.
struct TToldFault {
    std::atomic<long> Thread{0};
    bool WriterTaken = false;
    std::uint64_t Verdict = 0;
    const char* Waiting = nullptr;
    bool WindowThread = false;
    std::uint64_t Entered = 0;
    const char* Call = nullptr;
};
TToldFault Told[64];

// The calling thread's told fault, made anew (null: no place left).
TToldFault* NewToldFault(long Thread) {
    for (TToldFault& told : Told) {
        long expected = Thread;
        if (told.Thread.load() == Thread) told.Thread.compare_exchange_strong(expected, 0);
    }
    for (TToldFault& told : Told) {
        long free = 0;
        if (!told.Thread.compare_exchange_strong(free, -Thread)) continue;
        told.WriterTaken = false;
        told.Verdict = 0;
        told.Waiting = nullptr;
        told.WindowThread = GLDriverThreads::IsWindowThread();
        told.Entered = GLDriverCalls::Progress.Entered.load(std::memory_order_relaxed);
        told.Call = GLDriverCalls::Progress.Call.load(std::memory_order_relaxed);
        return &told;
    }
    return nullptr;
}
void Publish(TToldFault* Fault, long Thread) {
    if (Fault) Fault->Thread.store(Thread);
}
TToldFault* ToldFaultOf(long Thread) {
    for (TToldFault& told : Told)
        if (told.Thread.load() == Thread) return &told;
    return nullptr;
}

const char* AsCall(const char* Name) {
    return Name && IsRecordToken(Name) ? Name : "driver-call";
}

// How often the watchdog looks while a call is open, and while none is.
std::chrono::milliseconds TickOf(std::chrono::milliseconds Limit) {
    return std::clamp<std::chrono::milliseconds>(Limit / 64, std::chrono::milliseconds(1),
                                                 std::chrono::milliseconds(250));
}
std::chrono::milliseconds IdleLookOf(std::chrono::milliseconds Limit) {
    return std::clamp<std::chrono::milliseconds>(Limit / 8, std::chrono::milliseconds(1),
                                                 std::chrono::milliseconds(5000));
}

} // namespace

bool TGLRunTime::Look(TDuration Elapsed, const void* Call, std::uint64_t Entered) {
    if (!Call || Call != FCall || Entered != FEntered) {
        FCall = Call;
        FEntered = Entered;
        FRan = TDuration::zero();
        return false;
    }
    FRan += std::clamp(Elapsed, TDuration::zero(), FTick);
    return FRan >= FLimit;
}

TGLStartGuard::TGLStartGuard(TGLRecordFiles Files, std::chrono::milliseconds Limit,
                             std::chrono::milliseconds Quiet)
    : FFiles(std::move(Files)), FLimit(Limit), FQuiet(Quiet), FToken(FFiles.StartToken()),
      FVerdictToken(FToken.empty() ? Proc::NewStartToken() : FToken), FNote(FFiles.StartNote()),
      FRunTime(Limit, TickOf(Limit)) {}

TGLStartGuard::~TGLStartGuard() {
    {
        std::lock_guard lock(FMutex);
        FStopping = true;
    }
    FWake.notify_all();
    if (FWatchdog.joinable()) FWatchdog.join();
    if (FActive) {
        // A normal end: the process ran on past every fault a handler returned from.
        Proc::SettleReturnedFaults(true);
        // This start's mark goes (and with it a verdict it retried and got past).
        if (RemoveMark(true)) FFiles.SyncLastWrite();
        Proc::RemoveSignalHook();
    }
    if (InstalledGLStartGuard() == this) InstallGLStartGuard(nullptr);
}

std::int64_t TGLStartGuard::Now() const {
    return UnixSeconds();
}

TGLRecordUpdate TGLStartGuard::Write(const std::function<void(TGLDriverRecord&)>& Change, bool Sync) {
    std::lock_guard writing(FWriteMutex);
    const TWriting marked;
    return FFiles.Update(
        [&](TGLDriverRecord& Record) {
            if (const TGLWriterHook hook = WriterHook.load()) hook(TGLWriterPlace::Held);
            if (Change) Change(Record);
        },
        Sync);
}

TGLDecision TGLStartGuard::Decide() {
    if (FDecision) return *FDecision;
    // The driver's identity first (its digests cached in the record), then one write: the
    // record settled (a start that ended at a first call left a verdict), the digests kept.
    std::vector<TGLFileDigest> digests = FFiles.ReadRecord().Record.Digests;
    FDriver = DriverIdentityOfThisProcess(digests);
    const TGLRecordUpdate update = Write([&](TGLDriverRecord& Record) { Record.Digests = digests; });
    FUnreadable = update.Unreadable;
    for (const std::string& file : FUnreadable)
        Win::LogFailure(
            "OpenGL start guard: " + file +
            " holds no driver record; it is replaced, and no earlier start is taken for the driver's");
    // The record as written is settled: a mark in it is of a start that runs.
    FDecision = ::Decide(update.Record, FDriver, Now(),
                         [](std::string_view) { return Proc::TStartLiveness::Running; });
    if (*FDecision != TGLDecision::Use) FVerdict = VerdictOn(update.Record, FDriver.Key);
    return *FDecision;
}

void TGLStartGuard::StartWithoutOpenGL() {
    Write([&](TGLDriverRecord& Record) { CountStartWithoutOpenGL(Record, FDriver.Key); });
}

bool TGLStartGuard::TryAgain() {
    return Write([&](TGLDriverRecord& Record) { RemoveVerdict(Record, FDriver.Key, Now()); }).Written;
}

void TGLStartGuard::Activate() {
    Decide();
    std::lock_guard lock(FMutex);
    if (FActive) return;
    FActive = true;
    GLDriverThreads::SetWindowThread();
    FThreadsSeen = GLDriverThreads::Seen();
    if (!FThreadsSeen)
        Win::LogFailure("OpenGL start guard: the driver's own threads cannot be told apart in this "
                        "process; a fault there is not taken for the driver's");
    FAppend = FFiles.PrepareSignalAppend();
    InstallGLStartGuard(this);
    GLDriverCalls::FirstCallHooks.store(&GuardHooks);
    if (!Proc::InstallSignalHook(&TGLStartGuard::OnSignal, &TGLStartGuard::OnSurvived,
                                 &TGLStartGuard::OnReturned, &TGLStartGuard::OnAgain))
        Win::LogFailure("OpenGL start guard: a signal handler could not be installed");
    FWatchdog = std::thread([this] { Watch(); });
}

void TGLStartGuard::FirstCall(const char* Name) {
    {
        std::lock_guard lock(FMutex);
        ++FFirstOpen;
        FLastFirst = std::chrono::steady_clock::now();
        FFirstCall.store(Name);
        if (FUnguarded.load()) return;
        if (FToken.empty()) {
            FUnguarded.store(true);
            Win::LogFailure("OpenGL start guard: no folder holds this start's file (" + FFiles.WhyNoToken() +
                            "); this start runs unguarded");
            return;
        }
        if (FMarkOnDisk.load() && !FRemoving) {
            // The mark names the call in progress: the note at once (no write), and the watchdog
            // writes the new name, off this thread.
            FNote.Store(AsCall(Name));
            if (FMarkedCall.load() != Name) Wake();
            return;
        }
    }
    // The mark is written before the call (after a removal under way, if one is).
    std::lock_guard writing(FWriteMutex);
    {
        std::lock_guard lock(FMutex);
        if (FMarkOnDisk.load() && !FRemoving) {
            FNote.Store(AsCall(Name));
            return;
        }
    }
    const TGLOpenMark mark{FDriver.Key, AsCall(Name), Now(), FToken};
    // Not synced: a process that ends finds it on disk; the watchdog syncs it against a power
    // loss, off the window thread.
    bool written = false;
    {
        const TWriting marked;
        written = FFiles.Update([&](TGLDriverRecord& Record) { SetMark(Record, mark); }, false).Written;
    }
    std::lock_guard lock(FMutex);
    if (written) {
        FNote.Store(AsCall(Name));
        FMarkedCall.store(Name);
        FMarkOnDisk.store(true);
        FSyncPending = true;
        Wake();
    } else {
        FUnguarded.store(true);
        Win::LogFailure("OpenGL start guard: no folder holds the driver record; this start runs unguarded");
    }
}

void TGLStartGuard::FirstCallDone() {
    std::lock_guard lock(FMutex);
    if (FFirstOpen > 0) --FFirstOpen;
    FLastFirst = std::chrono::steady_clock::now();
    // The quiet time starts now: the watchdog's next wake is due then.
    if (FFirstOpen == 0 && FMarkOnDisk.load()) Wake();
}

void TGLStartGuard::Wake() {
    FAttention = true;
    FWake.notify_one();
}

bool TGLStartGuard::QuietLocked() const {
    return FMarkOnDisk.load() && FFirstOpen == 0 && std::chrono::steady_clock::now() - FLastFirst >= FQuiet;
}

bool TGLStartGuard::RemoveMark(bool AtTheEnd) {
    // After any write under way (a removal by another thread included).
    std::lock_guard writing(FWriteMutex);
    {
        std::lock_guard lock(FMutex);
        if (!FMarkOnDisk.load() || (!AtTheEnd && !QuietLocked())) return false;
        FRemoving = true;
    }
    const bool retried = FVerdict && FDecision == TGLDecision::Retry;
    bool written = false;
    {
        std::unique_lock lock(FMutex);
        // A first call may have come meanwhile: the mark stays for it.
        const bool stays = !AtTheEnd && FFirstOpen > 0;
        lock.unlock();
        if (!stays) {
            const TWriting marked;
            written = FFiles
                          .Update(
                              [&](TGLDriverRecord& Record) {
                                  ::RemoveMark(Record, FToken);
                                  // Past its first calls, a retried driver has made it: its verdict goes.
                                  if (retried) RemoveVerdict(Record, FDriver.Key, Now());
                              },
                              false)
                          .Written;
        }
        lock.lock();
        FRemoving = false;
        if (written) {
            if (retried) FVerdict.reset();
            FMarkOnDisk.store(false);
            FMarkedCall.store(nullptr);
            FNote.Store({}); // no mark to judge: the start's file may go once it ended
        }
    }
    return written;
}

void TGLStartGuard::Settle() {
    if (RemoveMark(false)) FFiles.SyncLastWrite();
}

void TGLStartGuard::NotTheDriver() {
    if (FActive && RemoveMark(true)) FFiles.SyncLastWrite();
}

bool TGLStartGuard::RenameMark() {
    std::lock_guard writing(FWriteMutex);
    const char* first = nullptr;
    TGLOpenMark mark;
    {
        std::lock_guard lock(FMutex);
        first = FFirstCall.load();
        if (!FMarkOnDisk.load() || FRemoving || !first || first == FMarkedCall.load()) return true;
        mark = TGLOpenMark{FDriver.Key, AsCall(first), Now(), FToken};
    }
    bool written = false;
    {
        const TWriting marked;
        // A signal handler may have closed the mark while this write waited for the writer place
        // (its line is in the record read now): the mark stays closed, or the start would leave it
        // standing at its end.
        written = FFiles
                      .Update(
                          [&](TGLDriverRecord& Record) {
                              if (FMarkOnDisk.load()) SetMark(Record, mark);
                          },
                          false)
                      .Written;
    }
    std::lock_guard lock(FMutex);
    if (written && FMarkOnDisk.load()) FMarkedCall.store(first);
    return written;
}

std::uint64_t TGLStartGuard::AppendVerdict(const char* Call, std::uint64_t Number) {
    char line[512];
    const std::size_t n = VerdictLineInto(line, sizeof line, FDriver.Key, UnixSeconds(), "crashed",
                                          AsCall(Call), FVerdictToken, Number);
    const bool appended = n > 0 && AppendInSignal(*FAppend, std::string_view(line, n));
    const std::string_view text[] = {"OpenGL: the graphics driver failed in ", Call,
                                     ": the next starts run without OpenGL until the driver changes\n"};
    for (std::string_view part : text) WriteAll(STDERR_FILENO, part);
    if (appended) return Number;
    FAppend->Verdicts->GiveBack(Number);
    return 0;
}

void TGLStartGuard::OnSignal(int Signal, const siginfo_t* Info, const void* Context, bool Ending) {
    TGLStartGuard* guard = Installed.load();
    if (!guard || !guard->FActive || !guard->FAppend) return;
    const bool fault = Proc::IsFaultSignal(Signal);
    const long me = ThreadId();
    // Whose code failed: the driver's (named by its call), else nobody's to write down. A fault
    // the process ends after at once (no handler installed before decides it) always has its
    // verdict; another takes a place of TGLSignalVerdicts. Without one (a fault recovered from
    // again and again, faster than the watchdog drops what it wrote) its verdict waits, written
    // once the fault turns out to end the process (OnReturned, OnAgain).
    const char* call = GLDriverThreads::DriverCallOfFault(Signal, Info, Context);
    std::uint64_t number = 0;
    if (call) {
        number = guard->FVerdictNumber.fetch_add(1) + 1;
        const bool endsNow = !fault || !Proc::HasEarlierHandler(Signal);
        if (!endsNow && !guard->FAppend->Verdicts->Take(number, false)) {
            if (TToldFault* told = NewToldFault(me)) {
                told->Waiting = call;
                Publish(told, me);
            }
            return;
        }
    }
    // Not the driver's: this process's mark goes only where the process ends of the signal (Ending:
    // a fault, or a signal no handler installed before takes). A signal such a handler takes while
    // the process goes on (a profiler's tick) leaves the mark, so that a driver that then ends the
    // process without a signal (its crash handler that exits) in a first call is judged.
    if (!call && (!Ending || !guard->FMarkOnDisk.load())) return; // nothing of this process's to write
    // The writer place, kept while the process ends and for a fault (GLWriterPlaceKept), so that no
    // write of another thread (the watchdog naming the call anew) comes after this one: a fault's
    // is given back when the handler installed before returns or leaves it (OnReturned,
    // OnSurvived). A fault's verdict stays until the process ran on past it (OnSurvived).
    const bool taken = TakeWriterInSignal();
    TToldFault* told = fault ? NewToldFault(me) : nullptr;
    if (told) told->WriterTaken = taken;
    struct TGiveBack {
        bool Taken;
        ~TGiveBack() {
            if (Taken) Writer.store(0);
        }
    } giveBack{taken && !GLWriterPlaceKept(fault, Ending)};
    if (call) {
        const std::uint64_t verdict = guard->AppendVerdict(call, number);
        if (told) told->Verdict = verdict;
    } else if (guard->FMarkOnDisk.load() && !GLDriverThreads::OtherLibrarysFault(Signal, Info, Context)) {
        // Not the driver: this process's mark goes (a start that goes on after a fault writes it
        // again at its next first call). Another library's fault (a probe's, which its own handler
        // recovers from again and again) writes nothing.
        char line[512];
        const std::size_t n = ClosedLineInto(line, sizeof line, guard->FToken);
        if (n > 0 && AppendInSignal(*guard->FAppend, std::string_view(line, n)))
            guard->FMarkOnDisk.store(false);
    }
    Publish(told, me);
}

void TGLStartGuard::WriteWaitingVerdict(const char*& Waiting, bool& WriterTaken, std::uint64_t& Verdict,
                                        bool Counted) {
    TGLStartGuard* guard = Installed.load();
    if (!guard || !guard->FAppend || !Waiting) return;
    const std::uint64_t number = guard->FVerdictNumber.fetch_add(1) + 1;
    if (Counted && !guard->FAppend->Verdicts->Take(number, true)) return;
    if (!WriterTaken) WriterTaken = TakeWriterInSignal();
    Verdict = guard->AppendVerdict(std::exchange(Waiting, nullptr), number);
}

void TGLStartGuard::OnReturned(int Signal) {
    // The process goes on until the instruction runs again: the writer place goes back, the
    // verdict stays until the thread is seen past the fault.
    TToldFault* told = ToldFaultOf(ThreadId());
    if (!told) return;
    // A handler that handed the fault on (it put the default action back; or an abort, which
    // raises the signal again under it) ends the process once it returns: a verdict that waited
    // for a place takes the last one.
    struct sigaction now {};
    const bool handedOn =
        Signal == SIGABRT || (sigaction(Signal, nullptr, &now) == 0 && (now.sa_flags & SA_SIGINFO) == 0 &&
                              now.sa_handler == SIG_DFL);
    if (told->Waiting && handedOn) WriteWaitingVerdict(told->Waiting, told->WriterTaken, told->Verdict, true);
    if (told->WriterTaken) Writer.store(0);
    told->WriterTaken = false;
    if (told->Verdict == 0 && !told->Waiting) told->Thread.store(0);
}

void TGLStartGuard::OnAgain(int /*Signal*/) {
    // The fault was not mended: the process ends now, with the verdict that waited for a place.
    if (TToldFault* told = ToldFaultOf(ThreadId()))
        WriteWaitingVerdict(told->Waiting, told->WriterTaken, told->Verdict, false);
}

void TGLStartGuard::OnSurvived(int /*Signal*/, long Thread) {
    TToldFault* told = ToldFaultOf(Thread);
    if (!told) return;
    const std::uint64_t verdict = told->Verdict;
    const bool writerTaken = told->WriterTaken;
    long expected = Thread;
    if (!told->Thread.compare_exchange_strong(expected, 0)) return;
    TGLStartGuard* guard = Installed.load();
    // The writer place, unless the thread still holds it (it jumped out of the handler): another
    // thread's write under way would replace the file without the withdrawn line.
    const bool taken = !writerTaken && verdict != 0 && TakeWriterInSignal();
    if (guard && guard->FAppend && verdict != 0) {
        char line[128];
        const std::size_t n = WithdrawnLineInto(line, sizeof line, guard->FVerdictToken, verdict);
        // Both lines go at the watchdog's next write, and the verdict's place with them.
        if (n > 0 && AppendInSignal(*guard->FAppend, std::string_view(line, n)))
            guard->FAppend->Verdicts->MarkWithdrawn(verdict);
        WriteAll(STDERR_FILENO,
                 "OpenGL: the process recovered from that fault; the driver is not taken for a "
                 "failing one\n");
    }
    if (writerTaken) {
        long holder = Thread;
        Writer.compare_exchange_strong(holder, 0);
    }
    if (taken) Writer.store(0);
}

void TGLStartGuard::SeeFaultsPast() {
    // The window thread's fault: past it once its calls went on (the call returned, or another
    // was entered), which only that thread does.
    const char* call = GLDriverCalls::Progress.Call.load(std::memory_order_relaxed);
    const std::uint64_t entered = GLDriverCalls::Progress.Entered.load(std::memory_order_relaxed);
    for (TToldFault& told : Told) {
        const long thread = told.Thread.load();
        if (thread > 0 && told.WindowThread && (told.Entered != entered || told.Call != call))
            Proc::RanOnPastFault(thread);
    }
    Proc::SettleReturnedFaults();
}

void TGLStartGuard::EndStalled(const char* Call) {
    TakeWriterInSignal();
    if (FAppend) {
        char line[512];
        const std::size_t n = VerdictLineInto(line, sizeof line, FDriver.Key, UnixSeconds(), "stalled",
                                              AsCall(Call), FVerdictToken, FVerdictNumber.fetch_add(1) + 1);
        if (n > 0) AppendInSignal(*FAppend, std::string_view(line, n));
    }
    const std::string_view text[] = {
        "OpenGL: the graphics driver stalled in ", Call,
        ": the start ends, and the next starts run without OpenGL until the driver "
        "changes\n"};
    for (std::string_view part : text) WriteAll(STDERR_FILENO, part);
    _exit(kStalledInDriver);
}

std::chrono::steady_clock::time_point TGLStartGuard::Look(std::chrono::steady_clock::time_point Now) {
    using Clock = std::chrono::steady_clock;
    // A fault a handler returned from is taken back once its thread is seen past it (before FMutex:
    // the withdrawal waits for another thread's write).
    const bool returned = Proc::FaultReturned();
    if (returned) SeeFaultsPast();
    // This start's file, made again where a cleaner removed it: else the start would be taken
    // for ended, and its mark judged, while it runs.
    Proc::KeepThisStartFiles();
    std::unique_lock lock(FMutex);
    // The call in progress: its time counts only as far as the watchdog looked (TGLRunTime).
    const Clock::duration elapsed = FLastLook ? Now - *FLastLook : Clock::duration::zero();
    FLastLook = Now;
    const char* call = GLDriverCalls::Progress.Call.load(std::memory_order_relaxed);
    const std::uint64_t entered = GLDriverCalls::Progress.Entered.load(std::memory_order_relaxed);
    if (FRunTime.Look(elapsed, call, entered)) EndStalled(call);

    // The mark's chores: syncing it, naming the call in progress, removing it once quiet; after a
    // failed write, not before its retry is due.
    const bool retryDue = Now >= FRetryAt;
    const bool sync = std::exchange(FSyncPending, false);
    const bool quiet = retryDue && QuietLocked();
    const bool rename = retryDue && FMarkOnDisk.load() && FFirstCall.load() != FMarkedCall.load();
    const bool drop = retryDue && FAppend && !FAppend->Verdicts->Withdrawn().empty();
    if (quiet || rename || sync || drop) {
        lock.unlock();
        bool written = true;
        if (quiet)
            // Not removed, and not for a first call that came meanwhile: the write failed.
            written = RemoveMark(false) || !FMarkOnDisk.load() || FFirstOpen > 0;
        else if (rename)
            written = RenameMark();
        if (drop) written = DropWithdrawnVerdicts() && written;
        if (sync || quiet) FFiles.SyncLastWrite();
        lock.lock();
        if (written) {
            FRetryWait = std::chrono::milliseconds(0);
        } else {
            FRetryWait = std::clamp(FRetryWait * 2, kGLRetryFirst, kGLRetryMost);
            FRetryAt = Now + FRetryWait;
        }
    }

    // The next look: soon while a call is open, now and then otherwise; the mark's removal when
    // the quiet time is up (or its retry, once due).
    // While a verdict appended from a signal handler stands, soon: once withdrawn, its lines go.
    const bool appended = FAppend && FAppend->Verdicts->Taken() > 0;
    Clock::time_point next = Now + (call || returned || appended ? TickOf(FLimit) : IdleLookOf(FLimit));
    if (FMarkOnDisk.load() && FFirstOpen == 0) next = std::min(next, std::max(FLastFirst + FQuiet, FRetryAt));
    if (FRetryWait.count() > 0 && FMarkOnDisk.load() && FFirstCall.load() != FMarkedCall.load())
        next = std::min(next, FRetryAt);
    return std::max(next, Now + std::chrono::milliseconds(1));
}

bool TGLStartGuard::DropWithdrawnVerdicts() {
    // The verdicts withdrawn before the write: their lines are in the files it reads.
    if (const TGLWriterHook hook = WriterHook.load()) hook(TGLWriterPlace::Drops);
    const std::vector<std::uint64_t> withdrawn = FAppend->Verdicts->Withdrawn();
    std::lock_guard writing(FWriteMutex);
    TGLRecordUpdate update;
    {
        const TWriting marked;
        update = FFiles.Update({}, false);
    }
    if (!update.Written) return false;
    // A place goes back once no file holds the verdict's lines (one that could not be written
    // still holding the verdict keeps its withdrawn line in the one written).
    for (const std::uint64_t number : withdrawn) {
        const bool held = std::any_of(update.Record.Verdicts.begin(), update.Record.Verdicts.end(),
                                      [&](const TGLVerdict& v) {
                                          return v.Token == FVerdictToken && v.Number == number;
                                      }) ||
                          std::any_of(update.Record.Withdrawn.begin(), update.Record.Withdrawn.end(),
                                      [&](const TGLWithdrawn& w) {
                                          return w.Token == FVerdictToken && w.Number == number;
                                      });
        if (!held) FAppend->Verdicts->GiveBack(number);
    }
    return true;
}

void TGLStartGuard::Watch() {
    std::unique_lock lock(FMutex);
    while (!FStopping) {
        lock.unlock();
        const auto next = Look(std::chrono::steady_clock::now());
        lock.lock();
        if (!FAttention) FWake.wait_until(lock, next);
        FAttention = false;
    }
}

void InstallGLStartGuard(TGLStartGuard* Guard) {
    Installed.store(Guard);
}

TGLStartGuard* InstalledGLStartGuard() {
    return Installed.load();
}

void SetGLWriterHook(TGLWriterHook Hook) {
    WriterHook.store(Hook);
}

long GLWriterPlaceHolder() {
    return Writer.load();
}

bool GLWriterPlaceKept(bool Fault, bool Ending) {
    return Fault || Ending;
}
