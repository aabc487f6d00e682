#pragma once

#include "game/shell/MusicBeatState.h"

namespace game {

// Warns once per save that the game flashes, and lets the player switch the
// flashes off (accept) or keep them (back); both lead to the main menu.
class WarningState : public MusicBeatState {
  KIT_CLASS(WarningState)
  explicit WarningState(std::shared_ptr<pxe::TransitionData> transIn = nullptr,
                        std::shared_ptr<pxe::TransitionData> transOut = nullptr);

  // The screen still takes a choice; the first choice of the run clears it.
  static inline bool leftState = true;

  void create() override;
  void update(double elapsed) override;
};

}  // namespace game
