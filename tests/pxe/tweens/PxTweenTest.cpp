/*
 * Follows tweens through their life: start, delays, completion, looping, reversal, restart,
 * chaining and cancelling. The tests make number tweens under a ManagerScope, advance them with
 * fixed steps, and compare the recorded callbacks and values with exact lists. The type bits
 * decide what happens at the end of a run: a one-shot is removed and destroyed, a persistent tween
 * stays listed but idle, and looping or ping-pong tweens go again. The first two tests need no
 * manager, because they only read back what the constructor stored.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "TweenProbe.h"
#include "pxe/tweens/PxTween.h"

namespace pxe::test {
namespace {

// Every life-cycle test drives a number tween by hand in steps that are exact
// in binary, so times and values compare exactly.
struct Recorder {
  std::vector<std::string> log;
  std::vector<double> values;
  // Overwrites onStart and onComplete in the given options and leaves the rest as passed, so tests
  // may add onUpdate afterwards. The callbacks hold a pointer to this recorder, which therefore
  // has to be alive whenever they fire.
  TweenOptions options(TweenOptions o = {}) {
    o.onStart = [this](PxTween&) { log.push_back("start"); };
    // The run counter is raised before the callback, so the first completion is logged as
    // "complete1".
    o.onComplete = [this](PxTween& t) { log.push_back("complete" + std::to_string(t.executions)); };
    return o;
  }
  PxNumTweenFunction sink() {
    return [this](double v) { values.push_back(v); };
  }
};

TEST(PxTween, TypeSetterTable) {
  struct Case {
    int32_t given, stored;
    bool backward;
  };
  // Type 0 falls back to one-shot. A bare 16 gains bit 1 and becomes 17, while 20 and 24 already
  // carry another mode beside the backward bit and stay as given.
  const Case cases[] = {
      {0, TweenType::ONESHOT, false},  {16, 17, true},  {1, 1, false},  {2, 2, false},
      {4, 4, false},                   {8, 8, false},   {20, 20, true}, {24, 24, true},
  };
  for (const Case& c : cases) {
    PxTween t({.type = c.given});
    EXPECT_EQ(t.type(), c.stored) << c.given;
    EXPECT_EQ(t.backward, c.backward) << c.given;
  }
  EXPECT_EQ(PxTween().type(), TweenType::ONESHOT);
  EXPECT_EQ(PxTween::PINGPONG, 4);
}

TEST(PxTween, NegativeDelaysCountAsTheirMagnitude) {
  PxTween t({.startDelay = -0.5, .loopDelay = -2});
  EXPECT_EQ(t.startDelay(), 0.5);
  EXPECT_EQ(t.loopDelay(), 2);
}

TEST(PxTween, OneShotRunWithStartDelay) {
  ManagerScope s;
  Recorder r;
  TweenOptions o = r.options({.startDelay = 0.5});
  // to_string writes six decimals, so four characters are kept: 0.250000 becomes "0.25".
  o.onUpdate = [&](PxTween& t) { r.log.push_back("update " + std::to_string(t.scale).substr(0, 4)); };
  auto t = PxTween::num(0, 10, 1.0, o, r.sink());
  EXPECT_TRUE(t->active());
  // Six steps make 1.5 seconds, the 0.5 delay plus the 1.0 run. The first step ends inside the
  // delay and logs nothing, though the value callback still gets 0.
  s.step(0.25, 6);
  // The update that lands exactly on the delay updates but does not start the
  // run; the update that reaches the end fires no onUpdate.
  EXPECT_EQ(r.log, (std::vector<std::string>{"update 0.00", "start", "update 0.25", "update 0.50", "update 0.75",
                                             "complete1"}));
  // The callback also runs during the delay, with the start value.
  EXPECT_EQ(r.values, (std::vector<double>{0, 0, 2.5, 5, 7.5, 10}));
  EXPECT_FALSE(t->active());
  EXPECT_FALSE(s.lists(t.get()));
  EXPECT_FALSE(t->onComplete);  // destroyed
}

TEST(PxTween, ZeroDurationNeverRunsButStaysListed) {
  ManagerScope s;
  Recorder r;
  auto t = PxTween::num(0, 1, 0, r.options(), r.sink());
  // Ten steps show that the tween is not completed at once either: it stays idle, with no callback
  // and no run counted.
  s.step(0.5, 10);
  EXPECT_FALSE(t->active());
  EXPECT_TRUE(s.lists(t.get()));
  EXPECT_TRUE(r.log.empty());
  EXPECT_TRUE(r.values.empty());
  EXPECT_EQ(t->executions, 0);
}

TEST(PxTween, OvershootEndsExactlyWhateverTheEase) {
  ManagerScope s;
  int updates = 0;
  std::vector<double> values;
  auto t = PxTween::num(0, 1, 1.0, {.onUpdate = [&](PxTween&) { ++updates; }, .ease = PxEase::circOut},
                        [&](double v) { values.push_back(v); });
  // Halfway through, circOut(0.5) is the square root of 0.75. The next step takes the time to 3.5,
  // far past the end.
  s.step(0.5);
  s.step(3.0);  // circOut(3.5) is NaN; the end replaces it
  ASSERT_EQ(values.size(), 2u);
  EXPECT_DOUBLE_EQ(values[0], std::sqrt(0.75));
  EXPECT_EQ(values[1], 1.0);
  EXPECT_EQ(updates, 1);
}

TEST(PxTween, LoopingWaitsTheLoopDelayBeforeLaterRuns) {
  ManagerScope s;
  Recorder r;
  auto t = PxTween::num(0, 1, 1.0, r.options({.type = TweenType::LOOPING, .startDelay = 0.25, .loopDelay = 0.5}));
  std::vector<std::string> byStep;
  for (int i = 1; i <= 11; ++i) {
    size_t before = r.log.size();
    s.step(0.25);
    // Tags each new entry with the step that produced it, so the expected list checks timing as
    // well as order.
    for (size_t k = before; k < r.log.size(); ++k) byStep.push_back(std::to_string(i) + ":" + r.log[k]);
  }
  // Run 1 starts after 0.25 s and ends at 1.25 s; run 2 waits 0.5 s (the
  // overshoot is not carried) and so starts on step 8.
  EXPECT_EQ(byStep, (std::vector<std::string>{"2:start", "5:complete1", "8:start", "11:complete2"}));
  EXPECT_TRUE(t->active());
  EXPECT_TRUE(s.lists(t.get()));
}

TEST(PxTween, PingPongAlternatesDirection) {
  ManagerScope s;
  Recorder r;
  auto t = PxTween::num(0, 10, 1.0, {.type = TweenType::PINGPONG}, r.sink());
  // Two steps make one run, and the direction flips as it completes. The flag therefore already
  // describes the next run.
  s.step(0.5, 2);
  EXPECT_TRUE(t->backward);
  s.step(0.5, 2);
  EXPECT_FALSE(t->backward);
  s.step(0.5, 2);
  EXPECT_EQ(r.values, (std::vector<double>{5, 10, 5, 0, 5, 10}));
  // Each leg counts as an execution, not each round trip.
  EXPECT_EQ(t->executions, 3);
}

TEST(PxTween, BackwardAloneIsPersistentAndRunsFromOneToZero) {
  ManagerScope s;
  Recorder r;
  auto t = PxTween::num(0, 10, 1.0, {.type = TweenType::BACKWARD}, r.sink());
  EXPECT_EQ(t->type(), 17);
  // The run is over after two steps. The third adds no value, which shows that the tween has
  // stopped although it is still listed.
  s.step(0.5, 3);
  EXPECT_EQ(r.values, (std::vector<double>{5, 0}));
  EXPECT_TRUE(s.lists(t.get()));
  EXPECT_TRUE(t->finished);
}

TEST(PxTween, PersistentTweenStaysAndRunsAgainOnStart) {
  ManagerScope s;
  Recorder r;
  auto t = PxTween::num(0, 1, 0.5, r.options({.type = TweenType::PERSIST}));
  // The run takes two steps, and the other two must leave the finished tween idle.
  s.step(0.25, 4);
  EXPECT_EQ(r.log, (std::vector<std::string>{"start", "complete1"}));
  EXPECT_FALSE(t->active());
  EXPECT_TRUE(t->finished);
  EXPECT_TRUE(s.lists(t.get()));
  // A restart begins a new run from time 0 but keeps the execution count, so the next completion
  // is number 2.
  t->start();
  s.step(0.25, 2);
  EXPECT_EQ(r.log, (std::vector<std::string>{"start", "complete1", "start", "complete2"}));
  EXPECT_EQ(t->executions, 2);
}

TEST(PxTween, LoopingTweenDeactivatedOnCompleteWaitsForReactivation) {
  ManagerScope s;
  std::vector<double> values;
  auto t = PxTween::num(0, 1, 0.5,
                        {.type = TweenType::LOOPING,
                         .onComplete = [](PxTween& tw) {
                           // Switching the tween off inside its own completion callback must hold,
                           // and the loop must not turn it back on. Of the five steps below, the
                           // last three therefore give no values.
                           if (tw.executions == 1) tw.set_active(false);
                         }},
                        [&](double v) { values.push_back(v); });
  s.step(0.25, 5);
  EXPECT_EQ(values, (std::vector<double>{0.5, 1}));
  EXPECT_FALSE(t->active());
  t->set_active(true);  // restarts from time 0
  s.step(0.25);
  EXPECT_EQ(values, (std::vector<double>{0.5, 1, 0.5}));
}

TEST(PxTween, MixedTypeBitsLoopInsteadOfCompletingEveryFrame) {
  ManagerScope s;
  int completes = 0;
  PxTween::num(0, 1, 0.5, {.type = TweenType::PERSIST | TweenType::LOOPING, .onComplete = [&](PxTween&) {
                             ++completes;
                           }});
  // Six steps make 1.5 seconds, which is three runs of 0.5. Completing on each step after the
  // first run would give a higher count.
  s.step(0.25, 6);
  EXPECT_EQ(completes, 3);
}

TEST(PxTween, ChainStartsEachTweenWhenThePreviousEnds) {
  ManagerScope s;
  std::vector<std::string> log;
  // The name is captured by value because the inner callback outlives this call, while the log is
  // shared by reference.
  auto logger = [&](const char* name) { return TweenOptions{.onComplete = [&log, name](PxTween&) { log.push_back(name); }}; };
  auto a = s.manager->num(0, 1, 0.5, logger("a"));
  // Builds a tween that knows the manager but is not yet in its list. It is switched off so that
  // being active later can only be the chain's doing.
  auto idle = [&](const char* name) {
    auto t = std::make_shared<NumTween>(logger(name), s.manager);
    t->tween(0, 1, 0.5);
    t->set_active(false);
    return t;
  };
  auto b = idle("b");
  auto c = idle("c");
  a->setChain({b, c});
  EXPECT_FALSE(s.lists(b.get()));

  // Each link needs two steps of its own. The end of one tween lists and activates the next, which
  // gets its first update in the following step.
  s.step(0.25, 2);
  EXPECT_EQ(log, (std::vector<std::string>{"a"}));
  EXPECT_TRUE(b->active());
  EXPECT_TRUE(s.lists(b.get()));
  EXPECT_FALSE(s.lists(c.get()));
  s.step(0.25, 2);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(s.lists(c.get()));
  s.step(0.25, 2);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_TRUE(s.manager->tweens().empty());
}

TEST(PxTween, CancelStartsTheChainWithoutCompleting) {
  ManagerScope s;
  int completes = 0;
  auto a = s.manager->num(0, 1, 1, {.onComplete = [&](PxTween&) { ++completes; }});
  auto b = std::make_shared<NumTween>(TweenOptions{}, s.manager);
  b->tween(0, 1, 1);
  b->set_active(false);
  a->setChain({b});
  // Cancelling hands over to the chain at once, with no step needed, but does not count as a
  // completion.
  a->cancel();
  EXPECT_EQ(completes, 0);
  EXPECT_FALSE(s.lists(a.get()));
  EXPECT_TRUE(s.lists(b.get()));
  EXPECT_TRUE(b->active());
}

TEST(PxTween, CallbacksMayCancelTheirOwnTween) {
  ManagerScope s;
  int calls = 0;
  // Within an update, onUpdate comes before the number callback, so a cancel there takes effect
  // before the first value is delivered. The later steps check that nothing more arrives.
  auto t = PxTween::num(0, 1, 1, {.onUpdate = [&](PxTween& tw) { tw.cancel(); }}, [&](double) { ++calls; });
  s.step(0.25, 3);
  EXPECT_EQ(calls, 0);  // the cancel cleared the number callback before it ran
  EXPECT_FALSE(s.lists(t.get()));
}

TEST(PxTween, EntryPointsNeedAManager) {
  // No ManagerScope here: num() relies on the global manager, and clearing it is what brings out
  // the error.
  PxTween::globalManager = nullptr;
  EXPECT_THROW(PxTween::num(0, 1), PxTweenError);
}

}  // namespace
}  // namespace pxe::test
