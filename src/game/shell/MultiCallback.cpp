/*
 * Counts handed-out completions down and runs one callback when none is left.
 */
#include "game/shell/MultiCallback.h"

#include <memory>

namespace game {

MultiCallback::MultiCallback(std::function<void()> callback, std::optional<std::string> logId)
    : callback(std::move(callback)), logId(std::move(logId)) {}

std::function<void()> MultiCallback::add(const std::optional<std::string>& id) {
  // The running number keeps equal names apart: "0:untitled", then "1:untitled".
  const std::string fullId = std::to_string(length) + ":" + id.value_or("untitled");
  length++;
  numRemaining++;
  std::weak_ptr<MultiCallback*> self = self_;
  auto func = [self, fullId] {
    if (auto joiner = self.lock()) (*joiner)->fire(fullId);
  };
  unfired[fullId] = func;
  return func;
}

void MultiCallback::fire(std::string fullId) {
  if (!unfired.erase(fullId)) return;
  fired.push_back(fullId);
  numRemaining--;
  // Zero can be reached more than once, so add every piece before the first one can complete.
  if (numRemaining == 0 && callback) callback();
}

}  // namespace game
