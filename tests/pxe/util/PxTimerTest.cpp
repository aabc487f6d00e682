#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "pxe/GameHarness.h"
#include "pxe/tweens/PxTween.h"
#include "pxe/util/PxTimer.h"

namespace pxe::test {
namespace {

// A manager of the test's own, also installed as the global one.
struct TimerScope {
  std::shared_ptr<PxTimerManager> manager = std::make_shared<PxTimerManager>();
  TimerScope() { PxTimer::globalManager = manager; }
  ~TimerScope() {
    manager->clear();
    PxTimer::globalManager = nullptr;
  }
  void step(double elapsed, int times = 1) {
    for (int i = 0; i < times; ++i) manager->update(elapsed);
  }
  std::shared_ptr<PxTimer> timer() { return std::make_shared<PxTimer>(); }
};

TEST(PxTimer, StartDefaultsAndMagnitudes) {
  TimerScope s;
  int calls = 0;
  auto t = s.timer()->start();
  EXPECT_EQ(t->time, 1.0);
  EXPECT_EQ(t->loops, 1);
  auto u = s.timer()->start(-2, [&](PxTimer&) { ++calls; }, -3);
  EXPECT_EQ(u->time, 2);
  EXPECT_EQ(u->loops, 3);
  // The one count whose magnitude does not fit runs as long as any can.
  auto longest = s.timer()->start(1, [](PxTimer&) {}, INT32_MIN);
  EXPECT_EQ(longest->loops, INT32_MAX);
  auto next = s.timer()->start(1, [](PxTimer&) {}, -INT32_MAX);
  EXPECT_EQ(next->loops, INT32_MAX);
  longest->cancel();
  next->cancel();
  s.step(0.5, 12);
  EXPECT_EQ(calls, 3);
  EXPECT_TRUE(u->finished);
  EXPECT_FALSE(u->active);
  EXPECT_TRUE(s.manager->timers().empty());
}

TEST(PxTimer, OneCallbackPerUpdateHoweverManyLoops) {
  TimerScope s;
  std::vector<int> counters;
  auto t = s.timer()->start(0.4, [&](PxTimer& tm) { counters.push_back(tm._loopsCounter); }, 0);
  s.step(1.0);  // 2.5 loops
  EXPECT_EQ(counters, (std::vector<int>{2}));
  EXPECT_NEAR(t->_timeCounter, 0.2, 1e-12);
  s.step(0.25);
  EXPECT_EQ(counters, (std::vector<int>{2, 3}));
  EXPECT_FALSE(t->finished);  // loops 0 runs until cancelled
}

TEST(PxTimer, ZeroLengthLoops) {
  TimerScope s;
  std::vector<std::string> log;
  auto t = s.timer()->start(0, [&](PxTimer& tm) {
    log.push_back(std::to_string(tm._loopsCounter) + (tm.active ? " active" : " cancelled"));
  }, 3);
  s.step(0.01);
  // All three loops in the first update, one callback, after the cancel.
  EXPECT_EQ(log, (std::vector<std::string>{"3 cancelled"}));

  // Endless zero-length loops must not hang: one loop per update.
  int calls = 0;
  auto endless = s.timer()->start(0, [&](PxTimer&) { ++calls; }, 0);
  s.step(0.01, 5);
  EXPECT_EQ(calls, 5);
  EXPECT_EQ(endless->_loopsCounter, 5);
}

TEST(PxTimer, EveryTimerAdvancesBeforeAnyCallback) {
  TimerScope s;
  std::vector<std::string> log;
  std::shared_ptr<PxTimer> a, b, c;
  a = s.timer()->start(0.5, [&](PxTimer&) {
    log.push_back("a sees b at " + std::to_string(b->_loopsCounter));
    b->cancel();  // b completed in this update too: its callback still comes
    c = std::make_shared<PxTimer>()->start(0.25, [&](PxTimer&) { log.push_back("c"); });
  });
  b = s.timer()->start(0.5, [&](PxTimer&) { log.push_back("b"); });
  s.step(0.5);
  EXPECT_EQ(log, (std::vector<std::string>{"a sees b at 1", "b"}));
  // The timer made in a callback first counts in the next update.
  EXPECT_EQ(c->_timeCounter, 0);
  s.step(0.25);
  EXPECT_EQ(log.back(), "c");
}

TEST(PxTimer, RestartFromTheLastCallback) {
  TimerScope s;
  int calls = 0;
  auto t = s.timer();
  t->start(0.5, [&](PxTimer& tm) {
    if (++calls < 3) tm.reset();
  });
  s.step(0.5, 6);
  EXPECT_EQ(calls, 3);
  EXPECT_TRUE(s.manager->timers().empty());
}

TEST(PxTimer, ResetKeepsCallbackAndLoops) {
  TimerScope s;
  int calls = 0;
  auto t = s.timer()->start(1.0, [&](PxTimer&) { ++calls; }, 2);
  s.step(0.75);
  t->reset(0.5);
  EXPECT_EQ(t->time, 0.5);
  EXPECT_EQ(t->loops, 2);
  EXPECT_EQ(t->_timeCounter, 0);
  s.step(0.5, 2);
  EXPECT_EQ(calls, 2);
  t->reset();  // finished and unlisted: reset lists it again with its own length
  EXPECT_EQ(s.manager->timers().size(), 1u);
  s.step(0.5, 2);
  EXPECT_EQ(calls, 4);
}

TEST(PxTimer, DestroyStopsCallbacksNotCounting) {
  TimerScope s;
  int calls = 0;
  auto t = s.timer()->start(0.5, [&](PxTimer&) { ++calls; }, 0);
  t->destroy();
  s.step(0.5, 3);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(t->_loopsCounter, 3);
}

TEST(PxTimer, PausedTimerKeepsItsCount) {
  TimerScope s;
  int calls = 0;
  auto t = s.timer()->start(1.0, [&](PxTimer&) { ++calls; });
  s.step(0.5);
  t->active = false;
  s.step(0.5, 10);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(t->_timeCounter, 0.5);
  t->active = true;
  s.step(0.5);
  EXPECT_EQ(calls, 1);
}

TEST(PxTimer, TimerWithoutManagerNeverCounts) {
  PxTimer::globalManager = nullptr;
  auto t = std::make_shared<PxTimer>()->start(0.1);
  EXPECT_TRUE(t->active);
  EXPECT_FALSE(t->_inManager);
}

TEST(PxTimer, StateSwitchDropsTimersAndRestartedOnesFireAgain) {
  GameHarness h;
  h.frame(0);
  int calls = 0;
  auto survivor = std::make_shared<PxTimer>()->start(0.05, [&](PxTimer&) { ++calls; });
  PxG::switchState(std::make_shared<PxState>());
  for (int i = 0; i < 20; ++i) h.frame(9);
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(PxTimer::globalManager->timers().empty());
  // Started again in the new state, the same timer object fires.
  survivor->start(0.05, [&](PxTimer&) { ++calls; });
  for (int i = 0; i < 20; ++i) h.frame(9);
  EXPECT_EQ(calls, 1);
}

TEST(PxTimer, TimersCallBackBeforeTweensAdvance) {
  GameHarness h;
  h.frame(0);
  std::vector<std::string> log;
  std::shared_ptr<NumTween> tween;
  PxTween::num(0, 1, 10, {.onUpdate = [&](PxTween&) { log.push_back("tween"); }});
  std::make_shared<PxTimer>()->start(0.001, [&](PxTimer&) {
    log.push_back("timer");
    // A tween made by a timer runs in the very update that made it.
    tween = PxTween::num(0, 100, 1);
  });
  h.frame(9);
  EXPECT_EQ(log, (std::vector<std::string>{"timer", "tween"}));
  ASSERT_TRUE(tween);
  EXPECT_GT(tween->value, 0);
}

}  // namespace
}  // namespace pxe::test
