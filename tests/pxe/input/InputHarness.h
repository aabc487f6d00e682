#pragma once

#include <memory>
#include <vector>

#include "platform/input/GameInput.h"
#include "platform/input/InputEvent.h"
#include "pxe/GameHarness.h"
#include "pxe/input/PxGamepadManager.h"
#include "pxe/input/PxKeyboard.h"
#include "pxe/system/frontEnds/InputFrontEnd.h"

namespace pxe::test {

// The character a plain key types (lower-case letters, digits), as the
// platform's keyboard events carry it; 0 for the other keys.
inline int charCodeOf(int keyCode) {
  if (keyCode >= 'A' && keyCode <= 'Z') return keyCode + ('a' - 'A');
  if (keyCode >= '0' && keyCode <= '9') return keyCode;
  return 0;
}

// A game on a window-less stage whose keyboard is fed by hand-made events and
// whose gamepads are fake devices, disconnected again at the end.
struct InputHarness : GameHarness {
  using GameHarness::GameHarness;

  ~InputHarness() {
    // The test's listeners may be gone already.
    if (PxG::gamepads) {
      PxG::gamepads->deviceConnected.removeAll();
      PxG::gamepads->deviceDisconnected.removeAll();
    }
    for (auto& device : devices)
      if (device->connected()) kit::GameInput::disconnectFakeDevice(device);
  }

  void key(const char* type, int keyCode, int charCode, bool repeat = false) {
    kit::KeyboardEvent e(type);
    e.keyCode = keyCode;
    e.charCode = charCode;
    e.repeat = repeat;
    stage->dispatchEvent(e);
  }
  void keyDown(int keyCode) { key(kit::KeyboardEvent::KEY_DOWN, keyCode, charCodeOf(keyCode)); }
  // The system's auto-repeat of a held key.
  void keyRepeat(int keyCode) { key(kit::KeyboardEvent::KEY_DOWN, keyCode, charCodeOf(keyCode), true); }
  void keyUp(int keyCode) { key(kit::KeyboardEvent::KEY_UP, keyCode, charCodeOf(keyCode)); }

  // One engine update without a new platform frame (same ticks).
  void update() { game->step(); }

  std::shared_ptr<kit::GameInputDevice> connect(const std::string& name) {
    devices.push_back(kit::GameInput::connectFakeDevice(name));
    return devices.back();
  }

  std::vector<std::shared_ptr<kit::GameInputDevice>> devices;
};

}  // namespace pxe::test
