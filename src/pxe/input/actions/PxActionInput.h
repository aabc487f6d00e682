#pragma once

#include "platform/core/Object.h"
#include "pxe/input/actions/PxInputType.h"
#include "pxe/util/IPxDestroyable.h"

namespace pxe {

class PxAction;

// One binding of an action: an input of a device that counts as on in one
// trigger state. Destroying a binding only marks it; its action drops it at
// its next evaluation.
class PxActionInput : public kit::Object, public IPxDestroyable {
  KIT_CLASS(PxActionInput)
  PxActionInput(PxInputType type, PxInputDevice device, int inputID, int trigger,
                int deviceID = PxInputDeviceID::FIRST_ACTIVE)
      : type(type), device(device), deviceID(deviceID), inputID(inputID), trigger(trigger) {}

  PxInputType type;
  PxInputDevice device;
  int deviceID;
  bool destroyed = false;
  int inputID;
  int trigger;

  // Brings the binding's own state up to date; called once per evaluation.
  virtual void update() {}
  virtual bool check(PxAction& action) { return false; }
  void destroy() override { destroyed = true; }
};

// A binding that is on or off.
class PxActionInputDigital : public PxActionInput {
  KIT_CLASS(PxActionInputDigital)
  PxActionInputDigital(PxInputDevice device, int inputID, int trigger, int deviceID = PxInputDeviceID::FIRST_ACTIVE)
      : PxActionInput(PxInputType::DIGITAL, device, inputID, trigger, deviceID) {}
};

}  // namespace pxe
