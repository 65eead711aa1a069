#pragma once
// The regions around the program's calls into the graphics driver, for the window thread only
// (the program makes its OpenGL calls there). Free of the window toolkit.
//
// Each call into the driver (a GL or GLU call of the scene's call table, making or using a
// context, a frame buffer, a read back) stands inside a region: the region names the call while
// it runs, so that the start guard (GLStartGuard.h) knows what the driver was doing when the
// process is ended by a signal or when one call stalls. A region costs a few plain stores; the
// first call at each place of the program takes the guard's slower path once (the driver record
// must say that the driver is at a first use before it runs).

#include <atomic>
#include <cstdint>

// A place in the program that calls into the driver.
struct TGLCallSite {
    const char* Name; // the call, as the record and the log name it: one word ("glReadPixels")
    bool Called = false;
};

namespace GLDriverCalls {

// What the window thread is doing in the driver, read by the watchdog and the signal handlers.
struct TProgress {
    std::atomic<const char*> Call{nullptr}; // the innermost call in progress; null: none
    std::atomic<std::uint64_t> Entered{0};  // calls entered so far
};
inline TProgress Progress;

// The first call at a place takes a slower path: the hooks a guard above sets (none: nothing
// more). A place is counted as called before the call runs. Any thread (a place is called on one
// thread only): the driver's work on a thread of the program's own beside the window thread (a
// context readied ahead, GLSceneViewer.h) stands in no region, the regions being the window
// thread's, but is a first call at a place of its own there, FirstCall to FirstCallDone on that
// thread. That thread is started inside a region, so it is one of the driver's (GLDriverThreads.h),
// and the window thread waits for it inside a region, where a stall is seen.
struct TFirstCallHooks {
    void (*Begin)(const char* Name) = nullptr;
    void (*End)() = nullptr;
};
inline std::atomic<const TFirstCallHooks*> FirstCallHooks{nullptr};
inline void FirstCall(TGLCallSite& Site) {
    Site.Called = true;
    if (const TFirstCallHooks* hooks = FirstCallHooks.load(std::memory_order_acquire))
        hooks->Begin(Site.Name);
}
inline void FirstCallDone() {
    if (const TFirstCallHooks* hooks = FirstCallHooks.load(std::memory_order_acquire)) hooks->End();
}

} // namespace GLDriverCalls

// One call into the driver, for the lifetime of the object.
class TGLDriverCall {
public:
    explicit TGLDriverCall(TGLCallSite& Site)
        : FOuter(GLDriverCalls::Progress.Call.load(std::memory_order_relaxed)) {
        GLDriverCalls::TProgress& progress = GLDriverCalls::Progress;
        if (!Site.Called) {
            FFirst = true;
            GLDriverCalls::FirstCall(Site);
        }
        progress.Call.store(Site.Name, std::memory_order_relaxed);
        progress.Entered.store(progress.Entered.load(std::memory_order_relaxed) + 1,
                               std::memory_order_relaxed);
        std::atomic_signal_fence(std::memory_order_seq_cst); // named before the driver runs
    }
    ~TGLDriverCall() {
        std::atomic_signal_fence(std::memory_order_seq_cst);
        GLDriverCalls::Progress.Call.store(FOuter, std::memory_order_relaxed);
        if (FFirst) GLDriverCalls::FirstCallDone();
    }
    TGLDriverCall(const TGLDriverCall&) = delete;
    TGLDriverCall& operator=(const TGLDriverCall&) = delete;

private:
    const char* FOuter;
    bool FFirst = false;
};

// The program's own code called back by the driver inside a region (GLU's tessellation callbacks):
// outside every region for the lifetime of the object, so that a fault there is the program's. Its
// own calls into the driver stand in regions of their own.
class TGLOutsideDriver {
public:
    TGLOutsideDriver() : FOuter(GLDriverCalls::Progress.Call.load(std::memory_order_relaxed)) {
        std::atomic_signal_fence(std::memory_order_seq_cst);
        GLDriverCalls::Progress.Call.store(nullptr, std::memory_order_relaxed);
        std::atomic_signal_fence(std::memory_order_seq_cst);
    }
    ~TGLOutsideDriver() {
        std::atomic_signal_fence(std::memory_order_seq_cst);
        GLDriverCalls::Progress.Call.store(FOuter, std::memory_order_relaxed);
        std::atomic_signal_fence(std::memory_order_seq_cst);
    }
    TGLOutsideDriver(const TGLOutsideDriver&) = delete;
    TGLOutsideDriver& operator=(const TGLOutsideDriver&) = delete;

private:
    const char* FOuter;
};

// Runs f inside a region named by the place's site: GLDriverRun(site, [&] { ... }).
template <class F> decltype(auto) GLDriverRun(TGLCallSite& Site, F&& f) {
    const TGLDriverCall call(Site);
    return f();
}

// A region for the rest of the enclosing scope, at a place of its own named Name.
#define QUELVO_GL_CALL_CAT2(a, b) a##b
#define QUELVO_GL_CALL_CAT(a, b) QUELVO_GL_CALL_CAT2(a, b)
#define QUELVO_GL_CALL(Name)                                                                                 \
    static TGLCallSite QUELVO_GL_CALL_CAT(glCallSite, __LINE__){Name};                                       \
    const TGLDriverCall QUELVO_GL_CALL_CAT(glDriverCall, __LINE__)(QUELVO_GL_CALL_CAT(glCallSite, __LINE__))
