/*
 * Runs property and number tweens on a manager private to the test, moves time by hand and checks
 * the target after the steps. A ManagerScope is opened before any tween is made, because it
 * installs the global manager that the tweens join and that step() drives. Steps and durations are
 * sums of quarters, which doubles hold exactly, so results are compared with EXPECT_EQ.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TweenProbe.h"
#include "pxe/PxObject.h"
#include "pxe/tweens/PxTween.h"

namespace pxe::test {
namespace {

// Returns the text of the PxTweenError that action raises, or a marker when it returns normally.
// Exceptions of other types pass through and fail the test.
std::string errorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const PxTweenError& e) {
    return e.what();
  }
  return "(no error)";
}

TEST(VarTween, WritesThroughTheSetterAndEndsExactly) {
  ManagerScope s;
  auto probe = std::make_shared<TweenProbe>();
  PxTween::tween(probe, {{"alpha", 0}}, 1.0);
  std::vector<double> seen;
  for (int i = 0; i < 4; ++i) {
    // A quarter of the way from 1 to 0 is 1 - 0.25 = 0.75; the fourth step lands on exactly 0.
    s.step(0.25);
    seen.push_back(probe->alpha_);
  }
  EXPECT_EQ(seen, (std::vector<double>{0.75, 0.5, 0.25, 0}));
  EXPECT_EQ(probe->writes, 4);
  EXPECT_TRUE(s.manager->tweens().empty());

  // Objects go through their position setter too.
  auto obj = std::make_shared<PxObject>(10, 0);
  PxTween::tween(obj, {{"x", 20}, {"y", -4}}, 0.5);
  // Half of the duration: x is 10 + 10 * 0.5 = 15 and y is 0 - 4 * 0.5 = -2.
  s.step(0.25);
  EXPECT_EQ(obj->x(), 15);
  EXPECT_EQ(obj->y(), -2);
}

TEST(VarTween, StartValuesAreReadAfterTheDelay) {
  ManagerScope s;
  auto probe = std::make_shared<TweenProbe>();
  PxTween::tween(probe, {{"alpha", 0}}, 1.0, {.startDelay = 0.5});
  s.step(0.25);
  // Written to the field itself, so the counters of the accessors stay at 0.
  probe->alpha_ = 0.5;  // changed during the delay: the tween starts from here
  s.step(0.25);  // crosses the delay: nothing read or written yet
  EXPECT_EQ(probe->writes, 0);
  EXPECT_EQ(probe->reads, 0);
  // Half of the duration from the changed start: 0.5 + (0 - 0.5) * 0.5 = 0.25.
  s.step(0.5);
  EXPECT_EQ(probe->alpha_, 0.25);
}

TEST(VarTween, RunInsideTheUpdateThatCrossesTheDelayTouchesNothing) {
  ManagerScope s;
  auto probe = std::make_shared<TweenProbe>();
  int completes = 0;
  PxTween::tween(probe, {{"alpha", 0}}, 0.25, {.onComplete = [&](PxTween&) { ++completes; }, .startDelay = 0.5});
  // One step of 1.0 passes both the delay and the end at 0.75, so the tween completes without an
  // update that reads its start value.
  s.step(1.0);
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(probe->reads, 0);
  EXPECT_EQ(probe->writes, 0);
  EXPECT_EQ(probe->alpha_, 1);
}

TEST(VarTween, DottedPathsAreResolvedWhenTheTweenIsMade) {
  ManagerScope s;
  auto probe = std::make_shared<TweenProbe>();
  auto original = probe->scale;
  // The path is bound to the point held now. Replacing the member afterwards leaves the tween on
  // the old point, halfway from 1 to 3.
  PxTween::tween(probe, {{"scale.x", 3}}, 1.0);
  probe->scale = PxPoint::get(1, 1);
  s.step(0.5);
  EXPECT_EQ(original->x(), 2);
  EXPECT_EQ(probe->scale->x(), 1);
}

TEST(VarTween, ErrorTexts) {
  ManagerScope s;
  auto probe = std::make_shared<TweenProbe>();

  // Raised by the call itself; the tween is never listed.
  EXPECT_EQ(errorOf([&] { PxTween::tween(probe, kit::Value("alpha"), 1.0); }),
            "Unsupported properties container - use an object containing key/value pairs.");
  EXPECT_EQ(errorOf([&] { PxTween::tween(probe, {{"missing.x", 1}}, 1.0); }),
            "The object does not have the property \"missing\" in \"missing.x\"");
  EXPECT_EQ(errorOf([&] { PxTween::tween(probe, {{"label.size", 1}}, 1.0); }),
            "The object does not have the property \"label\" in \"label.size\"");
  EXPECT_TRUE(s.manager->tweens().empty());

  // Raised by the first update after the delay, from the manager's pass.
  struct Case {
    const char* field;
    const char* text;
  };
  const Case late[] = {
      {"nope", "The object does not have the property \"nope\""},
      {"label", "The property \"label\" is not numeric."},
      {"broken", "The property \"broken\" is not numeric."},
  };
  for (const Case& c : late) {
    auto t = PxTween::tween(probe, {{c.field, 1}}, 1.0, {.startDelay = 0.5});
    // Two quarter steps use up the delay without looking at the property; the third is the first
    // to read it and raises the error.
    EXPECT_EQ(errorOf([&] { s.step(0.25, 2); }), "(no error)") << c.field;
    EXPECT_EQ(errorOf([&] { s.step(0.25); }), c.text);
    // The broken tween has left its manager: later frames run on.
    EXPECT_FALSE(s.lists(t.get()));
    EXPECT_EQ(errorOf([&] { s.step(0.25); }), "(no error)");
  }
}

TEST(VarTween, EmptyValuesRunAsAPlainTimer) {
  ManagerScope s;
  auto probe = std::make_shared<TweenProbe>();
  int completes = 0;
  PxTween::tween(probe, std::vector<PxTweenValues::Entry>{}, 0.5, {.onComplete = [&](PxTween&) { ++completes; }});
  // With nothing to write, time still runs: two quarter steps reach 0.5 and complete it once.
  s.step(0.25, 2);
  EXPECT_EQ(completes, 1);
}

TEST(VarTween, DynamicValuesRecord) {
  ManagerScope s;
  auto probe = std::make_shared<TweenProbe>();
  kit::Value values = kit::Value::map();
  values.set("alpha", 0.0);
  values.set("angle", 90);
  auto t = PxTween::tween(probe, values, 1.0);
  s.step(0.5);
  EXPECT_EQ(probe->alpha_, 0.5);
  EXPECT_EQ(probe->angle, 45);
  EXPECT_TRUE(t->isTweenOf(probe.get()));
  EXPECT_TRUE(t->isTweenOf(probe.get(), "angle"));
  // The object matches, but label is not among the tweened names.
  EXPECT_FALSE(t->isTweenOf(probe.get(), "label"));
}

TEST(NumTween, HandsTheValueToItsCallbackUntilCancelled) {
  ManagerScope s;
  std::vector<double> values;
  auto t = PxTween::num(0, 10, 2.0, {}, [&](double v) { values.push_back(v); });
  // One second of two gives 10 * 0.5 = 5.
  s.step(0.5, 2);
  EXPECT_EQ(values.back(), 5);
  s.step(1.0);
  EXPECT_EQ(values.back(), 10);
  // One call for each of the three updates, the last of which brings the end value.
  EXPECT_EQ(values.size(), 3u);

  values.clear();
  auto u = PxTween::num(0, 10, 2.0, {}, [&](double v) { values.push_back(v); });
  s.step(0.5);
  u->cancel();
  // Four more steps would pass the end; the list keeps just 10 * 0.25 = 2.5 from before the
  // cancel.
  s.step(0.5, 4);
  EXPECT_EQ(values, (std::vector<double>{2.5}));
}

}  // namespace
}  // namespace pxe::test
