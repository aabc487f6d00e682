#pragma once

#include "game/settings/Option.h"

namespace game {

// The safe-frames setting, which sizes the hit windows: left and right step
// it between 1 and 20 frames and the value line shows the resulting windows.
class Judgement : public Option {
 public:
  static constexpr int MIN_FRAMES = 1;
  static constexpr int MAX_FRAMES = 20;

  explicit Judgement(std::string description);

  std::string getValue() override;
  bool press() override { return true; }
  std::string updateDisplay() override { return "Safe Frames"; }
  bool left() override;
  bool right() override;

 private:
  void step(int change);
};

}  // namespace game
