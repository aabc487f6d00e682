#include "platform/core/MainThread.h"

#include <mutex>
#include <vector>

namespace kit {
namespace {
std::mutex& queueMutex() {
  static std::mutex m;
  return m;
}
std::vector<std::function<void()>>& queue() {
  static std::vector<std::function<void()>> q;
  return q;
}
}  // namespace

void postToMainThread(std::function<void()> task) {
  std::lock_guard lock(queueMutex());
  queue().push_back(std::move(task));
}

int runMainThreadTasks() {
  std::vector<std::function<void()>> tasks;
  {
    std::lock_guard lock(queueMutex());
    tasks.swap(queue());
  }
  for (auto& t : tasks) t();
  return static_cast<int>(tasks.size());
}

}  // namespace kit
