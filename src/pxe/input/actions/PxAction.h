#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "pxe/input/actions/PxActionInput.h"
#include "pxe/util/IPxDestroyable.h"

namespace pxe {

// A named input event ("accept", "up-press" ...) that is on when any of its
// bindings is. Its bindings are evaluated at most once per engine update,
// however often the action is asked: later questions in the same update get
// the remembered answer.
class PxAction : public kit::Object, public IPxDestroyable {
  KIT_CLASS(PxAction)
  PxAction(PxInputType type, std::string name) : type(type), name(std::move(name)) {}

  PxInputType type;
  std::string name;
  bool triggered = false;
  std::vector<std::shared_ptr<PxActionInput>> inputs;
  std::optional<double> _x, _y;
  // The engine update of the last evaluation (InputFrontEnd::updateCount).
  int64_t _timestamp = -1;
  bool _checked = false;

  virtual bool check();
  void destroy() override;

  // Appends a binding unless this very binding is already there.
  PxAction& addGenericInput(std::shared_ptr<PxActionInput> input);
  bool checkExists(const std::shared_ptr<PxActionInput>& input) const;
  // Takes a binding out; it stays usable (and can be added again) unless
  // `destroy` asks for it to be destroyed.
  void remove(const std::shared_ptr<PxActionInput>& input, bool destroy = false);

  // The stamp of the current engine update.
  static int64_t currentStamp();

 protected:
  // The base evaluation, then the callback on a true answer (every true
  // answer, the remembered ones too).
  template <class A>
  static bool checkThenCall(A& action, const std::function<void(A&)>& callback) {
    bool result = action.PxAction::check();
    if (result && callback) {
      std::function<void(A&)> keep = callback;  // the callback may replace itself
      keep(action);
    }
    return result;
  }
};

}  // namespace pxe
