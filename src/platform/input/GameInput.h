#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/display/EventDispatcher.h"
#include "platform/input/GameInputDevice.h"

namespace kit {

// "deviceAdded" / "deviceRemoved".
struct GameInputEvent : Event {
  using Event::Event;
  static constexpr const char* DEVICE_ADDED = "deviceAdded";
  static constexpr const char* DEVICE_REMOVED = "deviceRemoved";

  std::shared_ptr<GameInputDevice> device;
};

// The connected game-input devices, and the objects that hear about them.
//
// The devices form one list in connection order: a new device is appended
// before "deviceAdded" is sent, and a removed device is taken out (the later
// ones moving up one place) before "deviceRemoved" is sent. Every live
// GameInput object receives both events; devices connected before a listener
// was added are not announced to it again (read the list instead).
// Everything here runs on the frame-loop thread.
class GameInput : public EventDispatcher {
 public:
  static std::shared_ptr<GameInput> create();

  static int numDevices();
  // Null for an index out of range.
  static std::shared_ptr<GameInputDevice> getDeviceAt(int index);

  // Devices made by hand, for tests. They connect, change and disconnect
  // through the same steps as the devices SDL reports, and follow the same
  // raw layout (GamepadRaw).
  static std::shared_ptr<GameInputDevice> connectFakeDevice(const std::string& name,
                                                            int numControls = GamepadRaw::COUNT);
  static void setFakeValue(const std::shared_ptr<GameInputDevice>& device, int index, double value);
  static void disconnectFakeDevice(const std::shared_ptr<GameInputDevice>& device);

  // The steps by which the platform's SDL input (InputEvents) and the fake
  // devices report hardware; code above the platform only reads devices.
  static std::shared_ptr<GameInputDevice> connect(const std::string& name, std::vector<GameInputControl> controls,
                                                  bool fake);
  static void report(GameInputDevice& device, int index, double value);
  static void disconnect(const std::shared_ptr<GameInputDevice>& device);

 private:
  GameInput() = default;
};

}  // namespace kit
