/*
 * Checks the input managers that PxG::inputs holds: their order and uniqueness by class, and the
 * calls they get from frames, focus events and state switches. The call test puts a logging
 * manager straight into the list and compares the log after each trigger, clearing it in between
 * so that each comparison covers one trigger.
 */
#include <gtest/gtest.h>

#include "pxe/GameHarness.h"
#include "pxe/input/PxGamepadManager.h"
#include "pxe/input/PxKeyboard.h"
#include "pxe/input/PxMouse.h"
#include "pxe/input/PxTouchManager.h"
#include "pxe/system/frontEnds/InputFrontEnd.h"

namespace pxe::test {
namespace {

// A manager that writes its calls into a shared log.
struct LogManager : IPxInputManager {
  // Borrowed, not owned: the vector belongs to the test and has to live as long as calls are
  // logged.
  std::vector<std::string>* log;
  std::string name;
  LogManager(std::vector<std::string>* l, std::string n) : log(l), name(std::move(n)) {}
  void reset() override { log->push_back(name + ".reset"); }
  void update() override { log->push_back(name + ".update"); }
  void onFocus() override { log->push_back(name + ".focus"); }
  void onFocusLost() override { log->push_back(name + ".focusLost"); }
  // Writes nothing, because the test's log is declared after the harness and so is gone before the
  // game shuts down.
  void destroy() override {}
};

TEST(InputFrontEnd, ManagersInRegistrationOrder) {
  GameHarness h;
  auto& list = PxG::inputs->list;
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0], PxG::keys);
  EXPECT_EQ(list[1], PxG::mouse());
  EXPECT_EQ(list[2], PxG::touches);
  EXPECT_EQ(list[3], PxG::gamepads);
  // A second manager of a registered class is not registered; the caller
  // gets the one that is, which the frame loop updates.
  auto again = PxG::inputs->add(std::make_shared<PxKeyboard>());
  EXPECT_EQ(again, PxG::keys);
  EXPECT_EQ(list.size(), 4u);
  // Neither manager is in the list, so there is nothing to replace and the result is null.
  EXPECT_EQ(PxG::inputs->replace(std::make_shared<PxTouchManager>(), std::make_shared<PxTouchManager>()), nullptr);
}

TEST(InputFrontEnd, EveryUpdateRunsOneInputPass) {
  GameHarness h(nullptr, 120, 60);
  std::vector<std::string> log;
  auto a = std::make_shared<LogManager>(&log, "a");
  PxG::inputs->list.push_back(a);
  h.frame(0);
  int64_t before = PxG::inputs->updateCount;
  log.clear();
  h.frame(30);  // several fixed updates in one frame
  int64_t passes = PxG::inputs->updateCount - before;
  // With two or more passes in one frame, the next check can tell one update per pass from one
  // update per frame.
  EXPECT_GE(passes, 2);
  EXPECT_EQ(static_cast<int64_t>(log.size()), passes);
  log.clear();
  h.stage->dispatchEvent(kit::Event::DEACTIVATE);
  h.stage->dispatchEvent(kit::Event::ACTIVATE);
  EXPECT_EQ(log, (std::vector<std::string>{"a.focusLost", "a.focus"}));
  log.clear();
  // With the flag off, a state switch must leave the managers alone; with it on, the same call
  // resets them.
  PxG::inputs->resetOnStateSwitch = false;
  PxG::inputs->onStateSwitch();
  EXPECT_TRUE(log.empty());
  PxG::inputs->resetOnStateSwitch = true;
  PxG::inputs->onStateSwitch();
  EXPECT_EQ(log, std::vector<std::string>{"a.reset"});
}

}  // namespace
}  // namespace pxe::test
