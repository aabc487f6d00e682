/*
 * Attaches, detaches and restarts the layer that turns SDL events into stage events, and counts
 * what a StageLog hears after each step. The tests share one application and one attachment, so
 * each test that detaches or shuts down ends up started and attached again; otherwise the tests
 * after it would hear nothing.
 */
#include <gtest/gtest.h>

#include "platform/input/GameInput.h"
#include "platform/input/InputEvents.h"
#include "platform/input/InputTestSupport.h"

namespace {

using inputtest::frame;
using inputtest::pushKey;
using inputtest::StageLog;

bool startApp() {
  // SDL holds back joystick events while no window has focus, and the window here is hidden.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  return kit::Application::init({.hidden = true, .forceSoftware = true});
}

TEST(InputEvents, AttachingTwiceListensOnce) {
  ASSERT_TRUE(kit::InputEvents::attach());
  ASSERT_TRUE(kit::InputEvents::attach());
  StageLog log;
  pushKey(SDL_SCANCODE_K, true);
  pushKey(SDL_SCANCODE_K, false);
  frame();
  // One press and one release make two records; a second set of listeners would make four.
  EXPECT_EQ(log.keys.size(), 2u);
}

TEST(InputEvents, DetachedLayerDispatchesNothing) {
  kit::InputEvents::detach();
  EXPECT_FALSE(kit::InputEvents::isAttached());
  {
    StageLog log;
    pushKey(SDL_SCANCODE_K, true);
    frame();
    EXPECT_TRUE(log.keys.empty());
  }
  ASSERT_TRUE(kit::InputEvents::attach());
  EXPECT_TRUE(kit::InputEvents::isAttached());
}

// An application shut down and started again without detaching: the layer
// follows the new one and lets go of the devices of the old one.
TEST(InputEvents, FollowsAnApplicationStartedAgain) {
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.name = "Session Pad";
  int before = kit::GameInput::numDevices();
  ASSERT_GE(SDL_JoystickAttachVirtualEx(&desc), 0) << SDL_GetError();
  frame();
  ASSERT_EQ(kit::GameInput::numDevices(), before + 1);
  // Kept across the restart so its state can be asked once the pad is gone.
  auto oldDevice = kit::GameInput::getDeviceAt(before);

  kit::Application::shutdown();  // SDL goes, and the virtual pad with it
  EXPECT_FALSE(kit::InputEvents::isAttached());
  ASSERT_TRUE(startApp());
  EXPECT_FALSE(kit::InputEvents::isAttached());
  ASSERT_TRUE(kit::InputEvents::attach());
  EXPECT_TRUE(kit::InputEvents::isAttached());
  EXPECT_FALSE(oldDevice->connected());
  EXPECT_EQ(kit::GameInput::numDevices(), before);

  // Made only now, because a log registers on the stage of the application running at that moment.
  StageLog log;
  pushKey(SDL_SCANCODE_K, true);
  frame();
  ASSERT_EQ(log.keys.size(), 1u);
  EXPECT_EQ(log.keys[0].keyCode, 75);
  pushKey(SDL_SCANCODE_K, false);
  frame();
}

TEST(InputEvents, AttachNeedsARunningApplication) {
  kit::InputEvents::detach();
  kit::Application::shutdown();
  EXPECT_FALSE(kit::InputEvents::attach());
  ASSERT_TRUE(startApp());
  ASSERT_TRUE(kit::InputEvents::attach());
}

}  // namespace
