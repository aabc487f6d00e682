#pragma once

#include <memory>

#include "pxe/util/IPxDestroyable.h"

namespace kit {
class BitmapData;
}

namespace pxe {

class PxPoint;

// One link of an effect sprite's chain: it changes the working picture and
// may move where it is shown.
class IPxEffect : public IPxDestroyable {
 public:
  ~IPxEffect() override = default;

  // Only active effects are updated and applied.
  bool active = true;
  // How far the effect moves the picture; may be null.
  std::shared_ptr<PxPoint> offset;

  virtual void update(double elapsed) = 0;
  // The picture to go on with: `bitmap` changed in place, or another one.
  virtual std::shared_ptr<kit::BitmapData> apply(std::shared_ptr<kit::BitmapData> bitmap) = 0;
};

}  // namespace pxe
