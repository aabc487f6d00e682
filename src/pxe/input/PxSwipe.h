#pragma once

namespace pxe {

// The record of one completed swipe.
class PxSwipe {
 public:
  virtual ~PxSwipe() = default;
};

}  // namespace pxe
