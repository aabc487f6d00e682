/*
 * Tests the game input device list, its events and its control values from two sources. Fake
 * devices are driven through GameInput itself and take effect within the call, while SDL virtual
 * joysticks are changed through an SDL handle and need a frame() before the change is seen.
 * Listener records what a GameInput object hears, and valueOf() reads one control. The device list
 * is static and shared by the tests, so they count from the number found at their start and remove
 * what they connected.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/input/GameInput.h"
#include "platform/input/InputTestSupport.h"

namespace {

using inputtest::frame;
using kit::GameInput;
using kit::GameInputDevice;
using kit::GameInputEvent;
namespace raw = kit::GamepadRaw;

// What a GameInput object heard, with the device list as it stood then.
struct Heard {
  std::string type;
  std::shared_ptr<GameInputDevice> device;
  // The count and the flag below are taken inside the handler, since the order of list change and
  // event cannot be told afterwards.
  int numDevicesThen;
  bool listedThen;
};

// Owns one GameInput object and records both kinds of device event from it. The handlers capture
// this, so a Listener has to stay at one address. input_ is declared after heard and is therefore
// released first, while the vector its handlers write to still exists.
class Listener {
 public:
  Listener() : input_(GameInput::create()) {
    for (const char* type : {GameInputEvent::DEVICE_ADDED, GameInputEvent::DEVICE_REMOVED}) {
      input_->addEventListener(type, [this](kit::Event& e) {
        // The cast relies on the handler being registered for the two GameInputEvent types only.
        auto& ge = static_cast<GameInputEvent&>(e);
        bool listed = false;
        for (int i = 0; i < GameInput::numDevices(); ++i) listed = listed || GameInput::getDeviceAt(i) == ge.device;
        heard.push_back({ge.type, ge.device, GameInput::numDevices(), listed});
      });
    }
  }
  std::vector<Heard> heard;

 private:
  std::shared_ptr<GameInput> input_;
};

double valueOf(const std::shared_ptr<GameInputDevice>& d, int index) {
  auto* c = d->getControlAt(index);
  // -99 lies outside the -1 to 1 span of the controls, so a missing control cannot pass for an
  // expected value.
  return c ? c->value : -99;
}

TEST(GameInput, FakeDeviceIsAnnouncedAfterJoiningTheList) {
  Listener listener;
  int before = GameInput::numDevices();
  auto pad = GameInput::connectFakeDevice("Fake Pad");
  // No frame() is needed: the event was delivered before connectFakeDevice() returned.
  ASSERT_EQ(listener.heard.size(), 1u);
  EXPECT_EQ(listener.heard[0].type, "deviceAdded");
  EXPECT_EQ(listener.heard[0].device, pad);
  EXPECT_EQ(listener.heard[0].numDevicesThen, before + 1);
  EXPECT_TRUE(listener.heard[0].listedThen);
  // A new device joins at the end, so its index equals the former count. The next index and -1 are
  // both out of range and give null.
  EXPECT_EQ(GameInput::getDeviceAt(before), pad);
  EXPECT_EQ(GameInput::getDeviceAt(before + 1), nullptr);
  EXPECT_EQ(GameInput::getDeviceAt(-1), nullptr);
  EXPECT_EQ(pad->name(), "Fake Pad");
  // Devices start disabled although connected, which is why other tests call set_enabled(true)
  // before reading values.
  EXPECT_FALSE(pad->enabled());
  EXPECT_TRUE(pad->connected());
  GameInput::disconnectFakeDevice(pad);
}

TEST(GameInput, FakeDeviceHasTheRawLayout) {
  auto pad = GameInput::connectFakeDevice("Layout Pad");
  // The literal 21 pins the layout: indices 0 to 5 are the axes and triggers, 6 to 20 the buttons,
  // from A to DPAD_RIGHT.
  ASSERT_EQ(pad->numControls(), 21);
  struct Want {
    int index;
    const char* id;
    // Only the lower bound differs between controls: sticks go from -1 to 1, triggers and buttons
    // from 0 to 1.
    double min;
  };
  const Want wants[] = {{raw::LEFT_X, "LEFT_X", -1},     {raw::RIGHT_Y, "RIGHT_Y", -1},
                        {raw::LEFT_TRIGGER, "LEFT_TRIGGER", 0}, {raw::RIGHT_TRIGGER, "RIGHT_TRIGGER", 0},
                        {raw::A, "A", 0},                 {raw::GUIDE, "GUIDE", 0},
                        {raw::START, "START", 0},         {raw::DPAD_RIGHT, "DPAD_RIGHT", 0}};
  for (const auto& w : wants) {
    auto* c = pad->getControlAt(w.index);
    ASSERT_NE(c, nullptr) << w.id;
    EXPECT_EQ(c->id, w.id);
    EXPECT_EQ(c->minValue, w.min) << w.id;
    EXPECT_EQ(c->maxValue, 1) << w.id;
    EXPECT_EQ(c->value, 0) << w.id;
  }
  EXPECT_EQ(pad->getControlAt(21), nullptr);
  EXPECT_EQ(pad->getControlAt(-1), nullptr);
  // The indices the engine's XInput and PS4 mappings read.
  EXPECT_EQ(raw::A, 6);
  EXPECT_EQ(raw::BACK, 10);
  EXPECT_EQ(raw::START, 12);
  EXPECT_EQ(raw::LEFT_SHOULDER, 15);
  EXPECT_EQ(raw::DPAD_UP, 17);
  EXPECT_EQ(raw::DPAD_RIGHT, 20);
  GameInput::disconnectFakeDevice(pad);
}

TEST(GameInput, ValuesFollowTheHardwareOnlyWhileEnabled) {
  auto pad = GameInput::connectFakeDevice("Value Pad");
  GameInput::setFakeValue(pad, raw::A, 1);
  GameInput::setFakeValue(pad, raw::LEFT_Y, -0.5);
  // While the device is disabled a report is remembered but not shown, so the control still reads
  // 0.
  EXPECT_EQ(valueOf(pad, raw::A), 0);
  pad->set_enabled(true);  // catches up with what was reported meanwhile
  EXPECT_EQ(valueOf(pad, raw::A), 1);
  EXPECT_EQ(valueOf(pad, raw::LEFT_Y), -0.5);
  GameInput::setFakeValue(pad, raw::A, 0);
  GameInput::setFakeValue(pad, raw::RIGHT_X, 0.25);
  EXPECT_EQ(valueOf(pad, raw::A), 0);
  EXPECT_EQ(valueOf(pad, raw::RIGHT_X), 0.25);
  // Out of range values are held to the control's range; bad indices do nothing.
  GameInput::setFakeValue(pad, raw::LEFT_TRIGGER, -0.7);
  GameInput::setFakeValue(pad, raw::LEFT_X, 3);
  GameInput::setFakeValue(pad, 40, 1);
  // -0.7 is raised to the trigger's minimum of 0 and 3 is lowered to the stick's maximum of 1.
  // Index 40 is past the last control, 20.
  EXPECT_EQ(valueOf(pad, raw::LEFT_TRIGGER), 0);
  EXPECT_EQ(valueOf(pad, raw::LEFT_X), 1);
  pad->set_enabled(false);
  GameInput::setFakeValue(pad, raw::B, 1);
  EXPECT_EQ(valueOf(pad, raw::B), 0);
  // Setting the property by name must do the same as set_enabled(), including catching up with the
  // press of B made while disabled.
  EXPECT_TRUE(pad->setProperty("enabled", kit::Value(true)));
  EXPECT_EQ(valueOf(pad, raw::B), 1);
  GameInput::disconnectFakeDevice(pad);
}

TEST(GameInput, RemovedDeviceLeavesTheListBeforeTheEvent) {
  Listener listener;
  int before = GameInput::numDevices();
  auto first = GameInput::connectFakeDevice("First");
  auto second = GameInput::connectFakeDevice("Second");
  EXPECT_NE(first, second);
  EXPECT_NE(first->id(), second->id());
  EXPECT_EQ(GameInput::getDeviceAt(before + 1), second);

  // Each device keeps its own values.
  first->set_enabled(true);
  second->set_enabled(true);
  GameInput::setFakeValue(second, raw::X, 1);
  EXPECT_EQ(valueOf(first, raw::X), 0);
  EXPECT_EQ(valueOf(second, raw::X), 1);

  GameInput::disconnectFakeDevice(first);
  // Two additions came first, so the removal is the third entry, at index 2.
  ASSERT_EQ(listener.heard.size(), 3u);
  EXPECT_EQ(listener.heard[2].type, "deviceRemoved");
  EXPECT_EQ(listener.heard[2].device, first);
  // Two devices had been added and one was already gone, hence before + 2 - 1.
  EXPECT_EQ(listener.heard[2].numDevicesThen, before + 1);
  EXPECT_FALSE(listener.heard[2].listedThen);
  EXPECT_FALSE(first->connected());
  // The later device moved up one place.
  EXPECT_EQ(GameInput::getDeviceAt(before), second);

  // Removing it twice is harmless and silent.
  GameInput::disconnectFakeDevice(first);
  EXPECT_EQ(listener.heard.size(), 3u);
  GameInput::disconnectFakeDevice(second);
  EXPECT_EQ(GameInput::numDevices(), before);
}

TEST(GameInput, EveryLiveObjectHearsAndDroppedOnesDoNot) {
  Listener a;
  auto b = std::make_unique<Listener>();
  auto pad = GameInput::connectFakeDevice("Shared");
  // Dropped between the two events. Its handler captured the Listener's address, so it must not be
  // called for the removal that follows.
  b.reset();
  GameInput::disconnectFakeDevice(pad);
  // The surviving object hears both the addition and the removal.
  ASSERT_EQ(a.heard.size(), 2u);
  EXPECT_EQ(a.heard[1].type, "deviceRemoved");
}

// ---- devices reported by SDL --------------------------------------------------

struct VirtualDevice {
  int deviceIndex = -1;
  SDL_Joystick* handle = nullptr;  // our own handle, to drive the virtual inputs

  VirtualDevice(SDL_JoystickType type, int axes, int buttons, int hats, const char* name) {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = static_cast<Uint16>(type);
    desc.naxes = static_cast<Uint16>(axes);
    desc.nbuttons = static_cast<Uint16>(buttons);
    desc.nhats = static_cast<Uint16>(hats);
    desc.name = name;
    deviceIndex = SDL_JoystickAttachVirtualEx(&desc);
    // A negative index means that SDL refused the device. The handle then stays null, which the
    // tests check before using it.
    if (deviceIndex >= 0) handle = SDL_JoystickOpen(deviceIndex);
  }
  ~VirtualDevice() { detach(); }
  void detach() {
    // Makes a second call do nothing, as when a test detaches explicitly and the destructor runs
    // later.
    if (!handle) return;
    // The instance id has to be read before the handle is closed.
    SDL_JoystickID instance = SDL_JoystickInstanceID(handle);
    SDL_JoystickClose(handle);
    handle = nullptr;
    // Device indices shift as joysticks come and go, so the stored deviceIndex may be out of date.
    // The instance id stays the same, and the current index is looked up from it.
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
      if (SDL_JoystickGetDeviceInstanceID(i) == instance) SDL_JoystickDetachVirtual(i);
  }
};

// New devices are appended, so this is the one connected most recently. With an empty list the
// index is -1 and the result null.
std::shared_ptr<GameInputDevice> lastDevice() { return GameInput::getDeviceAt(GameInput::numDevices() - 1); }

TEST(GameInput, SdlGameControllerComesAndGoesInTheRawLayout) {
  Listener listener;
  int before = GameInput::numDevices();
  VirtualDevice pad(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0,
                    "Virtual Pad");
  ASSERT_NE(pad.handle, nullptr) << SDL_GetError();
  // SDL must see the device as a game controller, or the test would take the plain joystick path
  // covered further down.
  ASSERT_TRUE(SDL_IsGameController(pad.deviceIndex));
  frame();
  ASSERT_EQ(GameInput::numDevices(), before + 1);
  ASSERT_EQ(listener.heard.size(), 1u) << "one device, however many ways SDL announces it";
  auto device = lastDevice();
  EXPECT_EQ(listener.heard[0].device, device);
  EXPECT_FALSE(device->isFake());
  EXPECT_EQ(device->numControls(), raw::COUNT);
  EXPECT_NE(device->name().find("Virtual Pad"), std::string::npos) << device->name();
  device->set_enabled(true);

  // SDL axes run from -32768 to 32767, one step longer on the negative side. Both ends must still
  // come out as exactly 1 and -1.
  SDL_JoystickSetVirtualAxis(pad.handle, SDL_CONTROLLER_AXIS_LEFTX, 32767);
  SDL_JoystickSetVirtualAxis(pad.handle, SDL_CONTROLLER_AXIS_RIGHTY, -32768);
  SDL_JoystickSetVirtualAxis(pad.handle, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
  SDL_JoystickSetVirtualButton(pad.handle, SDL_CONTROLLER_BUTTON_A, 1);
  SDL_JoystickSetVirtualButton(pad.handle, SDL_CONTROLLER_BUTTON_START, 1);
  SDL_JoystickSetVirtualButton(pad.handle, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 1);
  // The raw layout has no place for this button, so pressing it must not add a control.
  SDL_JoystickSetVirtualButton(pad.handle, SDL_CONTROLLER_BUTTON_MISC1, 1);
  frame();
  EXPECT_DOUBLE_EQ(valueOf(device, raw::LEFT_X), 1);
  EXPECT_DOUBLE_EQ(valueOf(device, raw::RIGHT_Y), -1);
  EXPECT_DOUBLE_EQ(valueOf(device, raw::RIGHT_TRIGGER), 1);
  EXPECT_EQ(valueOf(device, raw::A), 1);
  EXPECT_EQ(valueOf(device, raw::B), 0);
  EXPECT_EQ(valueOf(device, raw::START), 1);
  EXPECT_EQ(valueOf(device, raw::DPAD_LEFT), 1);
  EXPECT_EQ(device->numControls(), raw::COUNT) << "extra buttons stay out of the stick-direction ids";

  SDL_JoystickSetVirtualButton(pad.handle, SDL_CONTROLLER_BUTTON_A, 0);
  SDL_JoystickSetVirtualAxis(pad.handle, SDL_CONTROLLER_AXIS_LEFTX, 0);
  frame();
  EXPECT_EQ(valueOf(device, raw::A), 0);
  EXPECT_DOUBLE_EQ(valueOf(device, raw::LEFT_X), 0);

  // Fake-device operations refuse a real device.
  std::vector<std::string> warnings;
  // Collects messages of every level; the two refused calls must log one each.
  auto previous = kit::setLogSink([&](kit::LogLevel, std::string_view m) { warnings.emplace_back(m); });
  GameInput::setFakeValue(device, raw::A, 1);
  GameInput::disconnectFakeDevice(device);
  kit::setLogSink(previous);
  EXPECT_EQ(warnings.size(), 2u);
  // A was released above, so 0 shows that the fake press of 1 never reached the real device.
  EXPECT_EQ(valueOf(device, raw::A), 0);
  EXPECT_TRUE(device->connected());

  // Detached by hand so that the removal can be observed. The test's own pointer keeps the device
  // object alive for the checks after it has left the list.
  pad.detach();
  frame();
  EXPECT_EQ(GameInput::numDevices(), before);
  ASSERT_EQ(listener.heard.size(), 2u);
  EXPECT_EQ(listener.heard[1].type, "deviceRemoved");
  EXPECT_EQ(listener.heard[1].device, device);
  EXPECT_FALSE(device->connected());
}

TEST(GameInput, PlainJoystickIsLaidOutAsFarAsItGoes) {
  int before = GameInput::numDevices();
  // Two axes, twelve buttons and one hat, with a type that SDL does not treat as a game
  // controller.
  VirtualDevice stick(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 12, 1, "Virtual Stick");
  ASSERT_NE(stick.handle, nullptr) << SDL_GetError();
  ASSERT_FALSE(SDL_IsGameController(stick.deviceIndex));
  frame();
  ASSERT_EQ(GameInput::numDevices(), before + 1);
  auto device = lastDevice();
  device->set_enabled(true);
  SDL_JoystickSetVirtualAxis(stick.handle, 1, -32768);
  // Buttons fill the layout in order from A at index 6, so button 10 lands on 16, RIGHT_SHOULDER.
  // Button 11 would land on 17, DPAD_UP, which belongs to the hat.
  SDL_JoystickSetVirtualButton(stick.handle, 0, 1);
  SDL_JoystickSetVirtualButton(stick.handle, 10, 1);
  SDL_JoystickSetVirtualButton(stick.handle, 11, 1);  // past the layout: not reported
  // A diagonal hat position presses two d-pad controls at once.
  SDL_JoystickSetVirtualHat(stick.handle, 0, SDL_HAT_LEFTUP);
  frame();
  EXPECT_DOUBLE_EQ(valueOf(device, raw::LEFT_Y), -1);
  EXPECT_EQ(valueOf(device, raw::A), 1);
  EXPECT_EQ(valueOf(device, raw::RIGHT_SHOULDER), 1);
  EXPECT_EQ(valueOf(device, raw::DPAD_UP), 1);
  EXPECT_EQ(valueOf(device, raw::DPAD_LEFT), 1);
  EXPECT_EQ(valueOf(device, raw::DPAD_DOWN), 0);
  EXPECT_EQ(valueOf(device, raw::DPAD_RIGHT), 0);
  // The controls this stick lacks still exist, so code can read any raw index whatever the
  // hardware.
  EXPECT_EQ(device->numControls(), raw::COUNT);

  SDL_JoystickSetVirtualHat(stick.handle, 0, SDL_HAT_CENTERED);
  frame();
  // Button 11 is still held here, so a 0 also shows that it does not drive DPAD_UP.
  EXPECT_EQ(valueOf(device, raw::DPAD_UP), 0);
  EXPECT_EQ(valueOf(device, raw::DPAD_LEFT), 0);
  stick.detach();
  frame();
  EXPECT_EQ(GameInput::numDevices(), before);
}

}  // namespace
