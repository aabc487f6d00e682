#pragma once

#include <cstdint>
#include <memory>

#include "pxe/input/PxInput.h"
#include "pxe/math/PxPoint.h"
#include "pxe/util/IPxDestroyable.h"

namespace kit {
struct Event;
}

namespace pxe {

// Mouse button ids.
struct PxMouseButtonID {
  static constexpr int LEFT = -1;
  static constexpr int MIDDLE = -2;
  static constexpr int RIGHT = -3;
};

// One mouse button: its input state, where and when it last went down, and a
// swipe in PxG::swipes each time it is seen released.
class PxMouseButton : public PxInput, public IPxDestroyable {
 public:
  explicit PxMouseButton(int id);

  // Screen position and game ticks of the update that saw the button just pressed.
  std::shared_ptr<PxPoint> justPressedPosition;
  int32_t justPressedTimeInTicks = -1;

  // The global mouse's button of that id; null for any other id.
  static std::shared_ptr<PxMouseButton> getByID(int id);

  // Listeners of the stage's button events; ignored while the mouse is disabled.
  void onDown(kit::Event& event);
  void onUp(kit::Event& event);

  void update() override;
  void destroy() override;
};

}  // namespace pxe
