/*
 * Runs the gamepad manager against fake platform devices. A device's name picks its model,
 * connecting it fills a slot in _gamepads, and update carries raw values from the device through
 * the mapping into the pressed and justPressed lists. Apart from the name table, each test builds
 * an InputHarness and reaches the manager through PxG::gamepads. A gamepad's id is its index in
 * _gamepads, so the tests watch which slots are filled, emptied or reused and how firstActive,
 * lastActive and _activeGamepads follow. Raw values set on a device show only after the next
 * update.
 */
#include <gtest/gtest.h>

#include "InputHarness.h"

namespace pxe::test {
namespace {

using Model = PxGamepadModel;
using ID = PxGamepadInputID;

TEST(PxGamepadManager, ModelFromDeviceName) {
  struct Case {
    const char* name;
    Model model;
  };
  // Several names match more than one pattern, so the order of the checks matters: "Logitech
  // XInput Pad" must give LOGITECH, not XINPUT, and the OUYA name also contains "Wireless
  // Controller", which alone means PS4. "JOY_CON (R)" shows that case and separator do not count.
  const Case cases[] = {
      {"Xbox 360 Controller", Model::XINPUT},
      {"XInput Controller #1", Model::XINPUT},
      {"Xbox One Controller", Model::UNKNOWN},
      {"Wireless Controller", Model::PS4},
      {"Sony PS4 Pad", Model::PS4},
      {"Logitech XInput Pad", Model::LOGITECH},
      {"OUYA Game Controller (Wireless Controller)", Model::OUYA},
      {"Nintendo RVL-CNT-01-TR", Model::WII_REMOTE},
      {"Nintendo RVL-CNT-01", Model::WII_REMOTE},
      {"Mayflash WiiMote PC Adapter", Model::MAYFLASH_WII_REMOTE},
      {"Pro Controller", Model::SWITCH_PRO},
      {"Joy-Con L+R", Model::SWITCH_PRO},
      {"Joy-Con (L)", Model::SWITCH_JOYCON_LEFT},
      {"Joy-Con (R)", Model::SWITCH_JOYCON_RIGHT},
      {"JOY_CON (R)", Model::SWITCH_JOYCON_RIGHT},
      {"Gamesir MFi pad", Model::MFI},
      {"Comfier Pad", Model::MFI},  // "mfi" inside another word
      {"Generic USB Joystick", Model::UNKNOWN},
      {"", Model::UNKNOWN},
  };
  for (const auto& c : cases) EXPECT_EQ(PxGamepadManager::getModelFromDeviceName(c.name), c.model) << c.name;
  // A device without a name is accepted and gives the same answer as an unrecognised one.
  EXPECT_EQ(PxGamepadManager::getModelFromDeviceName(std::nullopt), Model::UNKNOWN);
}

TEST(PxGamepadManager, DevicesPresentAtStartGetIdsInOrder) {
  auto d0 = kit::GameInput::connectFakeDevice("Xbox 360 Controller");
  auto d1 = kit::GameInput::connectFakeDevice("Wireless Controller");
  {
    InputHarness h;
    // Nothing in the test disconnects these two devices; handing them to the harness is what lets
    // the device count after the block reach 0.
    h.devices = {d0, d1};
    auto& m = *PxG::gamepads;
    ASSERT_EQ(m._gamepads.size(), 2u);
    EXPECT_EQ(m._gamepads[0]->_device, d0);
    EXPECT_EQ(m._gamepads[1]->_device, d1);
    EXPECT_EQ(m._gamepads[1]->model(), Model::PS4);
    EXPECT_EQ(m.firstActive, m._gamepads[0]);
    EXPECT_EQ(m.lastActive, m._gamepads[1]);
    EXPECT_EQ(m.numActiveGamepads(), 2);
    EXPECT_EQ(m._activeGamepads, m._gamepads);
    EXPECT_TRUE(d0->enabled());
  }
  EXPECT_EQ(kit::GameInput::numDevices(), 0);
}

TEST(PxGamepadManager, RemovalLeavesHolesAndSignals) {
  InputHarness h;
  auto& m = *PxG::gamepads;
  std::vector<std::shared_ptr<PxGamepad>> connected, disconnected;
  m.deviceConnected.add([&](std::shared_ptr<PxGamepad> g) { connected.push_back(g); });
  m.deviceDisconnected.add([&](std::shared_ptr<PxGamepad> g) {
    EXPECT_TRUE(g->connected);  // announced before it is destroyed
    disconnected.push_back(g);
  });
  auto d0 = h.connect("Pad A");
  auto d1 = h.connect("Pad B");
  auto d2 = h.connect("Pad C");
  ASSERT_EQ(connected.size(), 3u);
  // These references keep the gamepads alive after the manager drops them, so connected can still
  // be read.
  auto g0 = m._gamepads[0], g1 = m._gamepads[1], g2 = m._gamepads[2];

  kit::GameInput::disconnectFakeDevice(d1);  // neither first nor last
  EXPECT_EQ(disconnected, std::vector<std::shared_ptr<PxGamepad>>{g1});
  EXPECT_FALSE(g1->connected);
  EXPECT_EQ(m.firstActive, g0);
  EXPECT_EQ(m.lastActive, g2);
  kit::GameInput::disconnectFakeDevice(d0);
  // Removal empties a slot but does not shrink the list, so g2 keeps id 2.
  EXPECT_EQ(m._gamepads, (std::vector<std::shared_ptr<PxGamepad>>{nullptr, nullptr, g2}));
  EXPECT_EQ(m._activeGamepads, (std::vector<std::shared_ptr<PxGamepad>>{nullptr, nullptr, g2}));
  EXPECT_EQ(m.numActiveGamepads(), 1);
  // firstActive is cleared when its gamepad goes; it does not move on to g2, although g2 is still
  // connected.
  EXPECT_EQ(m.firstActive, nullptr);
  EXPECT_EQ(m.lastActive, g2);
  // Id 7 is past the end of the three slots. The call must neither fail nor signal, so the count
  // stays at the two real removals.
  m.removeByID(7);  // nothing there
  EXPECT_EQ(disconnected.size(), 2u);
}

// Unplugging one controller and plugging in another must not take over a
// controller that is still in a player's hands.
TEST(PxGamepadManager, ReplacementKeepsTheHeldGamepad) {
  InputHarness h;
  auto& m = *PxG::gamepads;
  auto d0 = h.connect("Xbox 360 Controller");
  auto d1 = h.connect("Xbox 360 Controller");
  auto held = m._gamepads[1];
  kit::GameInput::disconnectFakeDevice(d0);    // d1 moves to position 0 of the platform's list
  auto d2 = h.connect("Wireless Controller");  // reported at position 1

  // The new device is reported at position 1, which is also the held gamepad's slot. Matching by
  // platform position would hand d2 to the held gamepad, so slots have to be matched by device.
  EXPECT_EQ(held->_device, d1);
  auto fresh = m._gamepads[0];
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh, held);
  EXPECT_EQ(fresh->_device, d2);
  EXPECT_EQ(fresh->model(), Model::PS4);
  EXPECT_EQ(m._activeGamepads[0], fresh);
  // lastActive means the latest to connect, not the highest id: fresh sits in slot 0, below held.
  EXPECT_EQ(m.lastActive, fresh);
  EXPECT_EQ(m.numActiveGamepads(), 2);

  kit::GameInput::setFakeValue(d1, kit::GamepadRaw::A, 1);
  h.update();
  EXPECT_TRUE(held->justPressed->A());
  EXPECT_FALSE(fresh->pressed->A());
  kit::GameInput::setFakeValue(d2, kit::GamepadRaw::B, 1);
  h.update();
  EXPECT_TRUE(fresh->justPressed->B());
  EXPECT_FALSE(held->pressed->B());

  // d1 is now first in the platform's list but owns slot 1. Clearing by position would remove
  // fresh instead.
  kit::GameInput::disconnectFakeDevice(d1);
  EXPECT_EQ(m._gamepads[1], nullptr);
  EXPECT_EQ(m._gamepads[0], fresh);
}

TEST(PxGamepadManager, SameDeviceReportedTwiceKeepsItsGamepad) {
  InputHarness h;
  auto& m = *PxG::gamepads;
  auto d0 = h.connect("Xbox 360 Controller");
  auto g0 = m._gamepads[0];
  // Setting a model by hand leaves a mark: if adding d0 again rebuilt the gamepad or detected its
  // model anew, this would fall back to XINPUT.
  g0->set_model(Model::PS4);
  m.addGamepad(d0);
  EXPECT_EQ(m._gamepads.size(), 1u);
  EXPECT_EQ(m._gamepads[0], g0);
  EXPECT_EQ(g0->model(), Model::PS4);
}

// Every device reaches the engine in the platform's controller layout, so the
// models whose mappings expect another layout are read as XInput.
TEST(PxGamepadManager, ForeignLayoutsAreReadThroughTheControllerLayout) {
  struct Case {
    const char* name;
    Model detected, mapped;
  };
  const Case cases[] = {
      {"Logitech Dual Action", Model::LOGITECH, Model::XINPUT},
      {"Nintendo RVL-CNT-01", Model::WII_REMOTE, Model::XINPUT},
      {"Mayflash WiiMote PC Adapter", Model::MAYFLASH_WII_REMOTE, Model::XINPUT},
      {"Pro Controller", Model::SWITCH_PRO, Model::SWITCH_PRO},
      {"Wireless Controller", Model::PS4, Model::PS4},
      {"Some Pad", Model::UNKNOWN, Model::UNKNOWN},
  };
  for (const auto& c : cases) {
    // A new harness for each case starts with an empty list, so the pad is always in slot 0.
    InputHarness h;
    auto device = h.connect(c.name);
    auto pad = PxG::gamepads->_gamepads[0];
    EXPECT_EQ(pad->detectedModel, c.detected) << c.name;
    EXPECT_EQ(pad->model(), c.mapped) << c.name;
    // A pushed stick moves the stick, and the bottom face button is A.
    kit::GameInput::setFakeValue(device, kit::GamepadRaw::LEFT_X, 1);
    kit::GameInput::setFakeValue(device, kit::GamepadRaw::A, 1);
    h.update();
    EXPECT_TRUE(pad->justPressed->A()) << c.name;
    // A mapping for another layout could report the same press under a different button, so these
    // two must stay up.
    EXPECT_FALSE(pad->pressed->X()) << c.name;
    EXPECT_FALSE(pad->pressed->GUIDE()) << c.name;
    EXPECT_TRUE(pad->justPressed->LEFT_STICK_DIGITAL_RIGHT()) << c.name;
  }
}

TEST(PxGamepadManager, QueriesOverEveryGamepad) {
  InputHarness h;
  auto& m = *PxG::gamepads;
  EXPECT_FALSE(m.anyHasState(ID::ANY, PxInputState::JUST_PRESSED));
  EXPECT_EQ(m.getFirstActiveGamepad(), nullptr);
  auto d0 = h.connect("Pad A");
  auto d1 = h.connect("Pad B");
  auto d2 = h.connect("Pad C");
  kit::GameInput::setFakeValue(d2, kit::GamepadRaw::X, 1);  // touched first
  h.update();
  kit::GameInput::setFakeValue(d1, kit::GamepadRaw::Y, 1);
  h.update();
  // d2 was touched a frame earlier, but slot order decides: slot 0 has no input, so slot 1 answers
  // before slot 2.
  EXPECT_EQ(m.getFirstActiveGamepad(), m._gamepads[1]);  // the lowest id with input
  EXPECT_TRUE(m.anyHasState(ID::Y, PxInputState::JUST_PRESSED));
  EXPECT_TRUE(m.anyHasState(ID::X, PxInputState::PRESSED));
  EXPECT_FALSE(m.anyHasState(ID::X, PxInputState::JUST_PRESSED));
  EXPECT_TRUE(m.anyHasState(ID::NONE, PxInputState::PRESSED));                   // gamepad 0 holds nothing
  EXPECT_FALSE(m.anyHasState(ID::LEFT_TRIGGER_BUTTON, PxInputState::RELEASED));  // unmapped
}

TEST(PxGamepadManager, HeldButtonReadsJustPressedAfterAStateSwitch) {
  InputHarness h;
  auto device = h.connect("Pad");
  kit::GameInput::setFakeValue(device, kit::GamepadRaw::START, 1);
  h.update();
  // The first frame reads just pressed and the second reads pressed, which is the held state the
  // switch has to start from.
  h.update();
  auto pad = PxG::gamepads->_gamepads[0];
  ASSERT_TRUE(pad->pressed->START());
  ASSERT_FALSE(pad->justPressed->START());
  std::vector<std::string> log;
  bool sawJustPressed = false;
  auto next = std::make_shared<LogState>(&log, "next");
  // The value is sampled inside the new state's own update, because that is where game code would
  // read it.
  next->onUpdate = [&](LogState&) { sawJustPressed = pad->justPressed->START(); };
  PxG::switchState(next);
  h.update();
  EXPECT_TRUE(sawJustPressed);
}

TEST(PxGamepadManager, DestroyDropsEverything) {
  InputHarness h;
  h.connect("Pad");
  // Taken before destroy, which empties the list; the pad is checked afterwards through this
  // reference.
  auto pad = PxG::gamepads->_gamepads[0];
  PxG::gamepads->destroy();
  EXPECT_FALSE(pad->connected);
  EXPECT_TRUE(PxG::gamepads->_gamepads.empty());
  EXPECT_EQ(PxG::gamepads->lastActive, nullptr);
  h.connect("Another");  // no longer heard
  EXPECT_TRUE(PxG::gamepads->_gamepads.empty());
}

}  // namespace
}  // namespace pxe::test
