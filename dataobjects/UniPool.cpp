#include "dataobjects/UniPool.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <pthread.h>

namespace UniPoolDetail {

// The chunks themselves are heap blocks small enough that the heap keeps them rather than mapping
// each from the system. Empty chunks a thread keeps for its next blocks; further empty chunks go
// back to the heap.
constexpr uint32_t SpareChunks = 64;

// The whole head of a chunk. Everything but Remote belongs to the owning thread.
struct TChunk : TChunkHead {
    std::size_t Slot; // the size slot of its blocks
    TChunk* Prev;     // the owner's chunks of this size
    TChunk* Next;
    TChunk* PartialPrev; // the owner's chunks of this size with free blocks (not the current one)
    TChunk* PartialNext;
    std::atomic<TFreeBlock*> Remote; // blocks given back by other threads, taken over by the owner
};

TThreadCache GFirstCache;
std::atomic<void*> GFirstThread{nullptr};

} // namespace UniPoolDetail

using namespace UniPoolDetail;

namespace {

constexpr std::size_t HeadBytes = (sizeof(TChunk) + 63) / 64 * 64;

// The state of a thread other than the first, made at its first block. Only a pointer is
// thread-local: a library loaded at run time then fits the thread storage the system keeps
// in reserve, where its accesses are plain loads.
thread_local TThreadCache* GCache = nullptr;
// What a thread that has taken no block yet sees: it owns no chunk. Never written.
TThreadCache GNoCache;
void* const Gone = reinterpret_cast<void*>(uintptr_t(1));

std::atomic<uint64_t> GNextThreadId{1};
// The owner of a chunk whose thread has ended (no thread has this number, nor 0).
constexpr uint64_t Abandoned = ~uint64_t(0);
// Cleared when the module that holds this code unloads: from then on nothing is kept for reuse.
std::atomic<bool> GOpen{false};
pthread_key_t GThreadKey;

TChunk* ChunkOf(void* block) {
    return reinterpret_cast<TChunk*>(reinterpret_cast<uintptr_t>(block) & ~uintptr_t(ChunkBytes - 1));
}
std::size_t BlockBytes(std::size_t slot) {
    return (slot + 1) * Step;
}
// The size slot of a block size, or Sizes and above when the block comes from the heap.
std::size_t SlotOf(std::size_t size) {
    return size == 0 ? 0 : (size - 1) / Step;
}

void LinkPartial(TThreadCache& cache, TChunk* chunk) {
    TChunk*& head = cache.PartialHead[chunk->Slot];
    chunk->Partial = true;
    chunk->PartialPrev = nullptr;
    chunk->PartialNext = head;
    if (head) head->PartialPrev = chunk;
    head = chunk;
}

void UnlinkPartial(TThreadCache& cache, TChunk* chunk) {
    if (!chunk->Partial) return;
    if (chunk->PartialPrev)
        chunk->PartialPrev->PartialNext = chunk->PartialNext;
    else
        cache.PartialHead[chunk->Slot] = chunk->PartialNext;
    if (chunk->PartialNext) chunk->PartialNext->PartialPrev = chunk->PartialPrev;
    chunk->Partial = false;
}

void UnlinkChunk(TThreadCache& cache, TChunk* chunk) {
    UnlinkPartial(cache, chunk);
    if (chunk->Prev)
        chunk->Prev->Next = chunk->Next;
    else
        cache.Chunks[chunk->Slot] = chunk->Next;
    if (chunk->Next) chunk->Next->Prev = chunk->Prev;
    if (cache.Current[chunk->Slot] == chunk) cache.Current[chunk->Slot] = nullptr;
    --cache.ChunkCount;
}

// Keeps an empty chunk for the next blocks, or gives it back to the heap.
void ReleaseChunk(TThreadCache& cache, TChunk* chunk) {
    UnlinkChunk(cache, chunk);
    chunk->~TChunk();
    if (cache.SpareCount < SpareChunks && GOpen.load(std::memory_order_relaxed)) {
        chunk->Next = cache.Spare;
        cache.Spare = chunk;
        ++cache.SpareCount;
        return;
    }
    std::free(chunk);
}

// Takes over the blocks other threads gave back to a chunk of the calling thread.
void CollectRemote(TChunk* chunk) {
    TFreeBlock* b = chunk->Remote.exchange(nullptr, std::memory_order_acquire);
    while (b) {
        TFreeBlock* next = b->Next;
        b->Next = chunk->Free;
        chunk->Free = b;
        --chunk->Used;
        b = next;
    }
}

// The empty chunks and the chunks whose blocks are all back go to the heap; a chunk still holding
// blocks is left to them: it is never reused, and its blocks may still be freed from any thread.
void Drain(TThreadCache& cache) noexcept {
    for (std::size_t s = 0; s < Sizes; ++s) {
        TChunk* chunk = cache.Chunks[s];
        while (chunk) {
            TChunk* next = chunk->Next;
            CollectRemote(chunk);
            if (chunk->Used == 0) {
                chunk->~TChunk();
                std::free(chunk);
            } else {
                chunk->Owner = Abandoned;
            }
            chunk = next;
        }
        cache.Chunks[s] = cache.Current[s] = cache.PartialHead[s] = nullptr;
    }
    cache.ChunkCount = 0;
    while (TChunk* spare = cache.Spare) {
        cache.Spare = spare->Next;
        std::free(spare);
    }
    cache.SpareCount = 0;
}

// At a thread's end, its chunks go back to the heap.
void DrainAtThreadEnd(void* cache) {
    Drain(*static_cast<TThreadCache*>(cache));
    if (cache == &GFirstCache) {
        GFirstThread.store(Gone, std::memory_order_relaxed);
    } else {
        GCache = nullptr;
        std::free(cache);
    }
}

// The calling thread's state, made when it has none (std::bad_alloc when there is no memory).
TThreadCache& OwnCache() {
    TThreadCache& cache = ThisThreadCache();
    if (&cache != &GNoCache) return cache;
    auto* made = static_cast<TThreadCache*>(std::calloc(1, sizeof(TThreadCache)));
    if (!made) throw std::bad_alloc();
    GCache = made;
    return *made;
}

// Opens the pool when the module loads; at unload, gives back the calling thread's chunks and
// removes the thread-end hook (whose code goes with the module).
struct TPoolLifetime {
    TPoolLifetime() {
        if (PoolOn && pthread_key_create(&GThreadKey, &DrainAtThreadEnd) == 0) GOpen = true;
    }
    ~TPoolLifetime() {
        if (!GOpen.exchange(false)) return;
        if (TThreadCache& cache = ThisThreadCache(); &cache != &GNoCache) Drain(cache);
        pthread_key_delete(GThreadKey);
    }
};
TPoolLifetime GPoolLifetime;

// Takes over the blocks other threads gave back to the calling thread's chunks that are not
// current: a chunk whose blocks are all back is released, one with free blocks is listed.
void Sweep(TThreadCache& cache) {
    cache.OpenedSinceSweep = 0;
    for (std::size_t s = 0; s < Sizes; ++s) {
        TChunk* chunk = cache.Chunks[s];
        while (chunk) {
            TChunk* next = chunk->Next;
            if (chunk != cache.Current[s] && chunk->Remote.load(std::memory_order_relaxed)) {
                CollectRemote(chunk);
                if (chunk->Used == 0)
                    ReleaseChunk(cache, chunk);
                else if (!chunk->Partial)
                    LinkPartial(cache, chunk);
            }
            chunk = next;
        }
    }
}

// A new current chunk for the slot: one with free blocks, or a fresh one. The thread looks for
// blocks given back by other threads once it has opened half as many chunks as it holds, so the
// look costs a fixed share of the chunks opened.
TChunk* NewCurrent(TThreadCache& cache, std::size_t slot) {
    if (cache.PartialHead[slot] == nullptr && ++cache.OpenedSinceSweep > cache.ChunkCount / 2) Sweep(cache);
    if (TChunk* chunk = cache.PartialHead[slot]) {
        UnlinkPartial(cache, chunk);
        CollectRemote(chunk);
        cache.Current[slot] = chunk;
        return chunk;
    }
    void* memory = cache.Spare;
    if (memory) {
        cache.Spare = cache.Spare->Next;
        --cache.SpareCount;
    } else {
        memory = std::aligned_alloc(ChunkBytes, ChunkBytes);
        if (!memory) throw std::bad_alloc();
    }
    if (cache.Id == 0) cache.Id = GNextThreadId.fetch_add(1, std::memory_order_relaxed);
    auto* chunk = new (memory) TChunk{};
    chunk->Owner = cache.Id;
    chunk->Slot = slot;
    chunk->Room = static_cast<char*>(memory) + HeadBytes;
    chunk->End = static_cast<char*>(memory) + ChunkBytes;
    chunk->Next = cache.Chunks[slot];
    if (chunk->Next) chunk->Next->Prev = chunk;
    cache.Chunks[slot] = chunk;
    cache.Current[slot] = chunk;
    ++cache.ChunkCount;
    if (!cache.Registered) {
        cache.Registered = true;
        pthread_setspecific(GThreadKey, &cache);
    }
    return chunk;
}

// A block from a chunk with room; nullptr when it has none.
void* TakeBlock(TChunk* chunk, std::size_t bytes) {
    if (TFreeBlock* b = chunk->Free) {
        chunk->Free = b->Next;
        ++chunk->Used;
        return b;
    }
    if (std::size_t(chunk->End - chunk->Room) >= bytes) {
        void* b = chunk->Room;
        chunk->Room += bytes;
        ++chunk->Used;
        return b;
    }
    return nullptr;
}

// The allocation when the current chunk of the slot has no room (kept apart, so that the usual
// path is a few instructions).
[[gnu::noinline]] void* AllocateFromNewChunk(TThreadCache& cache, std::size_t slot) {
    const std::size_t bytes = BlockBytes(slot);
    if (TChunk* chunk = cache.Current[slot]) {
        CollectRemote(chunk);
        if (void* b = TakeBlock(chunk, bytes)) return b;
    }
    // The current chunk is full: it stays out of the lists until a block comes back to it.
    for (;;) {
        TChunk* chunk = NewCurrent(cache, slot);
        if (void* b = TakeBlock(chunk, bytes)) return b;
    }
}

// A block of another thread: its owner takes it over.
[[gnu::noinline]] void FreeRemote(TChunk* chunk, TFreeBlock* b) noexcept {
    TFreeBlock* head = chunk->Remote.load(std::memory_order_relaxed);
    do b->Next = head;
    while (
        !chunk->Remote.compare_exchange_weak(head, b, std::memory_order_release, std::memory_order_relaxed));
}

} // namespace

namespace UniPoolDetail {

TThreadCache& CacheOfOtherThread(void* self) {
    void* first = GFirstThread.load(std::memory_order_relaxed);
    if (first == nullptr && GFirstThread.compare_exchange_strong(first, self, std::memory_order_relaxed))
        return GFirstCache;
    return GCache ? *GCache : GNoCache;
}

// After a block came back to a chunk of the calling thread that is now empty or not listed.
void AfterOwnFree(TThreadCache& cache, TChunkHead* head, std::size_t slot) noexcept {
    auto* chunk = static_cast<TChunk*>(head);
    if (chunk == cache.Current[slot]) {
        // A current chunk whose blocks are all back is filled again from its start, so that the
        // next tree lies where the last one did.
        chunk->Free = nullptr;
        chunk->Room = reinterpret_cast<char*>(chunk) + HeadBytes;
    } else if (chunk->Used == 0) {
        ReleaseChunk(cache, chunk);
    } else {
        LinkPartial(cache, chunk);
    }
}

// The allocation the inline path leaves: a heap block, or a block when the current chunk of the
// slot has none.
void* AllocateSlow(std::size_t size) {
    const std::size_t slot = SlotOf(size);
    if (!PoolOn || slot >= Sizes) return ::operator new(size);
    TThreadCache& cache = OwnCache();
    if (TChunk* chunk = cache.Current[slot])
        if (void* b = TakeBlock(chunk, BlockBytes(slot))) return b;
    return AllocateFromNewChunk(cache, slot);
}

// The free the inline path leaves: a heap block, or a block of another thread's chunk.
void FreeSlow(void* block, std::size_t size) noexcept {
    if (block == nullptr) return;
    const std::size_t slot = SlotOf(size);
    if (!PoolOn || slot >= Sizes) {
        ::operator delete(block, size);
        return;
    }
    TChunk* chunk = ChunkOf(block);
    auto* b = static_cast<TFreeBlock*>(block);
    TThreadCache& cache = ThisThreadCache();
    if (chunk->Owner != cache.Id) return FreeRemote(chunk, b);
    b->Next = chunk->Free;
    chunk->Free = b;
    --chunk->Used;
    if (chunk->Used != 0 && (chunk->Partial || chunk == cache.Current[slot])) return;
    AfterOwnFree(cache, chunk, slot);
}

} // namespace UniPoolDetail

void UniPoolTrim() noexcept {
    TThreadCache& cache = ThisThreadCache();
    if (&cache == &GNoCache) return;
    // Empty chunks go back at once; the current ones stop being current, so that the next blocks
    // start a chunk of their own.
    for (std::size_t s = 0; s < Sizes; ++s) {
        if (TChunk* chunk = cache.Current[s]) {
            cache.Current[s] = nullptr;
            CollectRemote(chunk);
            if (chunk->Used == 0)
                ReleaseChunk(cache, chunk);
            else if (chunk->Free)
                LinkPartial(cache, chunk);
        }
    }
    Sweep(cache);
    while (TChunk* spare = cache.Spare) {
        cache.Spare = spare->Next;
        std::free(spare);
    }
    cache.SpareCount = 0;
}
