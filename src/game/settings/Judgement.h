#pragma once

#include "game/settings/BrelEngineData.h"
#include "game/settings/Option.h"

namespace game {

// The safe-frames setting, which sizes the hit windows: left and right step
// it within the slot's range for it (1 to 20 frames) and the value line
// shows the resulting windows.
class Judgement : public Option {
 public:
  static constexpr int MIN_FRAMES = static_cast<int>(BrelEngineData::SAFE_FRAMES.low);
  static constexpr int MAX_FRAMES = static_cast<int>(BrelEngineData::SAFE_FRAMES.high);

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
