// Counts the heap allocations of the calling thread, for the benchmarks' allocations per frame and
// the tests that hold a frame to none. The program that includes this links AllocationCount.cpp,
// which replaces the global operator new (every form) with one that counts and calls malloc.
#pragma once

#include <cstdint>

namespace alloc_count {

// Allocations made on this thread so far.
uint64_t ThisThread();

}  // namespace alloc_count
