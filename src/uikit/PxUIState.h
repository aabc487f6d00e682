#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Value.h"
#include "pxe/addons/transition/PxTransitionableState.h"

namespace uikit {

// The state every game screen derives from: a transitionable state that also
// receives the toolkit's named widget events ("click_check_box",
// "change_numeric_stepper", ...). Widgets send them through sendEvent; the
// screen reacts by overriding getEvent.
class PxUIState : public pxe::PxTransitionableState {
  KIT_CLASS(PxUIState)
  explicit PxUIState(std::shared_ptr<pxe::TransitionData> transIn = nullptr,
                     std::shared_ptr<pxe::TransitionData> transOut = nullptr);
  ~PxUIState() override;

  // A named widget event from `sender`, with the widget's data and extra
  // parameters. Ignores everything unless a screen overrides it.
  virtual void getEvent(const std::string& id, const std::shared_ptr<kit::Object>& sender, const kit::Value& data,
                        const std::vector<kit::Value>& params = {}) {}

  // Delivers a widget event to the innermost UI state of the current state's
  // chain of open sub-states (the screen the player is looking at). Returns
  // false when no UI state is current.
  static bool sendEvent(const std::string& id, const std::shared_ptr<kit::Object>& sender, const kit::Value& data,
                        const std::vector<kit::Value>& params = {});
};

}  // namespace uikit
