#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace pxe {

// A nullable callback held by an engine object (a tween's onComplete, a
// timer's callback ...).
//
// Calling it keeps the callable alive until it returns, so a callback may
// clear or replace the very field it was called from (a tween cancelled from
// its own onUpdate destroys itself, which clears its callbacks). Copies share
// the callable; assigning a new one allocates once, calling allocates nothing.
template <class... Args>
class PxCallback {
 public:
  using Function = std::function<void(Args...)>;

  PxCallback() = default;
  PxCallback(std::nullptr_t) {}

  template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, PxCallback> &&
                                              !std::is_same_v<std::decay_t<F>, std::nullptr_t> &&
                                              std::is_invocable_v<std::decay_t<F>&, Args...>>>
  PxCallback(F&& fn) {
    Function f(std::forward<F>(fn));
    if (f) fn_ = std::make_shared<const Function>(std::move(f));
  }

  explicit operator bool() const { return fn_ != nullptr; }

  void operator()(Args... args) const {
    std::shared_ptr<const Function> keep = fn_;
    if (keep) (*keep)(std::forward<Args>(args)...);
  }

 private:
  std::shared_ptr<const Function> fn_;
};

}  // namespace pxe
