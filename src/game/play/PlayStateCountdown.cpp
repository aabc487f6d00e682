/*
 * Gives a song a lead-in of five beats, then sets its tracks and its clock going. startCountdown()
 * puts the song position five beats before zero and starts a timer that calls countdownTick() once
 * a beat; those ticks move the characters, show the pictures and play the sounds, but do not start
 * the song. startSong() does that separately, bringing music, vocals and clock to startTime and
 * dropping the notes before it. The beat length, the tracks and unspawnNotes must be ready
 * beforehand, as generateSong() leaves them.
 */
#include "game/play/PlayState.h"

#include <algorithm>

#include "game/chart/Conductor.h"
#include "game/lua/ModchartState.h"
#include "game/play/Character.h"
#include "game/play/Note.h"
#include "game/play/StaticArrow.h"
#include "game/shell/CoolUtil.h"
#include "game/shell/GlobalVideo.h"
#include "game/shell/Paths.h"
#include "pxe/PxCamera.h"
#include "pxe/PxG.h"
#include "pxe/PxGame.h"
#include "pxe/animation/PxAnimationController.h"
#include "pxe/system/PxSound.h"
#include "pxe/system/frontEnds/SoundFrontEnd.h"
#include "pxe/tweens/PxEase.h"
#include "pxe/tweens/PxTween.h"
#include "pxe/util/PxTimer.h"

// The countdown before the first note and the start of the music.

namespace game {

namespace {

// The three images belong to ticks 1 to 3, in that order. The suffix goes on every countdown sound
// name, so "-pixel" turns "intro3" into "intro3-pixel".
struct CountdownStyle {
  std::array<std::string, 3> images;
  std::optional<std::string> library;
  std::string soundSuffix;
  bool pixel = false;
};

CountdownStyle styleOf(const std::string& noteStyle) {
  if (noteStyle == "pixel")
    return {{"tamble/pixelUI/ready-pixel", "tamble/pixelUI/set-pixel", "tamble/pixelUI/date-pixel"},
            "week6",
            "-pixel",
            true};
  return {{"ready", "set", "go"}, std::nullopt, "", false};
}

// Rewinds a track that is playing, or lets a stopped one be.
void rewind(pxe::PxSound& sound) {
  if (sound.playing()) sound.cleanup(sound.autoDestroy, true);
}

}  // namespace

void PlayState::startCountdown() {
  inCutscene = false;
  appearStaticArrows();
  if (auto music = pxe::PxG::sound->music) rewind(*music);
  if (vocals) rewind(*vocals);
  talking = false;
  startedCountdown = true;
  // At 100 beats a minute and normal speed a beat is 600 ms, so the clock starts at -3000 and the
  // fifth tick falls due at about 0.
  Conductor::songPosition = -5 * Conductor::crochet;

  std::weak_ptr<PlayState> self = std::static_pointer_cast<PlayState>(shared_from_this());
  // Held by pointer so that the count lives on between ticks, after this method has returned. The
  // weak screen pointer keeps the timer from holding a closed screen alive.
  auto counter = std::make_shared<int32_t>(0);
  startTimer = std::make_shared<pxe::PxTimer>();
  startTimer->start(Conductor::crochet / 1000, [self, counter](pxe::PxTimer&) {
    if (auto screen = self.lock()) screen->countdownTick((*counter)++);
  }, 5);
}

void PlayState::countdownTick(int32_t counter) {
  gf->dance();
  boyfriend->playAnim("idle" + boyfriend->idleSuffix);
  const CountdownStyle style = styleOf(SONG.noteStyle());
  // With the countdown hidden the characters still move and the timer still runs, so the lead-in
  // keeps its length.
  if (showCountdown) {
    static constexpr const char* sounds[] = {"intro3", "intro2", "intro1", "introGo"};
    if (counter >= 1 && counter <= 3) {
      auto picture = std::make_shared<pxe::PxSprite>(
          0, 0, Paths::getPath("images/" + style.images[counter - 1] + ".png", "IMAGE", style.library));
      picture->scrollFactor->set(0, 0);
      picture->setGraphicSize(static_cast<int>(picture->width() * (style.pixel ? daPixelZoom : 0.7)));
      picture->set_cameras(std::make_shared<pxe::PxCameraList>(pxe::PxCameraList{camHUD}));
      // Centred by its unscaled box, as the pictures always have been.
      picture->screenCenter();
      add(picture);
      picture->set_y(picture->y() + 100);
      pxe::PxTween::tween(picture, {{"y", picture->y()}, {"alpha", 0}}, Conductor::crochet / 1000,
                          {.onComplete = [picture](pxe::PxTween&) { picture->destroy(); },
                           .ease = pxe::PxEase::cubeInOut});
    }
    // Tick 4 has neither picture nor sound; without this test it would read past the four names.
    if (counter <= 3) pxe::PxG::sound->play(Paths::sound(sounds[counter] + style.soundSuffix), 0.6);
  }
}

void PlayState::startSong() {
  startingSong = false;
  songStarted = true;
  previousFrameTime = pxe::PxG::game ? pxe::PxG::game->ticks : 0;
  lastReportedPlayheadPosition = 0;

  auto music = pxe::PxG::sound->music;
  if (music) music->play();
  if (vocals) vocals->play();
  allowedToHeadbang = false;

  if (CoolUtil::lowerCase(SONG.song()) == "pallowin") {
    dad->animation->play("appearnotext", true);
    dad->set_visible(true);
    std::weak_ptr<Character> opponent = dad;
    // The callback is stored inside the character's own animation: a shared pointer here would
    // make the character keep itself alive.
    dad->animation->finishCallback = [opponent](const std::string&) {
      if (auto d = opponent.lock()) d->playAnim("idle");
    };
  }
  if (useVideo)
    if (auto video = GlobalVideo::get()) video->callMethod("resume");
  if (executeModchart && luaModchart) luaModchart->executeState("songStart", {kit::Value()});

  reportPresence();

  if (music) music->set_time(startTime);
  if (vocals) vocals->set_time(startTime);
  // The clock gets the same position as the tracks; a gap of more than 20 ms would make stepHit()
  // resync them.
  Conductor::songPosition = startTime;
  // The comparison is strict: starting at 30000 ms drops a note at 29999 and keeps one at 30000.
  std::erase_if(unspawnNotes, [](const std::shared_ptr<Note>& n) { return n->strumTime < startTime; });
  // Notes already spawned during the countdown were skipped too: left in
  // play they would all pass the strum line at once and count as misses.
  if (notes) {
    // Runs from the end because removing a note may shift those after it, which a forward walk
    // would then skip.
    for (int32_t i = notes->length - 1; i >= 0; --i) {
      auto note = notes->at(i);
      if (!note || note->strumTime >= startTime) continue;
      note->kill();
      notes->remove(note, true);
      note->destroy();
    }
  }
  // Cleared only after both note lists have been filtered by it, so that the next start does not
  // skip ahead too.
  startTime = 0;

  setSoundPitch(music);
  setSoundPitch(vocals);
}

}  // namespace game
