#pragma once
// Blocks of the store's objects and properties. A tree is read, freed and read again many
// times over (every calculation passes each tree through a stream four times), so blocks come
// from chunks of one block size per thread: a tree's blocks lie side by side, a freed block serves
// the next block of its size, and a chunk whose blocks are all back is filled again from its start
// or kept empty for the next tree. A block freed on another thread goes back to its chunk when the
// owning thread next takes blocks from that chunk (a chunk is given up only at the owner's end).
// Sanitizer builds use the heap directly, so that a use after free is still found.

#include <cstddef>
#include <new>

// A block of at least size bytes (std::bad_alloc when there is no memory).
void* UniPoolAllocate(std::size_t size);
// Gives back a block of UniPoolAllocate with the same size.
void UniPoolFree(void* block, std::size_t size) noexcept;
// Hands the calling thread's empty chunks back to the heap; the next blocks start new chunks.
void UniPoolTrim() noexcept;

// The class operators of a pooled class (sized delete: a virtual destructor passes the size of
// the object's own class).
#define UNI_POOLED_CLASS                                                                                     \
    static void* operator new(std::size_t size) {                                                            \
        return UniPoolAllocate(size);                                                                        \
    }                                                                                                        \
    static void operator delete(void* block, std::size_t size) noexcept {                                    \
        UniPoolFree(block, size);                                                                            \
    }

// An allocator from the pool, for the item arrays of the store's lists.
template <class T> struct TUniPoolAllocator {
    using value_type = T;
    TUniPoolAllocator() = default;
    template <class U> TUniPoolAllocator(const TUniPoolAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) {
        if (n > std::size_t(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(UniPoolAllocate(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { UniPoolFree(p, n * sizeof(T)); }
    template <class U> bool operator==(const TUniPoolAllocator<U>&) const noexcept { return true; }
};
