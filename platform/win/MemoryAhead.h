#pragma once
// Memory made ready before the moment that needs it, off the window thread. A page the process has
// never touched costs a page fault and the system's zeroing at its first touch (on a virtual
// machine, the host's work too): the first print preview's few tens of megabytes would pay that
// on the window thread, where the engineer waits for it. Here they are written by a thread of the
// lowest priority (nice 19), which gives way to every other thread, waits while the engineer gives
// input, and is never waited for.

#include <chrono>
#include <cstddef>
#include <cstdlib> // defines __GLIBC__ with the GNU C library
#include <functional>

// A press of a key or a mouse button, or a turn of the wheel: the writing waits until
// kQuietAfterInput has passed since the last.
void NoteEngineerInput();
inline constexpr std::chrono::milliseconds kQuietAfterInput{500};

// The clock the writing waits by (for the tests: a clock of their own); the system's steady clock
// where none is given. The input noted before is forgotten.
struct TMemoryAheadClock {
    std::function<std::chrono::steady_clock::time_point()> Now;
    std::function<void(std::chrono::steady_clock::duration)> Sleep;
};
void SetMemoryAheadClock(TMemoryAheadClock clock);

// Writes a byte of every page of the memory, a megabyte at a time, each once the engineer's input
// has been quiet for kQuietAfterInput.
void TouchWhenQuiet(unsigned char* data, std::size_t length);

// Runs the work on a thread of its own at the lowest priority, which nothing waits for. The work
// writes only mappings no other thread changes meanwhile (a fault holds its mapping's lock).
void RunAhead(std::function<void()> work);

// The C library's heap given memory the process has touched, for a moment of work the caller
// knows is coming and how much fresh memory it takes (the first print preview: the graphics
// driver's frame buffers for its pictures, its text): blocks of that many bytes taken from the heap
// here (below its mapping threshold, as PrepareHeapForRepaints leaves it; no page touched), their
// pages written ahead in a mapping of their own (the writing thread never faults in the heap's
// mapping, whose lock the window thread needs); GiveHeapAheadBack moves the written pages into the
// blocks and gives them back to the heap as that moment begins, so that its blocks take touched
// pages instead of fresh ones, and no work before it has taken them. Nothing while
// blocks taken earlier are held, and nothing once blocks have been given back: later moments of the
// same work find the memory of the first in the heap. Nothing where the C library is not the GNU
// one or a sanitizer's allocator stands in for it.
void PrepareHeapAhead(std::size_t bytes);

// Gives the blocks PrepareHeapAhead took back to the heap, written or not; on the thread that took
// them. The block being written at that moment is given back by the writing thread when it is done
// (it never waits for the window thread, nor this for it).
void GiveHeapAheadBack();

// The bytes of the blocks PrepareHeapAhead holds, written or not (for the tests).
std::size_t HeapAheadHeld();

// PrepareHeapAhead with the writing on the calling thread, done when it returns (for the tests).
void PrepareHeapAheadHere(std::size_t bytes);

// Whether PrepareHeapAhead takes blocks at all: with the GNU C library's heap, not a sanitizer's.
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
inline constexpr bool kHeapAheadTaken = true;
#else
inline constexpr bool kHeapAheadTaken = false;
#endif

// The blocks PrepareHeapAhead takes.
inline constexpr std::size_t kHeapAheadBlock = std::size_t{2} << 20;
