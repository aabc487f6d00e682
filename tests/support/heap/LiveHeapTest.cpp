#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "support/LiveHeap.h"

namespace {

// The heap tests compare two readings around some work: a reading that
// moved with the allocator's reuse caches would pass or fail by which sizes
// happened to be freed last, and a block held on another thread must show.
TEST(LiveHeapTest, ReadsTheBlocksHeldOnEveryThreadAndNotWhatTheAllocatorKeepsForReuse) {
  // What the first thread of a process sets up once stays out of the count.
  std::thread([] {}).join();

  const long start = heapCount::liveBytes();
  // Blocks of many small sizes, freed in turn: the allocator keeps them for
  // the next allocation of their size.
  for (int round = 0; round < 20; ++round) {
    void* blocks[64];
    for (int i = 0; i < 64; ++i) blocks[i] = std::malloc(16 + 24 * std::size_t(i));
    for (int i = 63; i >= 0; --i) std::free(blocks[i]);
  }
  const long afterReuse = heapCount::liveBytes();

  void* held = nullptr;
  std::thread([&] { held = std::malloc(1000); }).join();
  const long whileHeld = heapCount::liveBytes();
  held = std::realloc(held, 5000);
  const long whileGrown = heapCount::liveBytes();
  std::free(held);
  const long afterFree = heapCount::liveBytes();

  EXPECT_EQ(afterReuse, start) << "bytes read as held after blocks were given back";
  EXPECT_GE(whileHeld - start, 1000);
  EXPECT_LT(whileHeld - start, 1100) << "a block of 1000 bytes held on another thread";
  EXPECT_GE(whileGrown - start, 5000);
  EXPECT_LT(whileGrown - start, 5100) << "the block grown to 5000 bytes";
  EXPECT_EQ(afterFree, start);
}

}  // namespace
