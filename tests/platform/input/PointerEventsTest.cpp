/*
 * Pushes mouse, wheel, window and finger events through SDL and checks the stage events that come
 * out. SDL gives mouse positions in window pixels and finger positions as fractions of the window,
 * while the stage reports both in its own pixels, so the expected values are scaled in each test.
 * The push helpers fill only the fields of their event type and leave the rest zero; nothing is
 * dispatched until frame() runs.
 */
#include <gtest/gtest.h>

#include "platform/input/InputTestSupport.h"
#include "platform/input/Mouse.h"

namespace {

using inputtest::frame;
using inputtest::push;
using inputtest::StageLog;

// Stage pixels per window pixel (1 unless the window is high-DPI).
void scale(double& sx, double& sy) {
  // If a size is not positive, the assertion returns before sx and sy are written, so callers set
  // both to 1 first.
  int ww = 0, wh = 0, dw = 0, dh = 0;
  kit::Application::windowSize(ww, wh);
  kit::Application::drawableSize(dw, dh);
  ASSERT_GT(ww, 0);
  ASSERT_GT(wh, 0);
  // The cast comes before the division to keep fractions: a drawable 1920 wide on a window 1280
  // wide gives 1.5, where whole numbers would give 1.
  sx = static_cast<double>(dw) / ww;
  sy = static_cast<double>(dh) / wh;
}

void pushMotion(int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  push(e);
}

void pushButton(Uint8 button, bool down, int x, int y) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = button;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  e.button.x = x;
  e.button.y = y;
  push(e);
}

void pushWheel(int y, bool flipped, int x = 5, int yPos = 6) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = y;
  // SDL carries the wheel step both as a whole number and as a float; both are set, so they agree
  // whichever is read.
  e.wheel.preciseY = static_cast<float>(y);
  e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
  e.wheel.mouseX = x;
  e.wheel.mouseY = yPos;
  push(e);
}

// x and y run from 0 to 1 across the window. All fingers share one touch device and differ only in
// their finger id.
void pushFinger(Uint32 type, SDL_FingerID finger, float x, float y, float pressure = 1) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = 7;
  e.tfinger.fingerId = finger;
  e.tfinger.x = x;
  e.tfinger.y = y;
  e.tfinger.pressure = pressure;
  push(e);
}

TEST(PointerEvents, MousePositionIsInStagePixels) {
  double sx = 1, sy = 1;
  scale(sx, sy);
  StageLog log;
  pushMotion(100, 50);
  pushMotion(640, 719);
  frame();
  ASSERT_EQ(log.mice.size(), 2u);
  EXPECT_EQ(log.mice[0].type, "mouseMove");
  EXPECT_DOUBLE_EQ(log.mice[0].stageX, 100 * sx);
  EXPECT_DOUBLE_EQ(log.mice[0].stageY, 50 * sy);
  EXPECT_DOUBLE_EQ(log.mice[1].stageX, 640 * sx);
  EXPECT_DOUBLE_EQ(log.mice[1].stageY, 719 * sy);
  // Mouse keeps the latest position, so after two moves in one frame it matches the second.
  EXPECT_DOUBLE_EQ(kit::Mouse::stageX(), 640 * sx);
  EXPECT_DOUBLE_EQ(kit::Mouse::stageY(), 719 * sy);
}

TEST(PointerEvents, ButtonsHaveTheirOwnEventsAndPositions) {
  double sx = 1, sy = 1;
  scale(sx, sy);
  StageLog log;
  pushButton(SDL_BUTTON_LEFT, true, 10, 20);
  pushButton(SDL_BUTTON_RIGHT, true, 11, 21);
  pushButton(SDL_BUTTON_MIDDLE, true, 12, 22);
  pushButton(SDL_BUTTON_MIDDLE, false, 12, 22);
  pushButton(SDL_BUTTON_RIGHT, false, 11, 21);
  pushButton(SDL_BUTTON_LEFT, false, 13, 23);
  // An extra button has no stage event, so seven pushes leave six records.
  pushButton(SDL_BUTTON_X1, true, 13, 23);
  frame();
  EXPECT_EQ(log.order, (std::vector<std::string>{"mouseDown", "rightMouseDown", "middleMouseDown", "middleMouseUp",
                                                 "rightMouseUp", "mouseUp"}));
  ASSERT_EQ(log.mice.size(), 6u);
  EXPECT_DOUBLE_EQ(log.mice[0].stageX, 10 * sx);
  EXPECT_DOUBLE_EQ(log.mice[0].stageY, 20 * sy);
  EXPECT_DOUBLE_EQ(log.mice[5].stageX, 13 * sx);
  // The left button is held from its down to its up.
  EXPECT_TRUE(log.mice[0].buttonDown);
  // Record 4 is the release of the right button: buttonDown tells of the left button, whatever
  // button the event is about.
  EXPECT_TRUE(log.mice[4].buttonDown);
  EXPECT_FALSE(log.mice[5].buttonDown);
}

TEST(PointerEvents, WheelDeltaIsPositiveAwayFromTheUser) {
  StageLog log;
  pushWheel(1, false);
  pushWheel(-3, false);
  pushWheel(2, true);
  pushWheel(0, false);  // sideways only
  frame();
  // Four pushes but three records, since a wheel event with no vertical step is dropped.
  ASSERT_EQ(log.mice.size(), 3u);
  EXPECT_EQ(log.mice[0].type, "mouseWheel");
  EXPECT_EQ(log.mice[0].delta, 1);
  EXPECT_EQ(log.mice[1].delta, -3);
  // A flipped wheel reports its steps with the opposite sign, so 2 is turned back into -2.
  EXPECT_EQ(log.mice[2].delta, -2);
}

TEST(PointerEvents, LeavingTheWindowIsReported) {
  StageLog log;
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_LEAVE;
  // Names the application's own window, as a real leave event would.
  e.window.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(kit::Application::sdlWindow()));
  push(e);
  frame();
  EXPECT_EQ(log.order, std::vector<std::string>{"mouseLeave"});
}

TEST(PointerEvents, CursorCanBeHiddenAndShown) {
  kit::Mouse::hide();
  EXPECT_FALSE(kit::Mouse::isVisible());
  // Leaves the cursor visible for the tests that follow.
  kit::Mouse::show();
  EXPECT_TRUE(kit::Mouse::isVisible());
}

TEST(PointerEvents, FingersBecomeTouchEventsInStagePixels) {
  const auto& stage = kit::Application::stage();
  StageLog log;
  // Two fingers overlap here: 1002 lands while 1001 is down and so is not primary, and it stays
  // down after 1001 lifts. Finger 1003 lands only when both are gone.
  pushFinger(SDL_FINGERDOWN, 1001, 0.25f, 0.5f, 0.75f);
  pushFinger(SDL_FINGERDOWN, 1002, 0.5f, 0.25f);
  pushFinger(SDL_FINGERMOTION, 1001, 0.5f, 0.5f);
  pushFinger(SDL_FINGERUP, 1001, 0.5f, 0.5f);
  pushFinger(SDL_FINGERMOTION, 1001, 0.75f, 0.75f);  // already lifted: ignored
  pushFinger(SDL_FINGERUP, 1002, 0.5f, 0.25f);
  pushFinger(SDL_FINGERDOWN, 1003, 0.1f, 0.1f);
  pushFinger(SDL_FINGERUP, 1003, 0.1f, 0.1f);
  frame();
  EXPECT_EQ(log.order, (std::vector<std::string>{"touchBegin", "touchBegin", "touchMove", "touchEnd", "touchEnd",
                                                 "touchBegin", "touchEnd"}));
  // Eight pushes give seven records, as the motion after the lift is dropped.
  ASSERT_EQ(log.touches.size(), 7u);
  const auto& first = log.touches[0];
  const auto& second = log.touches[1];
  // A fraction times the stage size: 0.25 on a stage 1280 wide is 320.
  EXPECT_DOUBLE_EQ(first.stageX, 0.25 * stage.stageWidth);
  EXPECT_DOUBLE_EQ(first.stageY, 0.5 * stage.stageHeight);
  // Compared as float, because SDL delivers the pressure in that precision.
  EXPECT_FLOAT_EQ(static_cast<float>(first.pressure), 0.75f);
  EXPECT_TRUE(first.isPrimaryTouchPoint);
  EXPECT_FALSE(second.isPrimaryTouchPoint);
  EXPECT_NE(first.touchPointID, second.touchPointID);
  // Move and end of the first finger carry its id.
  EXPECT_EQ(log.touches[2].touchPointID, first.touchPointID);
  EXPECT_DOUBLE_EQ(log.touches[2].stageX, 0.5 * stage.stageWidth);
  EXPECT_EQ(log.touches[3].touchPointID, first.touchPointID);
  // The second finger keeps its own id to the end, even though the first has already gone.
  EXPECT_EQ(log.touches[4].touchPointID, second.touchPointID);
  // A later finger on an empty screen is primary again, with a fresh id.
  const auto& third = log.touches[5];
  EXPECT_TRUE(third.isPrimaryTouchPoint);
  EXPECT_NE(third.touchPointID, first.touchPointID);
  EXPECT_NE(third.touchPointID, second.touchPointID);
}

}  // namespace
