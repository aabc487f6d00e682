/*
 * Checks the handshake by which a PxTransitionableState delays a state switch until its
 * out-transition has covered the screen, and how the next state is then revealed. States write
 * entries such as "B.create" to a shared log, and the fixture puts a numbered marker before every
 * frame, so a test can tell in which update something happened. A test sets aIn and aOut, calls
 * start(), then hooks onUpdate to request switches. Requests normally pass through switchTo, which
 * may hold them back, refuse them or let them through.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "TransitionTestSupport.h"
#include "pxe/addons/transition/Transition.h"
#include "pxe/addons/transition/TransitionEffect.h"
#include "pxe/system/frontEnds/SignalFrontEnd.h"

namespace pxe::test {
namespace {

// One game whose first state is A; frames of 10 ms run exactly one update
// each (variable time step), numbered from 1.
struct HandshakeTest : ::testing::Test {
  TransitionDefaultsGuard defaults;
  // States keep a pointer to this log, so it is declared ahead of the state and the game and is
  // destroyed after them.
  std::vector<std::string> log;
  std::shared_ptr<TransState> a;
  // Read when the game builds A, so they must be set before start().
  std::shared_ptr<TransitionData> aIn, aOut;
  std::unique_ptr<GameHarness> h;
  // Counts finished updates: during the first counted update it is still 0, which is what the
  // hooks test for.
  int updates = 0;

  // The order matters: A's creation and first update happen before the log is cleared and the
  // counter attached, so neither shows up in a test's numbers.
  void start() {
    h = std::make_unique<GameHarness>([this] {
      a = std::make_shared<TransState>(&log, "A", aIn, aOut);
      return a;
    });
    h->frame(0);  // creates and updates A once
    log.clear();
    PxG::fixedTimestep = false;
    PxG::signals->postUpdate.add([this] { ++updates; });
  }
  // One test calls this by hand between two games and the framework calls it again at the end, so
  // it must bear repeating and must restart the count.
  void TearDown() override {
    a.reset();
    h.reset();
    updates = 0;
  }
  void frame() {
    // Pushed before the frame runs, so whatever that update logs comes after its own number.
    log.push_back("-- " + std::to_string(updates + 1));
    h->frame(10);
  }
  // Runs frames until `done` (at most `limit` of them).
  void runUntil(const std::function<bool()>& done, int limit = 400) {
    // Reaching the limit does not fail the test, so callers check the outcome themselves
    // afterwards.
    for (int i = 0; i < limit && !done(); ++i) frame();
  }
  bool logged(const std::string& entry) const { return std::find(log.begin(), log.end(), entry) != log.end(); }
  // The update during which the entry was logged; -1 when never.
  int updateOf(const std::string& entry) const {
    // Finds the first occurrence only. The marker "-- 12" sets current to 12, and entries ahead of
    // any marker count as update 0.
    int current = 0;
    for (const auto& e : log) {
      if (e.rfind("-- ", 0) == 0) current = std::stoi(e.substr(3));
      if (e == entry) return current;
    }
    return -1;
  }
  std::shared_ptr<TransState> make(const std::string& name, std::shared_ptr<TransitionData> in = nullptr,
                                   std::shared_ptr<TransitionData> out = nullptr) {
    return std::make_shared<TransState>(&log, name, std::move(in), std::move(out));
  }
};

TEST_F(HandshakeTest, WithoutAnOutTransitionTheSwitchHappensAtTheNextUpdate) {
  // No record at all and a record of type "none" must behave alike.
  for (auto out : {std::shared_ptr<TransitionData>(), std::make_shared<TransitionData>("none")}) {
    log.clear();
    aOut = out;
    start();
    auto b = make("B");
    a->onUpdate = [&](TransState& s) {
      if (updates == 0) { EXPECT_TRUE(s.switchTo(b)); }
      if (updates == 0) PxG::switchState(b);
    };
    frame();
    frame();
    // Asked for in update 1, carried out at the start of update 2.
    EXPECT_EQ(updateOf("B.create"), 2);
    EXPECT_EQ(updateOf("A.destroy"), 2);
    EXPECT_EQ(a->subState, nullptr);
    TearDown();
  }
}

TEST_F(HandshakeTest, TheFirstTargetWinsAndTheSwitchFollowsTheEndOfTheCover) {
  aOut = fade(0.1);
  start();
  auto b = make("B");
  auto c = make("C");
  int finishedAt = -1;
  PxG::signals->postUpdate.add([&] {
    if (finishedAt < 0 && a && a->transOutFinished) finishedAt = updates;
  });
  a->onUpdate = [&](TransState& s) {
    // Later updates must not ask again, or they would blur which request was accepted.
    if (updates != 0) return;
    PxG::switchState(b);
    EXPECT_EQ(PxG::game->_requestedState, a) << "the first request is held back";
    EXPECT_TRUE(s._exiting);
    EXPECT_FALSE(s.switchTo(c)) << "a second request is refused";
    PxG::switchState(c);
  };
  frame();
  ASSERT_TRUE(std::dynamic_pointer_cast<Transition>(a->subState)) << "the cover opens after A's update";
  runUntil([&] { return logged("B.create") || logged("C.create"); });
  EXPECT_TRUE(logged("B.create"));
  EXPECT_FALSE(logged("C.create"));
  // A is not updated under its cover; the fade ran for its whole 0.1 s.
  EXPECT_EQ(std::count(log.begin(), log.end(), "A.update"), 1);
  // The cover opens after update 1 and needs ten updates of 10 ms, so it cannot end before update
  // 11.
  EXPECT_GE(finishedAt, 11);
  EXPECT_EQ(updateOf("B.create"), finishedAt + 1);
  EXPECT_EQ(updateOf("A.destroy"), finishedAt + 1);
}

TEST_F(HandshakeTest, AfterTheCoverEndedALaterRequestReplacesTheTarget) {
  aOut = fade(0.05);
  start();
  auto b = make("B");
  auto c = make("C");
  a->onUpdate = [&](TransState&) { PxG::switchState(b); };
  bool asked = false;
  PxG::signals->postUpdate.add([&] {
    // This hits the short gap between the end of the cover and the switch in the next update,
    // where switchTo accepts again and the newer target wins.
    if (!asked && a && a->transOutFinished) {
      asked = true;
      EXPECT_TRUE(a->switchTo(c));
      PxG::switchState(c);
    }
  });
  runUntil([&] { return logged("B.create") || logged("C.create"); });
  EXPECT_TRUE(logged("C.create"));
  EXPECT_FALSE(logged("B.create"));
}

TEST_F(HandshakeTest, TheNewStateIsRevealedThenUpdatesAgain) {
  aOut = fade(0.05);
  start();
  auto b = make("B", fade(0.1));
  a->onUpdate = [&](TransState&) { PxG::switchState(b); };
  runUntil([&] { return logged("B.create"); });
  const int created = updateOf("B.create");
  frame();
  auto cover = std::dynamic_pointer_cast<Transition>(b->subState);
  ASSERT_TRUE(cover) << "the in-transition opens after B's first update";
  EXPECT_EQ(updateOf("B.update"), created) << "B's first update runs before its cover opens";
  runUntil([&] { return !b->subState; });
  EXPECT_EQ(b->subState, nullptr);
  const int revealed = updates;
  // A reveal of 0.1 s takes at least ten updates of 10 ms.
  EXPECT_GE(revealed - created, 10);
  EXPECT_EQ(std::count(log.begin(), log.end(), "B.update"), 1) << "B waits under its cover";
  frame();
  EXPECT_EQ(std::count(log.begin(), log.end(), "B.update"), 2);
}

TEST_F(HandshakeTest, StatesTakeTheDefaultsInForceWhenBuilt) {
  start();
  // Built before the defaults are set, so it must stay without transitions even though they exist
  // when it is checked.
  auto before = make("B");
  PxTransitionableState::defaultTransIn = fade(1);
  PxTransitionableState::defaultTransOut = fade(0.5);
  auto after = make("C");
  auto own = std::make_shared<TransitionData>("none");
  auto mine = make("D", own, own);
  EXPECT_FALSE(before->hasTransIn());
  EXPECT_FALSE(before->hasTransOut());
  // The record itself is shared, not copied.
  EXPECT_EQ(after->transIn, PxTransitionableState::defaultTransIn);
  EXPECT_EQ(after->transOut, PxTransitionableState::defaultTransOut);
  EXPECT_EQ(mine->transIn, own);
  // A state's own "none" record overrides the defaults and still counts as having no transition.
  EXPECT_FALSE(mine->hasTransIn());
  EXPECT_FALSE(mine->hasTransOut());
}

TEST_F(HandshakeTest, SkipNextTransInShowsTheStateAtOnceAndClears) {
  start();
  auto b = make("B", fade(1));
  PxTransitionableState::skipNextTransIn = true;
  a->onUpdate = [&](TransState&) { PxG::switchState(b); };
  runUntil([&] { return logged("B.create"); });
  frame();
  EXPECT_EQ(b->subState, nullptr);
  EXPECT_FALSE(PxTransitionableState::skipNextTransIn);
  // One update on creation and one in the next frame: no cover holds B back, and the flag is used
  // up by this one state.
  EXPECT_EQ(std::count(log.begin(), log.end(), "B.update"), 2);
}

TEST_F(HandshakeTest, SkipNextTransOutRequestsTheSwitchInTheSameCall) {
  aOut = fade(1);
  start();
  auto b = make("B");
  PxTransitionableState::skipNextTransOut = true;
  a->onUpdate = [&](TransState& s) {
    if (updates != 0) return;
    PxG::switchState(b);
    // Compare the held request, where the game still had A as its requested state at this point.
    // Here the one second fade delays nothing.
    EXPECT_EQ(PxG::game->_requestedState, b);
    EXPECT_TRUE(s.transOutFinished);
    EXPECT_FALSE(PxTransitionableState::skipNextTransOut);
  };
  frame();
  EXPECT_TRUE(std::dynamic_pointer_cast<Transition>(a->subState)) << "the cover still opens";
  frame();
  EXPECT_EQ(updateOf("B.create"), 2);
}

TEST_F(HandshakeTest, ATypeWithoutAnEffectSwitchesWithoutOne) {
  aOut = std::make_shared<TransitionData>("spiral");
  start();
  auto b = make("B", std::make_shared<TransitionData>("spiral"));
  a->onUpdate = [&](TransState&) { PxG::switchState(b); };
  frame();
  frame();
  // The same timing as with no transition: an unknown type must not leave the switch waiting for a
  // cover that never ends.
  EXPECT_EQ(updateOf("B.create"), 2);
  frame();
  EXPECT_EQ(b->subState, nullptr);
  EXPECT_EQ(std::count(log.begin(), log.end(), "B.update"), 2);
}

TEST_F(HandshakeTest, TransitionOutOutsideASwitchCoversThenCallsBackAndUncovers) {
  aOut = fade(0.05);
  start();
  int calls = 0;
  frame();
  // Called between frames with no switch pending, so the callback is the only sign that the cover
  // is complete.
  a->transitionOut([&] { ++calls; });
  runUntil([&] { return calls > 0; });
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(a->transOutFinished);
  frame();
  EXPECT_EQ(a->subState, nullptr) << "not leaving, so the cover closes";
}

TEST_F(HandshakeTest, OneRecordServesStatesOneAfterAnother) {
  auto shared = fade(0.03);
  // Set before start(), because A picks up the defaults while being built.
  PxTransitionableState::defaultTransIn = shared;
  PxTransitionableState::defaultTransOut = shared;
  start();  // A was built with the defaults
  std::vector<std::shared_ptr<TransState>> chain{a};
  for (int i = 0; i < 3; ++i) chain.push_back(make("S" + std::to_string(i)));
  for (size_t i = 0; i + 1 < chain.size(); ++i) {
    auto next = chain[i + 1];
    // Captured by value, since the loop variable is gone by the time the hook runs.
    chain[i]->onUpdate = [next](TransState&) { PxG::switchState(next); };
  }
  runUntil([&] { return logged("S2.create"); });
  EXPECT_TRUE(logged("S2.create"));
  EXPECT_TRUE(shared->tweenOptions.onComplete) << "the record keeps the last run's onComplete";
  // Right after creation the last state has no cover yet, so a missing subState alone would stop
  // the loop too early. Requiring a later update lets the cover open first.
  runUntil([&] { return !chain.back()->subState && updateOf("S2.create") < updates; });
  EXPECT_EQ(chain.back()->subState, nullptr);
}

TEST(TransitionDataTest, DefaultsAndDestroy) {
  TransitionData d;
  EXPECT_EQ(d.type, "fade");
  EXPECT_EQ(d.color, 0xFFFFFFFFu);
  EXPECT_EQ(d.duration, 1.0);
  ASSERT_TRUE(d.direction);
  EXPECT_EQ(d.direction->x(), 0);
  EXPECT_EQ(d.direction->y(), 0);
  ASSERT_TRUE(d.region);
  EXPECT_EQ(d.region->width, PxG::width);
  EXPECT_EQ(d.region->height, PxG::height);
  EXPECT_FALSE(d.tileData);
  // Gives destroy() a callback to clear; otherwise the check after it would hold from the start.
  d.tweenOptions.onComplete = [](PxTween&) {};
  d.destroy();
  EXPECT_FALSE(d.tweenOptions.onComplete);
  EXPECT_FALSE(d.direction);
  EXPECT_FALSE(d.region);
}

}  // namespace
}  // namespace pxe::test
