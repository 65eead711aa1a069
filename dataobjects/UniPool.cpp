#include "UniPool.h"

#include <atomic>
#include <cstdint>
#include <new>
#include <pthread.h>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool PoolOn = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool PoolOn = false;
#else
constexpr bool PoolOn = true;
#endif
#else
constexpr bool PoolOn = true;
#endif

// Blocks are kept by size in steps of 16 bytes up to 512 bytes, at most KeptPerSize of each
// size per thread; larger blocks and blocks beyond that go back to the heap at once.
constexpr std::size_t Step = 16;
constexpr std::size_t Sizes = 32;
constexpr uint32_t KeptPerSize = 2048;

struct TFreeBlock {
    TFreeBlock* Next;
};

// Trivial, so that a thread-local cache needs no destructor (a library with thread-local
// destructors could not be unloaded).
struct TThreadCache {
    TFreeBlock* Head[Sizes];
    uint32_t Count[Sizes];
    bool Registered;
};
thread_local TThreadCache GCache;

// Cleared when the module that holds this code unloads: from then on every block goes back to
// the heap at once.
std::atomic<bool> GOpen{false};
pthread_key_t GThreadKey;

void Drain(TThreadCache& cache) noexcept {
    for (std::size_t s = 0; s < Sizes; ++s) {
        while (TFreeBlock* b = cache.Head[s]) {
            cache.Head[s] = b->Next;
            ::operator delete(static_cast<void*>(b), (s + 1) * Step);
        }
        cache.Count[s] = 0;
    }
}

// At a thread's end, its kept blocks go back to the heap.
void DrainAtThreadEnd(void* cache) {
    Drain(*static_cast<TThreadCache*>(cache));
}

// Opens the pool when the module loads; at unload, gives back the calling thread's blocks and
// removes the thread-end hook (whose code goes with the module).
struct TPoolLifetime {
    TPoolLifetime() {
        if (PoolOn && pthread_key_create(&GThreadKey, &DrainAtThreadEnd) == 0) GOpen = true;
    }
    ~TPoolLifetime() {
        if (!GOpen.exchange(false)) return;
        Drain(GCache);
        pthread_key_delete(GThreadKey);
    }
};
TPoolLifetime GPoolLifetime;

// Hands the thread's first kept block's cache to the thread-end hook.
void Register(TThreadCache& cache) noexcept {
    cache.Registered = true;
    pthread_setspecific(GThreadKey, &cache);
}

// The size slot of a block size, or Sizes when the block is not kept.
std::size_t SlotOf(std::size_t size) {
    return size == 0 ? 0 : (size - 1) / Step;
}

} // namespace

void* UniPoolAllocate(std::size_t size) {
    const std::size_t slot = SlotOf(size);
    if (slot >= Sizes) return ::operator new(size);
    TThreadCache& cache = GCache;
    if (TFreeBlock* b = cache.Head[slot]) {
        cache.Head[slot] = b->Next;
        --cache.Count[slot];
        return b;
    }
    // Every block of a slot has the slot's full size, so that any of them serves the next request.
    return ::operator new((slot + 1) * Step);
}

void UniPoolFree(void* block, std::size_t size) noexcept {
    if (block == nullptr) return;
    const std::size_t slot = SlotOf(size);
    if (slot >= Sizes) {
        ::operator delete(block, size);
        return;
    }
    TThreadCache& cache = GCache;
    if (!GOpen.load(std::memory_order_relaxed) || cache.Count[slot] >= KeptPerSize) {
        ::operator delete(block, (slot + 1) * Step);
        return;
    }
    auto* b = static_cast<TFreeBlock*>(block);
    b->Next = cache.Head[slot];
    cache.Head[slot] = b;
    ++cache.Count[slot];
    // Last, so that the cache's address (a call to find it, in a library) is looked up once.
    if (!cache.Registered) Register(cache);
}

void UniPoolTrim() noexcept {
    Drain(GCache);
}
