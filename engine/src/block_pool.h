// Blocks of memory kept for reuse on the thread that gave them back: objects, components and their
// life tokens come and go all game long, and so do routine frames; taking a block of a size handed
// back before is a pointer move instead of a trip through the heap. Blocks of up to
// kLargestPooled bytes are kept; larger ones come from the heap each time. Under AddressSanitizer
// a block waiting for reuse is poisoned, so a use after the end still shows.
//
// Routine frames keep a shelf of their own: a routine started in a frame in which nothing is
// created then finds the frame an ended routine gave back, not one an object has taken since.
#pragma once

#include <cstddef>

namespace engine::detail {

constexpr std::size_t kLargestPooled = 2048;

enum class Shelf { Objects, Routines };

void* TakeBlock(Shelf shelf, std::size_t size);
void GiveBlock(Shelf shelf, void* block, std::size_t size) noexcept;

// For std::allocate_shared and the like: blocks of the objects' shelf.
template <class T>
struct BlockAllocator {
    using value_type = T;
    BlockAllocator() = default;
    template <class U>
    BlockAllocator(const BlockAllocator<U>&) {}
    T* allocate(std::size_t n) { return static_cast<T*>(TakeBlock(Shelf::Objects, n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { GiveBlock(Shelf::Objects, p, n * sizeof(T)); }
    template <class U>
    bool operator==(const BlockAllocator<U>&) const {
        return true;
    }
};

}  // namespace engine::detail
