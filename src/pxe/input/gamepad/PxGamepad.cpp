/*
 * Polls one controller and answers questions about its buttons and sticks. update copies each
 * control of the device into the button with the same raw id and, for stick axes, also drives the
 * stick's direction buttons; the state checks then read those stored buttons. The axis getters
 * bypass the buttons and read the device at the time of the call, applying axis flips and the dead
 * zone. Logical ids go through the model's mapping first, so swapping the mapping changes which
 * raw control answers while the stored button states stay.
 */
#include "pxe/input/gamepad/PxGamepad.h"

#include <cmath>

#include "platform/input/GameInputDevice.h"
#include "pxe/input/PxGamepadManager.h"
#include "pxe/input/gamepad/mappings/LogitechMapping.h"
#include "pxe/input/gamepad/mappings/MFiMapping.h"
#include "pxe/input/gamepad/mappings/MayflashWiiRemoteMapping.h"
#include "pxe/input/gamepad/mappings/OUYAMapping.h"
#include "pxe/input/gamepad/mappings/PS4Mapping.h"
#include "pxe/input/gamepad/mappings/PSVitaMapping.h"
#include "pxe/input/gamepad/mappings/SwitchJoyconLeftMapping.h"
#include "pxe/input/gamepad/mappings/SwitchJoyconRightMapping.h"
#include "pxe/input/gamepad/mappings/SwitchProMapping.h"
#include "pxe/input/gamepad/mappings/WiiRemoteMapping.h"
#include "pxe/input/gamepad/mappings/XInputMapping.h"

namespace pxe {

KIT_BIND(PxGamepad, kit::Object, "pxe.input.gamepad.PxGamepad") {
  b.field("id", &PxGamepad::id);
  b.field("connected", &PxGamepad::connected);
  b.field("_deadZone", &PxGamepad::_deadZone);
  // Writes go through set_model, so that the mapping is rebuilt along with the model.
  b.property("model", &PxGamepad::model, &PxGamepad::set_model);
  b.readOnly("deadZone", &PxGamepad::deadZone);
  b.method("update", &PxGamepad::update);
  b.method("reset", &PxGamepad::reset);
  b.method("destroy", &PxGamepad::destroy);
  b.method("anyInput", &PxGamepad::anyInput);
  b.method("firstJustPressedRawID", &PxGamepad::firstJustPressedRawID);
  b.method("getAxis", &PxGamepad::getAxis);
}

// The lists keep a link to this gamepad. The attachment has to be set before set_model runs,
// because the mapping is created with it.
PxGamepad::PxGamepad(int id, PxGamepadManager* manager, std::optional<PxGamepadModel> model,
                     std::optional<PxGamepadAttachment> attachment)
    : id(id), attachment(attachment), manager(manager) {
  pressed = std::make_shared<PxGamepadButtonList>(PxInputState::PRESSED, *this);
  released = std::make_shared<PxGamepadButtonList>(PxInputState::RELEASED, *this);
  justPressed = std::make_shared<PxGamepadButtonList>(PxInputState::JUST_PRESSED, *this);
  justReleased = std::make_shared<PxGamepadButtonList>(PxInputState::JUST_RELEASED, *this);
  analog = std::make_shared<PxGamepadAnalogList>(*this);
  motion = std::make_shared<PxGamepadMotionValueList>(*this);
  pointer = std::make_shared<PxGamepadPointerValueList>(*this);
  set_model(model.value_or(PxGamepadModel::XINPUT));
  detectedModel = model_;
}

PxGamepadModel PxGamepad::set_model(PxGamepadModel model) {
  model_ = model;
  mapping = createMappingForModel(model);
  return model;
}

// The attachment is passed to whichever mapping is made, so a change of attachment takes effect
// only when the mapping is created again. XINPUT and UNKNOWN leave the switch and share the XInput
// mapping.
std::shared_ptr<PxGamepadMapping> PxGamepad::createMappingForModel(PxGamepadModel model) const {
  switch (model) {
    case PxGamepadModel::LOGITECH:
      return PxGamepadMapping::create<LogitechMapping>(attachment);
    case PxGamepadModel::OUYA:
      return PxGamepadMapping::create<OUYAMapping>(attachment);
    case PxGamepadModel::PS4:
      return PxGamepadMapping::create<PS4Mapping>(attachment);
    case PxGamepadModel::PSVITA:
      return PxGamepadMapping::create<PSVitaMapping>(attachment);
    case PxGamepadModel::MAYFLASH_WII_REMOTE:
      return PxGamepadMapping::create<MayflashWiiRemoteMapping>(attachment);
    case PxGamepadModel::WII_REMOTE:
      return PxGamepadMapping::create<WiiRemoteMapping>(attachment);
    case PxGamepadModel::MFI:
      return PxGamepadMapping::create<MFiMapping>(attachment);
    case PxGamepadModel::SWITCH_PRO:
      return PxGamepadMapping::create<SwitchProMapping>(attachment);
    case PxGamepadModel::SWITCH_JOYCON_LEFT:
      return PxGamepadMapping::create<SwitchJoyconLeftMapping>(attachment);
    case PxGamepadModel::SWITCH_JOYCON_RIGHT:
      return PxGamepadMapping::create<SwitchJoyconRightMapping>(attachment);
    case PxGamepadModel::XINPUT:
    case PxGamepadModel::UNKNOWN:
      break;
  }
  return PxGamepadMapping::create<XInputMapping>(attachment);
}

// A global dead zone of 0 still counts as set and overrides this gamepad's own value.
double PxGamepad::deadZone() const {
  if (manager && manager->globalDeadZone) return *manager->globalDeadZone;
  return _deadZone;
}

void PxGamepad::update() {
  if (!_device || !connected) return;
  int count = _device->numControls();
  for (int i = 0; i < count; ++i) {
    const kit::GameInputControl* control = _device->getControlAt(i);
    // Holds its own reference to the button, because handleAxisMove may grow the buttons vector
    // and move its slots.
    std::shared_ptr<PxGamepadButton> button = getButton(i);
    // Must run before the new value is stored: button->value is still the previous poll's value,
    // and a threshold crossing is found by comparing the two.
    if (isAxisForAnalogStick(i)) handleAxisMove(i, control->value, button->value);
    button->value = control->value;
    // Exactly on the dead zone (or not a number) keeps the state.
    double magnitude = std::fabs(control->value);
    // The magnitude is compared, so both ends of an axis count: with a dead zone of 0.15, a value
    // of -0.2 presses the button and 0.1 releases it.
    double dz = deadZone();
    if (magnitude < dz)
      button->release();
    else if (magnitude > dz)
      button->press();
  }
  // Covers every stored button, not just the first count ones, since the stick direction buttons
  // can have raw ids beyond the device's controls.
  for (const auto& button : buttons)
    if (button) button->update();
}

void PxGamepad::reset() {
  for (const auto& button : buttons)
    if (button) button->reset();
  axis.fill(0);
}

// Clearing connected makes later update calls return at once, and with the manager gone deadZone
// falls back to the gamepad's own value.
void PxGamepad::destroy() {
  connected = false;
  buttons.clear();
  axis.fill(0);
  manager = nullptr;
}

// Growing the vector leaves null slots in between: asking for raw id 24 on an empty vector gives
// 25 slots with only the last filled. This is why loops over buttons test for null.
std::shared_ptr<PxGamepadButton> PxGamepad::getButton(int rawID) {
  if (rawID == -1) return nullptr;
  if (rawID < 0) return std::make_shared<PxGamepadButton>(rawID);
  if (rawID >= static_cast<int>(buttons.size())) buttons.resize(rawID + 1);
  auto& slot = buttons[rawID];
  if (!slot) slot = std::make_shared<PxGamepadButton>(rawID);
  return slot;
}

PxGamepadButton* PxGamepad::buttonAt(int rawID) const {
  if (rawID < 0 || rawID >= static_cast<int>(buttons.size())) return nullptr;
  return buttons[rawID].get();
}

// A raw id with no stored button is in no state at all, so even a check for RELEASED is false
// until the control has been polled or asked for.
bool PxGamepad::checkRawState(int rawID, int state) const {
  PxGamepadButton* button = buttonAt(rawID);
  return button && button->hasState(state);
}

// ANY and NONE are handled before the mapping, as they look at all stored buttons and work without
// one. With no buttons stored, NONE is true for every state.
bool PxGamepad::checkState(int id, int state) const {
  if (id == PxGamepadInputID::ANY) return anyButton(state);
  if (id == PxGamepadInputID::NONE) return !anyButton(state);
  return mapping && checkRawState(mapping->getRawID(id), state);
}

bool PxGamepad::anyButton(int state) const {
  for (const auto& button : buttons)
    if (button && button->hasState(state)) return true;
  return false;
}

bool PxGamepad::anyInput() const {
  if (anyButton(PxInputState::PRESSED)) return true;
  for (double value : axis)
    if (value != 0) return true;
  return false;
}

// One matching id is enough; an empty list gives false.
bool PxGamepad::checkButtonArrayState(const std::vector<int>& ids, int state) const {
  for (int id : ids)
    if (checkState(id, state)) return true;
  return false;
}

// Slots are visited in raw id order, so the lowest raw id wins when several buttons are pressed in
// the same update.
int PxGamepad::firstJustPressedRawID() const {
  for (const auto& button : buttons)
    if (button && button->current == PxInputState::JUST_PRESSED) return button->ID;
  return -1;
}

bool PxGamepad::isAxisForAnalogStick(int rawAxis) const {
  if (!mapping) return false;
  return (mapping->leftStick && mapping->leftStick->hasAxis(rawAxis)) ||
         (mapping->rightStick && mapping->rightStick->hasAxis(rawAxis));
}

double PxGamepad::getAxisValue(int rawID) const {
  if (rawID == -1) return 0;
  double value = 0;
  if (_device && _device->enabled())
    if (const kit::GameInputControl* control = _device->getControlAt(rawID)) value = control->value;
  // isAxisForAnalogStick is false without a mapping, so the mapping is dereferenced only when
  // there is one. Triggers and other non-stick controls are never negated.
  if (isAxisForAnalogStick(rawID) && mapping->isAxisFlipped(rawID)) value = -value;
  return value;
}

double PxGamepad::getAxis(int id) const { return mapping ? getAnalogAxisValueIndependent(mapping->getRawID(id)) : 0; }

// Values beyond the dead zone are returned unscaled: with 0.15, an input of 0.2 stays 0.2, while
// 0.15 itself gives 0.
double PxGamepad::getAnalogAxisValueIndependent(int rawAxis) const {
  double value = getAxisValue(rawAxis);
  return std::fabs(value) > deadZone() ? value : 0;
}

// Judges both axes together: x = 0.12 and y = 0.12 have a length of about 0.17, so both pass a
// dead zone of 0.15 that would zero each of them alone.
double PxGamepad::getAnalogAxisValueCircular(const PxGamepadAnalogStick* stick, int rawAxis) const {
  if (!stick) return 0;
  double length = std::hypot(getAxisValue(stick->x), getAxisValue(stick->y));
  return length > deadZone() ? getAxisValue(rawAxis) : 0;
}

double PxGamepad::getAnalogAxisValue(const PxGamepadAnalogStick& stick, int rawAxis) const {
  return deadZoneMode == PxGamepadDeadZoneMode::CIRCULAR ? getAnalogAxisValueCircular(&stick, rawAxis)
                                                         : getAnalogAxisValueIndependent(rawAxis);
}

double PxGamepad::getAnalogXAxisValue(const PxGamepadAnalogStick* stick) const {
  return stick ? getAnalogAxisValue(*stick, stick->x) : 0;
}

double PxGamepad::getAnalogYAxisValue(const PxGamepadAnalogStick* stick) const {
  return stick ? getAnalogAxisValue(*stick, stick->y) : 0;
}

void PxGamepad::handleAxisMove(int rawAxis, double newValue, double oldValue) {
  if (!mapping) return;
  // Both values are flipped, so that old and new are compared in the same orientation.
  if (mapping->isAxisFlipped(rawAxis)) {
    newValue = -newValue;
    oldValue = -oldValue;
  }
  const PxGamepadAnalogStick* stick = nullptr;
  if (mapping->leftStick && mapping->leftStick->hasAxis(rawAxis))
    stick = mapping->leftStick;
  else if (mapping->rightStick && mapping->rightStick->hasAxis(rawAxis))
    stick = mapping->rightStick;
  if (!stick || stick->mode == PxAnalogToDigitalMode::ONLY_ANALOG) return;
  // Each side of the axis is tested separately. A jump from 0.7 to -0.7 with a threshold of 0.5
  // releases the positive direction in the first call and presses the negative one in the second.
  handleAxisMoveSub(*stick, rawAxis, newValue, oldValue, 1);
  handleAxisMoveSub(*stick, rawAxis, newValue, oldValue, -1);
}

// Multiplying by sign lets one comparison serve both directions. With a threshold of 0.5, x going
// from 0.3 to 0.7 presses rawRight, and going back to 0.5 releases it. Acting only on a crossing
// means a stick held outwards does not press again on each poll. On the y axis, negative values
// are up.
void PxGamepad::handleAxisMoveSub(const PxGamepadAnalogStick& stick, int rawAxis, double value, double oldValue,
                                  double sign) {
  int direction = -1;
  if (rawAxis == stick.x)
    direction = sign < 0 ? stick.rawLeft : stick.rawRight;
  else if (rawAxis == stick.y)
    direction = sign < 0 ? stick.rawUp : stick.rawDown;
  if (direction == -1) return;
  double threshold = stick.digitalThreshold;
  double s = sign * value;
  double o = sign * oldValue;
  if (s > threshold && o <= threshold) {
    if (auto button = getButton(direction)) button->press();
  } else if (s <= threshold && o > threshold) {
    if (auto button = getButton(direction)) button->release();
  }
}

}  // namespace pxe
