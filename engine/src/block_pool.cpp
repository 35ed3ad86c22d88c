#include "block_pool.h"

#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace engine::detail {

namespace {

// Under AddressSanitizer a block given back is poisoned until it is taken again, so a use of a
// gone object still shows.
#if defined(__SANITIZE_ADDRESS__)
void Poison(void* block, std::size_t size) {
    ASAN_POISON_MEMORY_REGION(block, size);
}
void Unpoison(void* block, std::size_t size) {
    ASAN_UNPOISON_MEMORY_REGION(block, size);
}
#else
void Poison(void*, std::size_t) {}
void Unpoison(void*, std::size_t) {}
#endif

// Free blocks by size, in steps of kGrain bytes. A free block holds the link to the next free one
// of its size.
constexpr std::size_t kGrain = 64;
constexpr std::size_t kClasses = kLargestPooled / kGrain;
struct FreeBlock {
    FreeBlock* next;
};
struct Pool {
    FreeBlock* free[2][kClasses] = {};  // by shelf
    ~Pool();
};
thread_local Pool tPool;
thread_local bool tPoolGone = false;  // blocks given back while the thread ends go straight to the heap

Pool::~Pool() {
    tPoolGone = true;
    for (auto& shelf : free)
        for (std::size_t c = 0; c < kClasses; ++c)
            while (FreeBlock* b = shelf[c]) {
                Unpoison(b, (c + 1) * kGrain);
                shelf[c] = b->next;
                ::operator delete(b);
            }
}

std::size_t SizeClass(std::size_t size) {
    return (size + kGrain - 1) / kGrain;  // 1 .. kClasses are pooled
}

}  // namespace

void* TakeBlock(Shelf shelf, std::size_t size) {
    const std::size_t c = SizeClass(size);
    if (c == 0 || c > kClasses || tPoolGone) return ::operator new(size);
    FreeBlock*& head = tPool.free[static_cast<int>(shelf)][c - 1];
    if (FreeBlock* b = head) {
        Unpoison(b, c * kGrain);
        head = b->next;
        return b;
    }
    return ::operator new(c* kGrain);
}

void GiveBlock(Shelf shelf, void* block, std::size_t size) noexcept {
    if (!block) return;
    const std::size_t c = SizeClass(size);
    if (c == 0 || c > kClasses || tPoolGone) {
        ::operator delete(block);
        return;
    }
    auto* b = static_cast<FreeBlock*>(block);
    FreeBlock*& head = tPool.free[static_cast<int>(shelf)][c - 1];
    b->next = head;
    head = b;
    Poison(b, c * kGrain);
}

}  // namespace engine::detail
