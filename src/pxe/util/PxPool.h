#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "pxe/util/IPxPooled.h"

namespace pxe {

// A stack of idle objects of one type, so that per-frame geometry allocates
// nothing once the pool is warm. Objects are never freed while the program
// runs; the pool keeps the idle ones alive.
template <class T>
class PxPool : public IPxPool {
 public:
  using Factory = std::function<std::shared_ptr<T>()>;

  explicit PxPool(Factory factory = [] { return std::make_shared<T>(); }) : factory_(std::move(factory)) {}
  PxPool(const PxPool&) = delete;
  PxPool& operator=(const PxPool&) = delete;

  // The most recently put object, or a new one; it is not reset.
  std::shared_ptr<T> get() {
    if (count_ == 0) return factory_();
    --count_;
    std::shared_ptr<T> obj = std::move(pool_[count_]);
    pool_[count_] = nullptr;
    return obj;
  }

  // Destroys the object and keeps it, without looking whether it is idle
  // already: callers that track that themselves (points, rectangles) pay no
  // search.
  void putUnsafe(std::shared_ptr<T> obj) {
    if (!obj) return;
    obj->destroy();
    if (static_cast<size_t>(count_) < pool_.size())
      pool_[count_] = std::move(obj);
    else
      pool_.push_back(std::move(obj));
    ++count_;
  }

  // As putUnsafe, but an object that is idle already is left alone.
  void put(std::shared_ptr<T> obj) {
    if (!obj) return;
    auto end = pool_.begin() + count_;
    if (std::find(pool_.begin(), end, obj) != end) return;
    putUnsafe(std::move(obj));
  }

  // Number of idle objects.
  int length() const { return count_; }

 private:
  Factory factory_;
  std::vector<std::shared_ptr<T>> pool_;
  int count_ = 0;
};

}  // namespace pxe
