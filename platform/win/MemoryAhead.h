#pragma once
// Memory made ready before the moment that needs it, off the window thread. A page the process has
// never touched costs a page fault and the system's zeroing at its first touch (on a virtual
// machine, the host's work too): memory the window thread is known to take soon is written here by
// a thread of the lowest priority (nice 19), which gives way to every other thread and is never
// waited for.

#include <cstddef>
#include <functional>

// Writes a byte of every page of the memory, so that each is the process's.
void TouchPages(unsigned char* data, std::size_t length);

// Runs the work on a thread of its own at the lowest priority, which nothing waits for. The work
// writes only mappings no other thread changes meanwhile (a fault holds its mapping's lock).
void RunAhead(std::function<void()> work);
