#include "block_pool.h"

#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace engine::detail {

namespace {

// Under AddressSanitizer a block given back is poisoned until it is taken again, so a use of a
// gone object still shows. The pool's own code (POOL_CODE) reads and writes free blocks unchecked.
#if defined(__SANITIZE_ADDRESS__)
void Poison(void* block, std::size_t size) {
    ASAN_POISON_MEMORY_REGION(block, size);
}
void Unpoison(void* block, std::size_t size) {
    ASAN_UNPOISON_MEMORY_REGION(block, size);
}
#define POOL_CODE __attribute__((no_sanitize("address")))
#else
void Poison(void*, std::size_t) {}
void Unpoison(void*, std::size_t) {}
#define POOL_CODE
#endif

// Free blocks by size, in steps of kGrain bytes.
//
// The free blocks of a size are kept in stacks: a free block (a node) holds the addresses of up to
// SlotsOf(size) other free blocks of its size and the link to the node below it. A block is handed
// out from the top node's addresses, and the node itself once they are used up. So taking a block
// reads the top node's addresses, a few lines for many blocks, never the block handed out: a scene
// built from the blocks of one long gone does not wait on memory for each of them in turn, and what
// goes out next is fetched ahead (TakeBlock).
constexpr std::size_t kGrain = 64;
constexpr std::size_t kClasses = kLargestPooled / kGrain;
struct Node {
    Node* below;
    std::size_t count;  // addresses held, in the rest of the block
};
constexpr std::size_t SlotsOf(std::size_t sizeClass) {
    return (sizeClass * kGrain - sizeof(Node)) / sizeof(void*);
}
static_assert(SlotsOf(1) >= 1);
constexpr std::size_t kSlotsPerLine = kGrain / sizeof(void*);
void** Slots(Node* n) {
    return reinterpret_cast<void**>(n + 1);
}

struct Pool {
    Node* top[2][kClasses] = {};  // by shelf
    ~Pool();
};
thread_local Pool tPool;
thread_local bool tPoolGone = false;  // blocks given back while the thread ends go straight to the heap

POOL_CODE Pool::~Pool() {
    tPoolGone = true;
    for (auto& shelf : top)
        for (std::size_t c = 0; c < kClasses; ++c)
            while (Node* n = shelf[c]) {
                shelf[c] = n->below;
                for (std::size_t i = 0; i < n->count; ++i) {
                    Unpoison(Slots(n)[i], (c + 1) * kGrain);
                    ::operator delete(Slots(n)[i]);
                }
                Unpoison(n, (c + 1) * kGrain);
                ::operator delete(n);
            }
}

std::size_t SizeClass(std::size_t size) {
    return (size + kGrain - 1) / kGrain;  // 1 .. kClasses are pooled
}

}  // namespace

POOL_CODE void* TakeBlock(Shelf shelf, std::size_t size) {
    const std::size_t c = SizeClass(size);
    if (c == 0 || c > kClasses || tPoolGone) return ::operator new(size);
    Node*& top = tPool.top[static_cast<int>(shelf)][c - 1];
    Node* n = top;
    if (!n) return ::operator new(c* kGrain);
    void* block;
    if (n->count > 0) {
        void** slots = Slots(n);
        const std::size_t left = --n->count;
        block = slots[left];
        // Fetched ahead, so a scene built from the blocks of one long gone finds them at hand: the
        // block after next, the line of addresses below this one, and the whole node below once the
        // addresses here are down to the last (the node itself goes out after them).
        if (left >= 2) __builtin_prefetch(slots[left - 2], 1);
        if (left >= kSlotsPerLine) __builtin_prefetch(&slots[left - kSlotsPerLine]);
        if (left == 1 && n->below)
            for (std::size_t line = 0; line < c; ++line)
                __builtin_prefetch(reinterpret_cast<char*>(n->below) + line * kGrain, 1);
    } else {
        block = n;
        top = n->below;
    }
    Unpoison(block, c * kGrain);
    return block;
}

POOL_CODE void GiveBlock(Shelf shelf, void* block, std::size_t size) noexcept {
    if (!block) return;
    const std::size_t c = SizeClass(size);
    if (c == 0 || c > kClasses || tPoolGone) {
        ::operator delete(block);
        return;
    }
    Poison(block, c * kGrain);
    Node*& top = tPool.top[static_cast<int>(shelf)][c - 1];
    if (top && top->count < SlotsOf(c)) {
        Slots(top)[top->count++] = block;
        return;
    }
    // The block becomes the top node.
    auto* n = static_cast<Node*>(block);
    n->below = top;
    n->count = 0;
    top = n;
}

}  // namespace engine::detail
