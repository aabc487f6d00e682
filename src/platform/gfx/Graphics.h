#pragma once

namespace kit {

// Recorded drawing commands of a display object, replayed in order when the
// display list is rendered.
class Graphics {
 public:
  Graphics() = default;
  Graphics(const Graphics&) = delete;
  Graphics& operator=(const Graphics&) = delete;
  virtual ~Graphics() = default;

  void clear() {}
};

}  // namespace kit
