/*
 * Shows a centred question and turns one key press into the saved "flashing" setting: accept
 * stores false, back stores true, and both go on to MainMenuState. update polls the controls each
 * frame, and the static leftState lets a single choice through.
 */
#include "game/menus/WarningState.h"

#include "game/menus/MainMenuState.h"
#include "game/settings/Controls.h"
#include "game/settings/SaveSlotData.h"
#include "pxe/PxG.h"
#include "pxe/input/actions/PxActionDigital.h"
#include "pxe/text/PxText.h"
#include "pxe/text/PxTextBorderStyle.h"

namespace game {

KIT_BIND(WarningState, MusicBeatState, "game.menus.WarningState") {}

WarningState::WarningState(std::shared_ptr<pxe::TransitionData> transIn, std::shared_ptr<pxe::TransitionData> transOut)
    : MusicBeatState(std::move(transIn), std::move(transOut)) {}

void WarningState::create() {
  MusicBeatState::create();
  // Written when the screen is built, not when a key is pressed, so it holds whatever the player
  // chooses.
  SaveSlotData::set("warningstte", false);
  auto text = std::make_shared<pxe::PxText>(
      0, 0, pxe::PxG::width,
      std::string("WARNING: This mod contains flashing lights at certain points") +
          "\n that some players may be sensitive to." + "\n Would you like to disable them?" +
          "\n\nPress ENTER to disable \nor ESCAPE to ignore this",
      32);
  text->setFormat("VCR OSD Mono", 32, 0xFFC8C8C8, "center");
  text->set_borderColor(0xFF000000);
  text->set_borderSize(3);
  text->set_borderStyle(pxe::PxTextBorderStyle::OUTLINE);
  text->screenCenter();
  add(text);
}

void WarningState::update(double elapsed) {
  auto keys = controls();
  if (keys && keys->_accept->check() && leftState) {
    // Cleared before the back check below, so if both keys are pressed in one frame accept wins
    // and only one switch is requested.
    leftState = false;
    SaveSlotData::set("flashing", false);
    pxe::PxG::switchState(std::make_shared<MainMenuState>());
  }
  if (keys && keys->_back->check() && leftState) {
    leftState = false;
    SaveSlotData::set("flashing", true);
    pxe::PxG::switchState(std::make_shared<MainMenuState>());
  }
  MusicBeatState::update(elapsed);
}

}  // namespace game
