#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pxe/input/IPxInputManager.h"
#include "pxe/input/gamepad/PxGamepad.h"
#include "pxe/util/PxSignal.h"

namespace kit {
class GameInput;
class GameInputDevice;
struct GameInputEvent;
}  // namespace kit

namespace pxe {

// The registry of game controllers, reached as PxG::gamepads: one gamepad
// per connected game-input device, with an id, a model guessed from the
// device's name, and signals on connection and disconnection.
//
// A gamepad's id is the device's position in the platform's device list when
// it connects, unless that id still belongs to the gamepad of another device
// in the player's hands: then the new device takes the lowest free id, so
// plugging in a controller never takes over one that is still connected.
class PxGamepadManager : public IPxInputManager {
  KIT_CLASS(PxGamepadManager)
  PxGamepadManager();
  ~PxGamepadManager() override;

  // The gamepad made (or handed back) while this was null; cleared when it goes.
  std::shared_ptr<PxGamepad> firstActive;
  // The gamepad most recently made or handed back; cleared when it goes.
  std::shared_ptr<PxGamepad> lastActive;
  // When set, every gamepad's dead zone.
  std::optional<double> globalDeadZone;
  PxSignal1<std::shared_ptr<PxGamepad>> deviceConnected;
  PxSignal1<std::shared_ptr<PxGamepad>> deviceDisconnected;
  // By id; a free id holds null.
  std::vector<std::shared_ptr<PxGamepad>> _gamepads;
  // Every live gamepad in one slot; a removed one leaves null, a new one takes
  // the lowest null slot. Never compacted.
  std::vector<std::shared_ptr<PxGamepad>> _activeGamepads;

  int numActiveGamepads() const;

  static PxGamepadModel getModelFromDeviceName(const std::optional<std::string>& name);
  // The model whose mapping reads a device's controls: the platform reports
  // every device in one raw layout (see addGamepad).
  static PxGamepadModel mappingModelFor(PxGamepadModel detected);

  static int findGamepadIndex(const std::shared_ptr<kit::GameInputDevice>& device);
  void addGamepad(const std::shared_ptr<kit::GameInputDevice>& device);
  // The gamepad of an id, made when there is none (the model then counts).
  std::shared_ptr<PxGamepad> createByID(int gamepadID, std::optional<PxGamepadModel> model = std::nullopt);
  void removeGamepad(const std::shared_ptr<kit::GameInputDevice>& device);
  void removeByID(int gamepadID);

  // Some gamepad has the logical button in the state (ANY: any button; NONE:
  // no button).
  bool anyHasState(int buttonID, int state) const;
  // The lowest-id gamepad with a button held; null when none.
  std::shared_ptr<PxGamepad> getFirstActiveGamepad() const;

  void reset() override;
  void update() override;
  void onFocus() override {}
  void onFocusLost() override { reset(); }
  void destroy() override;

 private:
  void onDeviceAdded(kit::GameInputEvent& event);
  void onDeviceRemoved(kit::GameInputEvent& event);
  int freeIdFor(int position, const std::shared_ptr<kit::GameInputDevice>& device) const;

  std::shared_ptr<kit::GameInput> gameInput_;
};

}  // namespace pxe
