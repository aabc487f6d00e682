/*
 * Checks when a state opens, updates, draws, closes and destroys its sub-state, by having both
 * write their calls into one shared log and comparing its order. Opening and closing are only
 * requests, which take effect when the parent resets its sub-state, either within a game frame or
 * by a direct call to resetSubState. Tests about timing step whole frames through the harness, and
 * those about the requests themselves call the reset directly. The log is cleared after the setup
 * steps so that just the calls of interest remain.
 */
#include <gtest/gtest.h>

#include "GameHarness.h"

namespace pxe::test {
namespace {

// Writes each step under its own name, so several sub-states can share a log. The log is borrowed
// and must outlive the sub-state, whose destroy still writes to it.
struct LogSubState : PxSubState {
  std::vector<std::string>* log;
  std::string name;
  std::function<void(LogSubState&)> onUpdate;
  LogSubState(std::vector<std::string>* l, std::string n, uint32_t color = 0) : PxSubState(color), log(l), name(n) {
    openCallback = [this] { log->push_back(name + ".open"); };
    closeCallback = [this] { log->push_back(name + ".close"); };
  }
  void create() override { log->push_back(name + ".create"); }
  void update(double e) override {
    // The entry and the hook come before the base update, so a close asked for in the hook is
    // already pending when the base runs.
    log->push_back(name + ".update");
    if (onUpdate) onUpdate(*this);
    PxSubState::update(e);
  }
  void draw() override {
    log->push_back(name + ".draw");
    PxSubState::draw();
  }
  void destroy() override {
    log->push_back(name + ".destroy");
    PxSubState::destroy();
  }
};

struct SubStateFixture : ::testing::Test {
  std::vector<std::string> log;
  std::shared_ptr<LogState> parent;
  std::unique_ptr<GameHarness> h;
  void SetUp() override {
    // The factory keeps a second handle to the state that the game runs, which lets tests reach
    // it. The first frame puts it in place, and its start-up entries are then dropped from the
    // log.
    h = std::make_unique<GameHarness>([this] {
      parent = std::make_shared<LogState>(&log, "P");
      return parent;
    });
    h->frame(0);
    log.clear();
  }
  void TearDown() override {
    // The test's handle goes before the game does. The log is a member of the fixture and is still
    // there for anything written while the harness shuts down.
    parent.reset();
    h.reset();
  }
};

TEST_F(SubStateFixture, OpenedDuringUpdateRunsInTheSameUpdateAndCloseWaitsAFrame) {
  auto sub = std::make_shared<LogSubState>(&log, "S");
  parent->subStateOpened().add([&](std::shared_ptr<PxSubState>) { log.push_back("opened"); });
  bool opened = false;
  parent->onUpdate = [&](LogState& p) {
    // The parent is updated again after the sub-state closes; without this guard it would open it
    // a second time in the last frame.
    if (!opened) {
      opened = true;
      p.openSubState(sub);
    }
  };
  int subUpdates = 0;
  sub->onUpdate = [&](LogSubState& s) {
    // The first sub-state update falls in the frame that opens it, so the second one is in the
    // next frame.
    if (++subUpdates == 2) s.close();
  };
  h->frame(9);
  EXPECT_EQ(log, (std::vector<std::string>{"P.update", "S.create", "S.open", "opened", "S.update", "S.draw"}));
  log.clear();
  h->frame(9);  // the sub-state closes itself during its update; still drawn this frame
  EXPECT_EQ(log, (std::vector<std::string>{"S.update", "S.draw"}));
  log.clear();
  h->frame(9);  // parent not updated; the sub-state closes and is destroyed; nothing else updates
  EXPECT_EQ(log, (std::vector<std::string>{"S.close", "S.destroy"}));
  log.clear();
  h->frame(9);
  EXPECT_EQ(log, (std::vector<std::string>{"P.update"}));
}

TEST_F(SubStateFixture, PersistentUpdateKeepsTheParentRunningFirst) {
  parent->persistentUpdate = true;
  auto sub = std::make_shared<LogSubState>(&log, "S");
  parent->openSubState(sub);
  // This frame carries out the opening, and its entries are thrown away.
  h->frame(9);
  log.clear();
  h->frame(9);
  EXPECT_EQ(log, (std::vector<std::string>{"P.update", "S.update", "S.draw"}));
}

TEST_F(SubStateFixture, OpenAndCloseInOneUpdateOpenEitherWay) {
  auto first = std::make_shared<LogSubState>(&log, "A");
  parent->openSubState(first);
  h->frame(9);
  // An open request wins over a close request, whichever came first. The first round replaces A by
  // B and the second B by C, which is why A and B are both destroyed.
  for (bool closeFirst : {false, true}) {
    auto next = std::make_shared<LogSubState>(&log, closeFirst ? "C" : "B");
    if (closeFirst) {
      parent->closeSubState();
      parent->openSubState(next);
    } else {
      parent->openSubState(next);
      parent->closeSubState();
    }
    // Carries out the pending request at once, without stepping a frame.
    parent->resetSubState();
    EXPECT_EQ(parent->subState, next);
  }
  EXPECT_NE(std::find(log.begin(), log.end(), "A.destroy"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "B.destroy"), log.end());
}

TEST_F(SubStateFixture, KeptSubStateIsCreatedOnceAndCallbacksRunEachTime) {
  parent->destroySubStates = false;
  auto sub = std::make_shared<LogSubState>(&log, "S");
  for (int i = 0; i < 2; ++i) {
    parent->openSubState(sub);
    parent->resetSubState();
    parent->closeSubState();
    parent->resetSubState();
  }
  // With destroySubStates off the closed sub-state stays usable: there is no destroy entry, and
  // the second opening skips create.
  EXPECT_EQ(log, (std::vector<std::string>{"S.create", "S.open", "S.close", "S.open", "S.close"}));
}

TEST_F(SubStateFixture, PersistentDrawOffDrawsOnlyTheSubState) {
  struct Member : PxBasic {
    std::vector<std::string>* log;
    void draw() override { log->push_back("member.draw"); }
  };
  auto m = std::make_shared<Member>();
  m->log = &log;
  parent->add(m);
  parent->persistentDraw = false;
  parent->openSubState(std::make_shared<LogSubState>(&log, "S"));
  h->frame(9);
  log.clear();
  h->frame(9);
  EXPECT_EQ(std::count(log.begin(), log.end(), "member.draw"), 0);
  parent->persistentDraw = true;
  log.clear();
  h->frame(9);
  auto member = std::find(log.begin(), log.end(), "member.draw");
  auto subDraw = std::find(log.begin(), log.end(), "S.draw");
  ASSERT_NE(member, log.end());
  // Both iterators point into the same log, so the smaller one was written earlier.
  EXPECT_LT(member, subDraw);  // the sub-state is drawn over its parent's members
}

TEST_F(SubStateFixture, BackgroundColourReads) {
  auto sub = std::make_shared<LogSubState>(&log, "S", 0x80000000);
  EXPECT_EQ(sub->bgColor(), 0x80000000u);
  EXPECT_EQ(parent->bgColor(), 0xFF000000u);  // the default camera's
  // A state keeps no colour of its own here but passes it on to the camera, while the sub-state's
  // colour is separate and stays as it was.
  parent->set_bgColor(0xFF112233);
  EXPECT_EQ(PxG::camera->bgColor, 0xFF112233u);
  EXPECT_EQ(sub->bgColor(), 0x80000000u);
}

TEST_F(SubStateFixture, CloseOfAStaleSubStateDoesNothing) {
  auto a = std::make_shared<LogSubState>(&log, "A");
  // Keeps A from being destroyed when B takes its place, so that close can still be called on it.
  parent->destroySubStates = false;
  parent->openSubState(a);
  parent->resetSubState();
  parent->openSubState(std::make_shared<LogSubState>(&log, "B"));
  parent->resetSubState();
  // Lowered by hand so that only the call to close could raise it again. A is no longer the
  // parent's current sub-state and must not cause B to be closed.
  parent->_requestSubStateReset = false;
  a->close();
  EXPECT_FALSE(parent->_requestSubStateReset);
}

}  // namespace
}  // namespace pxe::test
