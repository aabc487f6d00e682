/*
 * Registers VideoHandler under its name, with no fields or methods.
 */
#include "game/shell/VideoHandler.h"

namespace game {

KIT_BIND(VideoHandler, kit::Object, "game.shell.VideoHandler") {}

}  // namespace game
