/*
 * Key and sound helpers for menus: without a keyboard object a key reads as not pressed, and
 * without a sound object playSound does nothing.
 */
#include "game/menus/MenuInput.h"

#include "game/shell/Paths.h"
#include "pxe/PxG.h"
#include "pxe/input/PxKeyboard.h"
#include "pxe/system/PxSound.h"
#include "pxe/system/frontEnds/SoundFrontEnd.h"

namespace game {

bool MenuInput::justPressed(int keyCode) {
  return pxe::PxG::keys && pxe::PxG::keys->checkStatus(keyCode, pxe::PxInputState::JUST_PRESSED);
}

void MenuInput::playSound(const std::string& name, double volume) {
  if (pxe::PxG::sound) pxe::PxG::sound->play(Paths::sound(name), volume);
}

}  // namespace game
