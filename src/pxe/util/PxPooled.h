#pragma once

#include <memory>

#include "pxe/util/IPxPooled.h"

namespace pxe {

// The in-use / idle bookkeeping shared by the pooled geometry types. T is a
// kit::Object with a static pool() of T. A weak object is a temporary that
// the operation reading it gives back.
template <class T>
class PxPooled : public IPxPooled {
 public:
  // Gives the object back to T's pool once; later calls change nothing.
  void put() override {
    if (inPool_) return;
    weak_ = false;
    inPool_ = true;
    // An object that no shared_ptr owns (made on the stack, or living in a
    // block of its owner's) cannot be kept.
    auto self = std::static_pointer_cast<T>(static_cast<T*>(this)->weak_from_this().lock());
    if (self) T::pool().putUnsafe(std::move(self));
  }
  // Puts the object back when it is a temporary.
  void putWeak() {
    if (weak_ && !inPool_) put();
  }

  bool isWeak() const { return weak_; }
  bool inPool() const { return inPool_; }

 protected:
  // An object from T's pool marked in use (and weak when asked).
  static std::shared_ptr<T> take(bool weak) {
    std::shared_ptr<T> obj = T::pool().get();
    obj->inPool_ = false;
    obj->weak_ = weak;
    return obj;
  }

  bool weak_ = false;
  bool inPool_ = false;
};

}  // namespace pxe
