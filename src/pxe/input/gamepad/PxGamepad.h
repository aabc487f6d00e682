#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/Object.h"
#include "pxe/input/gamepad/PxGamepadAnalogStick.h"
#include "pxe/input/gamepad/PxGamepadButton.h"
#include "pxe/input/gamepad/PxGamepadInputID.h"
#include "pxe/input/gamepad/PxGamepadModel.h"
#include "pxe/input/gamepad/lists/PxGamepadAnalogList.h"
#include "pxe/input/gamepad/lists/PxGamepadButtonList.h"
#include "pxe/input/gamepad/lists/PxGamepadMotionValueList.h"
#include "pxe/input/gamepad/lists/PxGamepadPointerValueList.h"
#include "pxe/input/gamepad/mappings/PxGamepadMapping.h"
#include "pxe/util/IPxDestroyable.h"

namespace kit {
class GameInputDevice;
}

namespace pxe {

class PxGamepadManager;

// One game controller: an input state per raw control of its device (and
// per digital direction of its sticks), the dead zone that turns analog
// values into presses, and the mapping of its model that translates the
// engine's logical ids into raw ids.
//
// Raw ids index `buttons`; a button is made the first time its raw id is
// polled or asked for, so entries in between may be null.
class PxGamepad : public kit::Object, public IPxDestroyable {
  KIT_CLASS(PxGamepad)
  // A missing model is taken as XINPUT. `manager` is the owner (may be null).
  PxGamepad(int id, PxGamepadManager* manager, std::optional<PxGamepadModel> model = std::nullopt,
            std::optional<PxGamepadAttachment> attachment = std::nullopt);

  int id;
  // The model given at construction; set_model does not change it.
  PxGamepadModel detectedModel;
  std::shared_ptr<PxGamepadMapping> mapping;
  bool connected = true;
  // Handed to every new mapping; nothing in the game sets one.
  std::optional<PxGamepadAttachment> attachment;
  PxGamepadDeadZoneMode deadZoneMode = PxGamepadDeadZoneMode::INDEPENDENT_AXES;
  std::shared_ptr<PxGamepadButtonList> pressed, released, justPressed, justReleased;
  std::shared_ptr<PxGamepadAnalogList> analog;
  std::shared_ptr<PxGamepadMotionValueList> motion;
  std::shared_ptr<PxGamepadPointerValueList> pointer;
  std::array<double, 6> axis{};
  PxGamepadManager* manager;
  double _deadZone = 0.15;
  // The platform device polled by update(); set by the manager.
  std::shared_ptr<kit::GameInputDevice> _device;
  std::vector<std::shared_ptr<PxGamepadButton>> buttons;

  PxGamepadModel model() const { return model_; }
  // Replaces the mapping with the model's; buttons keep their states.
  PxGamepadModel set_model(PxGamepadModel model);
  std::shared_ptr<PxGamepadMapping> createMappingForModel(PxGamepadModel model) const;

  // The manager's global dead zone when it has one, else this gamepad's own.
  double deadZone() const;

  // Polls the device: drives the sticks' digital directions, stores each
  // control's value in its button, presses or releases the button against
  // the dead zone, then advances every button's state.
  void update();
  // Every button back to released (their values stay), every axis entry 0.
  void reset();
  void destroy() override;

  // The button of a raw id, made when missing; null for -1. Other negative
  // ids get a fresh button that is not kept.
  std::shared_ptr<PxGamepadButton> getButton(int rawID);
  // The button stored at a raw id, if any; never makes one.
  PxGamepadButton* buttonAt(int rawID) const;
  // The raw button at `rawID` exists and is in the state.
  bool checkRawState(int rawID, int state) const;
  // A logical id in a state: ANY when any button is, NONE when none is,
  // any other id through the mapping (an id the model lacks is in no state).
  bool checkState(int id, int state) const;

  bool anyButton(int state = PxInputState::PRESSED) const;
  bool anyInput() const;
  bool checkButtonArrayState(const std::vector<int>& ids, int state) const;
  int firstJustPressedRawID() const;

  // A raw control's value (0 without an enabled device or out of range),
  // negated for a flipped stick axis; no dead zone.
  double getAxisValue(int rawID) const;
  // The value of the raw axis of a logical id, or 0 inside the dead zone.
  double getAxis(int id) const;
  double getAnalogAxisValueIndependent(int rawAxis) const;
  // Both axes of the stick pass (unscaled) once the stick leaves a circle of
  // the dead zone's radius.
  double getAnalogAxisValueCircular(const PxGamepadAnalogStick* stick, int rawAxis) const;
  double getAnalogXAxisValue(const PxGamepadAnalogStick* stick) const;
  double getAnalogYAxisValue(const PxGamepadAnalogStick* stick) const;
  double getYAxisRaw(const PxGamepadAnalogStick* stick) const { return getAnalogYAxisValue(stick); }
  bool isAxisForAnalogStick(int rawAxis) const;

  // Presses and releases a stick's direction buttons as the axis crosses the
  // stick's threshold outwards and back.
  void handleAxisMove(int rawAxis, double newValue, double oldValue);
  void handleAxisMoveSub(const PxGamepadAnalogStick& stick, int rawAxis, double value, double oldValue,
                         double sign = 1);

 private:
  // One axis of a stick, judged by the gamepad's dead-zone mode.
  double getAnalogAxisValue(const PxGamepadAnalogStick& stick, int rawAxis) const;

  PxGamepadModel model_ = PxGamepadModel::XINPUT;
};

}  // namespace pxe
