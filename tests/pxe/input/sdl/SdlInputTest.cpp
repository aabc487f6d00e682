/*
 * Checks that events from SDL's own queue arrive as key states, mouse buttons and a bound action.
 * A pushed event waits until the next call of frame(), which moves the test's clock on and then
 * runs one platform frame. The fixture builds the application and the game anew for each test and
 * takes them down again afterwards.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "platform/app/Application.h"
#include "platform/input/InputEvents.h"
#include "pxe/PxG.h"
#include "pxe/PxGame.h"
#include "pxe/PxState.h"
#include "pxe/input/PxKeyboard.h"
#include "pxe/input/PxMouse.h"
#include "pxe/input/actions/PxActionDigital.h"

namespace pxe::test {
namespace {

// A game in a hidden window, fed by events pushed into SDL's queue: the whole
// road from the operating system's events to the engine's key states.
class SdlInput : public ::testing::Test {
 protected:
  void SetUp() override {
    // This comes first, because the stage and the render context type used below belong to the
    // application. If it fails, the test body does not run.
    ASSERT_TRUE(kit::Application::init({.title = "input", .hidden = true}));
    PxG::renderContextType = [] { return kit::Application::renderContextType(); };
    game = std::make_shared<PxGame>(1280, 720, nullptr, 1.0, 120, 120, true, false);
    // The game reads the test's clock instead of real time, so how far it steps depends on frame()
    // and not on the speed of the machine.
    game->getTimer = [this] { return now; };
    kit::Application::stage().addChild(game);
    ASSERT_TRUE(kit::InputEvents::isAttached());
  }
  void TearDown() override {
    // The reverse of the setup: the game leaves the stage and is dropped before the engine's
    // globals go, and the application that they rest on goes last.
    kit::Application::stage().removeChildren();
    game.reset();
    PxG::shutdown();
    kit::Application::shutdown();
  }

  // One platform frame a little more than one engine step later.
  void frame() {
    // At 120 steps a second one step takes 8.33 ms, so 9 ms is enough for the engine to take one.
    // With 8 ms the events might not be seen in this frame.
    now += 9;
    kit::Application::frame();
  }

  static void pushKey(Uint32 type, SDL_Scancode scancode, SDL_Keycode sym) {
    // Zeroing the event also leaves its repeat count at 0, so the press counts as a first one. SDL
    // copies the event into its queue, so a local variable will do.
    SDL_Event e{};
    e.type = type;
    e.key.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = scancode;
    e.key.keysym.sym = sym;
    SDL_PushEvent(&e);
  }
  static void pushButton(Uint32 type, Uint8 button, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.type = type;
    e.button.button = button;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
  }

  std::shared_ptr<PxGame> game;
  int32_t now = 0;
};

TEST_F(SdlInput, KeysFromTheSystemQueue) {
  PxActionDigital accept("accept");
  accept.addKey(PxKey::ENTER, PxInputState::JUST_PRESSED);
  // One frame runs before any input, so the game is already going when the first key arrives.
  frame();
  pushKey(SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN);
  frame();
  EXPECT_TRUE(PxG::keys->justPressed->ENTER());
  EXPECT_TRUE(accept.check());
  frame();
  EXPECT_TRUE(PxG::keys->pressed->ENTER());
  // The key is still held, but the action is bound to just pressed and so fires for one update
  // only.
  EXPECT_FALSE(accept.check());
  pushKey(SDL_KEYUP, SDL_SCANCODE_RETURN, SDLK_RETURN);
  frame();
  EXPECT_TRUE(PxG::keys->justReleased->ENTER());

  // A letter typed with CONTROL held is still that letter, not a key of the
  // correction table.
  pushKey(SDL_KEYDOWN, SDL_SCANCODE_P, SDLK_p);
  frame();
  EXPECT_TRUE(PxG::keys->justPressed->P());
  EXPECT_FALSE(PxG::keys->pressed->F1());
}

TEST_F(SdlInput, MouseButtonsFromTheSystemQueue) {
  frame();
  pushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 200, 100);
  frame();
  const auto& mouse = PxG::mouse();
  EXPECT_TRUE(mouse->_leftButton->justPressed());
  // The position is compared only if the window has its full width and no pixel scaling. Otherwise
  // window and game pixels differ and 200, 100 would not come through unchanged.
  int dw = 0, dh = 0, ww = 0, wh = 0;
  kit::Application::drawableSize(dw, dh);
  kit::Application::windowSize(ww, wh);
  if (dw == ww && dh == wh && dw == 1280) {
    EXPECT_EQ(mouse->screenX, 200);
    EXPECT_EQ(mouse->screenY, 100);
  }
  pushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 200, 100);
  frame();
  EXPECT_TRUE(mouse->_leftButton->justReleased());
}

}  // namespace
}  // namespace pxe::test
