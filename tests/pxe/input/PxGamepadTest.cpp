#include <gtest/gtest.h>

#include <cmath>

#include "platform/input/GameInput.h"
#include "pxe/input/gamepad/PxGamepad.h"

namespace pxe::test {
namespace {

using ID = PxGamepadInputID;
using Raw = std::vector<std::pair<int, double>>;

// A gamepad read from a fake device of the platform's raw layout.
struct FakePad {
  std::shared_ptr<kit::GameInputDevice> device = kit::GameInput::connectFakeDevice("Test Pad");
  PxGamepad pad;

  explicit FakePad(PxGamepadModel model = PxGamepadModel::XINPUT) : pad(0, nullptr, model) {
    device->set_enabled(true);
    pad._device = device;
  }
  ~FakePad() { kit::GameInput::disconnectFakeDevice(device); }

  void set(int raw, double value) { kit::GameInput::setFakeValue(device, raw, value); }
  // Sets controls, then runs one frame.
  void frame(const Raw& values = {}) {
    for (auto [raw, value] : values) set(raw, value);
    pad.update();
  }
  int state(int raw) {
    PxGamepadButton* button = pad.buttonAt(raw);
    return button ? button->current : -99;
  }
};

constexpr int kJR = PxInputState::JUST_RELEASED, kR = PxInputState::RELEASED, kP = PxInputState::PRESSED,
              kJP = PxInputState::JUST_PRESSED;

TEST(PxGamepad, DeadZoneBoundaries) {
  // A control exactly on the dead zone keeps the state it had.
  struct Step {
    double value;
    int expected;
  };
  const Step steps[] = {{0.15, kR},   {0.1500001, kJP}, {0.15, kP},     {0.1499999, kJR}, {0.15, kR},
                        {-0.16, kJP}, {-0.15, kP},      {-0.1499, kJR}, {0.0, kR}};
  FakePad f;
  for (const auto& step : steps) {
    f.frame({{kit::GamepadRaw::LEFT_TRIGGER, std::abs(step.value)}, {kit::GamepadRaw::LEFT_X, step.value}});
    EXPECT_EQ(f.state(kit::GamepadRaw::LEFT_X), step.expected) << step.value;
  }
  EXPECT_EQ(f.pad.buttonAt(kit::GamepadRaw::LEFT_X)->value, 0.0);
}

TEST(PxGamepad, GlobalDeadZoneReplacesTheGamepadsOwn) {
  FakePad f;
  EXPECT_EQ(f.pad.deadZone(), 0.15);
  f.frame({{kit::GamepadRaw::RIGHT_TRIGGER, 0.3}});
  EXPECT_EQ(f.state(kit::GamepadRaw::RIGHT_TRIGGER), kJP);
  f.pad._deadZone = 0.5;
  f.frame();
  EXPECT_EQ(f.state(kit::GamepadRaw::RIGHT_TRIGGER), kJR);
}

TEST(PxGamepad, StickCrossingsPressDirections) {
  // XInput left stick: up 21, down 22, left 23, right 24; threshold 0.5.
  struct Step {
    double x;
    int right, left;  // states after the frame; -99 while the button does not exist
  };
  const Step steps[] = {
      {0.4, -99, -99},                 // below the threshold: nothing made yet
      {0.6, kJP, -99},                  // crosses outward: right pressed
      {0.6, kP, -99},                   // stays: only the state step
      {0.5, kJR, -99},                  // 0.5 is not above the threshold: released
      {0.5, kR, -99},   {-0.7, kR, kJP},  // left
      {0.7, kJP, kJR},                   // swung across in one frame: right pressed, left released
      {0.7, kP, kR},
  };
  FakePad f;
  for (const auto& step : steps) {
    f.frame({{kit::GamepadRaw::LEFT_X, step.x}});
    EXPECT_EQ(f.state(24), step.right) << step.x;
    EXPECT_EQ(f.state(23), step.left) << step.x;
  }
  EXPECT_TRUE(f.pad.pressed->LEFT_STICK_DIGITAL_RIGHT());
  EXPECT_EQ(f.pad.firstJustPressedRawID(), -1);
}

TEST(PxGamepad, FlippedAxisSwapsDirectionsAndReads) {
  // The PS Vita's y axes run upwards: a positive value is the stick pushed up.
  FakePad f(PxGamepadModel::PSVITA);
  f.frame({{kit::GamepadRaw::LEFT_Y, 0.8}});
  EXPECT_TRUE(f.pad.justPressed->LEFT_STICK_DIGITAL_UP());
  EXPECT_FALSE(f.pad.pressed->LEFT_STICK_DIGITAL_DOWN());
  EXPECT_DOUBLE_EQ(f.pad.getAxisValue(kit::GamepadRaw::LEFT_Y), -0.8);
  EXPECT_DOUBLE_EQ(f.pad.analog->value.LEFT_STICK_Y(), -0.8);
  EXPECT_DOUBLE_EQ(f.pad.getAxisValue(kit::GamepadRaw::LEFT_X), 0.0);
}

TEST(PxGamepad, IndependentAndCircularDeadZones) {
  FakePad f;
  f.frame({{kit::GamepadRaw::LEFT_X, 0.12}, {kit::GamepadRaw::LEFT_Y, 0.12}});
  EXPECT_EQ(f.pad.analog->value.LEFT_STICK_X(), 0.0);
  EXPECT_EQ(f.pad.analog->value.LEFT_STICK_Y(), 0.0);
  f.pad.deadZoneMode = PxGamepadDeadZoneMode::CIRCULAR;
  EXPECT_DOUBLE_EQ(f.pad.analog->value.LEFT_STICK_X(), 0.12);
  EXPECT_DOUBLE_EQ(f.pad.analog->value.LEFT_STICK_Y(), 0.12);
  EXPECT_EQ(f.pad.analog->value.RIGHT_STICK_X(), 0.0);
  f.frame({{kit::GamepadRaw::LEFT_TRIGGER, 0.9}});
  EXPECT_DOUBLE_EQ(f.pad.analog->value.LEFT_TRIGGER(), 0.9);
  EXPECT_DOUBLE_EQ(f.pad.getAxis(ID::LEFT_TRIGGER), 0.9);
  // XInput has no pointer or motion axes.
  EXPECT_EQ(f.pad.pointer->X(), 0.0);
  EXPECT_EQ(f.pad.motion->TILT_PITCH(), 0.0);
  EXPECT_FALSE(f.pad.motion->isSupported());
}

// A stick read exactly on the dead zone reads 0, a hair past it its value,
// in either mode; in the circular mode the zone is the stick's length.
TEST(PxGamepad, AStickReadsNothingOnTheDeadZoneAndItsValuePastIt) {
  struct Case {
    PxGamepadDeadZoneMode mode;
    double x, y;
    double readX;
  };
  const double past = std::nextafter(0.15, 1.0);
  const Case cases[] = {
      {PxGamepadDeadZoneMode::INDEPENDENT_AXES, 0.15, 0, 0},
      {PxGamepadDeadZoneMode::INDEPENDENT_AXES, past, 0, past},
      {PxGamepadDeadZoneMode::INDEPENDENT_AXES, -0.15, 0.9, 0},
      {PxGamepadDeadZoneMode::INDEPENDENT_AXES, -past, 0, -past},
      {PxGamepadDeadZoneMode::CIRCULAR, 0.15, 0, 0},
      {PxGamepadDeadZoneMode::CIRCULAR, past, 0, past},
      {PxGamepadDeadZoneMode::CIRCULAR, 0.1, -0.11, 0},    // length 0.149
      {PxGamepadDeadZoneMode::CIRCULAR, 0.1, -0.12, 0.1},  // length 0.156
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.mode) << " " << c.x << ", " << c.y);
    FakePad f;
    f.pad.deadZoneMode = c.mode;
    f.frame({{kit::GamepadRaw::LEFT_X, c.x}, {kit::GamepadRaw::LEFT_Y, c.y}});
    EXPECT_DOUBLE_EQ(f.pad.analog->value.LEFT_STICK_X(), c.readX);
  }
}

TEST(PxGamepad, NoDeviceNoStep) {
  PxGamepad pad(0, nullptr);
  pad.getButton(6)->press();
  pad.update();
  EXPECT_EQ(pad.buttonAt(6)->current, kJP);
}

TEST(PxGamepad, ButtonsAreMadeOnDemand) {
  PxGamepad pad(0, nullptr);
  EXPECT_EQ(pad.getButton(-1), nullptr);
  EXPECT_TRUE(pad.buttons.empty());
  EXPECT_NE(pad.getButton(-5), nullptr);
  EXPECT_TRUE(pad.buttons.empty());
  pad.getButton(4);
  pad.getButton(30);
  ASSERT_EQ(pad.buttons.size(), 31u);
  for (int i = 5; i < 30; ++i) EXPECT_EQ(pad.buttons[i], nullptr) << i;
  EXPECT_EQ(pad.getButton(30)->ID, 30);
  // A button never seen is in no state at all.
  EXPECT_FALSE(pad.released->START());
  EXPECT_TRUE(pad.released->ANY());  // buttons 4 and 30 exist now
}

TEST(PxGamepad, ListsAnswerByLogicalId) {
  FakePad f;
  EXPECT_FALSE(f.pad.released->ANY());
  f.frame({{kit::GamepadRaw::START, 1}});
  EXPECT_TRUE(f.pad.justPressed->START());
  EXPECT_TRUE(f.pad.justPressed->ANY());
  EXPECT_TRUE(f.pad.released->ANY());  // every other button is up
  EXPECT_EQ(f.pad.firstJustPressedRawID(), kit::GamepadRaw::START);
  EXPECT_EQ(f.pad.mapping->getID(f.pad.firstJustPressedRawID()), ID::START);
  f.frame();
  EXPECT_TRUE(f.pad.pressed->START());
  EXPECT_FALSE(f.pad.justPressed->START());
  EXPECT_FALSE(f.pad.pressed->LEFT_TRIGGER_BUTTON());  // not mapped on XInput
  EXPECT_FALSE(f.pad.released->LEFT_TRIGGER_BUTTON());
  EXPECT_TRUE(f.pad.checkButtonArrayState({ID::A, ID::START}, kP));
  EXPECT_TRUE(f.pad.checkButtonArrayState({ID::NONE}, kJP));
  EXPECT_FALSE(f.pad.checkButtonArrayState({}, kP));
  EXPECT_TRUE(f.pad.anyInput());
}

TEST(PxGamepad, AnalogStateLists) {
  struct Case {
    Raw before, after;
    bool leftStickJustMoved;
  };
  const Case cases[] = {
      {{}, {{kit::GamepadRaw::LEFT_X, 0.5}}, true},                                  // x left the dead zone, y inside
      {{{kit::GamepadRaw::LEFT_Y, 0.5}}, {{kit::GamepadRaw::LEFT_X, 0.5}}, false},   // y already outside
      {{}, {{kit::GamepadRaw::LEFT_X, 0.5}, {kit::GamepadRaw::LEFT_Y, 0.5}}, true},  // both at once
      {{}, {{kit::GamepadRaw::RIGHT_X, 0.5}}, false},
  };
  for (const auto& c : cases) {
    FakePad f;
    f.frame(c.before);
    f.frame(c.before);
    f.frame(c.after);
    EXPECT_EQ(f.pad.analog->justMoved.LEFT_STICK(), c.leftStickJustMoved);
  }
  FakePad f;
  f.frame({{kit::GamepadRaw::RIGHT_Y, -0.9}});
  EXPECT_TRUE(f.pad.analog->justMoved.RIGHT_STICK_Y());
  f.frame({{kit::GamepadRaw::RIGHT_Y, 0.0}});
  EXPECT_TRUE(f.pad.analog->justReleased.RIGHT_STICK_Y());
  EXPECT_FALSE(f.pad.analog->justMoved.RIGHT_STICK());
}

TEST(PxGamepad, ResetKeepsValuesAndHeldButtonsComeBack) {
  FakePad f;
  f.frame({{kit::GamepadRaw::A, 1}, {kit::GamepadRaw::LEFT_X, 0.8}});
  f.frame();
  ASSERT_EQ(f.state(kit::GamepadRaw::A), kP);
  f.pad.reset();
  EXPECT_EQ(f.state(kit::GamepadRaw::A), kR);
  EXPECT_EQ(f.pad.buttonAt(kit::GamepadRaw::LEFT_X)->value, 0.8);
  f.frame();
  EXPECT_EQ(f.state(kit::GamepadRaw::A), kJP);
  // The stick did not cross its threshold again, so its direction stays released.
  EXPECT_EQ(f.state(24), kR);
}

TEST(PxGamepad, ModelChoosesTheMapping) {
  PxGamepad pad(0, nullptr, PxGamepadModel::UNKNOWN);
  EXPECT_EQ(pad.mapping->getRawID(ID::LEFT_STICK_DIGITAL_UP), 21);  // XInput's
  pad.set_model(PxGamepadModel::PS4);
  EXPECT_EQ(pad.model(), PxGamepadModel::PS4);
  EXPECT_EQ(pad.detectedModel, PxGamepadModel::UNKNOWN);
  EXPECT_EQ(pad.mapping->getRawID(ID::LEFT_STICK_DIGITAL_UP), 22);
  PxGamepad plain(1, nullptr);
  EXPECT_EQ(plain.model(), PxGamepadModel::XINPUT);
  EXPECT_FALSE(plain.attachment.has_value());
}

TEST(PxGamepad, DestroyDisconnects) {
  FakePad f;
  f.frame({{kit::GamepadRaw::A, 1}});
  f.pad.destroy();
  EXPECT_FALSE(f.pad.connected);
  EXPECT_TRUE(f.pad.buttons.empty());
  f.frame();  // a destroyed gamepad no longer polls
  EXPECT_TRUE(f.pad.buttons.empty());
  EXPECT_FALSE(f.pad.justPressed->A());
}

}  // namespace
}  // namespace pxe::test
