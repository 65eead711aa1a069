#pragma once
// The threads the graphics driver starts for itself (its rasteriser's workers, a threaded
// dispatch, a shader compiler): a fault there is the driver's as much as one inside its call.
// Free of the window toolkit.
//
// They are known by construction: the process's thread creation (pthread_create, thrd_create) is
// seen here first, and a thread started by the window thread while it is inside a driver call
// (GLDriverCall.h), or by such a thread, is the driver's. The threads of the program and of the
// toolkit are started outside every driver call and are never the driver's.

#include <csignal>

namespace GLDriverThreads {

// The window thread: the thread whose driver calls the regions name. Set by the start guard.
void SetWindowThread();
bool IsWindowThread();
// The driver call in which the calling thread (or the driver thread that started it) was started;
// null for every other thread. Safe in a signal handler.
const char* StartedIn();
// The driver call a signal is charged to, or null where it is not the driver's: a fault of the
// window thread inside a driver call, or of a thread the driver started (named by the window
// thread's call in progress, else by the call that started it). A signal sent by another
// process, and a fault of the program's or the toolkit's code, are never the driver's. Safe in a
// signal handler.
const char* DriverCallOfFault(int Signal, const siginfo_t* Info, const void* Context);
// Whether this process's thread creation is seen here (the program's own definition is the one
// the libraries call): false would leave the driver's threads unknown.
bool Seen();

} // namespace GLDriverThreads
