/*
 * Shows and removes the floating texts near the opponent, and moves chart notes into the sections
 * that cover their times. The texts share one sprite, built on first use; spookySteps,
 * spookyRendered and resetSpookyText tell stepHit() when to take it off the screen. The chart
 * cleaning is independent of them: it first collects the notes lying outside their sections, then
 * deals them out again by time.
 */
#include <algorithm>

#include "game/play/Character.h"
#include "game/play/HealthIcon.h"
#include "game/play/PlayState.h"
#include "game/play/Stage.h"
#include "game/play/StaticArrow.h"
#include "game/settings/Controls.h"
#include "game/shell/DiscordClient.h"
#include "game/shell/LoadingState.h"
#include "game/shell/Paths.h"
#include "pxe/PxCamera.h"
#include "pxe/animation/PxAnimation.h"
#include "pxe/animation/PxAnimationController.h"
#include "pxe/graphics/frames/PxAtlasFrames.h"
#include "pxe/input/PxKeyboard.h"
#include "pxe/input/actions/PxActionDigital.h"
#include "pxe/math/PxPoint.h"
#include "pxe/math/PxRandom.h"
#include "pxe/PxG.h"
#include "pxe/PxSprite.h"
#include "pxe/system/PxSound.h"
#include "pxe/system/frontEnds/SoundFrontEnd.h"
#include "pxe/text/PxText.h"
#include "pxe/tweens/PxEase.h"
#include "pxe/tweens/PxTween.h"
#include "pxe/ui/PxBar.h"

namespace game {

// The floating texts and the script hooks on the chart.

namespace {

using pxe::PxG;

// The default position of a floating text, drawn near the opponent.
constexpr double NOT_GIVEN = -1111111111;

}  // namespace

// ---- floating texts -----------------------------------------------------------

void PlayState::createSpookyText(const std::string&, double x, double y) {
  // stepHit() counts from this step: a text shown at step 100 goes at step 104, the first for
  // which 100 + 3 is less than the current step, provided resetSpookyText is set.
  spookySteps = curStep;
  spookyRendered = true;
  if (PxG::sound) PxG::sound->play(Paths::sound("staticSound", "mirelok"), 0.3);

  const double dadX = dad ? dad->x() : 0, dadY = dad ? dad->y() : 0;
  // Each coordinate is drawn on its own, so a caller may fix one and leave the other to chance.
  // With the opponent at x 100, px falls between 140 and 220.
  const double px = x != NOT_GIVEN ? x : PxG::random->float_(dadX + 40, dadX + 120);
  const double py = y != NOT_GIVEN ? y : PxG::random->float_(dadY + 200, dadY + 300);
  const std::string stage = Stage && Stage->curStage ? *Stage->curStage : "";

  // Only the first call builds the sprite, so the sheet and the doubled size follow the stage of
  // that moment. Later calls rely on the sprite still being there once the flag is cleared.
  if (textonetimelol) {
    mireloktextusual = std::make_shared<pxe::PxSprite>(0, 0);
    const bool reri = stage == "reri";
    mireloktextusual->set_frames(
        Paths::getSparrowAtlas(reri ? "characters/MirelokExStrings" : "characters/MirelokSingStrings", "mirelok"));
    const int count = reri ? 18 : 15;
    for (int i = 1; i <= count; ++i) {
      const std::string name = "text" + std::to_string(i);
      mireloktextusual->animation->addByPrefix(name, name, 24, false);
      // Playing each text as it is added leaves the last one current, which is what a first draw
      // of a number the sheet lacks then shows.
      mireloktextusual->animation->play(name);
    }
    textonetimelol = false;
    if (stage == "ostrand") mireloktextusual->setGraphicSize(static_cast<int>(mireloktextusual->width() * 2));
  }

  // The stage offsets are added to positions given by the caller as well as to drawn ones: on
  // "ostrand" an x of 140 becomes 1340.
  if (stage == "ostrand") {
    mireloktextusual->set_x(px + 1200);
    mireloktextusual->set_y(py + 300);
  } else if (stage == "reri") {
    mireloktextusual->set_x(px + 200);
    mireloktextusual->set_y(py - 40);
  } else {
    mireloktextusual->set_x(px);
    mireloktextusual->set_y(py);
  }
  // A number the sheet lacks (16 of the fifteen) keeps the current text.
  mireloktextusual->animation->play("text" + std::to_string(PxG::random->int_(1, 16)));
  add(mireloktextusual);
}

// Restarts the step count and allows stepHit() to remove the text, with the sound at full volume.
// It neither adds a text nor changes the one showing.
void PlayState::resetSpookyTextManual() {
  spookySteps = curStep;
  spookyRendered = true;
  if (PxG::sound) PxG::sound->play(Paths::sound("staticSound", "mirelok"), 1);
  resetSpookyText = true;
}

// Takes the text away at once, without waiting for the step count; clearing the flag keeps
// stepHit() from removing it again. The sprite itself is kept for the next text.
void PlayState::manuallymanuallyresetspookytextmanual() {
  if (mireloktextusual) remove(mireloktextusual);
  spookyRendered = false;
}

// ---- chart cleaning ---------------------------------------------------------------

void PlayState::poggers(bool cleanTheSong) {
  // With cleanTheSong the moves are made on cleanedSong, which replaces SONG at the end; otherwise
  // SONG is worked on directly. The section start and end times must already be up to date, as
  // they are only read here.
  if (cleanTheSong) cleanedSong = SONG;
  SongData& song = cleanTheSong ? cleanedSong : SONG;
  // An entry that is no array, or an empty one, counts as time 0.
  auto time = [](const kit::Value& note) {
    auto array = note.asArray();
    return array && !array->empty() ? (*array)[0].asFloat() : 0.0;
  };
  auto notesOf = [](const SectionData& section) { return section.get("sectionNotes").asArray(); };

  const std::vector<SectionData> sections = song.sections();
  std::vector<kit::Value> pending;
  for (const SectionData& section : sections) {
    auto list = notesOf(section);
    if (!list) continue;
    // Collected first and erased afterwards, since erasing from the list during the walk would
    // invalidate its iterators.
    std::vector<kit::Value> misplaced;
    for (const kit::Value& note : *list)
      if (time(note) < section.startTime() || time(note) > section.endTime()) misplaced.push_back(note);
    for (const kit::Value& note : misplaced) {
      pending.push_back(note);
      auto at = std::find_if(list->begin(), list->end(),
                             [&](const kit::Value& n) { return n.asArray() == note.asArray(); });
      if (at != list->end()) list->erase(at);
    }
  }
  // The end is exclusive here but inclusive in the first pass. With sections 0 to 2000 and 2000 to
  // 4000, a note at 2000 already in the first stays there, while a misplaced one goes to the
  // second. A note that no section covers remains in pending and drops out of the chart.
  for (const SectionData& section : sections) {
    auto list = notesOf(section);
    if (!list) continue;
    std::vector<kit::Value> placed;
    for (const kit::Value& note : pending)
      if (time(note) >= section.startTime() && time(note) < section.endTime()) {
        list->push_back(note);
        placed.push_back(note);
      }
    // Placed notes leave pending before the next section is tried, so overlapping sections cannot
    // both receive the same one.
    for (const kit::Value& note : placed) {
      auto at = std::find_if(pending.begin(), pending.end(),
                             [&](const kit::Value& n) { return n.asArray() == note.asArray(); });
      if (at != pending.end()) pending.erase(at);
    }
  }
  if (cleanTheSong) SONG = cleanedSong;
}

}  // namespace game
