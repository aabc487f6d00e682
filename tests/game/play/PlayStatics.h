/*
 * Each static is assigned by hand, in one pass: the handles to characters, strum lines and the
 * screen itself are let go, the counters go to zero and the options to fixed values. Nothing is
 * found automatically, so a static that is not named in the function keeps what the last song left
 * in it. PlayState::cueObserver is such a one, and the fixture that sets it clears it in its own
 * TearDown.
 */
#pragma once

// The play screen's statics at their start values, for anything that plays
// songs one after another in one process (tests, fuzz harnesses).

#include "game/chart/Conductor.h"
#include "game/play/PlayState.h"
#include "game/shell/CachedFrames.h"
#include "game/shell/Paths.h"

namespace game::test {

// Puts the play screen's statics and the beat clock back at their start.
inline void resetPlayStatics() {
  PlayState::SONG = SongData();
  PlayState::instance.reset();
  PlayState::staticVar.reset();
  PlayState::isStoryMode = false;
  PlayState::storyWeek = 0;
  PlayState::storyPlaylist.clear();
  PlayState::storyDifficulty = 2;
  PlayState::campaignScore = PlayState::campaignMisses = PlayState::campaignSicks = 0;
  PlayState::campaignGoods = PlayState::campaignBads = PlayState::campaignShits = 0;
  PlayState::sicks = PlayState::goods = PlayState::bads = PlayState::shits = PlayState::misses = 0;
  PlayState::highestCombo = 0;
  PlayState::songMultiplier = 1;
  PlayState::startTime = 0;
  PlayState::songOffset = 0;
  PlayState::isSM = false;
  PlayState::pathToSm.clear();
  PlayState::sm.reset();
  PlayState::loadRep = false;
  PlayState::rep.reset();
  PlayState::offsetTesting = false;
  PlayState::inResults = false;
  PlayState::generatedMusic = false;
  PlayState::prevCamFollow.reset();
  PlayState::dad.reset();
  PlayState::gf.reset();
  PlayState::boyfriend.reset();
  PlayState::Stage.reset();
  PlayState::strumLineNotes.reset();
  PlayState::playerStrums.reset();
  PlayState::cpuStrums.reset();
  PlayState::songPosBG.reset();
  PlayState::songPosBar.reset();
  PlayState::luaModchart.reset();
  PlayState::webmHandler.reset();
  PlayState::daPixelZoom = 6;
  PlayState::returnState = nullptr;
  PlayStateChangeables::useDownscroll = false;
  PlayStateChangeables::botPlay = false;
  PlayStateChangeables::Optimize = false;
  PlayStateChangeables::safeFrames = 0;
  PlayStateChangeables::scrollSpeed = 1;
  PlayStateChangeables::zoom = 0;
  // The three beat values are set, not computed, so they have to change together: 60000 ms / 100
  // beats is a crochet of 600 ms, and a quarter of that is a step of 150 ms.
  Conductor::bpm = 100;
  Conductor::crochet = 600;
  Conductor::stepCrochet = 150;
  Conductor::songPosition = 0;
  Conductor::safeFrames = 10;
  Conductor::safeZoneOffset = 166;
  Conductor::timeScale = 1;
  Paths::currentLevel.reset();
  CachedFrames::cachedInstance.reset();
}

}  // namespace game::test
