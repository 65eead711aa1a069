#pragma once
// Blocks of the store's objects and properties. A tree is read, freed and read again many
// times over (every calculation passes each tree through a stream four times), so the blocks
// freed by one tree are kept per thread for the next one instead of going back to the heap
// each time. Sanitizer builds use the heap directly, so that a use after free is still found.

#include <cstddef>

// A block of at least size bytes (std::bad_alloc when there is no memory).
void* UniPoolAllocate(std::size_t size);
// Gives back a block of UniPoolAllocate with the same size.
void UniPoolFree(void* block, std::size_t size) noexcept;
// Hands every block the calling thread keeps back to the heap.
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
