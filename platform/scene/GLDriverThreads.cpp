// The driver's threads: the process's thread creation goes through here first.
//
// The program's own pthread_create and thrd_create come before the C library's in the lookup
// order of every library, a driver loaded later included (the link exports them from the
// program); each hands on to the C library's. A thread started inside a driver call starts in a
// trampoline that names the call, and gets an alternate signal stack of its own so that its
// stack overflow is seen too.
#include "platform/scene/GLDriverThreads.h"

#include "platform/process/SignalHooks.h"
#include "platform/scene/GLDriverCall.h"

#include <atomic>
#include <cerrno>
#include <dlfcn.h>
#include <new>
#include <pthread.h>

namespace {

thread_local const char* StartedInCall = nullptr;
thread_local bool WindowThread = false;
std::atomic<bool> SeenOnce{false};

constexpr std::size_t kDriverThreadAlternateStack = 64 * 1024;

// The call a thread started now by the calling thread belongs to, or null.
const char* DriverCallOfNewThread() {
    if (StartedInCall) return StartedInCall;
    if (WindowThread) return GLDriverCalls::Progress.Call.load(std::memory_order_relaxed);
    return nullptr;
}

template <typename TStart> struct TStartOf {
    TStart Start;
    void* Argument;
    const char* Call;
};

template <typename TResult, typename TStart> TResult Trampoline(void* data) {
    auto* start = static_cast<TStartOf<TStart>*>(data);
    StartedInCall = start->Call;
    Proc::UseAlternateStack(kDriverThreadAlternateStack);
    const TStart function = start->Start;
    void* argument = start->Argument;
    delete start;
    return function(argument);
}

void* PthreadTrampoline(void* data) {
    return Trampoline<void*, void* (*)(void*)>(data);
}
int ThrdTrampoline(void* data) {
    return Trampoline<int, int (*)(void*)>(data);
}

template <typename TFunction> TFunction Next(const char* Name) {
    return reinterpret_cast<TFunction>(dlsym(RTLD_NEXT, Name));
}

} // namespace

namespace GLDriverThreads {

void SetWindowThread() {
    WindowThread = true;
}

bool IsWindowThread() {
    return WindowThread;
}

const char* StartedIn() {
    return StartedInCall;
}

const char* DriverCallOfFault(int Signal, const siginfo_t* Info, const void* /*Context*/) {
    if (!Proc::IsOwnFault(Signal, Info)) return nullptr;
    const char* current = GLDriverCalls::Progress.Call.load(std::memory_order_relaxed);
    if (WindowThread) return current;
    if (StartedInCall) return current ? current : StartedInCall;
    return nullptr;
}

bool Seen() {
    if (SeenOnce.load()) return true;
    // A thread started here shows whether the creation came through this file.
    pthread_t probe;
    if (pthread_create(
            &probe, nullptr, [](void*) -> void* { return nullptr; }, nullptr) == 0)
        pthread_join(probe, nullptr);
    return SeenOnce.load();
}

} // namespace GLDriverThreads

extern "C" {

using TPthreadCreate = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
using TThrdCreate = int (*)(unsigned long*, int (*)(void*), void*);

int pthread_create(pthread_t* Thread, const pthread_attr_t* Attributes, void* (*Start)(void*),
                   void* Argument) noexcept {
    static const TPthreadCreate next = Next<TPthreadCreate>("pthread_create");
    SeenOnce.store(true, std::memory_order_relaxed);
    if (!next) return EAGAIN;
    const char* call = DriverCallOfNewThread();
    if (!call) return next(Thread, Attributes, Start, Argument);
    auto* start = new (std::nothrow) TStartOf<void* (*)(void*)>{Start, Argument, call};
    if (!start) return EAGAIN;
    const int result = next(Thread, Attributes, PthreadTrampoline, start);
    if (result != 0) delete start;
    return result;
}

// C11 threads: the C library starts them without going through pthread_create.
int thrd_create(unsigned long* Thread, int (*Start)(void*), void* Argument) {
    static const TThrdCreate next = Next<TThrdCreate>("thrd_create");
    SeenOnce.store(true, std::memory_order_relaxed);
    if (!next) return 2; // thrd_error
    const char* call = DriverCallOfNewThread();
    if (!call) return next(Thread, Start, Argument);
    auto* start = new (std::nothrow) TStartOf<int (*)(void*)>{Start, Argument, call};
    if (!start) return 3; // thrd_nomem
    const int result = next(Thread, ThrdTrampoline, start);
    if (result != 0) delete start;
    return result;
}

} // extern "C"
