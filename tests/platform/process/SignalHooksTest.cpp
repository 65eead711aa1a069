// The signal hooks in a child process per case: the hook first, then a handler installed before
// (with its mask and flags), then the default action; a fault the earlier handler recovers from is
// taken back once the thread runs on past it (it returned and went on, or left by a jump,
// setcontext or an exception) and the process goes on as before; the same fault again at once is
// not mended, nor is one handed on to the default action; one fault is told at a time; a stack
// overflow is told; a fault signal sent by another process is not the process's own; a system call
// a signal interrupts is restarted where the earlier handler asked so.
#include "platform/process/SignalHooks.h"
#include "tests/support/HeldPage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csetjmp>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <pthread.h>
#include <stdexcept>
#include <string>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <ucontext.h>
#include <unistd.h>
#include <utility>

// Under the address sanitizer, its own handlers of the fault signals would be the handlers
// installed before every one these tests install, and its alternate stack the one a thread had:
// the faults and the stacks here are the tests' to decide.
#ifdef __SANITIZE_ADDRESS__
extern "C" const char* __asan_default_options() {
    return "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0:use_sigaltstack=0";
}
#endif

namespace {

// What a child tells, one letter an event: H the hook ran (F: for a fault sent from outside),
// E the earlier handler ran with the fault's own arguments (e: with others), S survived,
// A the fault told came again at once (not mended), C the code after the fault went on, D the
// hook's work done.
int Told = -1;
void Tell(char Letter) {
    if (write(Told, &Letter, 1) < 0) _exit(99);
}

struct TChildEnd {
    std::string Told;
    bool BySignal = false;
    int Number = 0; // the signal, or the exit code
};

// Runs Body in a child process and collects what it told and how it ended.
template <typename F> TChildEnd InChild(F Body) {
    TChildEnd end;
    int fds[2];
    if (pipe(fds) != 0) return end;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        Told = fds[1];
        Body();
        _exit(0);
    }
    close(fds[1]);
    char buffer[256];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) != 0;)
        if (n > 0)
            end.Told.append(buffer, static_cast<size_t>(n));
        else if (errno != EINTR)
            break;
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    end.BySignal = WIFSIGNALED(status);
    end.Number = end.BySignal ? WTERMSIG(status) : WEXITSTATUS(status);
    return end;
}

void Hook(int Signal, const siginfo_t* Info, const void*, bool) {
    Tell(Proc::IsOwnFault(Signal, Info) ? 'H' : 'F');
}
void Survived(int Signal, long) {
    if (Signal == SIGSEGV) Tell('S');
}
void Again(int Signal) {
    if (Signal == SIGSEGV) Tell('A');
}

// Pages that fault when written until an earlier handler opens them.
char* Page = nullptr;
std::size_t PageSize = 0;
void ProtectPages() {
    PageSize = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    Page = static_cast<char*>(mmap(nullptr, 2 * PageSize, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
}
bool OnPages(const void* Address) {
    const auto* a = static_cast<const char*>(Address);
    return a >= Page && a < Page + 2 * PageSize;
}

// The faulting store, at a known place of the code (not instrumented: the sanitizers would stop
// the store before it faults).
__attribute__((noinline, no_sanitize_address, no_sanitize_undefined)) void Store(char* Where) {
    *static_cast<volatile char*>(Where) = 1;
    asm volatile("" ::: "memory");
}
bool InStore(const void* Instruction) {
    const auto pc = reinterpret_cast<std::uintptr_t>(Instruction);
    const auto store = reinterpret_cast<std::uintptr_t>(&Store);
    return pc >= store && pc < store + 64;
}

// Whether the earlier handler was given the fault's own arguments.
void TellEarlier(int Signal, const siginfo_t* Info, const void* Context) {
    Tell(Signal == SIGSEGV && Info && OnPages(Info->si_addr) && InStore(Proc::FaultingInstruction(Context))
             ? 'E'
             : 'e');
}

// Earlier handlers of the kinds a library installs.
sigjmp_buf Probe;
jmp_buf PlainProbe;
ucontext_t Resume;
enum class TEarlier {
    None,
    Mends,
    MendsPlain,
    JumpsOut,
    LongJumpsOut,
    LeavesBySetContext,
    Throws,
    Returns,
    HandsOnAndReturns,
    HandsOnAndRaises,
    Ends,
    JumpsWithinThenMends,
    JumpsWithinThenEnds
};
void Mend(const void* Address) {
    mprotect(reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(Address) & ~(PageSize - 1)), PageSize,
             PROT_READ | PROT_WRITE);
}
void Mends(int Signal, siginfo_t* Info, void* Context) {
    TellEarlier(Signal, Info, Context);
    Mend(Info->si_addr);
}
char* PlainFault = nullptr; // a plain handler knows where the fault was from its own state
void MendsPlain(int Signal) {
    Tell(Signal == SIGSEGV ? 'E' : 'e');
    Mend(PlainFault);
}
void JumpsOut(int Signal, siginfo_t* Info, void* Context) {
    TellEarlier(Signal, Info, Context);
    siglongjmp(Probe, 1);
}
void LongJumpsOut(int Signal, siginfo_t* Info, void* Context) {
    TellEarlier(Signal, Info, Context);
    longjmp(PlainProbe, 1);
}
void LeavesBySetContext(int Signal, siginfo_t* Info, void* Context) {
    TellEarlier(Signal, Info, Context);
    setcontext(&Resume);
}
void Throws(int Signal, siginfo_t* Info, void* Context) {
    TellEarlier(Signal, Info, Context);
    throw std::runtime_error("fault");
}
// A crash reporter that hands the fault on to the default action: it returns, and the instruction
// faults again; or it sends the signal itself.
void HandsOnAndReturns(int Signal, siginfo_t* Info, void* Context) {
    TellEarlier(Signal, Info, Context);
    signal(Signal, SIG_DFL);
}
void HandsOnAndRaises(int Signal, siginfo_t* Info, void* Context) {
    TellEarlier(Signal, Info, Context);
    signal(Signal, SIG_DFL);
    raise(Signal);
}
int Returned = 0;
void Returns(int Signal, siginfo_t* Info, void* Context) {
    TellEarlier(Signal, Info, Context);
    // Asked again and again, the fault would never end the process.
    if (++Returned == 3) _exit(9);
}
void Ends(int Signal, siginfo_t* Info, void* Context) {
    TellEarlier(Signal, Info, Context);
    _exit(7);
}
// A handler that jumps to a place of its own before it decides (a probe inside the handler).
void JumpWithin() {
    sigjmp_buf within;
    if (sigsetjmp(within, 0) == 0) siglongjmp(within, 1);
}
void JumpsWithinThenMends(int Signal, siginfo_t* Info, void* Context) {
    JumpWithin();
    Mends(Signal, Info, Context);
}
void JumpsWithinThenEnds(int Signal, siginfo_t* Info, void* Context) {
    JumpWithin();
    Ends(Signal, Info, Context);
}

void InstallEarlier(TEarlier Kind) {
    if (Kind == TEarlier::None) return;
    using THandler = void (*)(int, siginfo_t*, void*);
    const std::pair<TEarlier, THandler> handlers[] = {{TEarlier::Mends, Mends},
                                                      {TEarlier::JumpsOut, JumpsOut},
                                                      {TEarlier::LongJumpsOut, LongJumpsOut},
                                                      {TEarlier::LeavesBySetContext, LeavesBySetContext},
                                                      {TEarlier::Throws, Throws},
                                                      {TEarlier::Returns, Returns},
                                                      {TEarlier::HandsOnAndReturns, HandsOnAndReturns},
                                                      {TEarlier::HandsOnAndRaises, HandsOnAndRaises},
                                                      {TEarlier::Ends, Ends},
                                                      {TEarlier::JumpsWithinThenMends, JumpsWithinThenMends},
                                                      {TEarlier::JumpsWithinThenEnds, JumpsWithinThenEnds}};
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO;
    for (const auto& [kind, handler] : handlers)
        if (kind == Kind) action.sa_sigaction = handler;
    if (Kind == TEarlier::MendsPlain) {
        action.sa_flags = 0;
        action.sa_handler = MendsPlain;
    }
    sigaction(SIGSEGV, &action, nullptr);
}

// Two faults, on either page: each is told by the hook, then the earlier handler decides. The code
// after each fault tells C; at the end, the thread settles its faults whose handler returned (it
// runs on past them).
void (*volatile StoreCalled)(char*) = Store; // may throw, as far as the compiler knows
void TwoFaults(TEarlier Kind) {
    ProtectPages();
    InstallEarlier(Kind);
    Proc::InstallSignalHook(Hook, Survived, nullptr, Again);
    for (int i = 0; i < 2; ++i) {
        PlainFault = Page + i * PageSize;
        volatile bool resumed = false;
        if (Kind == TEarlier::LeavesBySetContext) {
            getcontext(&Resume);
            if (!resumed) {
                resumed = true;
                Store(PlainFault);
            }
        } else if (Kind == TEarlier::JumpsOut) {
            if (sigsetjmp(Probe, 1) == 0) Store(PlainFault);
        } else if (Kind == TEarlier::LongJumpsOut || Kind == TEarlier::Throws) {
            if (Kind == TEarlier::Throws) {
                try {
                    StoreCalled(PlainFault);
                } catch (const std::runtime_error&) {
                }
            } else if (setjmp(PlainProbe) == 0) {
                Store(PlainFault);
            }
            // longjmp and an exception keep the signal blocked: the process goes on without the
            // next fault's handlers, as without the hook.
            sigset_t segv;
            sigemptyset(&segv);
            sigaddset(&segv, SIGSEGV);
            pthread_sigmask(SIG_UNBLOCK, &segv, nullptr);
        } else {
            Store(PlainFault);
        }
        Tell('C');
    }
    Proc::SettleReturnedFaults();
}

TEST(SignalHooks, AFaultIsToldThenDecidedByTheEarlierHandlerAndTakenBackWhereItRecovers) {
    const struct {
        const char* Name;
        TEarlier Earlier;
        const char* Told;
        TChildEnd End;
    } rows[] = {
        {"no earlier handler", TEarlier::None, "H", {"", true, SIGSEGV}},
        {"a write barrier that mends the page and returns", TEarlier::Mends, "HECSHECS", {"", false, 0}},
        {"the same, installed without SA_SIGINFO", TEarlier::MendsPlain, "HECSHECS", {"", false, 0}},
        {"a memory probe that jumps out with siglongjmp", TEarlier::JumpsOut, "HESCHESC", {"", false, 0}},
        {"a probe that jumps out with longjmp", TEarlier::LongJumpsOut, "HESCHESC", {"", false, 0}},
        {"a handler that leaves by setcontext", TEarlier::LeavesBySetContext, "HESCHESC", {"", false, 0}},
        {"a handler that throws a C++ exception", TEarlier::Throws, "HESCHESC", {"", false, 0}},
        {"a handler that returns without mending: the same fault again",
         TEarlier::Returns,
         "HEA",
         {"", true, SIGSEGV}},
        {"a crash reporter that hands the fault on and returns",
         TEarlier::HandsOnAndReturns,
         "HE",
         {"", true, SIGSEGV}},
        {"a crash reporter that hands the fault on and raises it",
         TEarlier::HandsOnAndRaises,
         "HE",
         {"", true, SIGSEGV}},
        {"a handler that ends the process", TEarlier::Ends, "HE", {"", false, 7}},
        {"a jump inside the handler, then it mends and returns",
         TEarlier::JumpsWithinThenMends,
         "HECSHECS",
         {"", false, 0}},
        {"a jump inside the handler, then it ends the process",
         TEarlier::JumpsWithinThenEnds,
         "HE",
         {"", false, 7}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        const TChildEnd end = InChild([&] { TwoFaults(row.Earlier); });
        EXPECT_EQ(end.Told, row.Told);
        EXPECT_EQ(end.BySignal, row.End.BySignal);
        EXPECT_EQ(end.Number, row.End.Number);
    }
}

// A second thread's fault while the first one's hook runs waits for it: the first is told whole
// (D), the second is never told, and the process ends as the first fault asks.
std::atomic<pid_t> SecondThread{0};
std::atomic<bool> SecondFaults{false};
bool Sleeping(pid_t Thread) {
    // The second thread waits in the handler (clock_nanosleep), not on its way to the fault.
    std::ifstream syscall("/proc/self/task/" + std::to_string(Thread) + "/syscall");
    long number = -1;
    return syscall >> number && number == SYS_clock_nanosleep;
}
void HookLettingTheSecondFault(int Signal, const siginfo_t* Info, const void* Context, bool Ending) {
    Hook(Signal, Info, Context, Ending);
    SecondFaults.store(true);
    for (int i = 0; i < 100000 && !Sleeping(SecondThread.load()); ++i) sched_yield();
    Tell('D');
}
void* SecondFault(void*) {
    SecondThread.store(static_cast<pid_t>(syscall(SYS_gettid)));
    while (!SecondFaults.load()) sched_yield();
    Store(nullptr);
    return nullptr;
}

TEST(SignalHooks, ASecondThreadsFaultWaitsWhileTheFirstIsTold) {
    const TChildEnd end = InChild([] {
        Proc::InstallSignalHook(HookLettingTheSecondFault, Survived);
        pthread_t second;
        pthread_create(&second, nullptr, SecondFault, nullptr);
        while (SecondThread.load() == 0) sched_yield();
        Store(nullptr);
    });
    EXPECT_EQ(end.Told, "HD");
    EXPECT_TRUE(end.BySignal);
    EXPECT_EQ(end.Number, SIGSEGV);
}

// A stack overflow is told, on the installing thread and on a thread given a stack of its own.
// Deeper as long as the depth is not the impossible one (the compiler cannot tell it never ends).
volatile int Deepest = -1;
__attribute__((noinline)) int Overflow(volatile char* Previous, int Depth = 0) {
    volatile char frame[1024];
    frame[0] = Previous ? Previous[0] : 0;
    if (Depth == Deepest) return frame[0];
    return Overflow(frame, Depth + 1) + frame[1];
}
void* OverflowOnAThread(void*) {
    Proc::UseAlternateStack();
    Overflow(nullptr);
    return nullptr;
}

TEST(SignalHooks, AStackOverflowIsTold) {
    for (const bool onAThread : {false, true}) {
        SCOPED_TRACE(onAThread ? "on a thread given an alternate stack" : "on the installing thread");
        const TChildEnd end = InChild([onAThread] {
            Proc::InstallSignalHook(Hook, Survived);
            if (onAThread) {
                pthread_t thread;
                pthread_create(&thread, nullptr, OverflowOnAThread, nullptr);
                pthread_join(thread, nullptr);
            } else {
                Overflow(nullptr);
            }
        });
        EXPECT_EQ(end.Told, "H");
        EXPECT_TRUE(end.BySignal);
        EXPECT_EQ(end.Number, SIGSEGV);
    }
}

// A fault signal sent by another process (kill, sigqueue, tgkill) is not the process's own; one the
// process sends itself is. Either ends the process as the signal asks.
enum class TSend { Kill, Queue, ThreadKill, Raise };
void SendFromAnotherProcess(TSend Send) {
    Proc::InstallSignalHook(Hook, Survived);
    if (Send == TSend::Raise) raise(SIGSEGV);
    const pid_t target = getpid();
    if (fork() == 0) {
        if (Send == TSend::Kill) kill(target, SIGSEGV);
        if (Send == TSend::Queue) sigqueue(target, SIGSEGV, sigval{});
        if (Send == TSend::ThreadKill) syscall(SYS_tgkill, target, target, SIGSEGV);
        _exit(0);
    }
    for (;;) pause();
}

TEST(SignalHooks, AFaultSignalSentByAnotherProcessIsNotTheProcesssOwn) {
    const struct {
        const char* Name;
        TSend Send;
        const char* Told;
    } rows[] = {
        {"kill", TSend::Kill, "F"},
        {"sigqueue", TSend::Queue, "F"},
        {"tgkill", TSend::ThreadKill, "F"},
        {"raise in the process", TSend::Raise, "H"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        const TChildEnd end = InChild([&] { SendFromAnotherProcess(row.Send); });
        EXPECT_EQ(end.Told, row.Told);
        EXPECT_TRUE(end.BySignal);
        EXPECT_EQ(end.Number, SIGSEGV);
    }
}

// The earlier handler of a signal that asks the process to end runs with the mask the system
// would give it (the interrupted code's, its own, and the signal itself unless SA_NODEFER), once
// only with SA_RESETHAND; the hook is told whether the process ends after it.
void HookTellingEnding(int, const siginfo_t*, const void*, bool Ending) {
    Tell(Ending ? 'T' : 'G');
}
bool Blocked(int Signal) {
    sigset_t now;
    pthread_sigmask(SIG_SETMASK, nullptr, &now);
    return sigismember(&now, Signal) == 1;
}
// u: SIGUSR2 blocked (the handler's own mask), s: SIGUSR1 blocked (the signal itself), a: SIGALRM
// blocked (the interrupted code's mask).
void TellsItsMask(int) {
    Tell('E');
    if (Blocked(SIGUSR2)) Tell('u');
    if (Blocked(SIGUSR1)) Tell('s');
    if (Blocked(SIGALRM)) Tell('a');
}

TEST(SignalHooks, TheEarlierHandlerRunsWithItsMaskAndFlags) {
    const struct {
        const char* Name;
        bool Earlier;
        int Flags;
        const char* Told;
        TChildEnd End;
    } rows[] = {
        {"no earlier handler: the process ends", false, 0, "T", {"", true, SIGUSR1}},
        {"its own mask and the signal blocked", true, 0, "GEusaGEusa", {"", false, 0}},
        {"SA_NODEFER: the signal not blocked", true, SA_NODEFER, "GEuaGEua", {"", false, 0}},
        {"SA_RESETHAND: once, then the default action",
         true,
         static_cast<int>(SA_RESETHAND),
         "GEusaT",
         {"", true, SIGUSR1}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        const TChildEnd end = InChild([&] {
            if (row.Earlier) {
                struct sigaction action {};
                action.sa_handler = TellsItsMask;
                action.sa_flags = row.Flags;
                sigemptyset(&action.sa_mask);
                sigaddset(&action.sa_mask, SIGUSR2);
                sigaction(SIGUSR1, &action, nullptr);
            } else {
                signal(SIGUSR1, SIG_DFL);
            }
            Proc::InstallSignalHook(HookTellingEnding, Survived);
            sigset_t alarm;
            sigemptyset(&alarm);
            sigaddset(&alarm, SIGALRM);
            pthread_sigmask(SIG_BLOCK, &alarm, nullptr);
            for (int i = 0; i < 2; ++i) raise(SIGUSR1);
        });
        EXPECT_EQ(end.Told, row.Told);
        EXPECT_EQ(end.BySignal, row.End.BySignal);
        EXPECT_EQ(end.Number, row.End.Number);
    }
    // A fault ends the process after the hook, whatever handler comes after it.
    const TChildEnd fault = InChild([] {
        InstallEarlier(TEarlier::Ends);
        Proc::InstallSignalHook(HookTellingEnding, Survived);
        ProtectPages();
        Store(Page);
    });
    EXPECT_EQ(fault.Told, "TE");
    EXPECT_EQ(fault.Number, 7);
}

// A read that a signal interrupts is restarted where the earlier handler was installed with
// SA_RESTART (R: the read got the byte written after the signal), and comes back with EINTR (I)
// where it was not, as without the hook.
int Pipe[2];
std::atomic<pid_t> Reader{0};
std::atomic<bool> Handled{false};
void* ReadsThePipe(void*) {
    Reader.store(static_cast<pid_t>(syscall(SYS_gettid)));
    char c = 0;
    const ssize_t n = read(Pipe[0], &c, 1);
    Tell(n == 1 ? 'R' : errno == EINTR ? 'I' : 'x');
    return nullptr;
}
bool Reading(pid_t Thread) {
    std::ifstream syscall("/proc/self/task/" + std::to_string(Thread) + "/syscall");
    long number = -1;
    return syscall >> number && number == SYS_read;
}

TEST(SignalHooks, ASystemCallIsRestartedWhereTheEarlierHandlerAskedSo) {
    const struct {
        const char* Name;
        int Flags;
        const char* Told;
    } rows[] = {
        {"SA_RESTART", SA_RESTART, "HER"},
        {"without SA_RESTART", 0, "HEI"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        const TChildEnd end = InChild([&] {
            struct sigaction action {};
            action.sa_handler = [](int) {
                Tell('E');
                Handled.store(true);
            };
            action.sa_flags = row.Flags;
            sigemptyset(&action.sa_mask);
            sigaction(SIGUSR2, &action, nullptr);
            Proc::InstallSignalHook([](int, const siginfo_t*, const void*, bool) { Tell('H'); }, Survived);
            if (pipe(Pipe) != 0) _exit(3);
            pthread_t reader;
            pthread_create(&reader, nullptr, ReadsThePipe, nullptr);
            while (Reader.load() == 0 || !Reading(Reader.load())) sched_yield();
            pthread_kill(reader, SIGUSR2);
            while (!Handled.load()) sched_yield();
            if (write(Pipe[1], "x", 1) != 1) _exit(4);
            pthread_join(reader, nullptr);
        });
        EXPECT_EQ(end.Told, row.Told);
        EXPECT_FALSE(end.BySignal);
        EXPECT_EQ(end.Number, 0);
    }
}

// Removing the hook puts the earlier handler back only where the hook is still the signal's
// handler: one a library installed after the hook stays.
TEST(SignalHooks, RemovingTheHookKeepsAHandlerInstalledAfterIt) {
    const struct {
        const char* Name;
        bool Later;
        const char* Told;
    } rows[] = {
        {"nothing installed after the hook", false, "E"},
        {"a handler installed after the hook", true, "L"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        const TChildEnd end = InChild([&] {
            struct sigaction action {};
            action.sa_handler = [](int) { Tell('E'); };
            sigemptyset(&action.sa_mask);
            sigaction(SIGUSR2, &action, nullptr);
            Proc::InstallSignalHook([](int, const siginfo_t*, const void*, bool) { Tell('H'); }, Survived);
            if (row.Later) {
                action.sa_handler = [](int) { Tell('L'); };
                sigaction(SIGUSR2, &action, nullptr);
            }
            Proc::RemoveSignalHook();
            raise(SIGUSR2);
        });
        EXPECT_EQ(end.Told, row.Told);
        EXPECT_FALSE(end.BySignal);
        EXPECT_EQ(end.Number, 0);
    }
}

// The same fault at the same place is a new one once its thread ran for a while since the earlier
// handler returned: told again and mended again, not taken for one that came again at once.
timespec CpuTime() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now;
}
void RunFor(long Ns) {
    const timespec start = CpuTime();
    for (;;) {
        const timespec now = CpuTime();
        if ((now.tv_sec - start.tv_sec) * 1000000000L + (now.tv_nsec - start.tv_nsec) >= Ns) return;
    }
}

TEST(SignalHooks, TheSameFaultAfterTheThreadRanOnIsANewOne) {
    const TChildEnd end = InChild([] {
        ProtectPages();
        InstallEarlier(TEarlier::Mends);
        Proc::InstallSignalHook(Hook, Survived);
        for (int i = 0; i < 2; ++i) {
            mprotect(Page, PageSize, PROT_READ);
            Store(Page);
            Tell('C');
            // Longer than any "at once" (a few milliseconds of the thread's time).
            RunFor(200L * 1000 * 1000);
        }
    });
    EXPECT_EQ(end.Told, "HECSHEC");
    EXPECT_FALSE(end.BySignal);
    EXPECT_EQ(end.Number, 0);
}

// A fault whose earlier handler returned is survived once its thread is seen past it from another
// thread: the thread waits in a system call, or ended, or another part of the program saw it go on.
enum class TPast { Waits, Ended, SeenGoingOn };
std::atomic<long> Faulted{0};
void* FaultsThenWaits(void* How) {
    Faulted.store(static_cast<long>(syscall(SYS_gettid)));
    Store(Page);
    Tell('C');
    if (*static_cast<TPast*>(How) != TPast::Ended) {
        char c;
        while (read(Pipe[0], &c, 1) < 0 && errno == EINTR) {
        }
    }
    return nullptr;
}

TEST(SignalHooks, AReturnedFaultIsSurvivedOnceItsThreadIsSeenPastIt) {
    const struct {
        const char* Name;
        TPast Past;
    } rows[] = {{"waits in a system call", TPast::Waits},
                {"ended", TPast::Ended},
                {"seen going on", TPast::SeenGoingOn}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        const TChildEnd end = InChild([&] {
            ProtectPages();
            InstallEarlier(TEarlier::Mends);
            Proc::InstallSignalHook(Hook, Survived);
            if (pipe(Pipe) != 0) _exit(3);
            TPast past = row.Past;
            pthread_t thread;
            pthread_create(&thread, nullptr, FaultsThenWaits, &past);
            while (Faulted.load() == 0 || !Proc::FaultReturned()) sched_yield();
            // Not before the thread is past it: a returned fault is not survived by returning.
            Tell(Proc::FaultReturned() ? 'r' : 'x');
            if (row.Past == TPast::Ended) pthread_join(thread, nullptr);
            if (row.Past == TPast::Waits)
                while (!Reading(static_cast<pid_t>(Faulted.load()))) sched_yield();
            if (row.Past == TPast::SeenGoingOn)
                Tell(Proc::RanOnPastFault(Faulted.load()) ? 'g' : 'x');
            else
                Proc::SettleReturnedFaults();
            // A thread joined may not yet be gone from the system: it is, soon after.
            for (int i = 0; i < 1000000 && row.Past == TPast::Ended && Proc::FaultReturned(); ++i) {
                sched_yield();
                Proc::SettleReturnedFaults();
            }
            Tell(Proc::FaultReturned() ? 'x' : 'D');
            if (write(Pipe[1], "x", 1) != 1) _exit(4);
            if (row.Past != TPast::Ended) pthread_join(thread, nullptr);
        });
        const std::string told = row.Past == TPast::SeenGoingOn ? "HErSgD" : "HErSD";
        // The faulting thread's C comes after the return, at any place before the end.
        std::string withoutGoingOn = end.Told;
        const std::size_t c = withoutGoingOn.find('C');
        ASSERT_NE(c, std::string::npos) << end.Told;
        withoutGoingOn.erase(c, 1);
        EXPECT_EQ(withoutGoingOn, told);
        EXPECT_FALSE(end.BySignal);
        EXPECT_EQ(end.Number, 0);
    }
}

// Another library's handler runs on the stack the system would have given it: one that did not ask
// for the alternate stack runs on the thread's own (n), one that did on the alternate stack (o); a
// fault's always runs on the alternate stack, which the thread's own may have overflowed. Each
// uses 256 kB of stack and the process runs on. (The hook tells F for a signal that is no fault.)
constexpr std::size_t kHandlersStack = 256 * 1024;
void TellWhichStack() {
    stack_t now{};
    sigaltstack(nullptr, &now);
    Tell((now.ss_flags & SS_ONSTACK) != 0 ? 'o' : 'n');
}
__attribute__((noinline)) void UseStack() {
    volatile char used[kHandlersStack];
    for (std::size_t i = 0; i < sizeof used; i += 512) used[i] = static_cast<char>(i);
    asm volatile("" ::: "memory");
}
void LargeHandler(int Signal, siginfo_t* Info, void*) {
    Tell('E');
    TellWhichStack();
    UseStack();
    if (Signal == SIGSEGV) Mend(Info->si_addr);
}

TEST(SignalHooks, AnotherLibrarysHandlerRunsOnTheStackTheSystemWouldGiveIt) {
    const struct {
        const char* Name;
        int Signal;
        int Flags;
        const char* Told;
    } rows[] = {
        {"SIGUSR2", SIGUSR2, 0, "FEn"},
        {"SIGPROF", SIGPROF, 0, "FEn"},
        {"SIGUSR2 asking for the alternate stack", SIGUSR2, SA_ONSTACK, "FEo"},
        {"SIGPROF asking for the alternate stack", SIGPROF, SA_ONSTACK, "FEo"},
        {"a fault", SIGSEGV, 0, "HEoC"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        const TChildEnd end = InChild([&] {
            ProtectPages();
            struct sigaction action {};
            action.sa_sigaction = LargeHandler;
            action.sa_flags = SA_SIGINFO | row.Flags;
            sigemptyset(&action.sa_mask);
            sigaction(row.Signal, &action, nullptr);
            Proc::InstallSignalHook(Hook, Survived);
            if (row.Signal == SIGSEGV) {
                Store(Page);
                Tell('C');
            } else {
                raise(row.Signal);
            }
        });
        EXPECT_EQ(end.Told, row.Told);
        EXPECT_FALSE(end.BySignal);
        EXPECT_EQ(end.Number, 0);
    }
}

// The alternate stack the hook gives a thread is large, with an inaccessible page below it (a
// handler that runs past its end faults there rather than writing over the program's data); an
// alternate stack the thread had already is kept, on the installing thread and on another one.
// k: kept, l: large, g: guarded, x: neither.
bool Inaccessible(const void* Address) {
    std::ifstream maps("/proc/self/maps");
    const auto at = reinterpret_cast<std::uintptr_t>(Address);
    for (std::string line; std::getline(maps, line);) {
        std::uintptr_t begin = 0, end = 0;
        char perms[5] = {};
        if (std::sscanf(line.c_str(), "%lx-%lx %4s", &begin, &end, perms) == 3 && at >= begin && at < end)
            return perms[0] == '-' && perms[1] == '-' && perms[2] == '-';
    }
    return false;
}
void TellAlternateStack(const void* Had) {
    stack_t now{};
    sigaltstack(nullptr, &now);
    if (Had) {
        Tell(now.ss_sp == Had ? 'k' : 'x');
        return;
    }
    Tell((now.ss_flags & SS_DISABLE) == 0 && now.ss_size >= 4 * kHandlersStack ? 'l' : 'x');
    Tell(Inaccessible(static_cast<const char*>(now.ss_sp) - 1) ? 'g' : 'x');
}
void* GivenAStack(void* Had) {
    if (Had) {
        stack_t own{};
        own.ss_sp = Had;
        own.ss_size = 64 * 1024;
        sigaltstack(&own, nullptr);
    }
    Proc::UseAlternateStack();
    TellAlternateStack(Had);
    return nullptr;
}

TEST(SignalHooks, TheAlternateStackIsLargeAndGuardedAndOneAThreadHadIsKept) {
    const struct {
        const char* Name;
        bool OnAThread, Had;
        const char* Told;
    } rows[] = {
        {"the installing thread", false, false, "lg"},
        {"the installing thread, which had one", false, true, "k"},
        {"another thread", true, false, "lg"},
        {"another thread, which had one", true, true, "k"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        const TChildEnd end = InChild([&] {
            static char own[64 * 1024];
            void* had = row.Had ? own : nullptr;
            if (row.OnAThread) {
                Proc::InstallSignalHook(Hook, Survived);
                pthread_t thread;
                pthread_create(&thread, nullptr, GivenAStack, had);
                pthread_join(thread, nullptr);
                return;
            }
            if (had) {
                stack_t stack{};
                stack.ss_sp = had;
                stack.ss_size = sizeof own;
                sigaltstack(&stack, nullptr);
            }
            Proc::InstallSignalHook(Hook, Survived);
            TellAlternateStack(had);
        });
        EXPECT_EQ(end.Told, row.Told);
        EXPECT_FALSE(end.BySignal);
    }
}

// A fault whose earlier handler returned is survived only once its thread is seen past it: one
// that has not yet run on (held in a page fault right after the return: it neither waits in a
// system call nor ran for a while) keeps it however often the faults are settled; once it ran on
// for a while, or waits in a system call, it is past. k: kept while held, C: the thread went on,
// S: survived, D: no returned fault left.
enum class TGoesOn { RunsOn, Waits };
std::atomic<bool> RanLong{false}, Go{false};
TGoesOn GoesOn = TGoesOn::RunsOn;
void* HeldThenGoesOn(void* Page) {
    Faulted.store(static_cast<long>(syscall(SYS_gettid)));
    Store(static_cast<char*>(Page));
    Tell('C');
    if (GoesOn == TGoesOn::RunsOn) {
        // Running, never in a system call, for longer than any "at once".
        const timespec start = CpuTime();
        for (timespec now = start;
             (now.tv_sec - start.tv_sec) * 1000000000L + (now.tv_nsec - start.tv_nsec) < 200L * 1000 * 1000;
             now = CpuTime()) {
        }
        RanLong.store(true);
        while (!Go.load()) {
        }
    } else {
        char c;
        while (read(Pipe[0], &c, 1) < 0 && errno == EINTR) {
        }
    }
    return nullptr;
}

TEST(SignalHooks, AReturnedFaultWhoseThreadHasNotRunOnIsNotSurvived) {
    for (const TGoesOn goesOn : {TGoesOn::RunsOn, TGoesOn::Waits}) {
        SCOPED_TRACE(goesOn == TGoesOn::RunsOn ? "then runs on" : "then waits in a system call");
        const TChildEnd end = InChild([&] {
            THeldPage held;
            if (!held.Valid()) _exit(5);
            GoesOn = goesOn;
            PageSize = held.Size();
            Page = held.Page();
            InstallEarlier(TEarlier::Mends);
            Proc::InstallSignalHook(Hook, Survived);
            if (pipe(Pipe) != 0) _exit(3);
            pthread_t thread;
            pthread_create(&thread, nullptr, HeldThenGoesOn, held.Page());
            if (!held.Holds()) _exit(6);
            for (int i = 0; i < 20; ++i) Proc::SettleReturnedFaults();
            Tell(Proc::FaultReturned() ? 'k' : 'x');
            held.Release();
            if (goesOn == TGoesOn::RunsOn)
                while (!RanLong.load()) sched_yield();
            else
                while (!Reading(static_cast<pid_t>(Faulted.load()))) sched_yield();
            Proc::SettleReturnedFaults();
            Tell(Proc::FaultReturned() ? 'x' : 'D');
            Go.store(true);
            if (write(Pipe[1], "x", 1) != 1) _exit(4);
            pthread_join(thread, nullptr);
        });
        ASSERT_NE(end.Number, 5) << "no userfaultfd here";
        EXPECT_EQ(end.Told, "HEkCSD");
        EXPECT_FALSE(end.BySignal);
        EXPECT_EQ(end.Number, 0);
    }
}

} // namespace
