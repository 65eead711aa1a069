#include "platform/win/MemoryAhead.h"

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

// The last input the engineer gave, in the clock's ticks since its epoch; kNoInput before the first.
using TTicks = std::chrono::steady_clock::duration::rep;
constexpr TTicks kNoInput = std::numeric_limits<TTicks>::min();
std::atomic<TTicks>& LastInput() {
    static std::atomic<TTicks> last{kNoInput};
    return last;
}

// A clock of the tests' own, where one is given; the window thread then waits for its lock too.
TMemoryAheadClock& Clock() {
    static TMemoryAheadClock clock;
    return clock;
}
std::mutex& ClockLock() {
    static std::mutex lock;
    return lock;
}
std::atomic<bool>& OwnClock() {
    static std::atomic<bool> own{false};
    return own;
}
std::chrono::steady_clock::time_point Now() {
    if (!OwnClock().load()) return std::chrono::steady_clock::now();
    const std::lock_guard lock(ClockLock());
    return Clock().Now ? Clock().Now() : std::chrono::steady_clock::now();
}
void Sleep(std::chrono::steady_clock::duration duration) {
    std::function<void(std::chrono::steady_clock::duration)> sleep;
    if (OwnClock().load()) {
        const std::lock_guard lock(ClockLock());
        sleep = Clock().Sleep;
    }
    if (sleep)
        sleep(duration);
    else
        std::this_thread::sleep_for(duration);
}

// Returns once kQuietAfterInput has passed since the engineer's last input.
void WaitForQuietInput() {
    for (;;) {
        const TTicks ticks = LastInput().load();
        if (ticks == kNoInput) return;
        const auto since =
            Now() - std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(ticks));
        if (since >= kQuietAfterInput) return;
        Sleep(kQuietAfterInput - since);
    }
}

// A heap block and the pages written for it, between the thread that took it and the one that
// writes them: whoever ends their use gives them back, exactly once. The pages are a mapping of
// their own, moved over the block's once written: a page fault in the heap's mapping would hold
// its lock, which the window thread needs to grow or shrink the heap, across the writing thread's
// long waits for a processor.
struct THeapBlock {
    enum TState { Waiting, Writing, Written, GivenBack, GiveBackWhenWritten };
    void* Data = nullptr;
    unsigned char* Into = nullptr;  // the first whole page of the block
    size_t Length = 0;              // of its whole pages
    unsigned char* Pages = nullptr; // null where no mapping could be made: the block stays as it is
    std::atomic<TState> State{Waiting};
};

struct THeapAhead {
    std::vector<std::unique_ptr<THeapBlock>> Blocks;
};

// The blocks taken and not given back yet; only the thread that took them changes this.
std::shared_ptr<THeapAhead>& Held() {
    static std::shared_ptr<THeapAhead> held;
    return held;
}

// The block to the heap, with the written pages moved into its place first where Written (their
// mapping goes either way).
void Free(THeapBlock& block, bool Written) {
    const bool moved = Written && block.Pages &&
                       mremap(block.Pages, block.Length, block.Length, MREMAP_MAYMOVE | MREMAP_FIXED,
                              block.Into) != MAP_FAILED;
    if (block.Pages && !moved) munmap(block.Pages, block.Length);
    std::free(block.Data);
}

void Write(THeapAhead& ahead) {
    for (const std::unique_ptr<THeapBlock>& block : ahead.Blocks) {
        THeapBlock::TState waiting = THeapBlock::Waiting;
        if (!block->Pages || !block->State.compare_exchange_strong(waiting, THeapBlock::Writing)) continue;
        TouchWhenQuiet(block->Pages, block->Length);
        THeapBlock::TState writing = THeapBlock::Writing;
        if (!block->State.compare_exchange_strong(writing, THeapBlock::Written)) {
            // Given back meanwhile: the rest is the taker's. Its pages are not moved in from this
            // thread, which may wait for a processor while holding the process's map.
            Free(*block, false);
            block->State = THeapBlock::GivenBack;
        }
    }
}

void GiveBack(THeapAhead& ahead) {
    for (const std::unique_ptr<THeapBlock>& block : ahead.Blocks) {
        for (;;) {
            THeapBlock::TState state = block->State.load();
            if (state == THeapBlock::Waiting) {
                if (!block->State.compare_exchange_strong(state, THeapBlock::GivenBack)) continue;
                Free(*block, false);
            } else if (state == THeapBlock::Written) {
                if (!block->State.compare_exchange_strong(state, THeapBlock::GivenBack)) continue;
                Free(*block, true);
            } else if (state == THeapBlock::Writing) {
                if (!block->State.compare_exchange_strong(state, THeapBlock::GiveBackWhenWritten)) continue;
            }
            break;
        }
    }
}

// Whether blocks have been given back: the moment they were for has come once.
bool& GivenBackOnce() {
    static bool given = false;
    return given;
}

// The blocks for bytes, taken one after the other from the heap (where it is the GNU one), so that
// given back they make one free block again: the records of them are made first.
std::shared_ptr<THeapAhead> Take(size_t bytes) {
    if (!kHeapAheadTaken || Held() || GivenBackOnce() || bytes < kHeapAheadBlock) return nullptr;
    auto ahead = std::make_shared<THeapAhead>();
    ahead->Blocks.resize(bytes / kHeapAheadBlock);
    for (std::unique_ptr<THeapBlock>& block : ahead->Blocks) block = std::make_unique<THeapBlock>();
    const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    size_t taken = 0;
    for (const std::unique_ptr<THeapBlock>& block : ahead->Blocks) {
        block->Data = std::malloc(kHeapAheadBlock);
        if (!block->Data) break;
        ++taken;
        const auto begin = reinterpret_cast<uintptr_t>(block->Data);
        const uintptr_t into = (begin + page - 1) / page * page;
        const uintptr_t end = (begin + kHeapAheadBlock) / page * page;
        block->Into = reinterpret_cast<unsigned char*>(into);
        block->Length = end - into;
        void* pages =
            mmap(nullptr, block->Length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pages != MAP_FAILED) block->Pages = static_cast<unsigned char*>(pages);
    }
    ahead->Blocks.resize(taken);
    if (taken == 0) return nullptr;
    Held() = ahead;
    return ahead;
}

} // namespace

void NoteEngineerInput() {
    LastInput().store(Now().time_since_epoch().count());
}

void SetMemoryAheadClock(TMemoryAheadClock clock) {
    const std::lock_guard lock(ClockLock());
    Clock() = std::move(clock);
    OwnClock() = Clock().Now || Clock().Sleep;
    LastInput().store(kNoInput); // a time of the clock before, which the new one cannot compare
}

void TouchWhenQuiet(unsigned char* data, std::size_t length) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    constexpr size_t kStep = size_t{1} << 20;
    for (size_t step = 0; step < length; step += kStep) {
        WaitForQuietInput();
        for (size_t at = step; at < std::min(length, step + kStep); at += page)
            reinterpret_cast<volatile unsigned char*>(data)[at] = 0;
    }
}

void RunAhead(std::function<void()> work) {
    std::thread([work = std::move(work)] {
        // The lowest share of a processor: every other thread goes first. Its work writes only
        // mappings that no other thread changes meanwhile, so that a wait for a processor in the
        // middle of a fault holds up nobody.
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19);
        work();
    }).detach();
}

void PrepareHeapAhead(size_t bytes) {
    if (std::shared_ptr<THeapAhead> ahead = Take(bytes)) RunAhead([ahead] { Write(*ahead); });
}

void GiveHeapAheadBack() {
    if (const std::shared_ptr<THeapAhead> ahead = std::exchange(Held(), nullptr)) {
        GiveBack(*ahead);
        GivenBackOnce() = true;
    }
}

size_t HeapAheadHeld() {
    return Held() ? Held()->Blocks.size() * kHeapAheadBlock : 0;
}

void PrepareHeapAheadHere(size_t bytes) {
    if (const std::shared_ptr<THeapAhead> ahead = Take(bytes)) Write(*ahead);
}
