#pragma once

#include <memory>

#include "platform/display/DisplayObject.h"

namespace kit {

// A display object with vector graphics and no children.
class Shape : public DisplayObject {
  KIT_CLASS(Shape)
  Shape();
  ~Shape() override;

  Graphics& graphics() { return *graphics_; }
  Graphics* displayGraphics() override { return graphics_.get(); }

 private:
  std::unique_ptr<Graphics> graphics_;
};

}  // namespace kit
