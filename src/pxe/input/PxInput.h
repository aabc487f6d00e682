#pragma once

#include "platform/core/Object.h"
#include "pxe/input/IPxInput.h"
#include "pxe/input/PxInputState.h"

namespace pxe {

// The per-frame state machine behind every digital input. Platform handlers
// call press() and release() as events arrive; the owner calls update() once
// per frame before that frame's readers. A just-state therefore survives
// exactly one update after the event that made it, and a press released
// before the next update is only ever seen as just released.
class PxInput : public kit::Object, public IPxInput {
  KIT_CLASS(PxInput)
  explicit PxInput(int id) : ID(id) {}

  int ID;
  int current = PxInputState::RELEASED;
  int last = PxInputState::RELEASED;

  void press();
  void release();
  virtual void update();
  void reset();
  // PRESSED and RELEASED match in the wide sense; any value other than the
  // four states matches nothing.
  bool hasState(int state) const;

  bool justReleased() const override { return current == PxInputState::JUST_RELEASED; }
  bool pressed() const override { return isDown(current); }
  bool justPressed() const override { return current == PxInputState::JUST_PRESSED; }

  static bool isDown(int state) { return state == PxInputState::PRESSED || state == PxInputState::JUST_PRESSED; }
};

}  // namespace pxe
