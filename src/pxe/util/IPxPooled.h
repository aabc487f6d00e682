#pragma once

#include "pxe/util/IPxDestroyable.h"

namespace pxe {

// An object that can be given back to the pool it came from.
class IPxPooled : public IPxDestroyable {
 public:
  virtual void put() = 0;
};

// Marker of every pool.
class IPxPool {
 public:
  virtual ~IPxPool() = default;
};

}  // namespace pxe
