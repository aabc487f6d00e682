/*
 * Spreads indexed calls over a few threads that all run one loop and draw indexes from one shared
 * counter. The calling thread runs that loop too, then joins the helpers before it looks at the
 * stored exception.
 */
#include "platform/core/Parallel.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace kit {

void parallelFor(size_t count, const std::function<void(size_t)>& work, unsigned threads) {
  if (count == 0) return;
  if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
  // The caller is one of the workers: 8 threads for 3 items start 2 helpers. The count is at least
  // 1 here, so the subtraction cannot wrap.
  const size_t helpers = std::min<size_t>(threads, count) - 1;

  std::atomic<size_t> next{0};
  std::atomic<bool> failed{false};
  std::mutex errorMutex;
  std::exception_ptr error;
  auto run = [&] {
    for (size_t i; !failed.load(std::memory_order_relaxed) && (i = next.fetch_add(1)) < count;) {
      try {
        work(i);
      } catch (...) {
        std::lock_guard lock(errorMutex);
        if (!error) error = std::current_exception();
        failed.store(true);
      }
    }
  };
  std::vector<std::thread> pool;
  pool.reserve(helpers);
  try {
    for (size_t t = 0; t < helpers; ++t) pool.emplace_back(run);
  } catch (const std::system_error&) {
    // No more threads to be had: those already running and this one finish the work.
  }
  run();
  // The helpers use this call's locals by reference, so they must end before it returns or throws.
  for (auto& thread : pool) thread.join();
  if (error) std::rethrow_exception(error);
}

}  // namespace kit
