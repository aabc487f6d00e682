#pragma once

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <utility>

namespace pxe {

// A listener of a signal: a callable plus the identity by which the signal
// finds it again for `remove` and `has`.
//
// Two identities exist:
//  - a method bound to an object (`PxListener::bind(obj, &C::method)`) equals
//    every later binding of the same method to the same object, so an owner
//    can remove in `destroy` what it added in its constructor without keeping
//    the listener around;
//  - any other callable (a lambda, a free function) equals only itself and
//    its copies, so keep the value that `add` returns to remove it later.
//
// Bound methods hold a plain pointer to their object: the object removes its
// listeners before it goes away.
template <class... Args>
class PxListener {
 public:
  using Function = std::function<void(Args...)>;

  PxListener() = default;
  PxListener(std::nullptr_t) {}

  template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, PxListener> &&
                                              !std::is_same_v<std::decay_t<F>, std::nullptr_t> &&
                                              std::is_invocable_v<std::decay_t<F>&, Args...>>>
  PxListener(F&& fn) {
    Function f(std::forward<F>(fn));
    if (!f) return;  // an empty function or a null function pointer is a null listener
    fn_ = std::make_shared<const Function>(std::move(f));
    object_ = fn_.get();
  }

  template <class C, class O, class... M>
  static PxListener bind(O* object, void (C::*method)(M...)) {
    return bindImpl<C>(object, method);
  }
  template <class C, class O, class... M>
  static PxListener bind(O* object, void (C::*method)(M...) const) {
    return bindImpl<C>(object, method);
  }

  explicit operator bool() const { return fn_ != nullptr; }

  void operator()(Args... args) const {
    if (fn_) (*fn_)(args...);
  }

  // The callable itself, shared so that a caller can keep it alive while it
  // runs even if the listener is dropped meanwhile.
  const std::shared_ptr<const Function>& function() const { return fn_; }

  friend bool operator==(const PxListener& a, const PxListener& b) {
    if (!a.fn_ || !b.fn_) return !a.fn_ && !b.fn_;
    if (a.object_ != b.object_ || a.methodSize_ != b.methodSize_) return false;
    if (a.methodSize_ == 0) return true;
    return std::memcmp(a.method_.data(), b.method_.data(), a.methodSize_) == 0 && a.methodType_ == b.methodType_;
  }
  friend bool operator!=(const PxListener& a, const PxListener& b) { return !(a == b); }

 private:
  template <class C, class O, class Method>
  static PxListener bindImpl(O* object, Method method) {
    static_assert(sizeof(Method) <= sizeof(MethodBytes), "method pointer larger than expected");
    PxListener l;
    if (!object || !method) return l;
    // Identity uses the object as its own class sees it, so that bindings made
    // through a derived and a base pointer agree.
    C* self = object;
    l.fn_ = std::make_shared<const Function>([self, method](Args... args) { (self->*method)(args...); });
    l.object_ = static_cast<const void*>(self);
    std::memcpy(l.method_.data(), &method, sizeof(Method));
    l.methodSize_ = sizeof(Method);
    l.methodType_ = std::type_index(typeid(Method));
    return l;
  }

  using MethodBytes = std::array<unsigned char, 4 * sizeof(void*)>;

  std::shared_ptr<const Function> fn_;
  // Identity: the callable itself for plain functions, the object and the
  // method's bytes for bound methods.
  const void* object_ = nullptr;
  MethodBytes method_{};
  size_t methodSize_ = 0;
  std::type_index methodType_ = std::type_index(typeid(void));
};

}  // namespace pxe
