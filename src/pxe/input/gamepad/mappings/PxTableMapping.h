#pragma once

#include "pxe/input/gamepad/mappings/PxGamepadMapping.h"

namespace pxe {

// The mapping of a model whose layout does not change: its raw-id class's
// button table, then the digital directions of its sticks. The sticks are
// the raw-id class's LEFT_ANALOG_STICK and, when it has one, RIGHT_ANALOG_STICK.
template <class ID>
class PxTableMapping : public PxGamepadMapping {
 public:
  void initValues() override {
    leftStick = left();
    rightStick = right();
  }
  int getID(int rawID) const override { return tableID(ID::BUTTONS, rawID); }
  int getRawID(int id) const override { return tableRaw(ID::BUTTONS, id, left(), right()); }

 private:
  static constexpr const PxGamepadAnalogStick* left() { return &ID::LEFT_ANALOG_STICK; }
  static constexpr const PxGamepadAnalogStick* right() {
    if constexpr (requires { ID::RIGHT_ANALOG_STICK; })
      return &ID::RIGHT_ANALOG_STICK;
    else
      return nullptr;
  }
};

}  // namespace pxe
