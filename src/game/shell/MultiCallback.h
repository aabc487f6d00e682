#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace game {

// Joins several asynchronous completions into one: every add gives a
// function to call when that piece is done, and `callback` runs once all
// functions added so far have been called. Each function counts once.
class MultiCallback {
 public:
  explicit MultiCallback(std::function<void()> callback, std::optional<std::string> logId = std::nullopt);
  MultiCallback(const MultiCallback&) = delete;
  MultiCallback& operator=(const MultiCallback&) = delete;

  std::function<void()> callback;
  std::optional<std::string> logId;
  int length = 0;
  int numRemaining = 0;
  std::map<std::string, std::function<void()>> unfired;
  std::vector<std::string> fired;

  // The id given to the function is "<number added before>:<id>".
  std::function<void()> add(const std::optional<std::string>& id = "untitled");

 private:
  void fire(std::string fullId);
  // Functions handed out reach the joiner only while it lives.
  std::shared_ptr<MultiCallback*> self_ = std::make_shared<MultiCallback*>(this);
};

}  // namespace game
