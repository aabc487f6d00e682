#pragma once

namespace pxe {

// Read access to the state of one input (a key, a button, a touch).
class IPxInput {
 public:
  virtual ~IPxInput() = default;
  virtual bool justReleased() const = 0;
  virtual bool pressed() const = 0;
  virtual bool justPressed() const = 0;
};

}  // namespace pxe
