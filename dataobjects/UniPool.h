#pragma once
// Blocks of the store's objects and properties. A tree is read, freed and read again many
// times over (every calculation passes each tree through a stream four times), so blocks come
// from chunks of one block size per thread: a tree's blocks lie side by side, a freed block serves
// the next block of its size, and a chunk whose blocks are all back is filled again from its start
// or kept empty for the next tree. A block freed on another thread goes back to its chunk when the
// owning thread next takes blocks from that chunk (a chunk is given up only at the owner's end).
// Sanitizer builds use the heap directly, so that a use after free is still found.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>

// The state the usual allocation and free read, inline at every caller; the rest is UniPool.cpp's.
namespace UniPoolDetail {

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

// Blocks up to 512 bytes are served by size in steps of 8 bytes from chunks of 32 KiB, each chunk
// holding blocks of one size; larger blocks come from the heap. A block is aligned to 8 bytes
// (pooled objects need no more).
constexpr std::size_t Step = 8;
constexpr std::size_t Sizes = 64;
constexpr std::size_t ChunkBytes = std::size_t(1) << 15;

struct TFreeBlock {
    TFreeBlock* Next;
};

// The first fields of a chunk's head (the chunk's first bytes; a block finds its chunk by its
// address). They belong to the owning thread.
struct TChunkHead {
    uint64_t Owner;   // the owning thread's number; Abandoned once that thread has ended
    uint32_t Used;    // blocks handed out and not yet back (blocks given back remotely count as out)
    bool Partial;     // on the owner's list of chunks with free blocks
    TFreeBlock* Free; // blocks given back by the owner, handed out first
    char* Room;       // the part never handed out, up to End
    char* End;
};
struct TChunk;

// A thread's chunks. Trivial, so that a thread-local one needs no destructor (a library with
// thread-local destructors could not be unloaded).
struct TThreadCache {
    uint64_t Id;                // 0 until the thread's first block
    TChunk* Current[Sizes];     // the chunk each size is served from
    TChunk* Chunks[Sizes];      // every chunk of the thread, by size
    TChunk* PartialHead[Sizes]; // chunks with free blocks other than the current ones
    TChunk* Spare;              // empty chunks kept for reuse, linked by Next
    uint32_t SpareCount;
    uint32_t ChunkCount;       // chunks in Chunks
    uint32_t OpenedSinceSweep; // chunks opened since the last look for blocks other threads gave back
    bool Registered;
};

// The first thread to take a block (the program's main thread) keeps its state outside the
// thread-local storage and finds it by its thread pointer: in a library loaded at run time every
// thread-local access is a call, and the store takes and frees blocks all the time. Each module
// that holds the store has its own pool.
[[gnu::visibility("hidden")]] extern TThreadCache GFirstCache;
// That thread's pointer; Gone once it has ended (no thread has that pointer, so no other thread
// ever takes the first state over).
[[gnu::visibility("hidden")]] extern std::atomic<void*> GFirstThread;

[[gnu::visibility("hidden")]] TThreadCache& CacheOfOtherThread(void* self);
[[gnu::visibility("hidden")]] void* AllocateSlow(std::size_t size);
[[gnu::visibility("hidden")]] void FreeSlow(void* block, std::size_t size) noexcept;
[[gnu::visibility("hidden")]] void AfterOwnFree(TThreadCache& cache, TChunkHead* chunk,
                                                std::size_t slot) noexcept;

// The calling thread's state.
inline TThreadCache& ThisThreadCache() {
    void* self = __builtin_thread_pointer();
    if (self == GFirstThread.load(std::memory_order_relaxed)) return GFirstCache;
    return CacheOfOtherThread(self);
}

inline TChunkHead* HeadOf(TChunk* chunk) {
    return reinterpret_cast<TChunkHead*>(chunk);
}

} // namespace UniPoolDetail

// A block of at least size bytes (std::bad_alloc when there is no memory).
[[gnu::always_inline]] inline void* UniPoolAllocate(std::size_t size) {
    using namespace UniPoolDetail;
    const std::size_t slot = (size - 1) / Step; // size 0 wraps to a heap block
    if (PoolOn && slot < Sizes) {
        if (TChunkHead* chunk = HeadOf(ThisThreadCache().Current[slot])) {
            if (TFreeBlock* b = chunk->Free) {
                chunk->Free = b->Next;
                ++chunk->Used;
                return b;
            }
            const std::size_t bytes = (slot + 1) * Step;
            if (std::size_t(chunk->End - chunk->Room) >= bytes) {
                void* b = chunk->Room;
                chunk->Room += bytes;
                ++chunk->Used;
                return b;
            }
        }
    }
    return AllocateSlow(size);
}

// Gives back a block of UniPoolAllocate with the same size.
[[gnu::always_inline]] inline void UniPoolFree(void* block, std::size_t size) noexcept {
    using namespace UniPoolDetail;
    const std::size_t slot = (size - 1) / Step;
    if (!PoolOn || slot >= Sizes || block == nullptr) return FreeSlow(block, size);
    auto* chunk =
        reinterpret_cast<TChunkHead*>(reinterpret_cast<uintptr_t>(block) & ~uintptr_t(ChunkBytes - 1));
    TThreadCache& cache = ThisThreadCache();
    if (chunk->Owner != cache.Id) return FreeSlow(block, size);
    auto* b = static_cast<TFreeBlock*>(block);
    b->Next = chunk->Free;
    chunk->Free = b;
    --chunk->Used;
    // A chunk with blocks out that is current or listed needs nothing more.
    if (chunk->Used != 0 && (chunk->Partial || HeadOf(cache.Current[slot]) == chunk)) return;
    AfterOwnFree(cache, chunk, slot);
}
// Hands the calling thread's empty chunks back to the heap; the next blocks start new chunks.
void UniPoolTrim() noexcept;

// The class operators of a pooled class (sized delete: a virtual destructor passes the size of
// the object's own class).
#define UNI_POOLED_CLASS                                                                                     \
    [[gnu::always_inline]] static void* operator new(std::size_t size) {                                     \
        return UniPoolAllocate(size);                                                                        \
    }                                                                                                        \
    [[gnu::always_inline]] static void operator delete(void* block, std::size_t size) noexcept {             \
        UniPoolFree(block, size);                                                                            \
    }

// An allocator from the pool, for the item arrays of the store's lists.
template <class T> struct TUniPoolAllocator {
    using value_type = T;
    TUniPoolAllocator() = default;
    template <class U> TUniPoolAllocator(const TUniPoolAllocator<U>&) noexcept {}
    static_assert(alignof(T) <= UniPoolDetail::Step);
    T* allocate(std::size_t n) {
        if (n > std::size_t(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(UniPoolAllocate(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { UniPoolFree(p, n * sizeof(T)); }
    template <class U> bool operator==(const TUniPoolAllocator<U>&) const noexcept { return true; }
};
