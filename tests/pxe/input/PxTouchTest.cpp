/*
 * Sends finger events to the stage and checks how the touch manager follows each finger. A begin
 * event puts a touch into the list and, under the finger's id, into _touchesCache, where later
 * events find it. Events take effect at once, while updates move the state on, and a touch that
 * has been released leaves both and goes to _inactiveTouches. The next new finger takes its touch
 * from that pool, so a kept pointer may later stand for another finger.
 */
#include <gtest/gtest.h>

#include "InputHarness.h"
#include "pxe/input/PxSwipe.h"
#include "pxe/input/PxTouchManager.h"
#include "pxe/system/scaleModes/BaseScaleMode.h"

namespace pxe::test {
namespace {

// The id ties the begin, move and end of one finger together. The position travels in the event
// itself, in stage pixels.
void touch(InputHarness& h, const char* type, int id, double x, double y) {
  kit::TouchEvent e(type);
  e.touchPointID = id;
  e.stageX = x;
  e.stageY = y;
  h.stage->dispatchEvent(e);
}

PxTouchManager& touches() { return *PxG::touches; }

TEST(PxTouch, TapShorterThanAFrame) {
  InputHarness h;
  touch(h, kit::TouchEvent::TOUCH_BEGIN, 4, 30, 40);
  touch(h, kit::TouchEvent::TOUCH_END, 4, 30, 40);
  h.update();
  ASSERT_EQ(touches().list.size(), 1u);
  auto& t = *touches().list[0];
  EXPECT_TRUE(t.justReleased());
  EXPECT_FALSE(t.justPressed());
  // The swipe of that update carries the touch's press values, never set.
  EXPECT_EQ(t.justPressedTimeInTicks, -1);
  EXPECT_EQ(t.justPressedPosition->x(), 0);
  // The touch takes three updates to go: the first shows it just released, the second shows it
  // released and still listed, and the third moves it to the pool.
  h.update();
  EXPECT_FALSE(t.justReleased());
  EXPECT_EQ(touches().list.size(), 1u);  // released: leaves at the next update
  h.update();
  EXPECT_TRUE(touches().list.empty());
  EXPECT_TRUE(touches()._touchesCache.empty());
  EXPECT_EQ(touches()._inactiveTouches.size(), 1u);
}

TEST(PxTouch, HeldFingerMovesButKeepsItsPressPosition) {
  InputHarness h;
  touch(h, kit::TouchEvent::TOUCH_BEGIN, 1, 100, 50);
  h.update();
  auto t = touches().list.at(0);
  EXPECT_TRUE(t->justPressed());
  EXPECT_EQ(t->justPressedPosition->x(), 100);
  // The move shows at once, without an update, but the press position stays where the update saw
  // the finger go down.
  touch(h, kit::TouchEvent::TOUCH_MOVE, 1, 120, 70);
  EXPECT_EQ(t->screenX, 120);
  EXPECT_EQ(t->y, 70);
  h.update();
  EXPECT_TRUE(t->pressed());
  EXPECT_FALSE(t->justPressed());
  EXPECT_EQ(t->justPressedPosition->x(), 100);
}

TEST(PxTouch, FingersComeAndGoThroughThePool) {
  InputHarness h;
  touch(h, kit::TouchEvent::TOUCH_BEGIN, 1, 10, 10);
  touch(h, kit::TouchEvent::TOUCH_BEGIN, 2, 20, 20);
  h.update();
  auto first = touches()._touchesCache.at(1), second = touches()._touchesCache.at(2);
  touch(h, kit::TouchEvent::TOUCH_END, 1, 10, 10);
  h.update();
  EXPECT_TRUE(first->justReleased());
  EXPECT_TRUE(second->pressed());
  // The first of these updates turns the touch from just released to released, and the second
  // takes it out. The other finger must stay untouched in the list and the map.
  h.update();
  h.update();
  EXPECT_EQ(touches().list, std::vector<std::shared_ptr<PxTouch>>{second});
  EXPECT_EQ(touches()._touchesCache.count(2), 1u);
  EXPECT_EQ(touches()._touchesCache.count(1), 0u);
  // A new finger reuses the pooled touch, under its own id and from released.
  touch(h, kit::TouchEvent::TOUCH_BEGIN, 9, 30, 30);
  EXPECT_EQ(touches()._touchesCache.at(9), first);
  EXPECT_EQ(first->input->ID, 9);
  EXPECT_EQ(first->input->current, PxInputState::JUST_PRESSED);
  // The last state matters as well as the current one: what the previous finger left behind must
  // be wiped before the new press is recorded.
  EXPECT_EQ(first->input->last, PxInputState::RELEASED);
}

TEST(PxTouch, StateSwitchPoolsTouches) {
  InputHarness h;
  touch(h, kit::TouchEvent::TOUCH_BEGIN, 3, 10, 10);
  h.update();
  std::vector<std::string> log;
  PxG::switchState(std::make_shared<LogState>(&log, "next"));
  // The switch happens in this update and sends the held touch to the pool, although its finger
  // never ended.
  h.update();
  EXPECT_TRUE(touches().list.empty());
  EXPECT_EQ(touches()._inactiveTouches.size(), 1u);
  // Id 3 is no longer in the map, so neither event finds a touch, and the late end must not
  // produce a swipe in the new state.
  touch(h, kit::TouchEvent::TOUCH_MOVE, 3, 50, 50);  // that finger is forgotten
  touch(h, kit::TouchEvent::TOUCH_END, 3, 50, 50);
  h.update();
  EXPECT_TRUE(touches().list.empty());
  EXPECT_TRUE(PxG::swipes.empty());
}

TEST(PxTouch, StagePixelsBecomeGamePixels) {
  InputHarness h;
  // The scale must be set before the touch begins, as the position is converted when the event
  // arrives: 300 / 1.5 is 200, and 151 / 1.5 is 100.67, cut to 100.
  PxG::scaleMode->scale->set(1.5, 1.5);
  touch(h, kit::TouchEvent::TOUCH_BEGIN, 1, 300, 151);
  auto t = touches().list.at(0);
  EXPECT_EQ(t->_globalScreenX, 200);
  EXPECT_EQ(t->_globalScreenY, 100);
}

TEST(PxTouch, ReleaseMakesASwipe) {
  std::vector<std::string> log;
  // Like the log, this is filled by the harness's state and has to outlive it.
  std::vector<std::shared_ptr<PxSwipe>> swipes;
  InputHarness h([&] {
    auto s = std::make_shared<LogState>(&log, "s");
    s->onUpdate = [&](LogState&) { swipes.insert(swipes.end(), PxG::swipes.begin(), PxG::swipes.end()); };
    return s;
  });
  h.frame(0);
  touch(h, kit::TouchEvent::TOUCH_BEGIN, 5, 10, 20);
  h.frame(10);
  // The move and the end arrive within one frame, so the swipe must run from 10, 20 to 70, 80. Its
  // times are the ticks of the frames that saw the press and the release, 10 and 20.
  touch(h, kit::TouchEvent::TOUCH_MOVE, 5, 70, 80);
  touch(h, kit::TouchEvent::TOUCH_END, 5, 70, 80);
  h.frame(10);
  ASSERT_EQ(swipes.size(), 1u);
  EXPECT_EQ(swipes[0]->ID, 5);
  EXPECT_EQ(swipes[0]->startPosition->x(), 10);
  EXPECT_EQ(swipes[0]->endPosition->y(), 80);
  EXPECT_EQ(swipes[0]->_startTimeInTicks, 10);
  EXPECT_EQ(swipes[0]->_endTimeInTicks, 20);
}

}  // namespace
}  // namespace pxe::test
