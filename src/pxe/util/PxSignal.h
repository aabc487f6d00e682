#pragma once

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

#include "pxe/util/IPxDestroyable.h"
#include "pxe/util/PxListener.h"

namespace pxe {

// Every signal, whatever it carries.
class IPxSignal : public IPxDestroyable {};

// One registered listener.
template <class... Args>
class PxSignalHandler : public IPxDestroyable {
 public:
  PxSignalHandler(PxListener<Args...> listener, bool dispatchOnce)
      : listener(std::move(listener)), dispatchOnce(dispatchOnce) {}

  void destroy() override { listener = nullptr; }

  PxListener<Args...> listener;
  bool dispatchOnce;
};

// A list of listeners called in registration order on every dispatch.
//
// Listeners may change the list while a dispatch runs: one added is called in
// the same dispatch; one removed stays in the list (and is still called if it
// comes later) until the outermost running dispatch ends, so nobody is
// skipped. A listener that throws ends the dispatch early, but the signal
// still carries out the removals asked for so far and stays usable.
template <class... Args>
class PxBaseSignal : public IPxSignal {
 public:
  using Listener = PxListener<Args...>;
  using Handler = PxSignalHandler<Args...>;

  PxBaseSignal() = default;
  PxBaseSignal(const PxBaseSignal&) = delete;
  PxBaseSignal& operator=(const PxBaseSignal&) = delete;

  // Registers a listener (a null one is ignored) and returns it, so that a
  // lambda's caller holds the identity it needs for `remove`.
  Listener add(Listener listener) { return registered(std::move(listener), false); }
  template <class O, class Method>
  Listener add(O* object, Method method) {
    return add(Listener::bind(object, method));
  }

  // Registers a listener that is removed after its first dispatch.
  Listener addOnce(Listener listener) { return registered(std::move(listener), true); }
  template <class O, class Method>
  Listener addOnce(O* object, Method method) {
    return addOnce(Listener::bind(object, method));
  }

  // Adding a registered listener again keeps its handler and its place. A
  // listener whose removal is waiting for the end of a dispatch is registered
  // again instead of being removed. Throws std::logic_error when the listener
  // is registered with the other once-setting.
  std::shared_ptr<Handler> registerListener(const Listener& listener, bool dispatchOnce) {
    if (!listener) return nullptr;
    std::shared_ptr<Handler> handler = getHandler(listener);
    if (handler) {
      auto pending = std::find(pendingRemove_.begin(), pendingRemove_.end(), handler);
      if (pending != pendingRemove_.end()) {
        pendingRemove_.erase(pending);
        handler->dispatchOnce = dispatchOnce;
        return handler;
      }
      if (handler->dispatchOnce == dispatchOnce) return handler;
      throw std::logic_error(
          "You cannot addOnce() then add() the same listener without removing the relationship first.");
    }
    handler = std::make_shared<Handler>(listener, dispatchOnce);
    handlers_.push_back(handler);
    return handler;
  }

  // The handler of a listener, or null.
  std::shared_ptr<Handler> getHandler(const Listener& listener) const {
    if (!listener) return nullptr;
    for (const auto& h : handlers_)
      if (h->listener == listener) return h;
    return nullptr;
  }

  // True when the listener is registered and not about to be removed.
  bool has(const Listener& listener) const {
    std::shared_ptr<Handler> h = getHandler(listener);
    return h && !isPendingRemoval(h);
  }
  template <class O, class Method>
  bool has(O* object, Method method) const {
    return has(Listener::bind(object, method));
  }

  // Unregisters a listener; a null or unknown one is ignored. During a
  // dispatch the removal waits until the dispatch ends.
  void remove(const Listener& listener) {
    std::shared_ptr<Handler> h = getHandler(listener);
    if (!h) return;
    if (depth_ > 0) {
      if (!isPendingRemoval(h)) pendingRemove_.push_back(h);
      return;
    }
    removeNow(h);
  }
  template <class O, class Method>
  void remove(O* object, Method method) {
    remove(Listener::bind(object, method));
  }

  // Unregisters every listener (after the running dispatch, if any).
  void removeAll() {
    if (depth_ > 0) {
      for (const auto& h : handlers_)
        if (!isPendingRemoval(h)) pendingRemove_.push_back(h);
      return;
    }
    destroyHandlers();
  }

  void dispatch(Args... args) {
    ++depth_;
    DispatchEnd end{*this};
    // The length is read on every pass: listeners added meanwhile are called too.
    for (size_t i = 0; i < handlers_.size(); ++i) {
      std::shared_ptr<Handler> h = handlers_[i];
      if (h->dispatchOnce) {
        // Already fired in an enclosing dispatch of this signal.
        if (isPendingRemoval(h)) continue;
        pendingRemove_.push_back(h);
      }
      // Holding the callable keeps it alive even if the listener removes
      // itself or destroys the signal while it runs.
      std::shared_ptr<const typename Listener::Function> fn = h->listener.function();
      if (fn) (*fn)(args...);
    }
  }

  // Drops every listener. The signal can still be used afterwards.
  void destroy() override {
    destroyHandlers();
    pendingRemove_.clear();
  }

  // Registered handlers, in call order (including those about to be removed).
  const std::vector<std::shared_ptr<Handler>>& handlers() const { return handlers_; }
  // Number of listeners that the next dispatch will call.
  size_t numListeners() const { return handlers_.size() - pendingRemove_.size(); }
  bool dispatching() const { return depth_ > 0; }

 private:
  Listener registered(Listener listener, bool dispatchOnce) {
    registerListener(listener, dispatchOnce);
    return listener;
  }

  struct DispatchEnd {
    PxBaseSignal& signal;
    ~DispatchEnd() {
      if (--signal.depth_ == 0) signal.flushPendingRemovals();
    }
  };

  bool isPendingRemoval(const std::shared_ptr<Handler>& h) const {
    return std::find(pendingRemove_.begin(), pendingRemove_.end(), h) != pendingRemove_.end();
  }

  void removeNow(const std::shared_ptr<Handler>& h) {
    auto it = std::find(handlers_.begin(), handlers_.end(), h);
    if (it == handlers_.end()) return;
    handlers_.erase(it);
    h->destroy();
  }

  void flushPendingRemovals() {
    if (pendingRemove_.empty()) return;
    std::vector<std::shared_ptr<Handler>> pending;
    pending.swap(pendingRemove_);
    for (const auto& h : pending) removeNow(h);
  }

  void destroyHandlers() {
    std::vector<std::shared_ptr<Handler>> old;
    old.swap(handlers_);
    for (const auto& h : old) h->destroy();
  }

  std::vector<std::shared_ptr<Handler>> handlers_;
  std::vector<std::shared_ptr<Handler>> pendingRemove_;
  // Number of dispatches of this signal running (a listener may dispatch again).
  int depth_ = 0;
};

// A signal whose listeners take no argument.
class PxSignal0 : public PxBaseSignal<> {};

// A signal whose listeners take one value.
template <class T>
class PxSignal1 : public PxBaseSignal<T> {};

// A signal whose listeners take two values.
template <class A, class B>
class PxSignal2 : public PxBaseSignal<A, B> {};

}  // namespace pxe
