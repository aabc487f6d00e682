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

  // `object`, a member of `block`, marked in use and handed out with a
  // share of the block's ownership. It lives in the block, next to the
  // block's other members, never in the pool. `owning` false hands out a
  // handle that owns nothing, for handles kept inside the block itself
  // (an owning one would keep the block alive for ever).
  static std::shared_ptr<T> resident(const std::shared_ptr<void>& block, T& object, bool owning = true) {
    object.block_ = block;
    object.inPool_ = false;
    object.weak_ = false;
    return std::shared_ptr<T>(owning ? block : std::shared_ptr<void>(), &object);
  }
  // A handle that keeps this object alive: its own owner's, or its block's
  // (null when nothing owns it).
  std::shared_ptr<T> share() {
    if (auto self = static_cast<T*>(this)->weak_from_this().lock()) return std::static_pointer_cast<T>(self);
    if (auto block = block_.lock()) return std::shared_ptr<T>(std::move(block), static_cast<T*>(this));
    return nullptr;
  }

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
  std::weak_ptr<void> block_;  // the block of a resident object
};

}  // namespace pxe
