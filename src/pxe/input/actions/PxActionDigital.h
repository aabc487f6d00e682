#pragma once

#include <functional>

#include "pxe/input/actions/PxAction.h"
#include "pxe/input/actions/PxInputType.h"

namespace pxe {

// An on/off action bound to keys and gamepad buttons.
class PxActionDigital : public PxAction {
  KIT_CLASS(PxActionDigital)
  using Callback = std::function<void(PxActionDigital&)>;
  explicit PxActionDigital(std::string name = "", Callback callback = nullptr)
      : PxAction(PxInputType::DIGITAL, std::move(name)), callback(std::move(callback)) {}

  // Called after every check that answers true, the remembered answers too.
  Callback callback;

  bool check() override;
  void destroy() override;

  PxActionDigital& addKey(int key, int trigger);
  PxActionDigital& addGamepad(int inputID, int trigger, int gamepadID = PxInputDeviceID::FIRST_ACTIVE);
};

// An action that reports a value. Nothing in the game makes one; a set can
// hold them.
class PxActionAnalog : public PxAction {
  KIT_CLASS(PxActionAnalog)
  using Callback = std::function<void(PxActionAnalog&)>;
  explicit PxActionAnalog(std::string name = "", Callback callback = nullptr)
      : PxAction(PxInputType::ANALOG, std::move(name)), callback(std::move(callback)) {}

  Callback callback;

  bool check() override;
  void destroy() override;
};

}  // namespace pxe
