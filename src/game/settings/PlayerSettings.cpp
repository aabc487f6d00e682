#include "game/settings/PlayerSettings.h"

#include <string>

#include "platform/core/Log.h"
#include "pxe/PxG.h"
#include "pxe/input/PxGamepadManager.h"

namespace game {

PlayerSettings::PlayerSettings(int id, std::optional<KeyboardScheme> scheme)
    : id(id), controls(std::make_shared<Controls>("player" + std::to_string(id), scheme)) {}

namespace {

// The gamepad in one slot of the active list. A slot left empty by a pad
// that went away during start-up is reported and skipped: the defaults it
// would get are replaced by the stored bindings right afterwards anyway.
bool activeGamepadAt(size_t slot) {
  const auto& active = pxe::PxG::gamepads->_activeGamepads;
  if (slot < active.size() && active[slot]) return true;
  kit::logWarning("Unexpected null gamepad. id:" + std::to_string(slot));
  return false;
}

}  // namespace

void PlayerSettings::init() {
  if (!player1) {
    player1 = std::make_shared<PlayerSettings>(0, KeyboardScheme::Solo());
    ++numPlayers;
  }
  int pads = pxe::PxG::gamepads ? pxe::PxG::gamepads->numActiveGamepads() : 0;
  if (pads >= 1 && activeGamepadAt(0)) player1->controls->addDefaultGamepad(0);
  if (pads >= 2) {
    if (!player2) {
      player2 = std::make_shared<PlayerSettings>(1, KeyboardScheme::None());
      ++numPlayers;
    }
    if (activeGamepadAt(1)) player2->controls->addDefaultGamepad(1);
  }
}

void PlayerSettings::reset() {
  if (player1) player1->controls->destroy();
  if (player2) player2->controls->destroy();
  player1 = nullptr;
  player2 = nullptr;
  numPlayers = 0;
}

}  // namespace game
