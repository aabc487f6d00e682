/*
 * Checks how the tween manager runs a pass and how it drops tweens. A pass first advances the
 * listed tweens and then finishes those that reached their end, which decides what callbacks see
 * and when tweens made inside them get their first update. Cancelling by object or field and
 * switching state both remove tweens without firing onComplete. Most tests step a ManagerScope by
 * hand, while the state switch runs through the full game harness.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pxe/GameHarness.h"
#include "TweenProbe.h"
#include "pxe/PxObject.h"
#include "pxe/tweens/PxTween.h"

namespace pxe::test {
namespace {

TEST(PxTweenManager, EveryTweenAdvancesBeforeAnyFinishes) {
  ManagerScope s;
  std::vector<std::string> log;
  // Declared ahead of the first tween because that tween's callback captures it by reference. It
  // is filled in before any step runs.
  std::shared_ptr<NumTween> second;
  auto first = PxTween::num(0, 1, 0.5, {.onComplete = [&](PxTween&) {
                              log.push_back("first sees second at " + std::to_string(int(second->value)));
                            }});
  second = PxTween::num(0, 10, 0.5, {.onComplete = [&](PxTween&) { log.push_back("second"); }});
  s.step(0.5);
  // Both tweens end in the same step. Had each finished as soon as it advanced, the first callback
  // would have seen 0 instead of 10.
  EXPECT_EQ(log, (std::vector<std::string>{"first sees second at 10", "second"}));
}

TEST(PxTweenManager, TweensMadeDuringThePass) {
  ManagerScope s;
  int fromStartCalls = 0, fromCompleteCalls = 0;
  std::shared_ptr<NumTween> fromStart, fromComplete;
  PxTween::num(0, 1, 0.5, {.onStart = [&](PxTween&) {
                 fromStart = PxTween::num(0, 1, 1, {}, [&](double) { ++fromStartCalls; });
               }});
  PxTween::num(0, 1, 0.25, {.onComplete = [&](PxTween&) {
                 fromComplete = PxTween::num(0, 1, 1, {}, [&](double) { ++fromCompleteCalls; });
               }});
  // One step does both jobs: it starts the first tween and completes the second, whose duration is
  // 0.25.
  s.step(0.25);
  // Made by onStart during the walk: appended and updated in the same pass.
  EXPECT_EQ(fromStartCalls, 1);
  // Made by onComplete after the walk: first updated in the next pass.
  ASSERT_TRUE(fromComplete);
  EXPECT_EQ(fromCompleteCalls, 0);
  s.step(0.25);
  EXPECT_EQ(fromCompleteCalls, 1);
}

TEST(PxTweenManager, CancelTweensOfMatchesObjectsAndFieldsExactly) {
  ManagerScope s;
  auto obj = std::make_shared<PxObject>(0, 0, 10, 10);
  int completes = 0;
  // All four tweens count into the same variable, so a single check at the end proves that no
  // cancel reported a completion.
  TweenOptions counted{.onComplete = [&](PxTween&) { ++completes; }};
  auto tx = PxTween::tween(obj, {{"x", 10}}, 1, counted);
  auto tangle = PxTween::tween(obj, {{"angle", 90}}, 1, counted);
  auto motion = PxTween::linearMotion(obj, 0, 0, 5, 5, 1, true, counted);
  auto number = PxTween::num(0, 1, 1, counted);

  PxTween::cancelTweensOf(obj.get(), {"x"});
  EXPECT_FALSE(s.lists(tx.get()));
  EXPECT_FALSE(s.lists(motion.get()));  // a motion drives "x" and "y"
  EXPECT_TRUE(s.lists(tangle.get()));
  EXPECT_TRUE(s.lists(number.get()));

  // Without field names, whatever tween still drives the object is cancelled, here the one on
  // "angle".
  PxTween::cancelTweensOf(obj.get());
  EXPECT_FALSE(s.lists(tangle.get()));
  EXPECT_TRUE(s.lists(number.get()));  // number tweens belong to no object
  EXPECT_EQ(completes, 0);

  auto probe = std::make_shared<TweenProbe>();
  auto scaleX = PxTween::tween(probe, {{"scale.x", 2}}, 1);
  PxTween::cancelTweensOf(probe.get(), {"scale"});  // "scale" is not "scale.x"
  PxTween::cancelTweensOf(probe.get(), {"missing.x", "label.x"});  // unresolvable paths are skipped
  EXPECT_TRUE(s.lists(scaleX.get()));
  PxTween::cancelTweensOf(probe.get(), {"scale.x"});
  EXPECT_FALSE(s.lists(scaleX.get()));

  try {
    PxTween::cancelTweensOf(nullptr);
    FAIL() << "no error";
  } catch (const PxTweenError& e) {
    EXPECT_STREQ(e.what(), "Cannot cancel tween variables of an object that is null.");
  }
  // The error for a null object leaves the listed tweens alone.
  EXPECT_TRUE(s.lists(number.get()));
}

TEST(PxTweenManager, StateSwitchDropsEveryTweenWithoutCallbacks) {
  // The counters and the tween are declared before the harness, so they outlive it and stay valid
  // for the captured references during its teardown.
  int updates = 0, completes = 0;
  std::shared_ptr<NumTween> tween;
  GameHarness h;
  h.frame(0);
  tween = PxTween::num(0, 1, 1, {.onUpdate = [&](PxTween&) { ++updates; }, .onComplete = [&](PxTween&) {
                                   ++completes;
                                 }});
  h.frame(9);
  // One update before the switch proves that the tween was live, so the unchanged count afterwards
  // means it was dropped.
  EXPECT_EQ(updates, 1);
  PxG::switchState(std::make_shared<PxState>());
  for (int i = 0; i < 200; ++i) h.frame(9);
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(completes, 0);
  EXPECT_TRUE(PxTween::globalManager->tweens().empty());
  EXPECT_FALSE(tween->active());
  // An emptied callback shows that the tween was destroyed, not merely paused.
  EXPECT_FALSE(tween->onComplete);
}

}  // namespace
}  // namespace pxe::test
