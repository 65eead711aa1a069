#pragma once
// What the process does when a signal ends it: a hook of the program's runs first, then a handler
// that was there before (a sanitizer's report, a crash reporter, a write barrier), then the signal
// takes its default action (the process ends as the signal asks, a core file included). Qt-free.

#include <csignal>
#include <cstddef>

namespace Proc {

// The signals that report a fault of the code that runs (a crash): SIGSEGV, SIGBUS, SIGILL,
// SIGFPE, SIGABRT, SIGTRAP, SIGSYS.
bool IsFaultSignal(int Signal);
// The other signals whose default action ends the process, which a handler can catch: SIGTERM,
// SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGPIPE, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
// SIGXFSZ, SIGIO, SIGPWR, SIGSTKFLT and the real-time signals.
bool IsEndingSignal(int Signal);
// Whether a fault signal came from the code that runs (a fault, abort, raise or a thread of this
// process), not from another process: one sent from outside (kill, sigqueue, tgkill) asks the
// process to end.
bool IsOwnFault(int Signal, const siginfo_t* Info);
// The instruction that faulted, from the context a handler is given (null: none given).
const void* FaultingInstruction(const void* Context);

// The hook runs in the signal handler of the thread the signal came to (for a fault: the thread
// that faulted): only calls that are safe there. It is given the signal, what the system says
// of it, the thread's context and whether the process ends after it. A fault's handlers run on the
// thread's alternate stack (a stack overflow is reported too): the installing thread is given one
// where it had none (an alternate stack it had is kept), another thread with UseAlternateStack.
// Another signal's handlers run on the stack the system would have given the handler installed
// before: the alternate stack only where that handler asked for it (SA_ONSTACK).
//
// A fault runs the hook, then the handler installed before (with the same arguments, the mask
// and flags it was installed with: the mask of the code it interrupted, its own and the signal
// unless SA_NODEFER; reset first with SA_RESETHAND), then takes its default action. The fault is
// survived only once its thread is seen past it: the handler leaves by a jump (siglongjmp,
// longjmp), setcontext or a C++ exception; or it returned and the thread then runs on: its next
// fault is another one, it jumps, or SettleReturnedFaults or RanOnPastFault sees it past. Survived
// is called then, and the next fault runs the hook again. A handler that returns has not
// recovered by returning: the instruction runs again, and the same fault again at once (same
// thread, instruction, address and code, before the thread ran for a few milliseconds) was not
// mended (a crash reporter that hands the fault on to the default action returns too): what the
// hook told stands, the Again hook is told, and the default action follows. One fault is told at a time: a
// fault of another thread meanwhile waits for it (a few seconds at most); the process ends, or the other
// fault's turn comes once the first's handler returned or left.
//
// A signal that asks the process to end runs the hook whenever it comes, then the handler
// installed before, which decides what the signal means (the process may go on); with none, the
// default action. A signal ignored when the hook is installed (nohup) stays ignored. A system call
// a hooked signal interrupts is restarted where the handler installed before asked so
// (SA_RESTART).
// Ending: whether the process ends after the hook: for a fault, true (unless Survived follows);
// for another signal, whether there was no handler of its own before the hook's.
using TSignalHook = void (*)(int Signal, const siginfo_t* Info, const void* Context, bool Ending);
// The process ran on past a fault whose hook ran on the thread Thread: a handler installed before
// mended it. What the hook did for that fault is to be taken back. Runs in a signal handler, in
// the jump out of one, or in the caller of SettleReturnedFaults or RanOnPastFault: safe calls only.
using TSurvivedHook = void (*)(int Signal, long Thread);
// The handler installed before returned from a fault whose hook ran, on the calling thread: the
// process goes on at least until the instruction runs again (not yet survived). Runs in the signal
// handler: safe calls only.
using TReturnedHook = void (*)(int Signal);
// The fault the hook told on the calling thread came again at once after the handler installed
// before returned (it did not mend it): no hook runs for it again, its default action follows and
// the process ends. Runs in the signal handler: safe calls only.
using TAgainHook = void (*)(int Signal);
// Installs the hook for the fault and ending signals; false when a handler cannot be installed.
bool InstallSignalHook(TSignalHook Hook, TSurvivedHook Survived = nullptr, TReturnedHook Returned = nullptr,
                       TAgainHook Again = nullptr);
// Whether a handler installed before the hook decides the signal now (else its default action
// follows the hook at once). Safe in a signal handler.
bool HasEarlierHandler(int Signal);
// The faults whose handler returned and whose thread is seen past them now are survived (Survived
// runs on the calling thread): the calling thread's own, and another thread's that ended, waits
// in a system call, or ran for a few milliseconds since. Where the process ends normally, every
// one. Not in a signal handler.
void SettleReturnedFaults(bool ProcessEndsNormally = false);
// The caller saw Thread run on past its fault whose handler returned (its work went on): survived.
// False when that thread has no such fault. Safe in a signal handler.
bool RanOnPastFault(long Thread);
// Whether a fault whose handler returned waits to be seen past (any thread).
bool FaultReturned();
// Puts the signals' earlier handlers back.
void RemoveSignalHook();
// The size of an alternate stack the hook gives a thread; an inaccessible page lies below it, so
// that a handler that runs past its end faults rather than writing over other memory.
inline constexpr std::size_t kAlternateStackBytes = 1024 * 1024;
// Gives the calling thread an alternate signal stack of its own (kept until the thread ends), so
// that a stack overflow there still runs the hook; one the thread has already is kept.
void UseAlternateStack();

} // namespace Proc
