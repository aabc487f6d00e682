#pragma once

#include <memory>

#include "platform/core/Object.h"

namespace kit {

// The application's window as an object reached by name: "x", "y", "width"
// and "height" in whole screen pixels, so that tweens and scripts can move
// and resize it like any other object. Without a window every value reads 0
// and writes change nothing.
class Window : public Object {
  KIT_CLASS(Window)
  Window() = default;

  // The one window of the application.
  static const std::shared_ptr<Window>& main();

  int x() const;
  int set_x(int value);
  int y() const;
  int set_y(int value);
  int width() const;
  int set_width(int value);
  int height() const;
  int set_height(int value);
};

}  // namespace kit
