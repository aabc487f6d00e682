#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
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

#if !defined(PXE_SANITIZER_HEAP)
// What the hooks were told, on this thread only (the test runner's other
// threads may allocate meanwhile); kept in fixed room, as a hook must not
// allocate.
struct Told {
  char kind;  // 'g' given, 't' taken
  void* block;
  std::size_t size;
  const void* caller;
};
thread_local bool recording = false;
Told told[16];
std::atomic<int> toldCount{0};

void given(void* block, std::size_t size, const void* caller) {
  if (!recording) return;
  if (const int i = toldCount.fetch_add(1); i < 16) told[i] = {'g', block, size, caller};
}

void taken(void* block) {
  if (!recording) return;
  if (const int i = toldCount.fetch_add(1); i < 16) told[i] = {'t', block, 0, nullptr};
}

// The module a code address lies in.
const char* moduleOf(const void* address) {
  Dl_info info{};
  return dladdr(address, &info) ? info.dli_fname : "";
}

// The hooks hear of every block given and taken back, a block that moves
// as given back before it is given anew, one a refused growth leaves as it
// was given again, each with the code that asked for it: here, the test's
// own module.
TEST(LiveHeapTest, HooksAreToldOfEachBlockAndWhoAskedForIt) {
  // Through volatile pointers, so that the compiler keeps every call.
  void* (*volatile allocate)(std::size_t) = std::malloc;
  void* (*volatile resize)(void*, std::size_t) = std::realloc;
  void (*volatile release)(void*) = std::free;
  heapCount::setHooks(given, taken);
  recording = true;
  void* block = allocate(100);
  const auto first = reinterpret_cast<std::uintptr_t>(block);
  void* grown = resize(block, 100000);
  const auto moved = reinterpret_cast<std::uintptr_t>(grown);
  // Far more than any machine has: the C library refuses and keeps the block.
  void* refused = resize(grown, SIZE_MAX / 2);
  release(grown);
  recording = false;
  heapCount::setHooks(nullptr, nullptr);

  ASSERT_EQ(refused, nullptr);
  ASSERT_EQ(toldCount.load(), 6);
  const struct {
    char kind;
    std::uintptr_t block;
    std::size_t atLeast;
  } expected[] = {{'g', first, 100}, {'t', first, 0}, {'g', moved, 100000},
                  {'t', moved, 0},   {'g', moved, 100000}, {'t', moved, 0}};
  const char* here = moduleOf(reinterpret_cast<const void*>(&moduleOf));
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(told[i].kind, expected[i].kind);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(told[i].block), expected[i].block);
    EXPECT_GE(told[i].size, expected[i].atLeast);
    if (told[i].kind == 'g') {
      EXPECT_STREQ(moduleOf(told[i].caller), here);
    }
  }
}
#endif

}  // namespace
