/*
 * Keeps gamepad objects in slots whose index is the gamepad's id, and follows the platform's
 * device events. A connecting device passes through addGamepad, which chooses an id and a button
 * mapping and has createByID fill the slot. A leaving one passes through removeGamepad to
 * removeByID, which empties the slot without shifting the others, so the remaining ids hold.
 * Queries, update and reset walk the slots in id order and skip empty ones.
 */
#include "pxe/input/PxGamepadManager.h"

#include <algorithm>
#include <cctype>

#include "platform/app/Application.h"
#include "platform/input/GameInput.h"
#include "platform/input/InputEvents.h"
#include "pxe/util/PxDestroyUtil.h"

namespace pxe {

KIT_BIND(PxGamepadManager, kit::Object, "pxe.input.gamepad.PxGamepadManager") {
  b.readOnly("numActiveGamepads", &PxGamepadManager::numActiveGamepads);
  b.method("reset", &PxGamepadManager::reset);
  b.method("update", &PxGamepadManager::update);
  b.method("removeByID", &PxGamepadManager::removeByID);
  b.method("anyHasState", &PxGamepadManager::anyHasState);
}

PxGamepadManager::PxGamepadManager() {
  if (kit::Application::isInitialized()) kit::InputEvents::attach();
  gameInput_ = kit::GameInput::create();
  gameInput_->addEventListener(kit::GameInputEvent::DEVICE_ADDED,
                               [this](kit::Event& e) { onDeviceAdded(static_cast<kit::GameInputEvent&>(e)); });
  gameInput_->addEventListener(kit::GameInputEvent::DEVICE_REMOVED,
                               [this](kit::Event& e) { onDeviceRemoved(static_cast<kit::GameInputEvent&>(e)); });
  // Devices listed before the listeners existed are picked up here. One that is also announced by
  // an event lands in the same slot, because freeIdFor accepts a slot already holding that device.
  for (int i = 0; i < kit::GameInput::numDevices(); ++i) addGamepad(kit::GameInput::getDeviceAt(i));
}

PxGamepadManager::~PxGamepadManager() = default;

// Removal leaves an empty slot behind, so the array's size is no count: with ids 0 to 2 and id 1
// removed, the size is 3 and the result 2.
int PxGamepadManager::numActiveGamepads() const {
  return static_cast<int>(
      std::count_if(_gamepads.begin(), _gamepads.end(), [](const auto& g) { return g != nullptr; }));
}

// Matches on a lowercased name without hyphens and underscores, spaces kept: "Joy-Con (L)" becomes
// "joycon (l)" and gives SWITCH_JOYCON_LEFT. The tests run in order and the first hit wins, so a
// name containing two of the patterns gets the earlier model.
PxGamepadModel PxGamepadManager::getModelFromDeviceName(const std::optional<std::string>& name) {
  if (!name) return PxGamepadModel::UNKNOWN;
  std::string n;
  for (char c : *name) {
    if (c == '-' || c == '_') continue;
    // The cast matters for bytes above 127: tolower is undefined for negative values other than
    // EOF.
    n += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  auto has = [&n](const char* part) { return n.find(part) != std::string::npos; };
  if (has("ouya")) return PxGamepadModel::OUYA;
  if (has("wireless controller") || has("ps4")) return PxGamepadModel::PS4;
  if (has("logitech")) return PxGamepadModel::LOGITECH;
  if ((has("xbox") && has("360")) || has("xinput")) return PxGamepadModel::XINPUT;
  if (has("nintendo rvlcnt01tr") || has("nintendo rvlcnt01")) return PxGamepadModel::WII_REMOTE;
  if (has("mayflash wiimote pc adapter")) return PxGamepadModel::MAYFLASH_WII_REMOTE;
  if (has("pro controller") || has("joycon l+r")) return PxGamepadModel::SWITCH_PRO;
  if (has("joycon (l)")) return PxGamepadModel::SWITCH_JOYCON_LEFT;
  if (has("joycon (r)")) return PxGamepadModel::SWITCH_JOYCON_RIGHT;
  if (has("mfi")) return PxGamepadModel::MFI;
  return PxGamepadModel::UNKNOWN;
}

// The platform reports every device in the game-controller layout of
// kit::GamepadRaw (sticks 0-3, triggers 4-5, buttons 6-20), whatever the
// hardware. The XInput, PS4, MFi, OUYA, PS Vita, Switch Pro and Joy-Con
// mappings read that layout. The Logitech, Wii remote and Mayflash mappings
// were written for those devices' own layouts: read through them, a pushed
// stick would press A, B, X or Y, the Wii remote's A would be GUIDE, and its
// d-pad would never press. Such a device is therefore mapped as XInput, the
// mapping of the layout itself; its detected model is still recorded.
PxGamepadModel PxGamepadManager::mappingModelFor(PxGamepadModel detected) {
  switch (detected) {
    case PxGamepadModel::LOGITECH:
    case PxGamepadModel::WII_REMOTE:
    case PxGamepadModel::MAYFLASH_WII_REMOTE:
      return PxGamepadModel::XINPUT;
    default:
      return detected;
  }
}

int PxGamepadManager::findGamepadIndex(const std::shared_ptr<kit::GameInputDevice>& device) {
  if (!device) return -1;
  for (int i = 0; i < kit::GameInput::numDevices(); ++i)
    if (kit::GameInput::getDeviceAt(i) == device) return i;
  return -1;
}

// Prefers the device's place in the platform's list, but that place can shift while ids do not. If
// devices hold ids 0 and 1 and the first leaves, the second may move to place 0 and a newcomer get
// place 1; slot 1 is still held by a connected device, so the newcomer takes the empty slot 0.
// With no empty slot the result is the array's size, which makes createByID grow it. The position
// must not be negative; addGamepad checks that first.
int PxGamepadManager::freeIdFor(int position, const std::shared_ptr<kit::GameInputDevice>& device) const {
  if (position >= static_cast<int>(_gamepads.size())) return position;
  const auto& holder = _gamepads[position];
  // Free, or already this device's (a device reported twice), or held by a
  // gamepad whose device has gone.
  if (!holder || !holder->_device || holder->_device == device || !holder->_device->connected()) return position;
  auto free = std::find(_gamepads.begin(), _gamepads.end(), nullptr);
  return static_cast<int>(free - _gamepads.begin());
}

void PxGamepadManager::addGamepad(const std::shared_ptr<kit::GameInputDevice>& device) {
  if (!device) return;
  device->set_enabled(true);
  int position = findGamepadIndex(device);
  if (position < 0) return;
  PxGamepadModel detected = getModelFromDeviceName(device->name());
  std::shared_ptr<PxGamepad> gamepad = createByID(freeIdFor(position, device), detected);
  // A repeated report of the same device skips this, so a model set on the gamepad since then is
  // kept.
  if (gamepad->_device != device) {
    PxGamepadModel mapped = mappingModelFor(gamepad->detectedModel);
    if (gamepad->model() != mapped) gamepad->set_model(mapped);
  }
  // Assigned before the dispatch, so listeners receive a gamepad that already has its device and
  // mapping.
  gamepad->_device = device;
  deviceConnected.dispatch(gamepad);
}

// Returns the gamepad already in the slot if there is one, and then ignores model. Otherwise it
// makes one, growing the array with empty slots as needed: id 3 in an empty array gives size 4
// with slots 0 to 2 null.
std::shared_ptr<PxGamepad> PxGamepadManager::createByID(int gamepadID, std::optional<PxGamepadModel> model) {
  if (gamepadID < 0) return nullptr;
  std::shared_ptr<PxGamepad> gamepad = gamepadID < static_cast<int>(_gamepads.size()) ? _gamepads[gamepadID] : nullptr;
  if (!gamepad) {
    gamepad = std::make_shared<PxGamepad>(gamepadID, this, model);
    if (gamepadID >= static_cast<int>(_gamepads.size())) _gamepads.resize(gamepadID + 1);
    _gamepads[gamepadID] = gamepad;
    // Holes left by removals are reused first, so the order of _activeGamepads need not follow the
    // ids.
    auto slot = std::find(_activeGamepads.begin(), _activeGamepads.end(), nullptr);
    if (slot != _activeGamepads.end())
      *slot = gamepad;
    else
      _activeGamepads.push_back(gamepad);
  }
  lastActive = gamepad;
  if (!firstActive) firstActive = gamepad;
  return gamepad;
}

void PxGamepadManager::onDeviceAdded(kit::GameInputEvent& event) { addGamepad(event.device); }

void PxGamepadManager::onDeviceRemoved(kit::GameInputEvent& event) { removeGamepad(event.device); }

void PxGamepadManager::removeGamepad(const std::shared_ptr<kit::GameInputDevice>& device) {
  if (!device) return;
  size_t count = _gamepads.size();
  // The size is checked again each time because removeByID dispatches to listeners, which may
  // change the array. The loop goes on after a match, so every slot holding the device is emptied.
  for (size_t id = 0; id < count && id < _gamepads.size(); ++id)
    if (_gamepads[id] && _gamepads[id]->_device == device) removeByID(static_cast<int>(id));
}

void PxGamepadManager::removeByID(int gamepadID) {
  std::shared_ptr<PxGamepad> gamepad =
      gamepadID >= 0 && gamepadID < static_cast<int>(_gamepads.size()) ? _gamepads[gamepadID] : nullptr;
  if (gamepad) {
    // The slot is emptied before the dispatch and the gamepad destroyed after it: listeners find
    // the id free, yet can still read the gamepad they are given.
    _gamepads[gamepadID] = nullptr;
    auto slot = std::find(_activeGamepads.begin(), _activeGamepads.end(), gamepad);
    if (slot != _activeGamepads.end()) {
      *slot = nullptr;
      deviceDisconnected.dispatch(gamepad);
    }
    PxDestroyUtil::destroy(gamepad);
  }
  // No remaining gamepad is promoted in its place; createByID sets these again.
  if (lastActive && lastActive == gamepad) lastActive = nullptr;
  if (firstActive && firstActive == gamepad) firstActive = nullptr;
}

bool PxGamepadManager::anyHasState(int buttonID, int state) const {
  for (const auto& gamepad : _gamepads)
    if (gamepad && gamepad->checkState(buttonID, state)) return true;
  return false;
}

// Picks the lowest id with input at this moment, independent of the firstActive field.
std::shared_ptr<PxGamepad> PxGamepadManager::getFirstActiveGamepad() const {
  for (const auto& gamepad : _gamepads)
    if (gamepad && gamepad->anyInput()) return gamepad;
  return nullptr;
}

void PxGamepadManager::update() {
  // Going by index with an own reference keeps the loop valid if an update adds or removes
  // gamepads.
  for (size_t i = 0; i < _gamepads.size(); ++i)
    if (auto gamepad = _gamepads[i]) gamepad->update();
}

void PxGamepadManager::reset() {
  for (const auto& gamepad : _gamepads)
    if (gamepad) gamepad->reset();
}

void PxGamepadManager::destroy() {
  PxDestroyUtil::destroyArray(_gamepads);
  // These are shared references and would otherwise keep destroyed gamepads in memory.
  firstActive = nullptr;
  lastActive = nullptr;
  gameInput_ = nullptr;  // the platform stops announcing devices to a dropped listener
}

}  // namespace pxe
