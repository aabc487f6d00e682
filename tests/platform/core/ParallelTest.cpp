#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/core/Parallel.h"

namespace {

TEST(ParallelFor, RunsEveryItemExactlyOnce) {
  const struct {
    size_t count;
    unsigned threads;
  } cases[] = {{0, 0}, {1, 0}, {1, 8}, {5, 1}, {5, 3}, {100, 0}, {1000, 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.count) + " items on " + std::to_string(c.threads) + " threads");
    std::vector<std::atomic<int>> runs(c.count);
    kit::parallelFor(c.count, [&](size_t i) { runs[i]++; }, c.threads);
    for (size_t i = 0; i < c.count; ++i) EXPECT_EQ(runs[i].load(), 1) << "item " << i;
  }
}

// Four items that can only finish together: each waits for the others to
// have started, which happens only when they run side by side. A fault
// ends the wait after a minute instead of hanging.
TEST(ParallelFor, ItemsRunSideBySide) {
  std::mutex mutex;
  std::condition_variable arrived;
  int started = 0;
  bool together = true;
  std::set<std::thread::id> threads;
  kit::parallelFor(
      4,
      [&](size_t) {
        std::unique_lock lock(mutex);
        threads.insert(std::this_thread::get_id());
        ++started;
        arrived.notify_all();
        if (!arrived.wait_for(lock, std::chrono::minutes(1), [&] { return started == 4; })) together = false;
      },
      4);
  EXPECT_TRUE(together);
  EXPECT_EQ(threads.size(), 4u);
  EXPECT_TRUE(threads.count(std::this_thread::get_id())) << "the calling thread takes part";
}

TEST(ParallelFor, TheFirstErrorReachesTheCallerOnceEveryThreadHasStopped) {
  for (unsigned threads : {1u, 4u}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    std::atomic<int> running{0};
    std::atomic<int> finished{0};
    try {
      kit::parallelFor(
          200,
          [&](size_t i) {
            if (i == 3) throw std::runtime_error("item 3 failed");
            running++;
            std::this_thread::yield();
            finished++;
            running--;
          },
          threads);
      ADD_FAILURE() << "no error reached the caller";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "item 3 failed");
    }
    EXPECT_EQ(running.load(), 0) << "an item still ran after parallelFor returned";
    // On one thread the items run in order: nothing after the failure.
    if (threads == 1) {
      EXPECT_EQ(finished.load(), 3);
    }
  }
}

}  // namespace
