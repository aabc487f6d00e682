/*
 * Checks how an animation turns elapsed time, rate, direction and start into frames shown and
 * finish reports, and how a prerotated one turns an angle into a frame index. The fixture records
 * what is shown and what finishes, and tests call forget() to clear those records before the step
 * they measure. A position is a place in an animation's own list, while an index is a frame of the
 * sprite.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "AnimationTestSupport.h"
#include "pxe/animation/PxAnimation.h"
#include "pxe/animation/PxPrerotatedAnimation.h"
#include "pxe/math/PxRandom.h"

namespace pxe::test {
namespace {

using Animation = AnimationTest;

std::vector<int> positions(int count) {
  std::vector<int> list;
  for (int i = 0; i < count; ++i) list.push_back(i);
  return list;
}

TEST_F(Animation, TimingTable) {
  struct Update {
    double elapsed;
    std::vector<int> shown;  // positions shown during this update
  };
  struct Case {
    const char* what;
    int frames;
    double rate;
    bool looped;
    bool reversed;
    int start;
    std::vector<int> shownByPlay;
    std::vector<Update> updates;
    bool finished;
    size_t finishReports;
  };
  // The delay is 1 / rate, and a step needs the timer to be over it, not equal to it. At 24 fps,
  // 0.1 s holds 2.4 delays: two steps, with the rest carried over. A reversed start counts from
  // the end, so with 4 frames start 3 is position 4 - 1 - 3 = 0. A non-looped animation takes one
  // further step on its last frame, showing it again as it finishes: {1, 2, 2}.
  const std::vector<Case> cases = {
      {"24 fps: 0.1 s passes two frames, a later 0 s none", 4, 24, true, false, 0, {0}, {{0.1, {1, 2}}, {0.0, {}}},
       false, 0},
      {"non-looped finishes one step after its last frame and holds it", 3, 10, false, false, 0, {0},
       {{1.0, {1, 2, 2}}, {1.0, {}}}, true, 1},
      {"last frame stays a full delay", 2, 10, false, false, 0, {0}, {{0.15, {1}}, {0.1, {1}}}, true, 1},
      {"reversed starts at the end and finishes holding position 0", 3, 10, false, true, 0, {2},
       {{1.0, {1, 0, 0}}, {0.5, {}}}, true, 1},
      {"looped reversed at position 0 steps to the last", 4, 10, true, true, 3, {0}, {{0.15, {3}}, {0.1, {2}}}, false,
       0},
      {"looped forwards wraps to 0", 3, 10, true, false, 2, {2}, {{0.15, {0}}}, false, 0},
      {"a timer exactly at the delay waits for the next update", 3, 10, true, false, 0, {0},
       {{0.1, {}}, {0.0, {}}, {0.01, {1}}}, false, 0},
      {"start frame clamps to the last position", 4, 10, true, false, 99, {3}, {}, false, 0},
      {"reversed, a clamped start is position 0", 4, 10, true, true, 99, {0}, {}, false, 0},
      {"zero rate finishes at once, reports twice and never advances", 3, 0, true, false, 1, {1}, {{1.0, {}}},
       true, 2},
      {"negative rate is a zero rate", 3, -5, false, false, 0, {0}, {{1.0, {}}}, true, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    makeSprite(8);
    anim().add("a", positions(c.frames), c.rate, c.looped);
    forget();
    anim().play("a", false, c.reversed, c.start);
    EXPECT_EQ(shown, c.shownByPlay);
    // Counted before the loop's forget() empties the list, as a zero rate makes both its reports
    // inside play().
    size_t reports = finishes.size();
    for (const auto& u : c.updates) {
      SCOPED_TRACE(u.elapsed);
      forget();
      anim().update(u.elapsed);
      EXPECT_EQ(shown, u.shown);
      reports += finishes.size();
    }
    EXPECT_EQ(anim().curAnim()->finished, c.finished);
    EXPECT_EQ(anim().finished(), c.finished);
    EXPECT_EQ(reports, c.finishReports);
    sprite->destroy();
    forget();
  }
}

TEST_F(Animation, StepsKeepTheRemainderAndShowEachFrameOnTheSprite) {
  makeSprite(8);
  // Positions and indices differ here (position 2 holds index 7), so mixing them up fails the
  // checks.
  anim().add("a", {5, 6, 7, 4}, 24);
  anim().play("a");
  EXPECT_EQ(spriteFrameIndex(), 5);
  anim().update(0.1);
  auto a = anim().curAnim();
  EXPECT_EQ(a->curFrame(), 2);
  EXPECT_NEAR(a->_frameTimer, 0.1 - 2.0 / 24, 1e-12);
  EXPECT_EQ(shownIndices, (std::vector<int>{5, 6, 7}));
  EXPECT_EQ(anim().frameIndex(), 7);
  EXPECT_EQ(spriteFrameIndex(), 7);
  EXPECT_EQ(a->curIndex(), 7);
}

TEST_F(Animation, FinishReportsOnceForOneUpdateThatRunsPastTheEnd) {
  makeSprite(8);
  anim().add("a", {0, 1, 2}, 10, false);
  anim().play("a");
  // One second is ten delays, more than three frames need; the steps must end at the finish.
  anim().update(1.0);
  anim().update(1.0);
  anim().update(5.0);
  EXPECT_EQ(finishes, (std::vector<std::string>{"a"}));
  EXPECT_EQ(anim().curAnim()->curFrame(), 2);
  EXPECT_EQ(anim().name(), "a") << "a finished animation stays current";
}

TEST_F(Animation, PausedDoesNotGatherTime) {
  makeSprite(8);
  anim().add("a", {0, 1, 2, 3}, 10);
  anim().play("a");
  anim().curAnim()->pause();
  anim().update(1.0);
  EXPECT_EQ(anim().curAnim()->curFrame(), 0);
  EXPECT_EQ(anim().curAnim()->_frameTimer, 0);
  anim().play("a");
  EXPECT_FALSE(anim().curAnim()->paused);
  EXPECT_EQ(anim().curAnim()->curFrame(), 0) << "resumed where it stood";
  anim().update(0.15);
  EXPECT_EQ(anim().curAnim()->curFrame(), 1);
}

TEST_F(Animation, StopAndFinish) {
  makeSprite(8);
  anim().add("a", {0, 1, 2, 3}, 10);
  anim().play("a", false, false, 2);
  forget();
  // Freezes the animation in place without showing or reporting anything, whereas finish() below
  // goes to the end in the direction of play and reports.
  anim().curAnim()->stop();
  EXPECT_TRUE(anim().curAnim()->finished);
  EXPECT_TRUE(anim().curAnim()->paused);
  EXPECT_EQ(anim().curAnim()->curFrame(), 2);
  EXPECT_TRUE(shown.empty());
  EXPECT_TRUE(finishes.empty());

  anim().play("a", true, true, 0);
  EXPECT_EQ(anim().curAnim()->curFrame(), 3);
  forget();
  anim().finish();
  EXPECT_EQ(shown, (std::vector<int>{0})) << "finish of a reversed animation shows position 0";
  EXPECT_EQ(finishes.size(), 1u);
  EXPECT_TRUE(anim().curAnim()->paused);
}

TEST_F(Animation, SettingCurFrameOutsideTheList) {
  makeSprite(8);
  anim().add("once", {4, 5, 6, 7}, 10, false);
  anim().add("loop", {4, 5, 6, 7}, 10, true);
  // With equal seeds the first draws agree, but only if nothing before set_curFrame(-3), play()
  // included, draws from the global generator.
  PxG::random->set_initialSeed(1234);
  PxRandom expected(1234);

  anim().play("once");
  auto once = anim().curAnim();
  forget();
  once->set_curFrame(-3);
  EXPECT_EQ(once->curFrame(), expected.int_(0, 3)) << "a random position from the global generator";
  EXPECT_FALSE(once->finished);
  forget();
  // The setter returns the 10 it was given, although the position is held at 3, whose index is 7.
  EXPECT_EQ(once->set_curFrame(10), 10);
  EXPECT_TRUE(once->finished);
  EXPECT_EQ(once->curFrame(), 3);
  EXPECT_EQ(shownIndices, (std::vector<int>{7}));
  EXPECT_EQ(finishes, (std::vector<std::string>{"once"}));

  anim().play("loop");
  auto loop = anim().curAnim();
  forget();
  loop->set_curFrame(10);
  EXPECT_EQ(loop->curFrame(), 10) << "a looped animation keeps the position";
  EXPECT_EQ(loop->curIndex(), 0) << "and shows index 0";
  EXPECT_FALSE(loop->finished);
}

TEST_F(Animation, NegativeStartFrameIsRandom) {
  makeSprite(8);
  anim().add("a", {0, 1, 2, 3, 4, 5}, 10);
  for (int seed : {1, 77, 4242, 99991}) {
    PxG::random->set_initialSeed(seed);
    PxRandom expected(seed);
    // Forced, because an unforced play() of the current animation would leave it where it stands.
    anim().play("a", true, false, -1);
    EXPECT_EQ(anim().curAnim()->curFrame(), expected.int_(0, 5)) << seed;
    EXPECT_EQ(PxG::random->internalSeed(), expected.internalSeed()) << "exactly one draw";
  }
}

TEST_F(Animation, FrameRateSetterKeepsTheTimer) {
  makeSprite(4);
  anim().add("a", {0, 1, 2, 3}, 10);
  anim().play("a");
  anim().update(0.05);
  auto a = anim().curAnim();
  // The delay halves to 1 / 20 = 0.05 s while the time already gathered stays, so the next step is
  // due at the slightest further time.
  EXPECT_EQ(a->set_frameRate(20), 20);
  EXPECT_DOUBLE_EQ(a->delay, 0.05);
  EXPECT_DOUBLE_EQ(a->_frameTimer, 0.05);
  a->set_frameRate(0);
  EXPECT_EQ(a->delay, 0);
  a->set_frameRate(NAN);
  EXPECT_EQ(a->delay, 0);
  forget();
  anim().play("a", true);
  EXPECT_EQ(finishes.size(), 2u) << "zero-rate play reports twice";
}

TEST_F(Animation, PrerotatedIndexFromAngle) {
  struct Case {
    double baked;
    double angle;
    int rotations;
    int index;
  };
  // Rotations are 360 / baked to the nearest whole number: 360 / 7 = 51.4 gives 51 and 360 / 720 =
  // 0.5 gives 1. The angle is brought into one turn, divided by the step and rounded, and a full
  // count wraps: -46 becomes 314, 314 / 90 = 3.49 gives 3, and 359.9 / 10 rounds to 36, which is
  // index 0.
  const std::vector<Case> cases = {
      {10, -5, 36, 0}, {10, 14, 36, 1}, {10, 15, 36, 2}, {10, 359.9, 36, 0}, {10, -360, 36, 0},
      {90, 720.5, 4, 0}, {90, 135, 4, 2}, {90, -46, 4, 3}, {720, 300, 1, 0}, {7, 180, 51, 26},
  };
  makeSprite(64);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.baked) + " / " + std::to_string(c.angle));
    PxPrerotatedAnimation p(&anim(), c.baked);
    EXPECT_EQ(p.name, "prerotated_animation");
    EXPECT_EQ(p.rotations, c.rotations);
    p.set_curIndex(-1);
    EXPECT_EQ(p.set_angle(c.angle), c.angle);
    EXPECT_EQ(p.curIndex(), c.index);
    EXPECT_EQ(anim().frameIndex(), c.index) << "shown through the controller";
  }
}

TEST_F(Animation, PrerotatedRefusesWhatItCannotTurn) {
  makeSprite(4);
  PxPrerotatedAnimation p(&anim(), 90);
  p.set_angle(90);
  // EXPECT_THROW checks only the type, so the inner try checks the message and rethrows; without
  // the rethrow the outer check would see no exception.
  EXPECT_THROW(
      {
        try {
          p.set_angle(NAN);
        } catch (const std::invalid_argument& e) {
          EXPECT_STREQ(e.what(), "angle must not be NaN");
          throw;
        }
      },
      std::invalid_argument);
  EXPECT_THROW(p.set_angle(INFINITY), std::invalid_argument);
  EXPECT_EQ(p.angle(), 90) << "nothing changed";
  EXPECT_EQ(p.curIndex(), 1);

  // None of these gives a usable count: 360 / 721 = 0.499 rounds to 0, and 360 / 1e-300 is beyond
  // any int. Construction still succeeds, and only turning throws.
  for (double baked : {0.0, -10.0, 721.0, 1e-300, double(NAN)}) {
    PxPrerotatedAnimation none(&anim(), baked);
    EXPECT_EQ(none.rotations, 0) << baked;
    EXPECT_THROW(none.set_angle(10), std::logic_error) << baked;
  }
}

}  // namespace
}  // namespace pxe::test
