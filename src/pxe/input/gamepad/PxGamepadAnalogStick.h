#pragma once

#include <optional>

namespace pxe {

// Whether a stick's axis movement also presses its four direction buttons.
enum class PxAnalogToDigitalMode { BOTH = 0, ONLY_DIGITAL = 1, ONLY_ANALOG = 2 };

// The optional parts of a stick's descriptor; each present field replaces a
// default. Declared outside the stick, whose constructor defaults to it.
struct PxGamepadAnalogStickSettings {
  std::optional<int> up{}, down{}, left{}, right{};
  std::optional<double> threshold{};
  std::optional<PxAnalogToDigitalMode> mode{};
};

// One analog stick of a model: its two raw axes, the raw buttons that stand
// for the stick pushed up, down, left and right (-1: none), and how far it
// must be pushed before a direction counts as pressed. The models keep their
// sticks as constants shared by every gamepad of the model.
struct PxGamepadAnalogStick {
  using Settings = PxGamepadAnalogStickSettings;

  constexpr PxGamepadAnalogStick(int x, int y, const Settings& settings = {})
      : x(x),
        y(y),
        rawUp(settings.up.value_or(-1)),
        rawDown(settings.down.value_or(-1)),
        rawLeft(settings.left.value_or(-1)),
        rawRight(settings.right.value_or(-1)),
        digitalThreshold(settings.threshold.value_or(0.5)),
        mode(settings.mode.value_or(PxAnalogToDigitalMode::BOTH)) {}

  int x;
  int y;
  int rawUp;
  int rawDown;
  int rawLeft;
  int rawRight;
  double digitalThreshold;
  PxAnalogToDigitalMode mode;

  constexpr bool hasAxis(int rawAxis) const { return rawAxis == x || rawAxis == y; }
};

}  // namespace pxe
