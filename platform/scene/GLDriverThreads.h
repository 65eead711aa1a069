#pragma once
// The graphics driver's code and the threads it starts for itself (its rasteriser's workers, a
// threaded dispatch, a shader compiler): a fault there is the driver's as much as one inside its
// call. Free of the window toolkit.
//
// The driver's code is where its graphics libraries are mapped: those IsDriverLibrary accepts
// (the dispatch, GLX/EGL, vendor and DRI libraries, GLU, the Vulkan loader and Mesa's Vulkan
// drivers), the Vulkan drivers the Vulkan loader's manifests name (an OpenGL driver may run on
// one), and a preloaded library (LD_PRELOAD) only where it provides an entry point the program
// calls into the driver (its dynamic symbols define a function of the call table, GLCallTable.h,
// or a getter of them such as glXGetProcAddressARB: an interposer of the driver's calls); a name
// alike is not enough. So whose fault it is follows the call table's region names, which this
// reads: a row added or renamed there changes which preloaded library is the driver's. Another preloaded
// library (a memory probe, a runtime's write barrier, a helper with a gl-named function of its own) is not
// the driver: its faults are its own, on any thread. Only the executable segments count (PT_LOAD with PF_X).
// They are noted ahead (at SetWindowThread, and again by NoteDriverCode after calls that may load more), so
// that a signal handler only reads a table.
//
// A driver's thread is known two ways, whichever way it was started: the process's thread
// creation (pthread_create, thrd_create) is seen here first, and a thread started by the window
// thread while it is inside a driver call (GLDriverCall.h), or by such a thread, is the driver's;
// and a thread whose start routine lies in the driver's code is the driver's (its start routine is
// read from the C library's thread descriptor, at a place found by starting probe threads). The
// threads of the program and of the toolkit are started outside every driver call, in their own
// code, and are never the driver's.

#include <csignal>
#include <link.h>

namespace GLDriverThreads {

// The window thread: the thread whose driver calls the regions name. Set by the start guard; the
// driver's code and the thread descriptor's start routine are found then.
void SetWindowThread();
bool IsWindowThread();
// Notes the driver's code loaded since (a call may have loaded a library of the driver's).
void NoteDriverCode();
// Whether the address lies in the driver's code as noted. Safe in a signal handler.
bool InDriverCode(const void* Address);
// Whether the address lies in the code of a preloaded library that is not the driver's, as noted.
// Safe in a signal handler.
bool InOtherPreloadedCode(const void* Address);
// Whether a loaded object's dynamic symbols define an entry point the program calls into the
// driver (a function of the call table, or glXGetProcAddress(ARB) or eglGetProcAddress); a symbol
// it only uses, or another gl-named function, does not count.
bool DefinesCalledEntryPoints(const dl_phdr_info& Info);
// Whether the start routine of a thread can be read from its descriptor (found at SetWindowThread).
bool StartRoutinesKnown();
// Where the start routine stands in the thread descriptor; -1 where it is not known.
long StartRoutineOffset();
// Whether a thread started by the C library on a stack of its own finds its start routine and
// argument at Offset of its descriptor: the check of the place a first probe found (on a stack of
// ours), which is taken only then.
bool ConfirmsStartRoutineOffset(long Offset);
// The driver call in which the calling thread (or the driver thread that started it) was started;
// null for every other thread. Safe in a signal handler.
const char* StartedIn();
// The driver call a signal is charged to, or null where it is not the driver's:
// - a fault of the window thread inside a driver call (named by it);
// - a fault of a thread the driver started, by the thread creation or by its start routine in
//   the driver's code (named by the window thread's call in progress, else by the call that
//   started it, else "driver-thread");
// - a fault whose instruction lies in the driver's code on any thread (named as above, else
//   "driver-code").
// A signal sent by another process, a fault of the program's or the toolkit's code on their own
// threads or outside every driver call, and a fault whose instruction lies in another preloaded
// library's code (InOtherPreloadedCode), on any thread, are never the driver's. Safe in a signal
// handler.
const char* DriverCallOfFault(int Signal, const siginfo_t* Info, const void* Context);
// Whether the signal is a fault of another preloaded library's code (an own fault whose
// instruction lies in InOtherPreloadedCode): that library's own doing, which its handler may
// recover from. Nothing is written for it, on any thread. Safe in a signal handler.
bool OtherLibrarysFault(int Signal, const siginfo_t* Info, const void* Context);
// Whether this process's thread creation is seen here (the program's own definition is the one
// the libraries call): false would leave the driver's threads unknown.
bool Seen();

} // namespace GLDriverThreads
