/*
 * Builds a still text and two pictures over paused music, then waits for accept. create reads the
 * text from the save, and update reads another saved setting to choose the next state.
 */
#include "game/menus/IpState.h"

#include "game/menus/MainMenuState.h"
#include "game/menus/WarningState.h"
#include "game/settings/Controls.h"
#include "game/settings/SaveSlotData.h"
#include "game/shell/Paths.h"
#include "pxe/PxG.h"
#include "pxe/PxSprite.h"
#include "pxe/animation/PxAnimationController.h"
#include "pxe/graphics/frames/PxAtlasFrames.h"
#include "pxe/input/actions/PxActionDigital.h"
#include "pxe/system/PxSound.h"
#include "pxe/system/frontEnds/SoundFrontEnd.h"
#include "pxe/text/PxText.h"
#include "pxe/text/PxTextBorderStyle.h"

namespace game {

KIT_BIND(IpState, MusicBeatState, "game.menus.IpState") {}

IpState::IpState(std::shared_ptr<pxe::TransitionData> transIn, std::shared_ptr<pxe::TransitionData> transOut)
    : MusicBeatState(std::move(transIn), std::move(transOut)) {}

void IpState::create() {
  MusicBeatState::create();
  iknowurip = std::make_shared<pxe::PxSprite>();
  iknowurip->set_frames(Paths::getSparrowAtlas("I-KNOW-UR-IP", "mirelok"));
  iknowurip->animation->addByPrefix("bump", "play", 24);
  iknowurip->animation->play("bump");
  iknowurip->updateHitbox();
  iknowurip->screenCenter();
  // Raised after the centring, which would otherwise overwrite the offset; the text below is
  // lowered by 250 in the same way.
  iknowurip->set_y(iknowurip->y() - 200);
  iknowurip->set_antialiasing(true);

  eyesmirk = std::make_shared<pxe::PxSprite>(0, 0, Paths::image("ip1", "mirelok"));
  eyesmirk->updateHitbox();
  eyesmirk->screenCenter();
  eyesmirk->set_antialiasing(true);

  kit::Value stored = SaveSlotData::get("ip");
  // A save without this value gives an empty text instead of converting a null.
  ip = std::make_shared<pxe::PxText>(0, 0, 0, stored.isNull() ? std::string() : stored.asString(), 14);
  ip->setFormat(Paths::font("impact.ttf"), 50, 0xFFFF0000, "center", pxe::PxTextBorderStyle::OUTLINE, 0xFF000000);
  // Centred only after setFormat, since the change from size 14 to 50 alters the text's extent.
  ip->screenCenter();
  ip->set_y(ip->y() + 250);

  // Added first, the text is drawn beneath both pictures.
  add(ip);
  add(eyesmirk);
  add(iknowurip);
  if (pxe::PxG::sound && pxe::PxG::sound->music) pxe::PxG::sound->music->pause();
}

void IpState::update(double elapsed) {
  auto keys = controls();
  if (keys && keys->_accept->check()) {
    // The warning comes next only if this setting reads true; otherwise the main menu does.
    if (SaveSlotData::readBool("warningstte"))
      pxe::PxG::switchState(std::make_shared<WarningState>());
    else
      pxe::PxG::switchState(std::make_shared<MainMenuState>());
  }
  MusicBeatState::update(elapsed);
}

}  // namespace game
