/*
 * Shows the outcome of a song or a story week and saves it when the player moves on. create
 * gathers the counts from PlayState, feeds the recorded notes to a hit graph, works out the mean
 * timing offset and slides the texts into place. update waits for accept, which leaves for the
 * main menu, or F1, which plays the song again. Both paths call saveResult before the play screen
 * is cleaned, because the score and accuracy are read from it.
 */
#include "game/menus/ResultsScreen.h"

#include <cmath>

#include "game/chart/Conductor.h"
#include "game/chart/Highscore.h"
#include "game/chart/Ratings.h"
#include "game/chart/Replay.h"
#include "game/menus/OverlayKit.h"
#include "game/play/HitGraph.h"
#include "game/play/PlayState.h"
#include "game/settings/Controls.h"
#include "game/settings/KeyBinds.h"
#include "game/settings/PlayerSettings.h"
#include "game/shell/HelperFunctions.h"
#include "game/shell/LoadingState.h"
#include "game/shell/OFLSprite.h"
#include "platform/core/Value.h"
#include "pxe/PxG.h"
#include "pxe/PxSprite.h"
#include "pxe/input/PxKeyboard.h"
#include "pxe/input/actions/PxActionDigital.h"
#include "pxe/input/keyboard/PxKey.h"
#include "pxe/input/keyboard/PxKeyList.h"
#include "pxe/system/PxSound.h"
#include "pxe/system/frontEnds/SoundFrontEnd.h"
#include "pxe/text/PxText.h"
#include "pxe/tweens/PxEase.h"
#include "pxe/tweens/PxTween.h"

namespace game {

KIT_BIND(ResultsScreen, pxe::PxSubState, "game.menus.ResultsScreen") {}

namespace {

using pxe::PxG;

std::string num(double value) { return kit::Value(value).asString(); }

// A ratio of two counts; nothing to compare (a zero divisor) shows as 0.
double ratio(int32_t a, int32_t b) {
  // The counts are divided as doubles: 5 / 0 is then infinity and 0 / 0 is NaN, where integer
  // division by zero would be undefined. The finite check turns such results into 0.
  const double r = HelperFunctions::truncateFloat(static_cast<double>(a) / static_cast<double>(b), 1);
  return std::isfinite(r) ? r : 0;
}

void outline(pxe::PxText& t, double borderSize) {
  t.set_borderStyle(pxe::PxTextBorderStyle::OUTLINE);
  t.set_borderColor(0xFF000000);
  t.set_borderSize(borderSize);
  t.set_borderQuality(1);
  t.set_color(0xFFFFFFFF);
  t.scrollFactor->set(0, 0);
}

}  // namespace

ResultsScreen::ResultsScreen() = default;
ResultsScreen::~ResultsScreen() = default;

// Builds everything transparent or away from its final place, then starts the tweens that bring it
// in. The play screen may already be gone, in which case score and accuracy count as 0.
void ResultsScreen::create() {
  background = std::make_shared<pxe::PxSprite>();
  background->makeSolid(PxG::width * 9, PxG::height * 9, 0xFF000000);
  background->screenCenter();
  add(background);

  // With inResults already set no loop is made and music stays null, so its later uses check for
  // that.
  if (!PlayState::inResults) music = overlay::startMenuLoop();
  background->set_alpha(0);

  text = std::make_shared<pxe::PxText>(20, -55, 0, "Song Cleared!");
  text->set_size(34);
  if (PlayState::isStoryMode) text->set_text("Week Cleared!");
  outline(*text, 4);
  add(text);

  auto play = PlayState::instance.lock();
  const int32_t score = play ? play->songScore : 0;
  const double accuracy = play ? play->accuracy : 0;
  const bool story = PlayState::isStoryMode;
  const std::string rank = Ratings::GenerateLetterRank(accuracy, PlayState::tally());
  // In story mode the judgement and miss counts are the campaign totals; score, accuracy and
  // highest combo come from the same fields in both modes. The F1 line is left out for a replay,
  // matching the test in update.
  comboText = std::make_shared<pxe::PxText>(
      20, -75, 0,
      "JUDGEMENTS:\nSICKS - " + std::to_string(story ? PlayState::campaignSicks : PlayState::sicks) +
          "\nGOODS - " + std::to_string(story ? PlayState::campaignGoods : PlayState::goods) + "\nBADS - " +
          std::to_string(story ? PlayState::campaignBads : PlayState::bads) +
          "\n\nCOMBO BREAKS: " + std::to_string(story ? PlayState::campaignMisses : PlayState::misses) +
          "\nHIGHEST COMBO: " + std::to_string(PlayState::highestCombo + 1) + "\nSCORE: " + std::to_string(score) +
          "\nACCURACY: " + num(HelperFunctions::truncateFloat(accuracy, 2)) + "%\n\n" + rank + "\nRATE: " +
          num(PlayState::songMultiplier) + "x\n\n" + (PlayState::loadRep ? "" : "\nF1 - REPLAY SONG") +
          "\n        ",
      28);
  outline(*comboText, 4);
  add(comboText);

  contText = std::make_shared<pxe::PxText>(PxG::width - 475, PxG::height + 50, 0,
                                           std::string("Press ") + (KeyBinds::gamepad ? "A" : "ENTER") +
                                               " to continue.",
                                           28);
  outline(*contText, 4);
  add(contText);

  anotherBackground = std::make_shared<pxe::PxSprite>(PxG::width - 500, 45);
  anotherBackground->makeGraphic(650, 440, 0xFF000000);
  anotherBackground->scrollFactor->set(0, 0);
  anotherBackground->set_alpha(0);
  anotherBackground->screenCenter();
  add(anotherBackground);

  // The graph has an alpha of its own besides that of the sprite that shows it, so both start at 0
  // and are faded together below.
  graph = std::make_shared<HitGraph>(PxG::width - 500, 45, 495, 240);
  graph->alpha = 0;
  graphSprite = std::make_shared<OFLSprite>(PxG::width - 510, 45, 460, 240, graph);
  graphSprite->scrollFactor->set(0, 0);
  graphSprite->set_alpha(0);
  add(graphSprite);

  const double sickRatio = ratio(PlayState::sicks, PlayState::goods);
  const double goodRatio = ratio(PlayState::goods, PlayState::bads);

  // The mean timing offset of the recorded notes: an entry at the edge of
  // the hit window is a miss and adds nothing, though it is counted.
  const ReplayData empty;
  // When nothing was recorded an empty record stands in, so the loop and the settings line need no
  // case of their own.
  const ReplayData& record = PlayState::rep ? PlayState::rep->replay : empty;
  // sf is a count of frames at 60 a second, turned into whole milliseconds: 10 gives 166.67, cut
  // to 166. The cut matters, because the loop compares offsets with this value for equality.
  const double window = std::floor(record.sf / 60.0 * 1000);
  double sum = 0;
  for (size_t i = 0; i < record.songNotes.size(); ++i) {
    const auto& entry = record.songNotes[i];
    // The judgements are matched to the notes by index; a note beyond the end of that list gets an
    // empty one.
    const std::string judge = i < record.songJudgements.size() ? record.songJudgements[i] : "";
    // Entries may be short. Place 0 holds the time and place 3 the offset, and a missing one reads
    // as 0.
    const double time = entry.empty() ? 0 : entry[0];
    const double diff = entry.size() >= 4 ? entry[3] : 0;
    // With sf 10, offsets of 10, -4 and 166 add up to 6, since 166 is the window itself. All three
    // notes are counted, so the mean is 2.
    if (diff != window) sum += diff;
    // Such entries stay off the graph, but their offset has already gone into the sum.
    if (entry.size() >= 2 && entry[1] == -1) continue;
    // Song time is turned into real time at the play's rate: at 1.5, a note at 3000 is drawn at
    // 2000 and an offset of 30 becomes 20.
    graph->addToHistory(diff / PlayState::songMultiplier, judge, time / PlayState::songMultiplier);
  }
  // Called once the whole history is in.
  graph->update();
  const size_t count = record.songNotes.size();
  // The check on count avoids 0 / 0 when there are no notes.
  const double mean = count ? HelperFunctions::truncateFloat(sum / static_cast<double>(count), 2) : 0;

  // The ratios are rounded to whole numbers for display: 90 sicks to 20 goods is 4.5, shown as
  // 5:1.
  settingsText = std::make_shared<pxe::PxText>(
      20, PxG::height + 50, 0,
      "SF: " + std::to_string(record.sf) + " | Ratio (SA/GA): " + num(std::floor(sickRatio + 0.5)) + ":1 " +
          num(std::floor(goodRatio + 0.5)) + ":1 | Mean: " + num(mean) + "ms | Played on " +
          PlayState::SONG.song() + " " + overlay::difficultyLabel(PlayState::storyDifficulty),
      16);
  outline(*settingsText, 2);
  add(settingsText);

  pxe::PxTween::tween(background, {{"alpha", 1}}, 0.5);
  pxe::PxTween::tween(text, {{"y", 20}}, 0.5, {.ease = pxe::PxEase::expoInOut});
  pxe::PxTween::tween(comboText, {{"y", 145}}, 0.5, {.ease = pxe::PxEase::expoInOut});
  pxe::PxTween::tween(contText, {{"y", PxG::height - 45}}, 0.5, {.ease = pxe::PxEase::expoInOut});
  pxe::PxTween::tween(settingsText, {{"y", PxG::height - 35}}, 0.5, {.ease = pxe::PxEase::expoInOut});
  // The tween's callbacks hold weak pointers, so a fade that outlasts the screen neither keeps the
  // graph and its sprite alive nor touches them once they are gone.
  std::weak_ptr<HitGraph> weakGraph = graph;
  std::weak_ptr<OFLSprite> weakSprite = graphSprite;
  pxe::PxTween::tween(anotherBackground, {{"alpha", 1}}, 0.5,
                      {.onUpdate = [weakGraph, weakSprite](pxe::PxTween& tween) {
                         // Linear, so the progress is the share of the time run.
                         const double progress = tween.scale;
                         if (auto g = weakGraph.lock()) g->alpha = progress;
                         if (auto s = weakSprite.lock()) s->set_alpha(progress);
                       },
                       // The last frame of the fade may pass without an
                       // update of its own: the graph ends fully shown.
                       .onComplete = [weakGraph, weakSprite](pxe::PxTween&) {
                         if (auto g = weakGraph.lock()) g->alpha = 1;
                         if (auto s = weakSprite.lock()) s->set_alpha(1);
                       }});

  overlay::drawOnTopCamera(*this);
  pxe::PxSubState::create();
}

void ResultsScreen::destroy() {
  // The loop leaves the sound list with the screen: each song's results
  // make a new one.
  if (music && PxG::sound) PxG::sound->list->remove(music, true);
  // Destroyed after it has left the list, and cleared so that a second call does nothing.
  if (music) music->destroy();
  music = nullptr;
  pxe::PxSubState::destroy();
}

void ResultsScreen::fadeMusic() {
  if (music) music->fadeOut(0.3);
}

// Stores the score and the letter rank under the song's save key and difficulty. It reads the live
// play screen and would store a score of 0 without one, so it must run before clean.
void ResultsScreen::saveResult() {
  auto play = PlayState::instance.lock();
  const std::string key = overlay::scoreKey(PlayState::SONG.song());
  const int32_t score = play ? play->songScore : 0;
  const double accuracy = play ? play->accuracy : 0;
  Highscore::saveScore(key, score, PlayState::storyDifficulty);
  Highscore::saveCombo(key, Ratings::GenerateLetterRank(accuracy, PlayState::tally()), PlayState::storyDifficulty);
}

void ResultsScreen::update(double elapsed) {
  // Rises from silence by 0.01 per second, reaching 0.5 after about 50 seconds.
  if (music && music->volume() < 0.5) music->set_volume(music->volume() + 0.01 * elapsed);

  auto c = PlayerSettings::player1 ? PlayerSettings::player1->controls : nullptr;
  // Leaves for the main menu. The replay state is dropped first, so the next song does not start
  // as a replay, and the play screen is cleaned last because saveResult still reads it.
  if (c && c->_accept && c->_accept->check()) {
    fadeMusic();
    PlayState::loadRep = false;
    PlayState::rep = nullptr;
    saveResult();
    if (PlayState::isStoryMode) Conductor::changeBPM(102);
    overlay::switchToMainMenu();
    if (auto play = PlayState::instance.lock()) play->clean();
  }

  // Plays the song again, which is not offered after a replay. Story mode is switched off, so the
  // new play counts as a single song.
  if (PxG::keys && PxG::keys->justPressed->check(pxe::PxKey::F1) && !PlayState::loadRep) {
    PlayState::rep = nullptr;
    PlayState::loadRep = false;
    saveResult();
    fadeMusic();
    PlayState::isStoryMode = false;
    LoadingState::loadAndSwitchState(std::make_shared<PlayState>());
    // instance is a weak pointer, so the play screen is cleaned only if it still exists.
    if (auto play = PlayState::instance.lock()) play->clean();
  }

  pxe::PxSubState::update(elapsed);
}

}  // namespace game
