/*
 * Opens a KeyBindMenu as a substate of the current options screen when pressed, or does nothing if
 * no such screen exists.
 */
#include "game/settings/DFJKOption.h"

#include "game/settings/KeyBindMenu.h"
#include "game/settings/OptionsMenu.h"

namespace game {

DFJKOption::DFJKOption(std::shared_ptr<Controls> playerControls) : controls(std::move(playerControls)) { init(""); }

bool DFJKOption::press() {
  if (OptionsMenu::instance) OptionsMenu::instance->openSubState(std::make_shared<KeyBindMenu>());
  return false;
}

}  // namespace game
