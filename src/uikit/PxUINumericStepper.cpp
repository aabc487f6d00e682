/*
 * Keeps a number within its limits and its text field in step with it. Every change ends in
 * set_value, which clamps, stores and rewrites the text. Code calls it directly and silently; the
 * buttons and the field go through changedByPlayer, which also sends the event.
 */
#include "uikit/PxUINumericStepper.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/core/Parse.h"
#include "uikit/PxUIState.h"
#include "uikit/PxUIStyle.h"

namespace uikit {

KIT_BIND(PxUINumericStepper, PxUIGroup, "uikit.PxUINumericStepper") {
  b.property("value", &PxUINumericStepper::value, &PxUINumericStepper::set_value);
  b.field("stepSize", &PxUINumericStepper::stepSize);
  b.field("min", &PxUINumericStepper::min);
  b.field("max", &PxUINumericStepper::max);
  b.field("decimals", &PxUINumericStepper::decimals);
}

namespace {
// Field and buttons together are 60 pixels wide: a label 64 pixels to the
// right of a stepper stands clear of it. The field holds six characters
// ("5000.0") at the default size.
constexpr int kFieldWidth = 32;
constexpr int kButtonSize = 14;
}  // namespace

PxUINumericStepper::PxUINumericStepper(double x, double y, double stepSize, double defaultValue, double min,
                                       double max, int decimals, int stack, bool isPercent)
    : PxUIGroup(x, y), stepSize(stepSize), min(min), max(max), decimals(std::max(0, decimals)), isPercent(isPercent) {
  text_field = std::make_shared<PxUIInputText>(0, 0, kFieldWidth);
  // Other edits are ignored here, so a half-typed number doesn't touch the value.
  text_field->callback = [this](const std::string&, const std::string& action) {
    if (action == PxUIInputText::ENTER_ACTION) commitText();
  };
  // ENTER also ends in a loss of focus, so commitText runs twice for it.
  text_field->focusLost = [this] { commitText(); };
  add(text_field);

  const double fieldHeight = std::max<double>(kButtonSize, text_field->height());
  const bool horizontal = stack == STACK_HORIZONTAL;
  button_plus = std::make_shared<pxe::PxButton>(kFieldWidth, 0, "+", [this] { increment(); });
  // Side by side, "+" starts at 32 and "-" at 46; stacked, both start at 32 and share the field's
  // height.
  button_minus = std::make_shared<pxe::PxButton>(horizontal ? kFieldWidth + kButtonSize : kFieldWidth,
                                                 horizontal ? 0 : fieldHeight / 2, "-", [this] { decrement(); });
  for (auto* b : {&button_plus, &button_minus}) {
    // One pixel narrower than its place, so the two read as two buttons;
    // the caption moved up from where a 20-pixel button has it.
    (*b)->makeGraphic(kButtonSize - 1, horizontal ? kButtonSize : int(fieldHeight / 2), PxUIStyle::STEPPER_BUTTON);
    for (auto& offset : (*b)->labelOffsets) offset->set(offset->x(), offset->y() - 3);
    (*b)->updateLabelPosition();
    PxUIStyle::caption(**b);
    add(*b);
  }
  // Comes last because it writes into the field, and it applies the limits to the default value
  // too.
  set_value(defaultValue);
}

PxUINumericStepper::~PxUINumericStepper() = default;

std::string PxUINumericStepper::textFor(double v) const {
  char buffer[64];
  // The stored value is a fraction: 0.125 with one decimal reads "12.5%".
  if (isPercent) {
    std::snprintf(buffer, sizeof buffer, "%.*f%%", decimals, v * 100);
  } else {
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
  }
  return buffer;
}

double PxUINumericStepper::set_value(double v) {
  // Clamping would let a NaN through, since its comparisons are all false.
  if (std::isnan(v)) v = min;
  // Limits given in reverse are swapped, as std::clamp needs the lower one first.
  value_ = std::clamp(v, std::min(min, max), std::max(min, max));
  if (text_field) text_field->set_text(textFor(value_));
  return value_;
}

void PxUINumericStepper::changedByPlayer(double v) {
  auto self = std::static_pointer_cast<PxUINumericStepper>(shared_from_this());
  // The event below carries the clamped value. A step at a limit still sends one: 999 + 1 with a
  // maximum of 999 reports 999.
  set_value(v);
  PxUIState::sendEvent(CHANGE_EVENT, self, value_, params);
}

void PxUINumericStepper::increment() { changedByPlayer(value_ + stepSize); }
void PxUINumericStepper::decrement() { changedByPlayer(value_ - stepSize); }

void PxUINumericStepper::commitText() {
  if (!text_field) return;
  std::string typed = text_field->text();
  // The sign is optional for the player: "75%" and "75" both give 0.75.
  if (isPercent && !typed.empty() && typed.back() == '%') typed.pop_back();
  double v = kit::parseFloat(typed);
  if (std::isnan(v)) {
    set_value(value_);  // not a number: the old value comes back
    return;
  }
  if (isPercent) v /= 100;
  // Stops the second commit after ENTER: 5000 with a maximum of 999 was stored and shown as 999,
  // which now reads back equal, so no second event goes out.
  if (v == value_ && text_field->text() == textFor(value_)) return;
  changedByPlayer(v);
}

void PxUINumericStepper::destroy() {
  // Both callbacks hold a bare this. The field's own destroy gives up the focus and would call
  // focusLost, and another owner may keep the field longer than the stepper.
  if (text_field) {
    text_field->callback = nullptr;
    text_field->focusLost = nullptr;
  }
  text_field.reset();
  button_plus.reset();
  button_minus.reset();
  PxUIGroup::destroy();
}

}  // namespace uikit
