#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Value.h"
#include "pxe/ui/PxButton.h"
#include "uikit/PxUIGroup.h"
#include "uikit/PxUIInputText.h"

namespace uikit {

// A number with a text field and "+" and "-" buttons. The value always lies
// within [min, max]: setting it stores it raised to the minimum or lowered to
// the maximum, and the field shows it rounded to `decimals`. The buttons add
// or take one step; a number typed into the field takes effect on ENTER or
// when the field loses the focus. Every change by the player sends
// "change_numeric_stepper" to the current UI state with the new value; a
// change from code sends nothing.
class PxUINumericStepper : public PxUIGroup {
  KIT_CLASS(PxUINumericStepper)
  static constexpr const char* CHANGE_EVENT = "change_numeric_stepper";
  static constexpr int STACK_VERTICAL = 0;
  static constexpr int STACK_HORIZONTAL = 1;

  explicit PxUINumericStepper(double x = 0, double y = 0, double stepSize = 1, double defaultValue = 0,
                              double min = -999, double max = 999, int decimals = 0, int stack = STACK_HORIZONTAL,
                              bool isPercent = false);
  ~PxUINumericStepper() override;

  double stepSize = 1;
  double min = -999, max = 999;
  int decimals = 0;
  // Shows the value as a percentage (0.5 as "50%").
  bool isPercent = false;
  std::vector<kit::Value> params;

  std::shared_ptr<PxUIInputText> text_field;
  std::shared_ptr<pxe::PxButton> button_plus, button_minus;

  double value() const { return value_; }
  double set_value(double value);
  // What the player's buttons do.
  void increment();
  void decrement();
  // The field's text for a value.
  std::string textFor(double value) const;

  void destroy() override;

 private:
  void changedByPlayer(double value);
  void commitText();

  double value_ = 0;
};

}  // namespace uikit
