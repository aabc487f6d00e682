#pragma once

#include <memory>

#include "platform/display/DisplayObject.h"

namespace kit {

class BitmapData;

// A display object that shows a bitmap with its top-left corner at the
// origin; `smoothing` samples it bilinearly when scaled or turned.
class Bitmap : public DisplayObject {
  KIT_CLASS(Bitmap)
  explicit Bitmap(std::shared_ptr<BitmapData> data = nullptr, bool smoothing = false)
      : bitmapData(std::move(data)), smoothing(smoothing) {}

  std::shared_ptr<BitmapData> bitmapData;
  bool smoothing = false;

  std::shared_ptr<BitmapData> displayBitmap() override { return bitmapData; }
  bool displaySmoothing() const override { return smoothing; }
};

}  // namespace kit
