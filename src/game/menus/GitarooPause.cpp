/*
 * Shows two buttons and acts on the one selected. create builds the picture and makes the first
 * selection through changeThing, which update calls again for left or right. The choice lives in
 * replaySelect alone; the buttons' frames only mirror it.
 */
#include "game/menus/GitarooPause.h"

#include "game/menus/OverlayKit.h"
#include "game/play/PlayState.h"
#include "game/settings/Controls.h"
#include "game/settings/SaveSlotData.h"
#include "game/shell/Paths.h"
#include "pxe/PxG.h"
#include "pxe/PxSprite.h"
#include "pxe/graphics/frames/PxAtlasFrames.h"
#include "pxe/animation/PxAnimation.h"
#include "pxe/animation/PxAnimationController.h"
#include "pxe/input/actions/PxActionDigital.h"
#include "pxe/system/PxSound.h"
#include "pxe/system/frontEnds/SoundFrontEnd.h"

namespace game {

KIT_BIND(GitarooPause, MusicBeatState, "game.menus.GitarooPause") {
  b.field("replaySelect", &GitarooPause::replaySelect);
  b.method("changeThing", &GitarooPause::changeThing);
}

namespace {

using pxe::PxG;

using overlay::fires;

// A button of the pause atlas: its plain look as frame 0 and its highlighted
// look as frame 1 of one still animation.
std::shared_ptr<pxe::PxSprite> button(double x, double y, const std::string& plain, const std::string& lit,
                                      bool antialiasing) {
  auto b = std::make_shared<pxe::PxSprite>(x, y);
  b->set_frames(Paths::getSparrowAtlas("pauseAlt/pauseUI"));
  // The order gives the frames their numbers: the plain look must come first to be frame 0. At
  // rate 0 the animation does not advance by itself, so changeThing picks the frame.
  b->animation->addByPrefix("selected", plain, 0, false);
  b->animation->appendByPrefix("selected", lit);
  b->animation->play("selected");
  b->set_antialiasing(antialiasing);
  return b;
}

}  // namespace

GitarooPause::GitarooPause() = default;
GitarooPause::~GitarooPause() = default;

void GitarooPause::create() {
  if (auto m = PxG::sound ? PxG::sound->music : nullptr) m->stop();
  const bool antialiasing = SaveSlotData::readBool("antialiasing");

  auto bg = std::make_shared<pxe::PxSprite>();
  bg->loadGraphic(Paths::image("pauseAlt/pauseBG"));
  bg->set_antialiasing(antialiasing);
  add(bg);

  auto figure = std::make_shared<pxe::PxSprite>(0, 30);
  figure->set_frames(Paths::getSparrowAtlas("pauseAlt/bfLol"));
  figure->animation->addByPrefix("lol", "funnyThing", 13);
  figure->animation->play("lol");
  figure->set_antialiasing(antialiasing);
  add(figure);
  // Centred across only, which keeps the height of 30 set above.
  figure->screenCenter(pxe::PxAxes::X);

  replayButton = button(PxG::width * 0.28, PxG::height * 0.7, "bluereplay", "yellowreplay", antialiasing);
  add(replayButton);
  cancelButton = button(PxG::width * 0.58, replayButton->y(), "bluecancel", "cancelyellow", antialiasing);
  add(cancelButton);

  // Both buttons must exist by now. The toggle turns the initial false into true, so replay starts
  // out selected and lit.
  changeThing();
  MusicBeatState::create();
}

void GitarooPause::update(double elapsed) {
  auto c = controls();
  // With two buttons either direction is the same toggle, and both keys in one update still toggle
  // once. Accept is read afterwards, so it acts on the new selection.
  if (c && (fires(c->_leftP) || fires(c->_rightP))) changeThing();
  if (c && fires(c->_accept)) {
    if (replaySelect)
      PxG::switchState(std::make_shared<PlayState>());
    else
      overlay::switchToMainMenu();
  }
  MusicBeatState::update(elapsed);
}

void GitarooPause::changeThing() {
  replaySelect = !replaySelect;
  const auto& selected = replaySelect ? replayButton : cancelButton;
  const auto& other = replaySelect ? cancelButton : replayButton;
  if (auto a = selected->animation->curAnim()) a->set_curFrame(1);
  if (auto a = other->animation->curAnim()) a->set_curFrame(0);
}

}  // namespace game
