/*
 * Applies the result of a hit or a miss to score, health, combo, accuracy, the replay record and
 * the screen. goodNoteHit settles the rating and, for taps, goes through popUpScore and
 * showJudgementPopups before it releases the note; noteMiss is the counterpart for misses. Both
 * share totalNotesHit, the weight earned, which updateAccuracy divides by totalPlayed, the number
 * of judgements. Each counted tap or miss must therefore reach updateAccuracy once.
 */
#include <cmath>

#include "game/chart/Conductor.h"
#include "game/chart/Ratings.h"
#include "game/chart/Replay.h"
#include "game/lua/ModchartState.h"
#include "game/play/Character.h"
#include "game/play/Note.h"
#include "game/play/PlayState.h"
#include "game/play/StaticArrow.h"
#include "game/settings/SaveSlotData.h"
#include "game/shell/HelperFunctions.h"
#include "game/shell/Paths.h"
#include "platform/core/Value.h"
#include "pxe/PxCamera.h"
#include "pxe/PxG.h"
#include "pxe/PxState.h"
#include "pxe/math/PxPoint.h"
#include "pxe/math/PxRandom.h"
#include "pxe/system/PxSound.h"
#include "pxe/system/frontEnds/SoundFrontEnd.h"
#include "pxe/text/PxText.h"
#include "pxe/tweens/PxTween.h"

namespace game {

namespace {

using pxe::PxG;

// Millisecond text: up to 15 significant digits, no trailing zeros.
std::string msText(double value) {
  // Also catches negative zero, which the format below would print as "-0". Otherwise 12.5 becomes
  // "12.5ms".
  if (value == 0) return "0ms";
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.15g", value);
  return std::string(buf) + "ms";
}

// The safe frames of the replay being recorded (10 without one).
int32_t replaySafeFrames() {
  if (PlayState::rep) return PlayState::rep->replay.sf;
  return 10;
}

}  // namespace

// ---- hits and misses --------------------------------------------------------

void PlayState::goodNoteHit(const std::shared_ptr<Note>& note, bool resetMashViolation) {
  if (!note) return;
  mashing = 0;
  // Positive means late, in real milliseconds: a note at 1000 hit at 1015 gives 15 at multiplier 1
  // and 10 at 1.5.
  double noteDiff = -(note->strumTime - Conductor::songPosition) / songMultiplier;

  if (loadRep) {
    // A replay takes the error and the rating from the record instead of the clock. Index 3 is the
    // error, the fourth number pushed to saveNotes below; a note without a record gets error 0 and
    // an empty rating.
    auto entry = findByTime(note->strumTime);
    noteDiff = entry && entry->size() > 3 ? (*entry)[3] : 0;
    const int32_t i = findByTimeIndex(note->strumTime);
    // The conditional yields a temporary copy in both cases, and the const reference keeps it
    // alive until the rating has been read.
    const auto& judgements = rep ? rep->replay.songJudgements : std::vector<std::string>{};
    note->rating = i >= 0 && i < static_cast<int32_t>(judgements.size()) ? judgements[i] : "";
  } else {
    note->rating = judgeNote(note->strumTime);
  }
  // A "miss" leaves the note as it was, so it stays in the group and can be tried again.
  if (note->rating == "miss") return;

  if (!note->isSustainNote) recordHitTime();
  if (!resetMashViolation && mashViolations >= 1) mashViolations--;
  // keyShit offers a held sustain piece again on each pass; this return makes it count once.
  if (note->wasGoodHit) return;

  const bool tap = !note->isSustainNote;
  if (tap) {
    popUpScore(note);
    combo++;
  }
  // In C++ the remainder of a negative number is negative, so 4 is added before the second one: -1
  // gives lane 3 and 5 gives lane 1.
  const int lane = ((note->noteData % 4) + 4) % 4;
  if (boyfriend) boyfriend->playAnim("sing" + dataSuffix[lane] + (note->isAlt ? "-alt" : ""), true);
  if (luaModchart)
    luaModchart->executeState("playerOneSing", {kit::Value(note->noteData), kit::Value(Conductor::songPosition)});

  // The two lists grow together, because a replay looks up the judgement by the index of the note.
  // A second number of -1 marks a sustain piece.
  if (!loadRep && note->mustPress && saveNotes.size() < replaylimits::kMaxJudged) {
    saveNotes.push_back({note->strumTime, tap ? note->sustainLength : -1.0, static_cast<double>(note->noteData), noteDiff});
    saveJudge.push_back(note->rating);
  }
  if (!PlayStateChangeables::botPlay && playerStrums)
    playerStrums->forEach([this, &note](const std::shared_ptr<StaticArrow>& spr) { pressArrow(spr, spr->ID, note); });

  // Comes last, since the score, the record and the arrows above still read the note. Only taps
  // call updateAccuracy, so a sustain piece that is hit does not enter the accuracy.
  if (tap) {
    // Released below; the pieces of its hold still ask whether it was hit.
    note->wasGoodHit = true;
    note->kill();
    if (notes) notes->remove(note, true);
    note->destroy();
    updateAccuracy();
  } else {
    note->wasGoodHit = true;
  }
}

// daNote may be null, for a press that met no note; the song position then stands in for the
// note's time. While boyfriend is stunned the miss has no effect at all.
void PlayState::noteMiss(int32_t direction, const std::shared_ptr<Note>& daNote) {
  if (boyfriend && boyfriend->stunned) return;
  // Tested before the combo is cleared, as only the loss of a run of more than 5 plays "sad".
  if (combo > 5 && gf && gf->animOffsets.count("sad")) gf->playAnim("sad");
  combo = 0;
  misses++;

  // A replay holds what its reader takes: past the count the song goes on
  // unrecorded.
  if (!loadRep && saveNotes.size() < replaylimits::kMaxJudged) {
    // A miss is recorded with the edge of the window as its error: 10 frames at 60 per second give
    // floor(166.67), stored as -166.
    const double safe = std::floor(replaySafeFrames() / 60.0 * 1000);
    saveNotes.push_back({daNote ? daNote->strumTime : Conductor::songPosition, 0, static_cast<double>(direction), -safe});
    saveJudge.push_back("miss");
  }
  // With this setting at 1 a miss takes a full point from the weight; otherwise it adds nothing
  // and only the count in updateAccuracy grows.
  if (SaveSlotData::readFloat("accuracyMod") == 1) totalNotesHit -= 1;
  // A missed sustain piece costs no score, while a press without a note costs 10.
  if (!daNote || !daNote->isSustainNote) songScore -= 10;

  if (SaveSlotData::readBool("missSounds") && PxG::sound) {
    const std::string sound = Paths::sound("missnote" + std::to_string(PxG::random->int_(1, 3)));
    PxG::sound->play(sound, PxG::random->float_(0.1, 0.2));
  }
  const int lane = ((direction % 4) + 4) % 4;
  if (boyfriend) boyfriend->playAnim("sing" + dataSuffix[lane] + "miss", true);
  if (luaModchart)
    luaModchart->executeState("playerOneMiss", {kit::Value(direction), kit::Value(Conductor::songPosition)});
  updateAccuracy();
}

// ---- score, combo and accuracy -----------------------------------------------

void PlayState::popUpScore(const std::shared_ptr<Note>& daNote) {
  // Left in song time here; showJudgementPopups divides it by the multiplier for display.
  const double noteDiff = Conductor::songPosition - daNote->strumTime;
  // Weighed by the error the player made in real time, as the judgement
  // sees it, so that at any playback rate a hit weighs what the same error
  // weighs at rate 1 and only the edge of the hit window moves.
  const double wife = wife3((daNote->strumTime - Conductor::songPosition) / std::max(songMultiplier, 1.0));
  if (vocals) vocals->set_volume(1);

  // Accuracy has two scales. At 1 each hit adds its wife3 weight here; otherwise the branches
  // below add 1, 0.75, 0.5 or -1 by rating.
  const bool accuracyByTiming = SaveSlotData::readFloat("accuracyMod") == 1;
  if (accuracyByTiming) totalNotesHit += wife;

  const std::string& daRating = judgeNote(daNote->strumTime);
  // Hitting such a note sets health to about -20 instead of adjusting it, so the health held
  // before does not soften it. The bar's range starts at 0.
  const bool mustNotHit = daNote->noteType == 2;
  double score = 350;
  if (daRating == "bad") {
    health = mustNotHit ? -20.06 : health - 0.06;
    score = 0;
    ss = false;
    bads++;
    if (!accuracyByTiming) totalNotesHit += 0.5;
  } else if (daRating == "good") {
    if (mustNotHit) health = -20;
    score = 200;
    ss = false;
    goods++;
    if (!accuracyByTiming) totalNotesHit += 0.75;
  } else if (daRating == "shit") {
    // This rating also clears the combo and counts as a miss, besides its own counter.
    if (mustNotHit) health = -20;
    health -= 0.1;
    score = -300;
    combo = 0;
    misses++;
    ss = false;
    shits++;
    if (!accuracyByTiming) totalNotesHit -= 1;
  } else if (daRating == "sick") {
    if (mustNotHit)
      health = -19.96;
    else if (health < 2)
      health += 0.04;
    sicks++;
    if (!accuracyByTiming) totalNotesHit += 1;
  }

  // Below 1.05 the score of the rating stands unchanged.
  if (songMultiplier >= 1.05) score = getRatesScore(songMultiplier, score);
  // Adding 0.5 before the floor rounds halves upward: 2.5 becomes 3 and -2.5 becomes -2.
  songScore += static_cast<int32_t>(std::floor(score + 0.5));

  showJudgementPopups(daNote, daRating, noteDiff);
}

void PlayState::showJudgementPopups(const std::shared_ptr<Note>& daNote, const std::string& daRating, double offset) {
  const bool pixel = SONG.noteStyle() == "pixel";
  const bool hidden = curSong == "pallowin";
  // Bot play outside a replay adds neither the rating nor the timing text, but the combo digits
  // still appear.
  const bool shown = !(PlayStateChangeables::botPlay && !loadRep);
  const bool antialiasing = SaveSlotData::readBool("antialiasing");
  auto picture = [pixel](const std::string& name) {
    return pixel ? Paths::image("tamble/pixelUI/" + name + "-pixel", std::string("week6")) : Paths::image(name);
  };

  auto rating = std::make_shared<pxe::PxSprite>();
  rating->loadGraphic(picture(daRating));
  rating->screenCenter();
  rating->set_y(rating->y() - 150);
  const double gfMid = gf ? gf->getGraphicMidpoint()->x() : 0;
  rating->set_x(gfMid + PxG::width * 0.55 - 400);
  if (hidden) rating->set_alpha(0);
  rating->acceleration->set_y(550);
  rating->velocity->set_y(rating->velocity->y() - PxG::random->int_(140, 175));
  rating->velocity->set_x(rating->velocity->x() - PxG::random->int_(0, 10));

  double msValue = HelperFunctions::truncateFloat(offset / songMultiplier, 3);
  // The bot shows 0, while a replay shows its recorded error, which was already divided by the
  // multiplier when it was saved.
  if (PlayStateChangeables::botPlay && !loadRep) msValue = 0;
  if (loadRep) {
    auto entry = findByTime(daNote->strumTime);
    msValue = entry && entry->size() > 3 ? HelperFunctions::truncateFloat((*entry)[3], 3) : 0;
  }

  // Only one timing text is kept at a time, so the one of the previous hit goes before the new one
  // is made and timeShown starts again.
  if (currentTimingShown) remove(currentTimingShown, true);
  currentTimingShown = std::make_shared<pxe::PxText>(0, 0, 0, std::string("0ms"));
  auto timing = currentTimingShown;
  timing->set_alpha(0);
  timeShown = 0;
  uint32_t colour = 0xFFFFFFFF;
  if (daRating == "good")
    colour = 0xFF008000;
  else if (daRating == "bad" || daRating == "shit")
    colour = 0xFFFF0000;
  else if (daRating == "sick")
    colour = 0xFF00FFFF;
  timing->setFormat(std::nullopt, 20, colour, std::nullopt, pxe::PxTextBorderStyle::OUTLINE, 0xFF000000);
  timing->set_borderSize(1);
  timing->set_text(msText(msValue));
  timing->set_size(20);
  if (shown) add(timing);

  // This sprite is not added to the state here. It gives the timing text its place and sideways
  // speed, and its tween below does the clean-up.
  auto comboSpr = std::make_shared<pxe::PxSprite>();
  comboSpr->loadGraphic(picture("combo"));
  comboSpr->screenCenter();
  comboSpr->set_x(rating->x());
  comboSpr->set_y(rating->y() + 100);
  comboSpr->acceleration->set_y(600);
  comboSpr->velocity->set_y(comboSpr->velocity->y() - 150);
  if (hidden) comboSpr->set_alpha(0);

  timing->screenCenter();
  timing->set_x(comboSpr->x() + 100);
  timing->set_y(rating->y() + 100);
  timing->acceleration->set_y(600);
  timing->velocity->set_y(timing->velocity->y() - 150);
  comboSpr->velocity->set_x(comboSpr->velocity->x() + PxG::random->int_(1, 10));
  // Needs the combo sprite's random speed from the line above, so that both drift alike.
  timing->velocity->set_x(timing->velocity->x() + comboSpr->velocity->x());

  if (shown) add(rating);

  if (!pixel) {
    rating->setGraphicSize(static_cast<int>(rating->width() * 0.7));
    rating->set_antialiasing(antialiasing);
    comboSpr->setGraphicSize(static_cast<int>(comboSpr->width() * 0.7));
    comboSpr->set_antialiasing(antialiasing);
  } else {
    rating->setGraphicSize(static_cast<int>(rating->width() * daPixelZoom * 0.7));
    comboSpr->setGraphicSize(static_cast<int>(comboSpr->width() * daPixelZoom * 0.7));
  }
  timing->updateHitbox();
  comboSpr->updateHitbox();
  rating->updateHitbox();
  if (camHUD) timing->set_cameras(std::make_shared<pxe::PxCameraList>(pxe::PxCameraList{camHUD}));

  std::string digits = std::to_string(combo);
  if (combo > highestCombo) highestCombo = combo;
  // Padded to at least three digits: 7 shows as "007" and 42 as "042".
  if (digits.size() == 1) digits = "00" + digits;
  else if (digits.size() == 2) digits = "0" + digits;

  for (size_t i = 0; i < digits.size(); ++i) {
    auto num = std::make_shared<pxe::PxSprite>();
    num->loadGraphic(picture(std::string("num") + digits[i]));
    num->screenCenter();
    // Digits stand 43 pixels apart, so the third starts 2 * 43 + 50 = 136 to the right of the
    // rating.
    num->set_x(rating->x() + 43.0 * static_cast<double>(i) + 50);
    num->set_y(rating->y() + 120);
    if (hidden) num->set_alpha(0);
    if (pixel) {
      num->setGraphicSize(static_cast<int>(num->width() * daPixelZoom));
    } else {
      num->set_antialiasing(antialiasing);
      num->setGraphicSize(static_cast<int>(num->width() * 0.5));
    }
    num->updateHitbox();
    num->acceleration->set_y(PxG::random->int_(200, 300));
    num->velocity->set_y(num->velocity->y() - PxG::random->int_(140, 160));
    num->velocity->set_x(PxG::random->float_(-5, 5));
    add(num);
    visibleCombos.push_back(num);

    // The callbacks hold no ownership of the digit; a failed lock means it is already gone.
    std::weak_ptr<pxe::PxSprite> weakNum = num;
    // The crochet is in milliseconds, so 0.002 waits two beats in seconds: 1 s at 500 ms, followed
    // by the 0.2 s fade. The rating and combo tweens wait one beat.
    pxe::PxTween::tween(
        num, {{"alpha", 0}}, 0.2,
        {.onUpdate =
             [this, weakNum](pxe::PxTween& t) {
               auto n = weakNum.lock();
               if (!n) return;
               // A digit trimmed from the list below is removed by its own tween at the next
               // update, and the cancelled tween does not go on to destroy it again.
               if (std::find(visibleCombos.begin(), visibleCombos.end(), n) == visibleCombos.end()) {
                 t.cancel();
                 remove(n, true);
                 n->destroy();
               }
             },
         .onComplete =
             [this, weakNum](pxe::PxTween&) {
               auto n = weakNum.lock();
               if (!n) return;
               std::erase(visibleCombos, n);
               remove(n, true);
               n->destroy();
             },
         .startDelay = Conductor::crochet * 0.002});

    // With three digits the limit is 23 entries; beyond it two are dropped from the back of the
    // list.
    if (visibleCombos.size() > digits.size() + 20)
      for (size_t k = 0; k + 1 < digits.size() && !visibleCombos.empty(); ++k) visibleCombos.pop_back();
  }

  pxe::PxTween::tween(rating, {{"alpha", 0}}, 0.2,
                      {.onUpdate =
                           [this, timing](pxe::PxTween&) {
                             if (currentTimingShown == timing && timing) timing->set_alpha(timing->alpha() - 0.02);
                             timeShown++;
                           },
                       .startDelay = Conductor::crochet * 0.001});
  pxe::PxTween::tween(comboSpr, {{"alpha", 0}}, 0.2,
                      {.onComplete =
                           [this, comboSpr, rating, timing](pxe::PxTween&) {
                             comboSpr->destroy();
                             // A later hit may have replaced the text already, so it is removed
                             // only if it is still the current one and the rating's tween has
                             // counted at least 20 updates.
                             if (currentTimingShown && currentTimingShown == timing && timeShown >= 20) {
                               remove(currentTimingShown, true);
                               currentTimingShown = nullptr;
                             }
                             remove(rating, true);
                             rating->destroy();
                           },
                       .startDelay = Conductor::crochet * 0.001});
}

// The count rises before the division, so from 0 the divisor is at least 1. A weight of 1.75 over
// two judgements gives 87.5 %, and a negative weight shows as 0.
void PlayState::updateAccuracy() {
  totalPlayed += 1;
  accuracy = std::max(0.0, totalNotesHit / totalPlayed * 100);
  if (scoreTxt) scoreTxt->set_text(Ratings::CalculateRanking(songScore, songScoreDef, nps, maxNPS, accuracy, tally()));
}

// Raises a score by the playback rate. For 350 at 1.05, r is 1, the loop runs once and gives
// 357.7, cut to 357; then 357 * 0.022 + 350 = 357.854 rounds to 358. A score of 0 stays 0.
double PlayState::getRatesScore(double rate, double score) {
  const double r = std::max(1.0, rate - 0.05);
  double last = score;
  // x grows by repeated addition of 0.05, so rounding decides whether the last turn runs; counting
  // the turns in another way can change scores.
  for (double x = 1; x <= r; x += 0.05) last = score + last * x * 0.022;
  const double inner = std::floor(last * r);
  // Converting a double outside the int32 range is undefined, so such values become 0 first.
  const double asInt = std::fabs(inner) < 2147483647.0 ? static_cast<double>(static_cast<int32_t>(inner)) : 0;
  return std::floor(asInt * 0.022 + score + 0.5);
}

double PlayState::truncateFloat(double number, int32_t precision) {
  return HelperFunctions::truncateFloat(number, precision);
}

}  // namespace game
