#include "platform/core/MainThread.h"

#include <mutex>
#include <vector>

namespace kit {
namespace {
struct Queue {
  std::mutex mutex;
  std::vector<std::function<void()>> tasks;
};
// Never destroyed: threads that outlive the frame loop (a file still being
// saved, decoder threads stopped by a static's destructor) may post while
// the program's statics are being destroyed. What is left in it at exit is
// never run.
Queue& queue() {
  static auto* q = new Queue;
  return *q;
}
}  // namespace

void postToMainThread(std::function<void()> task) {
  Queue& q = queue();
  std::lock_guard lock(q.mutex);
  q.tasks.push_back(std::move(task));
}

int runMainThreadTasks() {
  Queue& q = queue();
  std::vector<std::function<void()>> tasks;
  {
    std::lock_guard lock(q.mutex);
    tasks.swap(q.tasks);
  }
  for (auto& t : tasks) t();
  return static_cast<int>(tasks.size());
}

}  // namespace kit
