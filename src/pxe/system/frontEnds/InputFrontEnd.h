#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "pxe/input/IPxInputManager.h"

namespace pxe {

// The registered input managers, in the order the frame loop updates them.
class InputFrontEnd {
 public:
  std::vector<std::shared_ptr<IPxInputManager>> list;
  bool resetOnStateSwitch = true;
  // Engine updates whose input pass has run. Several updates can share one
  // platform frame, so whatever must be evaluated once per update (actions)
  // is stamped with this rather than with the frame's ticks.
  int64_t updateCount = 0;

  // Returns the registered manager of the same class when there is one.
  template <class T>
  std::shared_ptr<T> add(std::shared_ptr<T> input) {
    return std::dynamic_pointer_cast<T>(addManager(input));
  }
  // Puts `newInput` in the place of `oldInput`; null when `oldInput` is not registered.
  std::shared_ptr<IPxInputManager> replace(const std::shared_ptr<IPxInputManager>& oldInput,
                                           std::shared_ptr<IPxInputManager> newInput);
  // The input pass of one engine update: every manager in registration order.
  void update();
  void reset();
  void onStateSwitch();
  void destroy();

 private:
  std::shared_ptr<IPxInputManager> addManager(std::shared_ptr<IPxInputManager> input);
};

}  // namespace pxe
