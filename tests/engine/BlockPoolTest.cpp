// The block pool that objects, components, their life tokens and routine frames come from.
#include <gtest/gtest.h>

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
