#include "platform/win/MemoryAhead.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib> // defines __GLIBC__ with the GNU C library
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
#include <malloc.h>
#define QUELVO_GNU_HEAP 1
#endif

namespace {

// The last input the engineer gave, in the clock's ticks since its epoch; kNoInput before the first.
using TTicks = std::chrono::steady_clock::duration::rep;
constexpr TTicks kNoInput = std::numeric_limits<TTicks>::min();
std::atomic<TTicks>& LastInput() {
    static std::atomic<TTicks> last{kNoInput};
    return last;
}

TMemoryAheadClock& Clock() {
    static TMemoryAheadClock clock;
    return clock;
}
std::mutex& ClockLock() {
    static std::mutex lock;
    return lock;
}
std::chrono::steady_clock::time_point Now() {
    const std::lock_guard lock(ClockLock());
    return Clock().Now ? Clock().Now() : std::chrono::steady_clock::now();
}
void Sleep(std::chrono::steady_clock::duration duration) {
    std::function<void(std::chrono::steady_clock::duration)> sleep;
    {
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

// The blocks of PrepareHeapAhead for bytes, taken from the heap (none where it is not the GNU one).
std::vector<void*> TakeHeapBlocks(size_t bytes) {
    std::vector<void*> blocks;
#if defined(QUELVO_GNU_HEAP)
    blocks.reserve(bytes / kHeapAheadBlock);
    for (size_t taken = kHeapAheadBlock; taken <= bytes; taken += kHeapAheadBlock) {
        void* block = std::malloc(kHeapAheadBlock);
        if (!block) break;
        blocks.push_back(block);
    }
#else
    (void)bytes;
#endif
    return blocks;
}

// A block between the thread that took it and the one that writes it: whoever ends its use gives
// it back, exactly once.
struct THeapBlock {
    enum TState { Waiting, Writing, Written, GivenBack, GiveBackWhenWritten };
    void* Data = nullptr;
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

void Write(THeapAhead& ahead) {
    for (const std::unique_ptr<THeapBlock>& block : ahead.Blocks) {
        THeapBlock::TState waiting = THeapBlock::Waiting;
        if (!block->State.compare_exchange_strong(waiting, THeapBlock::Writing)) continue; // given back
        TouchWhenQuiet(static_cast<unsigned char*>(block->Data), kHeapAheadBlock);
        THeapBlock::TState writing = THeapBlock::Writing;
        if (!block->State.compare_exchange_strong(writing, THeapBlock::Written)) {
            // Given back meanwhile: the rest is the taker's.
            std::free(block->Data);
            block->State = THeapBlock::GivenBack;
        }
    }
}

void GiveBack(THeapAhead& ahead) {
    for (const std::unique_ptr<THeapBlock>& block : ahead.Blocks) {
        for (;;) {
            THeapBlock::TState state = block->State.load();
            if (state == THeapBlock::Waiting || state == THeapBlock::Written) {
                if (!block->State.compare_exchange_strong(state, THeapBlock::GivenBack)) continue;
                std::free(block->Data);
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

std::shared_ptr<THeapAhead> Take(size_t bytes) {
    if (Held() || GivenBackOnce()) return nullptr;
    std::vector<void*> taken = TakeHeapBlocks(bytes);
    if (taken.empty()) return nullptr;
    auto ahead = std::make_shared<THeapAhead>();
    for (void* data : taken) {
        ahead->Blocks.push_back(std::make_unique<THeapBlock>());
        ahead->Blocks.back()->Data = data;
    }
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
        // The lowest share of a processor: every other thread goes first, yet it is never left
        // waiting for one for long in the middle of a fault.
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
