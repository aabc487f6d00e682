/*
 * Pauses the game's sounds, shows a short menu over the play screen and carries out the chosen
 * entry. The constructor silences what is playing, starts the menu's own loop and builds one row
 * per entry of menuItems; update then moves curSelected and hands the accepted entry to choose.
 * Rows and entries are matched by index. Sounds made by the menu carry overlay::kOwnSoundID,
 * because the hold on other sounds is repeated on each update and would pause them too.
 */
#include "game/menus/PauseSubState.h"

#include <algorithm>

#include "game/lua/ModchartState.h"
#include "game/menus/OverlayKit.h"
#include "game/play/PlayState.h"
#include "game/settings/Controls.h"
#include "game/settings/KeyBinds.h"
#include "game/settings/SaveSlotData.h"
#include "game/shell/GlobalVideo.h"
#include "game/shell/Main.h"
#include "game/shell/Paths.h"
#include "platform/core/Value.h"
#include "pxe/PxG.h"
#include "pxe/PxSprite.h"
#include "pxe/input/actions/PxActionDigital.h"
#include "pxe/input/gamepad/PxGamepad.h"
#include "pxe/input/PxGamepadManager.h"
#include "pxe/input/PxKeyboard.h"
#include "pxe/input/keyboard/PxKey.h"
#include "pxe/input/keyboard/PxKeyList.h"
#include "pxe/input/PxKeyManager.h"
#include "pxe/system/PxSound.h"
#include "pxe/system/frontEnds/SoundFrontEnd.h"
#include "pxe/text/PxText.h"
#include "pxe/tweens/PxEase.h"
#include "pxe/tweens/PxTween.h"

namespace game {

KIT_BIND(PauseSubState, MusicBeatSubstate, "game.menus.PauseSubState") {
  b.field("curSelected", &PauseSubState::curSelected);
  b.method("changeSelection", &PauseSubState::changeSelection);
}

namespace {

using pxe::PxG;

using overlay::fires;

// The text and font are set before the caller reads the width, which it needs to align the line to
// the right.
std::shared_ptr<pxe::PxText> cornerText(double y, const std::string& text) {
  auto t = std::make_shared<pxe::PxText>(20, y, 0, "", 32);
  t->set_text(t->text() + text);
  t->scrollFactor->set(0, 0);
  t->setFormat(Paths::font("vcr.ttf"), 32);
  t->updateHitbox();
  return t;
}

}  // namespace

// Builds the whole menu at once. "Resume" has to be dropped before the rows are made, so that a
// play with a background video gets no row for it.
PauseSubState::PauseSubState(double x, double y) : x(x), y(y) {
  auto play = PlayState::instance.lock();
  if (play && play->useVideo) {
    removeResume();
    if (auto video = GlobalVideo::get(); video && video->getProperty("playing").asBool()) video->callMethod("pause");
  }
  if (auto music = PxG::sound ? PxG::sound->music : nullptr; music && music->playing()) music->pause();
  overlay::holdOtherSounds();

  // Given the menu's own ID, so that holdOtherSounds in update leaves the loop running.
  pauseMusic = overlay::startMenuLoop(overlay::kOwnSoundID);

  auto bg = std::make_shared<pxe::PxSprite>();
  bg->makeSolid(PxG::width * 9, PxG::height * 9, 0xFF000000);
  bg->set_alpha(0);
  bg->scrollFactor->set(0, 0);
  add(bg);

  auto songName = cornerText(15, PlayState::SONG.song());
  add(songName);
  auto difficulty = cornerText(47, overlay::difficultyLabel(PlayState::storyDifficulty));
  add(difficulty);
  for (const auto& t : {songName, difficulty}) {
    t->set_alpha(0);
    // Right-aligned with a margin of 20: on a screen 1280 wide, a text 200 wide starts at 1060.
    t->set_x(PxG::width - (t->width() + 20));
  }

  pxe::TweenOptions now{.ease = pxe::PxEase::quartInOut};
  pxe::PxTween::tween(bg, {{"alpha", 0.6}}, 0.4, now);
  // Both lines slide down by 5 while they fade in, from 15 to 20 and from 47 to 52, the difficulty
  // 0.2 seconds after the song name.
  pxe::PxTween::tween(songName, {{"alpha", 1}, {"y", 20}}, 0.4,
                      {.ease = pxe::PxEase::quartInOut, .startDelay = 0.3});
  pxe::PxTween::tween(difficulty, {{"alpha", 1}, {"y", difficulty->y() + 5}}, 0.4,
                      {.ease = pxe::PxEase::quartInOut, .startDelay = 0.5});

  grpMenuShit = std::make_shared<pxe::PxTypedGroup<Alphabet>>();
  add(grpMenuShit);

  // The offset line names keys that this menu does not read: the offset is
  // changed elsewhere, the line only shows it.
  perSongOffset = std::make_shared<pxe::PxText>(5, PxG::height - 18, 0,
                                                "Additive Offset (Left, Right): " +
                                                    kit::Value(PlayState::songOffset).asString() +
                                                    " - Description - Adds value to global offset, per song.",
                                                12);
  perSongOffset->scrollFactor->set(0, 0);
  perSongOffset->setFormat("VCR OSD Mono", 16, 0xFFFFFFFF, "left", pxe::PxTextBorderStyle::OUTLINE, 0xFF000000);
  add(perSongOffset);

  for (size_t i = 0; i < menuItems.size(); ++i) {
    auto line = std::make_shared<Alphabet>(0, 30 + 70.0 * static_cast<double>(i), menuItems[i], true, false);
    line->isMenuItem = true;
    line->targetY = static_cast<double>(i);
    grpMenuShit->add(line);
  }
  // A change of 0 keeps the first entry and is there to set the rows' slots and alpha.
  changeSelection(0);
  overlay::drawOnTopCamera(*this);
}

PauseSubState::~PauseSubState() = default;

void PauseSubState::removeResume() {
  menuItems.erase(std::remove(menuItems.begin(), menuItems.end(), "Resume"), menuItems.end());
}

// Steps the selection and wraps it. With three entries, -1 from 0 gives 2 and +1 from 2 gives 0. A
// step beyond either end lands on the opposite end, however large it is.
void PauseSubState::changeSelection(int change) {
  curSelected += change;
  // The blip gets the menu's own ID, or the hold in the next update would cut it short.
  if (PxG::sound)
    if (auto blip = PxG::sound->play(Paths::sound("scrollMenu"), 0.4)) blip->ID = overlay::kOwnSoundID;
  const int count = static_cast<int>(menuItems.size());
  if (curSelected < 0) curSelected = count - 1;
  if (curSelected >= count) curSelected = 0;
  overlay::highlightRows(*grpMenuShit, curSelected);
}

void PauseSubState::update(double elapsed) {
  // The loop starts silent and gains 0.01 per second, so it takes about 50 seconds to reach 0.5.
  if (pauseMusic && pauseMusic->volume() < 0.5) pauseMusic->set_volume(pauseMusic->volume() + 0.01 * elapsed);
  // Repeated on each update to catch sounds that start, or start again, after the menu has opened.
  overlay::holdOtherSounds();
  MusicBeatSubstate::update(elapsed);

  auto play = PlayState::instance.lock();
  if (play && play->useVideo) removeResume();

  bool padUp = false, padDown = false;
  if (KeyBinds::gamepad && PxG::gamepads)
    if (auto pad = PxG::gamepads->lastActive) {
      padUp = pad->justPressed->check(pxe::PxGamepadInputID::DPAD_UP);
      padDown = pad->justPressed->check(pxe::PxGamepadInputID::DPAD_DOWN);
    }
  auto c = controls();
  // Without controls nothing below runs, not even the pad's directions read above.
  if (!c) return;
  if (fires(c->_upP) || padUp)
    changeSelection(-1);
  else if (fires(c->_downP) || padDown)
    changeSelection(1);

  const bool altHeld = PxG::keys && PxG::keys->pressed->check(pxe::PxKey::ALT);
  // removeResume can shorten menuItems after curSelected was set, so the index is checked again: 2
  // is no longer valid once two entries are left.
  if (fires(c->_accept) && !altHeld && curSelected < static_cast<int>(menuItems.size()))
    choose(menuItems[static_cast<size_t>(curSelected)]);
}

// Does nothing unless the play screen uses a video. It needs the live play screen to take the
// sprite out, so choose calls it before clean.
void PauseSubState::dropVideo() {
  auto play = PlayState::instance.lock();
  if (!play || !play->useVideo) return;
  if (auto video = GlobalVideo::get()) video->callMethod("stop");
  if (play->videoSprite) play->remove(play->videoSprite);
  play->removedVideo = true;
}

// Carries out one entry. item refers into menuItems, so that list must not change before the last
// comparison. "Resume" returns before any play state is touched; the other two entries reset the
// start time and drop the video first.
void PauseSubState::choose(const std::string& item) {
  if (item == "Resume") {
    close();
    return;
  }
  PlayState::startTime = 0;
  dropVideo();
  auto play = PlayState::instance.lock();
  // Restarting returns before the replay reset below, so this function leaves loadRep set and a
  // restarted replay is still one.
  if (item == "Restart Song") {
    if (play) play->clean();
    PxG::switchState(std::make_shared<PlayState>());
    return;
  }
  // Leaving a replay undoes what playback set for the song, as the song's
  // end does; the player's saved settings were never touched and stay.
  if (PlayState::loadRep) {
    PlayStateChangeables::botPlay = false;
    PlayStateChangeables::scrollSpeed = 1;
    PlayStateChangeables::useDownscroll = false;
  }
  PlayState::loadRep = false;
  if (PlayState::luaModchart) {
    // The script is shut down before its pointer is dropped, and the pointer is cleared so that
    // later checks of luaModchart find none.
    PlayState::luaModchart->die();
    PlayState::luaModchart = nullptr;
  }
  // Lowers the running cap for the menus and leaves the saved value as it is: a saved 400 runs at
  // 290, a saved 120 is not touched.
  if (SaveSlotData::readFloat("fpsCap") > 290) Main::setFPSCap(290);
  if (play) play->clean();
  overlay::switchToMainMenu();
}

void PauseSubState::destroy() {
  // The loop leaves the sound list with the menu: each pause makes a new one.
  if (pauseMusic && PxG::sound) PxG::sound->list->remove(pauseMusic, true);
  // Destroyed after it has left the list, then set to null so that a second destroy finds nothing
  // to do.
  if (pauseMusic) pauseMusic->destroy();
  pauseMusic = nullptr;
  MusicBeatSubstate::destroy();
}

}  // namespace game
