#include "game/editor/ChartingState.h"

namespace game {

KIT_BIND(ChartingState, MusicBeatState, "game.editor.ChartingState") {}

ChartingState::ChartingState() = default;

}  // namespace game
