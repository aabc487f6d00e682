/*
 * Keeps one process-wide registry of devices and listeners and tells the listeners when the device
 * list changes. Hardware and fake devices pass through the same connect(), report() and
 * disconnect(); the fake entry points only add a check in front.
 */
#include "platform/input/GameInput.h"

#include <algorithm>

#include "platform/core/Log.h"

namespace kit {
namespace {

struct Registry {
  std::vector<std::shared_ptr<GameInputDevice>> devices;
  // Weak, so registering does not keep a listener alive; expired entries are removed at the next
  // announcement.
  std::vector<std::weak_ptr<GameInput>> listeners;
  int nextDeviceId = 1;
};

Registry& registry() {
  static Registry r;
  return r;
}

void announce(const char* type, const std::shared_ptr<GameInputDevice>& device) {
  auto& listeners = registry().listeners;
  listeners.erase(std::remove_if(listeners.begin(), listeners.end(), [](const auto& w) { return w.expired(); }),
                  listeners.end());
  // Held strongly for the whole announcement: a listener may drop its object.
  std::vector<std::shared_ptr<GameInput>> live;
  // Looping over this copy also lets a handler create a GameInput, which adds to listeners,
  // without disturbing the loop. The new object does not get the current event.
  for (const auto& w : listeners)
    if (auto g = w.lock()) live.push_back(std::move(g));
  for (const auto& g : live) {
    GameInputEvent e(type);
    e.device = device;
    g->dispatchEvent(e);
  }
}

bool checkFake(const std::shared_ptr<GameInputDevice>& device, const char* what) {
  if (device && device->isFake()) return true;
  logWarning(std::string("GameInput: ") + what + " needs a fake device");
  return false;
}

}  // namespace

std::shared_ptr<GameInput> GameInput::create() {
  // The constructor is private, so std::make_shared cannot be used here.
  std::shared_ptr<GameInput> g(new GameInput());
  registry().listeners.push_back(g);
  return g;
}

int GameInput::numDevices() { return static_cast<int>(registry().devices.size()); }

std::shared_ptr<GameInputDevice> GameInput::getDeviceAt(int index) {
  auto& devices = registry().devices;
  if (index < 0 || index >= static_cast<int>(devices.size())) return nullptr;
  return devices[index];
}

std::shared_ptr<GameInputDevice> GameInput::connect(const std::string& name, std::vector<GameInputControl> controls,
                                                    bool fake) {
  auto& r = registry();
  // Ids only count up, so none returns after a disconnect. The device starts disabled: its control
  // values stay at rest until set_enabled(true).
  auto device = std::make_shared<GameInputDevice>(r.nextDeviceId++, name, std::move(controls), fake);
  r.devices.push_back(device);
  announce(GameInputEvent::DEVICE_ADDED, device);
  return device;
}

void GameInput::report(GameInputDevice& device, int index, double value) { device.receive(index, value); }

void GameInput::disconnect(const std::shared_ptr<GameInputDevice>& device) {
  auto& devices = registry().devices;
  auto it = std::find(devices.begin(), devices.end(), device);
  // A device that is not in the list, such as one already disconnected, causes no second event.
  if (it == devices.end()) return;
  devices.erase(it);
  // Done before the announcement, so handlers already see connected() as false.
  device->markRemoved();
  announce(GameInputEvent::DEVICE_REMOVED, device);
}

std::shared_ptr<GameInputDevice> GameInput::connectFakeDevice(const std::string& name, int numControls) {
  return connect(name, GamepadRaw::makeControls(numControls), true);
}

void GameInput::setFakeValue(const std::shared_ptr<GameInputDevice>& device, int index, double value) {
  if (checkFake(device, "setFakeValue")) report(*device, index, value);
}

void GameInput::disconnectFakeDevice(const std::shared_ptr<GameInputDevice>& device) {
  if (checkFake(device, "disconnectFakeDevice")) disconnect(device);
}

}  // namespace kit
