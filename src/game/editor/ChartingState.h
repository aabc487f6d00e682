#pragma once

#include "game/shell/MusicBeatState.h"

namespace game {

// The chart editor screen. The play screen's editor key already leads here;
// the editor itself comes later, so for now the screen is empty.
class ChartingState : public MusicBeatState {
  KIT_CLASS(ChartingState)
  ChartingState();
};

}  // namespace game
