/*
 * Checks an effect that blinks an object's visibility on a timer and then leaves it shown or
 * hidden. A scope object installs its own timer manager as the global one, and the tests move time
 * on by updating it. They cover the loop count, the callbacks and the ways a flicker ends: run
 * out, stopped, restarted, timer cleared or object gone.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "pxe/PxG.h"
#include "pxe/PxObject.h"
#include "pxe/effects/PxFlicker.h"
#include "pxe/util/PxTimer.h"

namespace pxe::test {
namespace {

struct FlickerScope {
  std::shared_ptr<PxTimerManager> manager = std::make_shared<PxTimerManager>();
  std::shared_ptr<PxObject> obj = std::make_shared<PxObject>();
  // Has to happen before the first flicker(), whose timer joins the global manager.
  FlickerScope() { PxTimer::globalManager = manager; }
  // Stops a flicker the test left running while its manager is still in place, so nothing carries
  // over to the next test.
  ~FlickerScope() {
    PxFlicker::stopFlickering(obj);
    manager->clear();
    PxTimer::globalManager = nullptr;
  }
  // Steps until the object stops flickering (or the limit), counting toggles.
  int run(double step, int limit = 1000) {
    int toggles = 0;
    for (int i = 0; i < limit && PxFlicker::isFlickering(obj); ++i) {
      bool before = obj->visible();
      manager->update(step);
      if (obj->visible() != before) ++toggles;
    }
    return toggles;
  }
};

TEST(PxFlicker, DefaultsBlinkTwentyFiveTimesAndEndVisible) {
  FlickerScope s;
  int progress = 0, completions = 0;
  auto f = PxFlicker::flicker(s.obj, 1, 0.04, true, true, [&](PxFlicker&) { ++completions; },
                              [&](PxFlicker&) { ++progress; });
  // 1 / 0.04 = 25. An odd number of toggles from a visible start would end hidden, so the visible
  // end comes from endVisibility.
  EXPECT_EQ(f->timer->loops, 25);
  EXPECT_TRUE(PxFlicker::isFlickering(s.obj));
  s.run(0.04);
  EXPECT_EQ(progress, 25);
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(s.obj->visible());
  EXPECT_FALSE(PxFlicker::isFlickering(s.obj));
}

TEST(PxFlicker, LoopCountTruncates) {
  FlickerScope s;
  struct Case {
    double duration, interval;
    int loops;
  };
  // In doubles 0.3 / 0.1 is just under 3, hence 2 loops, and 0.05 / 0.1 = 0.5 gives 0.
  for (Case c : {Case{0.3, 0.1, 2}, Case{1, 0.25, 4}, Case{0.05, 0.1, 0}, Case{0, 0.1, 0}}) {
    auto f = PxFlicker::flicker(s.obj, c.duration, c.interval);
    EXPECT_EQ(f->timer->loops, c.loops) << c.duration << "/" << c.interval;
  }
}

TEST(PxFlicker, EndVisibilityWinsWhateverTheParity) {
  FlickerScope s;
  for (double duration : {0.3, 0.4}) {
    PxFlicker::flicker(s.obj, duration, 0.1, false);
    s.run(0.1);
    EXPECT_FALSE(s.obj->visible()) << duration;
    // Shown again so that the next round starts visible and has to hide the object itself.
    s.obj->set_visible(true);
  }
}

TEST(PxFlicker, ShortDurationBlinksUntilStopped) {
  FlickerScope s;
  int completions = 0;
  // 0.05 / 0.1 truncates to 0 loops, which means no end: the run stops at its limit of 50, with a
  // toggle in each update.
  PxFlicker::flicker(s.obj, 0.05, 0.1, false, true, [&](PxFlicker&) { ++completions; });
  EXPECT_EQ(s.run(0.1, 50), 50);
  EXPECT_TRUE(PxFlicker::isFlickering(s.obj));
  s.obj->set_visible(false);
  PxFlicker::stopFlickering(s.obj);
  EXPECT_TRUE(s.obj->visible());  // stop shows the object, not endVisibility
  EXPECT_EQ(completions, 0);
  PxFlicker::stopFlickering(s.obj);  // not flickering: nothing happens
}

TEST(PxFlicker, RestartOrKeepTheRunningFlicker) {
  FlickerScope s;
  auto first = PxFlicker::flicker(s.obj, 1, 0.1);
  s.manager->update(0.1);
  EXPECT_FALSE(s.obj->visible());
  // The final false returns the running flicker and ignores the new duration and interval.
  auto kept = PxFlicker::flicker(s.obj, 5, 0.5, true, false);
  EXPECT_EQ(kept, first);
  EXPECT_EQ(kept->interval, 0.1);
  auto fresh = PxFlicker::flicker(s.obj, 5, 0.5);
  EXPECT_TRUE(s.obj->visible());  // the old one was stopped
  EXPECT_EQ(fresh->interval, 0.5);
  EXPECT_EQ(s.manager->timers().size(), 1u);
}

TEST(PxFlicker, ZeroIntervalTakesTheFrameTimeAndNeverHangs) {
  FlickerScope s;
  PxG::elapsed = 0.02;
  auto f = PxFlicker::flicker(s.obj, 0.1, 0);
  EXPECT_EQ(f->interval, 0.02);
  PxFlicker::stopFlickering(s.obj);
  // With no frame time either, the interval must still come out positive, as 0.1 / 0 gives no
  // finite loop count.
  PxG::elapsed = 0;
  f = PxFlicker::flicker(s.obj, 0.1, 0);
  EXPECT_GT(f->interval, 0);
  EXPECT_GT(s.run(f->interval), 0);
  EXPECT_FALSE(PxFlicker::isFlickering(s.obj));
}

TEST(PxFlicker, OneTogglePerUpdateAndTheEndStillComes) {
  FlickerScope s;
  int completions = 0;
  // Four loops: the second update brings the time to 0.5 s, past the fourth at 0.4 s.
  PxFlicker::flicker(s.obj, 0.4, 0.1, true, true, [&](PxFlicker&) { ++completions; });
  s.manager->update(0.25);  // two intervals: one toggle
  EXPECT_FALSE(s.obj->visible());
  s.manager->update(0.25);  // the last loop is reached
  EXPECT_TRUE(s.obj->visible());
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(PxFlicker::isFlickering(s.obj));
}

TEST(PxFlicker, CompletionThatStartsANewFlickerKeepsIt) {
  FlickerScope s;
  int rounds = 0;
  // Captures itself by reference, so it must outlive the flickers it starts. Rounds 1 and 2 start
  // another from inside the completion; the ending flicker's clean-up must not stop that new one.
  std::function<void(PxFlicker&)> again = [&](PxFlicker&) {
    if (++rounds < 3) PxFlicker::flicker(s.obj, 0.2, 0.1, true, true, again);
  };
  PxFlicker::flicker(s.obj, 0.2, 0.1, true, true, again);
  s.run(0.1);
  EXPECT_EQ(rounds, 3);
  EXPECT_FALSE(PxFlicker::isFlickering(s.obj));
  EXPECT_TRUE(s.manager->timers().empty());
}

TEST(PxFlicker, FlickerDroppedByAStateSwitchCanBeStartedAgain) {
  FlickerScope s;
  PxFlicker::flicker(s.obj, 1, 0.1);
  s.manager->clear();  // what the state switch does
  EXPECT_FALSE(PxFlicker::isFlickering(s.obj));
  // Asks to keep a running flicker, but the cleared one no longer counts as running, so a new one
  // starts.
  auto f = PxFlicker::flicker(s.obj, 1, 0.1, true, false);
  s.manager->update(0.1);
  EXPECT_FALSE(s.obj->visible());
  EXPECT_TRUE(PxFlicker::isFlickering(s.obj));
}

TEST(PxFlicker, AFlickerNeverKeepsItsObjectAlive) {
  FlickerScope s;
  auto doomed = std::make_shared<PxObject>();
  std::weak_ptr<PxObject> watch = doomed;
  PxFlicker::flicker(doomed, 1, 0.1);
  // Drops the last strong pointer here; the object goes only if neither timer nor effect holds
  // another.
  doomed.reset();
  EXPECT_TRUE(watch.expired());
  s.manager->update(0.1);  // the timer finds nothing to blink and stops
  EXPECT_TRUE(s.manager->timers().empty());
}

}  // namespace
}  // namespace pxe::test
