// The block pool that objects, components, their life tokens and routine frames come from.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "block_pool.h"

using engine::detail::GiveBlock;
using engine::detail::Shelf;
using engine::detail::TakeBlock;

// A block given back is taken again for a size that rounds to its own, on its own shelf alone;
// other sizes and the other shelf get blocks of their own.
TEST(BlockPool, ABlockGivenBackIsTakenAgainForItsSizeOnItsShelf) {
    void* a = TakeBlock(Shelf::Objects, 100);
    void* b = TakeBlock(Shelf::Objects, 110);
    EXPECT_NE(a, b);
    GiveBlock(Shelf::Objects, a, 100);
    GiveBlock(Shelf::Objects, b, 110);
    void* onOtherShelf = TakeBlock(Shelf::Routines, 100);
    void* otherSize = TakeBlock(Shelf::Objects, 300);
    EXPECT_NE(onOtherShelf, a);
    EXPECT_NE(onOtherShelf, b);
    EXPECT_NE(otherSize, a);
    EXPECT_NE(otherSize, b);
    void* first = TakeBlock(Shelf::Objects, 120);
    void* second = TakeBlock(Shelf::Objects, 70);
    EXPECT_EQ(first, b) << "the last given back comes first";
    EXPECT_EQ(second, a);
    GiveBlock(Shelf::Objects, first, 120);
    GiveBlock(Shelf::Objects, second, 70);
    GiveBlock(Shelf::Objects, otherSize, 300);
    GiveBlock(Shelf::Routines, onOtherShelf, 100);
}

// Blocks given back in numbers that fill several free blocks' lists of addresses are all taken
// again, each once, the last given back first, and each is whole: written over to its last byte
// (under AddressSanitizer a part left poisoned would show). Sizes cover the smallest list and a
// larger one; a take and a give between them keep the order.
TEST(BlockPool, ManyBlocksGivenBackComeBackLastFirstAndWhole) {
    for (std::size_t size : {24u, 64u, 200u, 2048u}) {
        SCOPED_TRACE(size);
        std::vector<void*> taken;
        for (int i = 0; i < 300; ++i) taken.push_back(TakeBlock(Shelf::Objects, size));
        for (void* b : taken) GiveBlock(Shelf::Objects, b, size);
        // One back out and in again: it is the first to come back after.
        void* top = TakeBlock(Shelf::Objects, size);
        EXPECT_EQ(top, taken.back());
        GiveBlock(Shelf::Objects, top, size);
        std::vector<void*> again;
        for (std::size_t i = 0; i < taken.size(); ++i) {
            void* b = TakeBlock(Shelf::Objects, size);
            std::memset(b, 0xab, size);
            again.push_back(b);
        }
        std::vector<void*> expected(taken.rbegin(), taken.rend());
        EXPECT_EQ(again, expected);
        for (void* b : again) GiveBlock(Shelf::Objects, b, size);
    }
}
