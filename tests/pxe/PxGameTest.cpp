/*
 * Steps a whole game by hand and checks its main loop and the global PxG functions. h.frame(ms)
 * plays one frame that measures the given time, and the tests then read update and draw counts,
 * the time accumulator, signals and the current state. The settings under test live in PxG, shared
 * by the whole process, so each game test builds its own harness and changes settings after that.
 * Most begin with frame(0), which uses up the first update, so that later counts start from a
 * known point.
 */
#include <gtest/gtest.h>

#include "GameHarness.h"
#include "pxe/input/PxMouse.h"
#include "pxe/system/frontEnds/InputFrontEnd.h"
#include "pxe/system/frontEnds/SignalFrontEnd.h"
#include "pxe/system/frontEnds/VCRFrontEnd.h"

namespace pxe::test {
namespace {

// Counts before handing over to PxState, so the counters include the call in progress.
struct CountingState : PxState {
  int updates = 0;
  int draws = 0;
  std::vector<double> elapsed;
  void update(double e) override {
    ++updates;
    elapsed.push_back(e);
    PxState::update(e);
  }
  void draw() override {
    ++draws;
    PxState::draw();
  }
};

// Gives null when the running state is not a CountingState. Callers use the result unchecked, so
// their harness has to start with counting() or a derived state.
std::shared_ptr<CountingState> current() { return std::dynamic_pointer_cast<CountingState>(PxG::state()); }

// The factory builds a new state on each call, which lets the reset test tell the new state from
// the old one.
PxStateFactory counting() {
  return [] { return std::make_shared<CountingState>(); };
}

TEST(FrameLoop, FixedStepRatesAndCaps) {
  GameHarness h(counting());
  // At 120 updates a second a step is 8.333 ms. The accumulator cap is two draw frames less 1 ms,
  // 2000 / 120 - 1 = 15.667 ms.
  EXPECT_NEAR(h.game->_stepMS, 1000.0 / 120, 1e-9);
  EXPECT_NEAR(h.game->_stepSeconds, 1.0 / 120, 1e-12);
  EXPECT_NEAR(h.game->_maxAccumulation, 2000.0 / 120 - 1, 1e-9);

  // The first frame runs one update even when it measures 0 ms.
  h.frame(0);
  EXPECT_EQ(current()->updates, 1);
  EXPECT_NEAR(h.game->_accumulator, 0, 1e-9);

  // A 40 ms frame after an empty accumulator runs one update (the cap is below two steps).
  h.frame(40);
  EXPECT_EQ(current()->updates, 2);
  EXPECT_NEAR(h.game->_accumulator, 2000.0 / 120 - 1 - 1000.0 / 120, 1e-9);
  EXPECT_NEAR(PxG::elapsed, 1.0 / 120, 1e-12);
  EXPECT_EQ(current()->draws, 2);
}

TEST(FrameLoop, DrawRateSixtyAllowsThreeUpdates) {
  GameHarness h(counting(), 120, 60);
  // Drawing at 60 raises the cap to 32.333 ms. The 40 ms frame is cut to that, three steps take 25
  // ms and 7.333 ms remain, so the count goes from 1 to 4.
  EXPECT_NEAR(h.game->_maxAccumulation, 2000.0 / 60 - 1, 1e-9);
  h.frame(0);
  ASSERT_EQ(current()->updates, 1);
  h.frame(40);
  EXPECT_EQ(current()->updates, 4);
  EXPECT_NEAR(h.game->_accumulator, 2000.0 / 60 - 1 - 3 * 1000.0 / 120, 1e-9);
}

TEST(FrameLoop, RateSetters) {
  GameHarness h(counting());
  // The formula would give 2000 / 1000 - 1 = 1 ms, less than one step, and no update could ever
  // run. The cap is therefore raised to a full step, 8.333 ms.
  PxG::set_drawFramerate(1000);
  EXPECT_NEAR(h.game->_maxAccumulation, 1000.0 / 120, 1e-9);
  // A negative update rate reads back as given, while the step is taken from its magnitude: 1000 /
  // 60 ms.
  EXPECT_EQ(PxG::set_updateFramerate(-60), -60);
  EXPECT_EQ(PxG::updateFramerate(), -60);
  EXPECT_NEAR(h.game->_stepMS, 1000.0 / 60, 1e-9);
  // For the draw rate the setter returns the value passed in, but the getter and the stage hold
  // 60.
  EXPECT_EQ(PxG::set_drawFramerate(-60), -60);
  EXPECT_EQ(PxG::drawFramerate(), 60);
  EXPECT_EQ(h.stage->frameRate, 60);
  // Zero rates neither divide by zero nor stall the loop.
  PxG::set_updateFramerate(0);
  PxG::set_drawFramerate(0);
  EXPECT_GE(h.game->_maxAccumulation, h.game->_stepMS);
  EXPECT_TRUE(std::isfinite(h.game->_maxAccumulation));
}

TEST(FrameLoop, VariableStepElapsedTable) {
  struct Case {
    int ms;
    double timeScale;
    double expected;
  };
  // Frame time is capped at 0.1 s first and scaled afterwards. 250 ms at scale 0.5 shows the
  // order: 0.1 * 0.5 = 0.05, whereas scaling first would give 0.125 and then the cap, 0.1.
  for (Case c : {Case{250, 1.0, 0.1}, Case{250, 0.5, 0.05}, Case{16, 2.0, 0.032}, Case{16, 1.0, 0.016}}) {
    GameHarness h(counting());
    h.frame(0);
    PxG::fixedTimestep = false;
    PxG::timeScale = c.timeScale;
    int before = current()->updates;
    h.frame(c.ms);
    EXPECT_EQ(current()->updates, before + 1);
    EXPECT_NEAR(PxG::elapsed, c.expected, 1e-12) << c.ms << " ms at time scale " << c.timeScale;
  }
}

TEST(FrameLoop, FocusLossWithAndWithoutAutoPause) {
  GameHarness h(counting());
  h.frame(0);
  int lost = 0;
  PxG::signals->focusLost.add([&] { ++lost; });

  h.stage->dispatchEvent(kit::Event::DEACTIVATE);
  EXPECT_EQ(lost, 1);
  // With auto-pause on, losing focus drops the stage to 10 frames a second, and getting it back
  // restores the draw rate of 120.
  EXPECT_EQ(h.stage->frameRate, 10);
  int updates = current()->updates, draws = current()->draws;
  h.frame(100);
  EXPECT_EQ(current()->updates, updates);
  EXPECT_EQ(current()->draws, draws);
  h.stage->dispatchEvent(kit::Event::ACTIVATE);
  EXPECT_EQ(h.stage->frameRate, 120);
  // Paused frames kept the clock moving, so this one measures only its own time.
  h.frame(9);
  EXPECT_EQ(current()->updates, updates + 1);

  PxG::autoPause = false;
  // 33 matches neither the paused rate nor the draw rate, so any write to the stage's rate would
  // show. The signal still fires with auto-pause off.
  h.stage->frameRate = 33;
  h.stage->dispatchEvent(kit::Event::DEACTIVATE);
  EXPECT_EQ(lost, 2);
  EXPECT_EQ(h.stage->frameRate, 33);
  h.frame(9);
  EXPECT_EQ(current()->updates, updates + 2);
}

TEST(FrameLoop, SwitchRequestedDuringUpdateHappensAtTheNextUpdate) {
  std::vector<std::string> log;
  std::shared_ptr<LogState> b, c;
  GameHarness h([&] {
    auto a = std::make_shared<LogState>(&log, "A");
    a->onUpdate = [&](LogState&) {
      // The test keeps b and c, and the check on b makes A ask for the switch just once.
      if (!b) {
        b = std::make_shared<LogState>(&log, "B");
        c = std::make_shared<LogState>(&log, "C");
        PxG::switchState(b);
        PxG::switchState(c);  // the second request replaces the first
      }
    };
    return a;
  });
  h.frame(0);
  // 9 ms is a little over one 8.333 ms step, so this frame runs a single update; the pending
  // switch is carried out before it.
  h.frame(9);
  std::vector<std::string> expected{"A.create", "A.update", "A.destroy", "C.create", "C.update"};
  EXPECT_EQ(log, expected);
  EXPECT_EQ(PxG::state(), c);
  // The superseded request is never created nor destroyed, and nothing keeps it.
  std::weak_ptr<LogState> weakB = b;
  // The test's own pointer is dropped first; if the game still held B, weakB would not expire.
  b.reset();
  EXPECT_TRUE(weakB.expired());
}

TEST(FrameLoop, SignalsAroundTheFirstSwitch) {
  std::vector<std::string> order;
  // The signals have to exist before the harness is built, because its constructor already runs
  // the first reset and switch. Connecting after it would miss all seven.
  PxG::setup();
  PxG::signals->preGameReset.add([&] { order.push_back("preGameReset"); });
  PxG::signals->postGameReset.add([&] { order.push_back("postGameReset"); });
  PxG::signals->preStateSwitch.add([&] { order.push_back("preStateSwitch"); });
  PxG::signals->preGameStart.add([&] { order.push_back("preGameStart"); });
  PxG::signals->preStateCreate.add([&](std::shared_ptr<PxState>) { order.push_back("preStateCreate"); });
  PxG::signals->postGameStart.add([&] { order.push_back("postGameStart"); });
  PxG::signals->postStateSwitch.add([&] { order.push_back("postStateSwitch"); });
  GameHarness h(counting());
  std::vector<std::string> expected{"preGameReset",   "postGameReset", "preStateSwitch", "preGameStart",
                                    "preStateCreate", "postGameStart", "postStateSwitch"};
  EXPECT_EQ(order, expected);
  order.clear();
  // A later switch leaves out the reset and game start signals.
  PxG::switchState(std::make_shared<CountingState>());
  h.frame(9);
  expected = {"preStateSwitch", "preStateCreate", "postStateSwitch"};
  EXPECT_EQ(order, expected);
}

TEST(FrameLoop, InactiveStateHoldsTheLoopAndInvisibleStateDrawsNothing) {
  GameHarness h(counting());
  h.frame(0);
  int draws = 0;
  PxG::signals->preDraw.add([&] { ++draws; });
  current()->set_visible(false);
  h.frame(9);
  EXPECT_EQ(draws, 0);
  current()->set_active(false);
  // Keeps hold of the state from before the request, to compare it with the one running after the
  // frame.
  auto held = current();
  PxG::switchState(std::make_shared<CountingState>());
  int updates = held->updates;
  h.frame(9);
  EXPECT_EQ(PxG::state(), held);  // the switch waits too
  EXPECT_EQ(held->updates, updates);
}

TEST(FrameLoop, ResetRequestRestoresTimingDefaults) {
  GameHarness h(counting());
  h.frame(0);
  PxG::timeScale = 0.5;
  PxG::fixedTimestep = false;
  // Holding the old state keeps it alive, so the new one cannot reuse its address and the
  // inequality below means a different object.
  auto first = current();
  h.game->_resetGame = true;
  h.frame(9);
  EXPECT_EQ(PxG::timeScale, 1.0);
  EXPECT_TRUE(PxG::fixedTimestep);
  EXPECT_NE(current(), first);
  // The reset, the new state and its first update all fall within this one frame.
  EXPECT_EQ(current()->updates, 1);
}

// The two gates before the steps: focus loss with auto-pause holds every
// frame; the VCR's pause holds frames unless one step is asked for or a
// state switch is waiting.
struct GateCase {
  const char* name;
  bool lostFocus, paused, stepRequested, switchPending;
  int updates;               // in one 9 ms frame
  bool stepRequestedAfter;   // a held step request stays for later
};

TEST(FrameLoop, PauseAndStepGates) {
  // The fifth case fixes the order of the gates: the focus gate comes first, so the step request
  // is not used up. In the sixth, focus loss holds back even a waiting switch.
  const GateCase cases[] = {
      {"running", false, false, false, false, 1, false},
      {"paused", false, true, false, false, 0, false},
      {"paused, one step", false, true, true, false, 1, false},
      {"paused, switch waiting", false, true, false, true, 1, false},
      {"focus lost before a step", true, true, true, false, 0, true},
      {"focus lost, switch waiting", true, false, false, true, 0, false},
  };
  for (const auto& c : cases) {
    GameHarness h(counting());
    h.frame(0);
    auto before = current();
    if (c.lostFocus) h.stage->dispatchEvent(kit::Event::DEACTIVATE);
    PxG::vcr->paused = c.paused;
    PxG::vcr->stepRequested = c.stepRequested;
    auto next = std::make_shared<CountingState>();
    if (c.switchPending) PxG::switchState(next);
    int draws = 0;
    PxG::signals->preDraw.add([&] { ++draws; });
    h.frame(9);
    // The original state already has one update from frame(0), which is taken off. A state
    // switched in starts at 0, so its count stands as it is.
    const int updates = current()->updates - (current() == before ? 1 : 0);
    EXPECT_EQ(updates, c.updates) << c.name;
    EXPECT_EQ(draws, c.updates) << c.name << ": a frame that runs draws once, a held one not at all";
    EXPECT_EQ(current() == next, c.switchPending && c.updates == 1) << c.name;
    EXPECT_EQ(PxG::vcr->stepRequested, c.stepRequestedAfter) << c.name;
    if (c.stepRequested && !c.lostFocus) {
      h.frame(9);
      // One update from frame(0) plus the single step makes 2; this further frame must add none.
      EXPECT_EQ(current()->updates, 2) << c.name << ": a step lets one frame through, not two";
    }
  }
}

TEST(GlobalAccess, InitTakesAbsoluteSizesAndRenderMode) {
  struct Case {
    std::string type;
    bool tile;
  };
  for (Case c : {Case{"opengl", true}, Case{"opengles", true}, Case{"webgl", true}, Case{"software", false},
                 Case{"", false}}) {
    // init() picks the render mode from this function, so it is replaced first. The lambda copies
    // c because it may outlive the loop variable.
    PxG::renderContextType = [c] { return c.type; };
    // The negative width comes out as 640; shutdown() then clears the way for the next init().
    PxG::init(nullptr, -640, 360, 1.0);
    EXPECT_EQ(PxG::width, 640);
    EXPECT_EQ(PxG::height, 360);
    EXPECT_EQ(PxG::renderTile, c.tile) << c.type;
    EXPECT_NE(PxG::renderTile, PxG::renderBlit);
    PxG::shutdown();
  }
}

// Children added below the mouse go under the cursor layer (and the sound
// tray above it) unless a modifier moves them; the index is kept inside the
// display list.
TEST(GlobalAccess, ChildrenBelowTheMouse) {
  const struct {
    int modifier;
    // -1 marks the case held at the bottom, where index 0 is expected whatever the number of
    // children.
    int below;  // children of the game above the new one
  } cases[] = {{0, 2}, {-1, 3}, {1, 1}, {100, 0}, {-100, -1}};
  for (const auto& c : cases) {
    GameHarness h(counting());
    h.frame(0);
    auto child = std::make_shared<kit::Sprite>();
    EXPECT_EQ(PxG::addChildBelowMouse(child, c.modifier), child);
    const int index = h.game->getChildIndex(child.get());
    // Counted from the top after the insert: with six children and two above the new one, the
    // index is 6 - 1 - 2 = 3.
    const int expected = c.below >= 0 ? h.game->numChildren() - 1 - c.below : 0;
    EXPECT_EQ(index, expected) << c.modifier;
    if (c.modifier == 0) { EXPECT_EQ(index + 1, h.game->getChildIndex(h.game->_inputContainer.get())); }
  }
}

TEST(GlobalAccess, ReplacingTheMouse) {
  GameHarness h(counting());
  auto old = PxG::mouse();
  // A reference to the live list, so the erase further down really unregisters the mouse. The
  // place is kept as an offset and assumes the old mouse is registered.
  auto& list = PxG::inputs->list;
  const auto place = std::find(list.begin(), list.end(), old) - list.begin();
  auto replacement = std::make_shared<PxMouse>(h.game->_inputContainer);
  EXPECT_EQ(PxG::set_mouse(replacement), replacement);
  EXPECT_EQ(PxG::mouse(), replacement);
  EXPECT_EQ(list[place], replacement) << "in the old one's place, so the update order stays";
  EXPECT_EQ(old->_leftButton, nullptr) << "the old manager is destroyed";

  // A current mouse that is not registered is kept, and the new one refused.
  list.erase(list.begin() + place);
  auto refused = std::make_shared<PxMouse>(h.game->_inputContainer);
  EXPECT_EQ(PxG::set_mouse(refused), replacement);
  EXPECT_EQ(PxG::mouse(), replacement);
  EXPECT_NE(replacement->_leftButton, nullptr);
  // PxG did not take this one over, so the test has to destroy it.
  refused->destroy();
}

// A state that answers every switch request with no.
struct StayingState : CountingState {
  bool switchTo(const std::shared_ptr<PxState>&) override { return false; }
};

TEST(GlobalAccess, AStateThatRefusesASwitchStays) {
  GameHarness h([] { return std::make_shared<StayingState>(); });
  h.frame(0);
  auto staying = current();
  std::vector<std::string> log;
  auto next = std::make_shared<LogState>(&log, "next");
  PxG::switchState(next);
  // The refusal takes effect inside switchState, before any frame runs.
  EXPECT_NE(h.game->_requestedState, next);
  h.frame(9);
  EXPECT_EQ(PxG::state(), staying);
  EXPECT_EQ(staying->updates, 2);
  EXPECT_TRUE(log.empty()) << "the refused state is never created";
}

// Bound as a class of its own, so that a reset can be checked to give this type and not a plain
// PxState.
struct ResettableState : PxState {
  KIT_CLASS(ResettableState)
  int created = 0;
  void create() override { ++created; }
};
KIT_BIND(ResettableState, PxState, "test.ResettableState") {}

TEST(GlobalAccess, ResetStateSwitchesToAFreshStateOfTheSameClass) {
  GameHarness h([] { return std::make_shared<ResettableState>(); });
  h.frame(0);
  // This pointer keeps the old state readable after the switch, for the exists() check at the end.
  auto first = std::dynamic_pointer_cast<ResettableState>(PxG::state());
  ASSERT_TRUE(first);
  PxG::resetState();
  h.frame(9);
  auto second = std::dynamic_pointer_cast<ResettableState>(PxG::state());
  ASSERT_TRUE(second) << "a state of the same class";
  EXPECT_NE(second, first);
  EXPECT_EQ(second->created, 1);
  EXPECT_FALSE(first->exists()) << "the old one is destroyed";
}

}  // namespace
}  // namespace pxe::test
