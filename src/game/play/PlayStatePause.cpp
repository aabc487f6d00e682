/*
 * Stops and resumes the song around a sub-state and keeps the vocals in step with the music. The
 * paused flag drives it: it has to be set before openSubState, which otherwise opens the sub-state
 * with the song still running, and closeSubState clears it after resyncing. The presence text is
 * refreshed along the way.
 */
#include "game/chart/Conductor.h"
#include "game/chart/Ratings.h"
#include "game/menus/PauseSubState.h"
#include "game/play/Character.h"
#include "game/play/PlayState.h"
#include "game/shell/DiscordClient.h"
#include "game/shell/HelperFunctions.h"
#include "platform/core/Value.h"
#include "pxe/PxG.h"
#include "pxe/PxState.h"
#include "pxe/math/PxPoint.h"
#include "pxe/system/PxSound.h"
#include "pxe/system/frontEnds/SoundFrontEnd.h"
#include "pxe/util/PxTimer.h"

namespace game {

namespace {

using pxe::PxG;

std::shared_ptr<pxe::PxSound> music() { return PxG::sound ? PxG::sound->music : nullptr; }

}  // namespace

std::string PlayState::presenceScoreLine() const {
  return "\nAcc: " + kit::Value(HelperFunctions::truncateFloat(accuracy, 2)).asString() +
         "% | Score: " + std::to_string(songScore) + " | Misses: " + std::to_string(misses);
}

std::string PlayState::presenceSongLine() const {
  return SONG.song() + " (" + storyDifficultyText + ") " + Ratings::GenerateLetterRank(accuracy, tally());
}

void PlayState::openSubState(std::shared_ptr<pxe::PxSubState> subState) {
  if (paused) {
    if (auto m = music(); m && m->playing()) {
      m->pause();
      if (vocals && vocals->playing()) vocals->pause();
    }
    DiscordClient::changePresence("PAUSED on " + presenceSongLine(), presenceScoreLine(), iconRPC);
    // An unfinished start timer is frozen, so the countdown goes on from where it stood once
    // closeSubState reactivates it.
    if (startTimer && !startTimer->finished) startTimer->active = false;
  }
  MusicBeatState::openSubState(std::move(subState));
}

void PlayState::closeSubState() {
  if (paused) {
    // Before the song has started there is no position to restore.
    if (music() && !startingSong) resyncVocals();
    if (startTimer && !startTimer->finished) startTimer->active = true;
    paused = false;
    // Only a finished countdown reports the time left, the song length less the current position.
    if (!startTimer || startTimer->finished)
      DiscordClient::changePresence(detailsText + " " + presenceSongLine(), presenceScoreLine(), iconRPC, true,
                                    songLength - Conductor::songPosition);
    else
      DiscordClient::changePresence(detailsText, presenceSongLine(), iconRPC);
  }
  MusicBeatState::closeSubState();
}

void PlayState::resyncVocals() {
  if (isMonoDead) {
    Conductor::songPosition = 0;
    return;
  }
  if (silentSong) {
    // No music to take the position from: the clock stays, the vocals
    // (when they loaded) follow it.
    if (vocals) {
      vocals->pause();
      vocals->set_time(Conductor::songPosition);
      vocals->play();
      setSoundPitch(vocals);
    }
    return;
  }
  auto m = music();
  if (!m) return;
  // Both tracks stop before either is restarted, so the vocals can be set to the music's time
  // before they play.
  if (vocals) vocals->pause();
  m->pause();
  m->play();
  // The clock takes the music's position as it stands; the vocals follow.
  Conductor::songPosition = m->time();
  if (vocals) {
    vocals->set_time(m->time());
    vocals->play();
  }
  setSoundPitch(m);
  if (vocals && vocals->playing()) setSoundPitch(vocals);
  DiscordClient::changePresence(detailsText + " " + presenceSongLine(), presenceScoreLine(), iconRPC);
}

void PlayState::focusOut() {
  // Keeps a second pause screen from opening over the first.
  if (paused) return;
  persistentUpdate = false;
  persistentDraw = true;
  paused = true;
  if (auto m = music()) {
    m->pause();
    // The vocals are paused here because openSubState will find the music stopped and skip its own
    // pausing.
    if (vocals) vocals->pause();
  }
  auto at = boyfriend ? boyfriend->getScreenPosition() : nullptr;
  openSubState(std::make_shared<PauseSubState>(at ? at->x() : 0, at ? at->y() : 0));
}

// Regaining focus resumes nothing; the song goes on through closeSubState.
void PlayState::focusIn() {}

}  // namespace game
