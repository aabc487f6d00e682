/*
 * Routes widget events to one screen, so that widgets need no pointer to the screen they are on.
 */
#include "uikit/PxUIState.h"

#include "pxe/PxG.h"

namespace uikit {

KIT_BIND(PxUIState, pxe::PxTransitionableState, "uikit.PxUIState") {}

PxUIState::PxUIState(std::shared_ptr<pxe::TransitionData> transIn, std::shared_ptr<pxe::TransitionData> transOut)
    : pxe::PxTransitionableState(std::move(transIn), std::move(transOut)) {}

PxUIState::~PxUIState() = default;

bool PxUIState::sendEvent(const std::string& id, const std::shared_ptr<kit::Object>& sender, const kit::Value& data,
                          const std::vector<kit::Value>& params) {
  std::shared_ptr<PxUIState> target;
  // Each UI state found replaces the one before, so the innermost wins; a plain sub-state over a
  // UI state leaves that one as the target.
  for (std::shared_ptr<pxe::PxState> s = pxe::PxG::state(); s; s = s->subState)
    if (auto ui = std::dynamic_pointer_cast<PxUIState>(s)) target = ui;
  if (!target) return false;
  target->getEvent(id, sender, data, params);
  return true;
}

}  // namespace uikit
