/*
 * Turns key events, gamepad presses and the bot into note hits. Keyboard events reach handleInput
 * and releaseInput, which keep the held state of the lanes in keys, while keyShit is the polling
 * pass for holds, gamepad presses, bot play and the idle and arrow animations. Each path ends in
 * goodNoteHit or noteMiss. Presses from the keyboard and the gamepad are also logged in replayAna,
 * up to a fixed count.
 */
#include <algorithm>
#include <cctype>
#include <cmath>

#include "game/chart/Conductor.h"
#include "game/lua/ModchartState.h"
#include "game/play/Character.h"
#include "game/play/Note.h"
#include "game/play/PlayState.h"
#include "game/play/StaticArrow.h"
#include "game/settings/Controls.h"
#include "game/settings/KeyBinds.h"
#include "game/settings/SaveSlotData.h"
#include "platform/input/InputEvent.h"
#include "pxe/PxG.h"
#include "pxe/PxState.h"
#include "pxe/animation/PxAnimation.h"
#include "pxe/animation/PxAnimationController.h"
#include "pxe/input/PxKeyboard.h"
#include "pxe/input/actions/PxActionDigital.h"
#include "pxe/input/keyboard/PxKey.h"
#include "pxe/math/PxMath.h"
#include "pxe/text/PxText.h"

namespace game {

namespace {

using pxe::PxG;

// The index is the lane: 0 left, 1 down, 2 up, 3 right. kBindings and the arrays in keyShit use
// the same order, so they have to change together.
constexpr std::array<const char*, 4> kLaneNames{"left", "down", "up", "right"};
constexpr std::array<const char*, 4> kBindings{"leftBind", "downBind", "upBind", "rightBind"};

// The unsigned char parameter matters: std::tolower is undefined for negative values other than
// EOF, which a plain char above 127 may become.
std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

bool fires(const std::shared_ptr<pxe::PxActionDigital>& action) { return action && action->check(); }

std::string currentAnimName(const pxe::PxSprite& sprite) {
  if (!sprite.animation || !sprite.animation->curAnim()) return "";
  return sprite.animation->curAnim()->name;
}

bool hittableBy(const Note& n) { return n.canBeHit && n.mustPress && !n.wasGoodHit; }

// An entry starts as a "miss" and stays one unless markHit fills it in.
Ana newEntry(int lane) { return Ana(Conductor::songPosition, {}, false, "miss", lane); }

void markHit(Ana& entry, const Note& note, const std::string& judgement) {
  entry.hit = true;
  entry.hitJudge = judgement;
  entry.nearestNote = {note.strumTime, static_cast<double>(note.noteData), note.sustainLength};
}

}  // namespace

namespace {
template <class List>
void sortNotesByTime(List& list) {
  // Compared as whole milliseconds cut toward zero: notes less than 1 ms
  // apart count as simultaneous and keep their group order.
  std::stable_sort(list.begin(), list.end(), [](const std::shared_ptr<Note>& a, const std::shared_ptr<Note>& b) {
    return static_cast<int64_t>(a->strumTime - b->strumTime) < 0;
  });
}
}  // namespace

void PlayState::sortByTime(std::vector<std::shared_ptr<Note>>& list) { sortNotesByTime(list); }

void PlayState::sortByTime(std::deque<std::shared_ptr<Note>>& list) { sortNotesByTime(list); }

// The arrow keys give a lane first, then the stored bindings may override it. The loop does not
// stop at a match, so a key bound to two lanes gives the higher one, and an arrow key bound
// elsewhere leaves its usual lane. -1 means the key plays no lane.
int32_t PlayState::laneOfKey(int32_t keyCode) const {
  const std::string name = pxe::PxKey::toString(keyCode);
  int32_t lane = -1;
  switch (keyCode) {
    case 37: lane = 0; break;
    case 40: lane = 1; break;
    case 38: lane = 2; break;
    case 39: lane = 3; break;
    default: break;
  }
  // A nameless key stops here, since its empty name would match an empty stored binding.
  if (name.empty()) return lane;
  const std::string key = lower(name);
  for (int i = 0; i < 4; ++i)
    if (lower(KeyBinds::stored(kBindings[i])) == key) lane = i;
  return lane;
}

void PlayState::handleInput(const kit::KeyboardEvent& evt) {
  // A repeat judges nothing, even when the lane is not down: its first press
  // came while the screen was paused or before it listened.
  if (PlayStateChangeables::botPlay || loadRep || paused || evt.repeat) return;
  const int32_t lane = laneOfKey(evt.keyCode);
  // A lane counts one press until it is released, so a second key bound to the same lane does
  // nothing while the first is down.
  if (lane < 0 || keys[lane]) return;
  keys[lane] = true;

  Ana entry = newEntry(lane);
  closestNotes.clear();
  if (notes)
    notes->forEachAlive([this](const std::shared_ptr<Note>& n) {
      if (hittableBy(*n)) closestNotes.push_back(n);
    });
  sortByTime(closestNotes);

  // Filled from the sorted list, so its first tap is the earliest one in the lane.
  std::vector<std::shared_ptr<Note>> inLane;
  for (const auto& n : closestNotes)
    if (n->noteData == lane) inLane.push_back(n);

  if (inLane.empty()) {
    // A press on an empty lane costs what noteMiss takes plus 0.2 health, unless "ghost" is on or
    // the song has not started.
    if (!SaveSlotData::readBool("ghost") && songStarted) {
      noteMiss(lane, nullptr);
      entry.hit = false;
      entry.hitJudge = "shit";
      entry.nearestNote = {};
      health -= 0.2;
    }
  } else {
    // Only taps are taken by a press. A lane with nothing but sustain pieces costs nothing here
    // and the entry stays a "miss"; keyShit collects those pieces while the lane is held.
    auto chosen = std::find_if(inLane.begin(), inLane.end(), [](const auto& n) { return !n->isSustainNote; });
    if (chosen != inLane.end()) {
      const std::shared_ptr<Note> hit = *chosen;
      for (const auto& other : inLane) {
        // With the hit note at 1000, a tap at 1001.5 is removed along with it, while one at 1002
        // stays and needs a press of its own.
        if (other == hit || other->isSustainNote || other->strumTime - hit->strumTime >= 2) continue;
        // A second note stacked on the first: the same press cannot count twice.
        other->kill();
        notes->remove(other, true);
        other->destroy();
      }
      // The entry is filled before goodNoteHit, which destroys a tap it accepts.
      markHit(entry, *hit, judgeNote(hit->strumTime));
      goodNoteHit(hit);
    }
  }
  if (replayAna.anaArray.size() < replaylimits::kMaxPresses) replayAna.anaArray.push_back(std::move(entry));
}

// Unlike handleInput this has no test for pause, replay or bot play, so a key let go during any of
// them still frees its lane.
void PlayState::releaseInput(const kit::KeyboardEvent& evt) {
  const int32_t lane = laneOfKey(evt.keyCode);
  if (lane >= 0) keys[lane] = false;
}

void PlayState::keyShit() {
  std::array<bool, 4> holdArray{}, pressArray{}, releaseArray{};
  if (auto c = controls()) {
    holdArray = {fires(c->_left), fires(c->_down), fires(c->_up), fires(c->_right)};
    pressArray = {fires(c->_leftP), fires(c->_downP), fires(c->_upP), fires(c->_rightP)};
    releaseArray = {fires(c->_leftR), fires(c->_downR), fires(c->_upR), fires(c->_rightR)};
  }

  // Scripts are told before the arrays are cleared for bot play, so they still receive the
  // player's real presses and releases.
  if (luaModchart) {
    for (int i = 0; i < 4; ++i)
      if (pressArray[i]) luaModchart->executeState("keyPressed", {kit::Value(kLaneNames[i])});
    for (int i = 0; i < 4; ++i)
      if (releaseArray[i]) luaModchart->executeState("keyReleased", {kit::Value(kLaneNames[i])});
  }

  if (PlayStateChangeables::botPlay) holdArray = pressArray = releaseArray = {};

  const bool anyHeld = std::find(holdArray.begin(), holdArray.end(), true) != holdArray.end();
  // Sustain pieces are hit by holding, without a new press. goodNoteHit leaves such pieces in the
  // group, so the group does not change under this loop, and it ignores a piece that was already
  // hit.
  if (anyHeld && generatedMusic && notes)
    notes->forEachAlive([this, &holdArray](const std::shared_ptr<Note>& n) {
      if (n->isSustainNote && n->canBeHit && n->mustPress && n->noteData >= 0 && n->noteData < 4 &&
          holdArray[n->noteData] && n->sustainActive)
        goodNoteHit(n);
    });

  const bool keyboardPressed = PxG::keys && PxG::keys->checkStatus(pxe::PxKey::ANY, pxe::PxInputState::JUST_PRESSED);
  // A frame with a fresh key press leaves judging to handleInput, so the same press is not taken
  // twice.
  if (KeyBinds::gamepad && !keyboardPressed) pressGamepadLanes(pressArray);

  if (PlayStateChangeables::botPlay && notes)
    notes->forEachAlive([this](const std::shared_ptr<Note>& n) { botPlayNote(n); });

  // The limit is four steps, turned from milliseconds into seconds: with a step of 150 ms it is
  // 0.6 s. In bot play held keys do not matter.
  if (boyfriend && boyfriend->holdTimer > Conductor::stepCrochet * 4 * 0.001 &&
      (!anyHeld || PlayStateChangeables::botPlay)) {
    const std::string name = currentAnimName(*boyfriend);
    const auto& cur = boyfriend->animation ? boyfriend->animation->curAnim() : nullptr;
    // Only a "sing" animation that does not end in "miss" returns to idle, and only from frame 10
    // on or when finished, so a short pose is not cut off.
    if (name.rfind("sing", 0) == 0 && name.rfind("dodge", 0) != 0 &&
        !(name.size() >= 4 && name.compare(name.size() - 4, 4, "miss") == 0) && cur &&
        (cur->curFrame() >= 10 || cur->finished))
      boyfriend->playAnim("idle");
  }

  if (!PlayStateChangeables::botPlay && playerStrums)
    playerStrums->forEach([this](const std::shared_ptr<StaticArrow>& spr) {
      const int32_t lane = spr->ID;
      if (lane < 0 || lane > 3) return;
      const std::string name = currentAnimName(*spr);
      // The hit animations "confirm" and "dirCon..." are left running while the lane is held;
      // otherwise this pass would replace them with "pressed" at once. Release always returns the
      // arrow to "static".
      if (keys[lane] && name != "confirm" && name != "pressed" && name.rfind("dirCon", 0) != 0)
        spr->playAnim("pressed");
      if (!keys[lane]) spr->playAnim("static");
    });
}

// Judges one polling pass of gamepad presses, with at most one note for each lane, hit in order of
// time across the lanes.
void PlayState::pressGamepadLanes(const std::array<bool, 4>& pressed) {
  std::vector<Ana> entries;
  for (int lane = 0; lane < 4; ++lane)
    if (pressed[lane]) entries.push_back(newEntry(lane));
  // The fallback to the first entry needs a non-empty list; the caller below asks only for pressed
  // lanes, and each of those has an entry.
  auto entryOf = [&entries](int lane) -> Ana& {
    for (auto& e : entries)
      if (e.key == lane) return e;
    return entries.front();
  };

  const bool anyPressed = !entries.empty();
  if (anyPressed && generatedMusic && notes) {
    if (boyfriend) boyfriend->holdTimer = 0;
    std::array<std::shared_ptr<Note>, 4> candidate{};
    notes->forEachAlive([&candidate](const std::shared_ptr<Note>& n) {
      // The first hittable note in group order wins the lane, whatever its time, and sustain
      // pieces qualify too.
      if (hittableBy(*n) && n->noteData >= 0 && n->noteData < 4 && !candidate[n->noteData]) candidate[n->noteData] = n;
    });
    std::vector<std::shared_ptr<Note>> sorted;
    for (const auto& c : candidate)
      if (c) sorted.push_back(c);
    sortByTime(sorted);

    if (!SaveSlotData::readBool("ghost"))
      for (int lane = 0; lane < 4; ++lane)
        if (pressed[lane] && !candidate[lane]) noteMiss(lane, nullptr);

    std::array<bool, 4> hitThisFrame{};
    for (const auto& n : sorted) {
      const int lane = n->noteData;
      if (!pressed[lane] || hitThisFrame[lane]) continue;
      hitThisFrame[lane] = true;
      if (scoreTxt) scoreTxt->set_color(0xFFFFFFFF);
      markHit(entryOf(lane), *n, judgeNote(n->strumTime));
      goodNoteHit(n);
    }
  }
  if (!loadRep)
    for (auto& e : entries)
      if (replayAna.anaArray.size() < replaylimits::kMaxPresses) replayAna.anaArray.push_back(std::move(e));
}

void PlayState::botPlayNote(const std::shared_ptr<Note>& note) {
  // Positive once the note's time has passed: a note at 1000 with the song at 1010 and multiplier
  // 1 gives 10.
  const double lateness = -(note->strumTime - Conductor::songPosition) / songMultiplier;
  note->rating = judgeNote(note->strumTime);
  // Notes that must not be hit are left to pass: they cost nothing unhit.
  if (!note->mustPress || note->noteType == 2) return;
  // Before its time a note is taken only when it already rates "sick"; from then on any rating is
  // passed to goodNoteHit, which still turns away a "miss".
  if (note->rating != "sick" && lateness <= 0) return;
  if (loadRep && !findByTime(note->strumTime)) return;
  // Kept from before the hit, which releases the note.
  const auto copy = note;
  goodNoteHit(note);
  if (boyfriend) boyfriend->holdTimer = 0;
  // goodNoteHit does not press the arrows in bot play, so it is done here when the setting asks
  // for it.
  if (SaveSlotData::readBool("cpuStrums") && playerStrums)
    playerStrums->forEach([this, &copy](const std::shared_ptr<StaticArrow>& spr) { pressArrow(spr, spr->ID, copy); });
}

kit::Value PlayState::getKey(int32_t keyCode) const {
  const std::string name = pxe::PxKey::toString(keyCode);
  return name.empty() ? kit::Value() : kit::Value(name);
}

// The note argument is not used. A single hittable note is reported as 2, so the results run 0, 2,
// 2, 3 for none, one, two and three notes.
int32_t PlayState::getKeyPresses(const std::shared_ptr<Note>&) const {
  int32_t count = 0;
  if (notes)
    notes->forEachAlive([&count](const std::shared_ptr<Note>& n) {
      if (n->canBeHit && n->mustPress) count++;
    });
  return count == 1 ? 2 : count;
}

void PlayState::noteCheck(bool keyP, const std::shared_ptr<Note>& note) {
  note->rating = judgeNote(note->strumTime);
  // The comparison is made before the call, because goodNoteHit sets mashing to 0.
  if (keyP) goodNoteHit(note, getKeyPresses(note) < mashing);
}

// Both values are rounded to one decimal first, so 0.96 and 1.04 compare as equal. The test is
// strict: a difference of 0 as the limit never passes.
bool PlayState::NearlyEquals(double value1, double value2, double unimportantDifference) {
  return std::abs(pxe::PxMath::roundDecimal(value1, 1) - pxe::PxMath::roundDecimal(value2, 1)) < unimportantDifference;
}

}  // namespace game
