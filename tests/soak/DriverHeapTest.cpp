#include "DriverHeap.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <vector>

#include "support/LiveHeap.h"

// The stand-in driver library (tests/soak/driver).
extern "C" {
void* standInDriverAllocate(size_t size);
void* standInDriverResize(void* block, size_t size);
void standInDriverFree(void* block);
}

namespace soak {
namespace {

// The count, started once for the program, with one block the driver took
// before it started.
class DriverHeapTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!before_) before_ = standInDriverAllocate(kBeforeBytes);
    driverHeap::start();
  }
  static void TearDownTestSuite() {
    standInDriverFree(before_);
    before_ = nullptr;
  }
  void SetUp() override {
#if defined(PXE_SANITIZER_HEAP) && !defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the driver's heap is not counted under the thread checker";
#endif
  }

  static constexpr size_t kBeforeBytes = 3000;
  // A block counts at its usable size outside the sanitizer: up to a page
  // more than asked for a block mapped on its own.
  static constexpr long kRounding = 4096;
  static inline void* before_ = nullptr;
};

// What the driver holds is counted while it holds it, and taken off when it
// frees it, whatever its size.
TEST_F(DriverHeapTest, TheDriversBlocksCountWhileHeldAndNoLongerOnceFreed) {
  for (size_t size : {size_t{1}, size_t{1} << 10, size_t{1} << 20, size_t{8} << 20}) {
    SCOPED_TRACE(size);
    const long base = driverHeap::liveBytes();
    void* block = standInDriverAllocate(size);
    ASSERT_TRUE(block);
    EXPECT_GE(driverHeap::liveBytes() - base, long(size));
    EXPECT_LE(driverHeap::liveBytes() - base, long(size) + kRounding) << "counted more than the block";
    standInDriverFree(block);
    EXPECT_EQ(driverHeap::liveBytes(), base) << "the freed block is still counted";
  }
  EXPECT_EQ(driverHeap::missedBlocks(), 0);
}

// Thousands of blocks held at once, freed in another order than they were
// taken: the count comes back to where it was, none missed.
TEST_F(DriverHeapTest, ManyBlocksFreedInAnyOrderLeaveNothingCounted) {
  const long base = driverHeap::liveBytes();
  std::vector<void*> blocks;
  for (size_t i = 0; i < 20000; ++i) blocks.push_back(standInDriverAllocate(16 + i % 200));
  EXPECT_GE(driverHeap::liveBytes() - base, long(20000 * 16));
  for (size_t i = 0; i < blocks.size(); i += 2) standInDriverFree(blocks[i]);
  for (size_t i = blocks.size() - 1; i < blocks.size(); i -= 2) standInDriverFree(blocks[i]);
  EXPECT_EQ(driverHeap::liveBytes(), base);
  EXPECT_EQ(driverHeap::missedBlocks(), 0);
}

// A block the driver resizes counts at its new size, once.
TEST_F(DriverHeapTest, AResizedBlockCountsAtItsNewSize) {
  const long base = driverHeap::liveBytes();
  void* block = standInDriverAllocate(100);
  block = standInDriverResize(block, size_t{1} << 20);
  ASSERT_TRUE(block);
  EXPECT_GE(driverHeap::liveBytes() - base, long{1} << 20);
  EXPECT_LE(driverHeap::liveBytes() - base, (long{1} << 20) + kRounding);
  standInDriverFree(block);
  EXPECT_EQ(driverHeap::liveBytes(), base);
}

// The game's own blocks are not the driver's; a block the driver took
// before the count started takes nothing off it when freed.
TEST_F(DriverHeapTest, BlocksOfTheGameOrFromBeforeTheStartAreNotCounted) {
  const long base = driverHeap::liveBytes();
  void* own = std::malloc(size_t{1} << 20);
  ASSERT_TRUE(own);
  std::vector<char> more(size_t{1} << 20, 'x');
  EXPECT_EQ(driverHeap::liveBytes(), base) << "the game's blocks counted as the driver's";
  std::free(own);
  standInDriverFree(before_);
  before_ = nullptr;
  EXPECT_EQ(driverHeap::liveBytes(), base) << "a block from before the start was taken off";
}

#if defined(__SANITIZE_ADDRESS__)
// Under the sanitizer, blocks too large for its size classes are counted
// apart, the game's and the driver's alike, while they live.
TEST_F(DriverHeapTest, LargeBlocksCountWhileTheyLive) {
  const long base = driverHeap::largeBytes();
  void* small = std::malloc(size_t{64} << 10);
  EXPECT_EQ(driverHeap::largeBytes(), base) << "a block of the size classes";
  void* own = std::malloc(size_t{1} << 20);
  void* driver = standInDriverAllocate(size_t{2} << 20);
  EXPECT_EQ(driverHeap::largeBytes() - base, long{3} << 20);
  std::free(own);
  standInDriverFree(driver);
  std::free(small);
  EXPECT_EQ(driverHeap::largeBytes(), base);
}
#endif

}  // namespace
}  // namespace soak
