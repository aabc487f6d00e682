#include "pxe/input/actions/PxAction.h"

#include <algorithm>

#include "pxe/PxG.h"
#include "pxe/system/frontEnds/InputFrontEnd.h"

namespace pxe {

KIT_BIND(PxAction, kit::Object, "pxe.input.actions.PxAction") {
  b.field("name", &PxAction::name);
  b.field("triggered", &PxAction::triggered);
  b.method("check", &PxAction::check);
  b.method("destroy", &PxAction::destroy);
}

int64_t PxAction::currentStamp() { return PxG::inputs ? PxG::inputs->updateCount : 0; }

bool PxAction::check() {
  _x.reset();
  _y.reset();
  int64_t stamp = currentStamp();
  if (_timestamp == stamp) {
    triggered = _checked;
    return _checked;
  }
  _timestamp = stamp;
  _checked = false;
  // Last to first over the count at the start, so a binding spliced out
  // does not shift the ones still to visit; every binding is updated, as
  // gamepad bindings advance their own state in update.
  for (size_t i = inputs.size(); i-- > 0;) {
    if (i >= inputs.size()) continue;
    std::shared_ptr<PxActionInput> input = inputs[i];
    if (!input) continue;
    if (input->destroyed) {
      inputs.erase(inputs.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    input->update();
    if (input->check(*this)) _checked = true;
  }
  triggered = _checked;
  return _checked;
}

PxAction& PxAction::addGenericInput(std::shared_ptr<PxActionInput> input) {
  if (input && !checkExists(input)) inputs.push_back(std::move(input));
  return *this;
}

bool PxAction::checkExists(const std::shared_ptr<PxActionInput>& input) const {
  return std::find(inputs.begin(), inputs.end(), input) != inputs.end();
}

void PxAction::remove(const std::shared_ptr<PxActionInput>& input, bool destroy) {
  if (!input) return;
  auto it = std::find(inputs.begin(), inputs.end(), input);
  if (it == inputs.end()) return;
  std::shared_ptr<PxActionInput> kept = *it;
  inputs.erase(it);
  if (destroy) kept->destroy();
}

void PxAction::destroy() {
  std::vector<std::shared_ptr<PxActionInput>> old;
  old.swap(inputs);
  for (const auto& input : old)
    if (input) input->destroy();
}

}  // namespace pxe
