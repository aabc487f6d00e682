/*
 * Gives widget tests a running game whose mouse, wheel, text and keys are sent by hand, and a
 * screen that logs the widget events it gets. SetUp() starts the game and runs one frame, the
 * helpers dispatch to the stage, and tests then read the widgets and the inbox. The asset root and
 * the mouse position are shared by the whole process, so TearDown() puts them back.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/assets/Assets.h"
#include "platform/input/InputEvent.h"
#include "platform/input/Mouse.h"
#include "pxe/PxG.h"
#include "pxe/input/InputHarness.h"
#include "pxe/input/PxMouse.h"
#include "uikit/PxUIState.h"

namespace uikit::test {

struct Received {
  std::string id;
  std::shared_ptr<kit::Object> sender;
  kit::Value data;
};

// A screen that keeps every widget event it receives.
struct InboxScreen : PxUIState {
  std::vector<Received> inbox;
  void getEvent(const std::string& id, const std::shared_ptr<kit::Object>& sender, const kit::Value& data,
                const std::vector<kit::Value>&) override {
    inbox.push_back({id, sender, data});
  }
};

// A 1280 x 720 game on the generated engine resources, with a mouse and a
// keyboard driven by hand.
struct WidgetTest : ::testing::Test {
  std::filesystem::path oldRoot;
  std::unique_ptr<pxe::test::InputHarness> h;
  std::shared_ptr<InboxScreen> screen;

  void SetUp() override {
    oldRoot = kit::Assets::root();
    // Without the variable the current root stays in use.
    if (const char* source = std::getenv("PXE_SOURCE_DIR")) kit::Assets::setRoot(std::filesystem::path(source) / "gen");
    h = std::make_unique<pxe::test::InputHarness>([this] {
      screen = std::make_shared<InboxScreen>();
      return screen;
    });
    h->frame(0);
    pxe::PxG::mouse()->set_visible(false);
  }
  void TearDown() override {
    // The fixture's own reference goes first, so that it does not keep the screen past the game.
    screen.reset();
    h.reset();
    kit::Assets::setRoot(oldRoot);
    kit::Mouse::setPosition(0, 0);
  }

  // The event takes the position last set in kit::Mouse, so set that first.
  void mouse(const char* type, int delta = 0) {
    kit::MouseEvent e(type);
    e.stageX = kit::Mouse::stageX();
    e.stageY = kit::Mouse::stageY();
    e.delta = delta;
    h->stage->dispatchEvent(e);
  }
  // A left click at (x, y): move, press, update, release, update.
  void click(double x, double y) {
    kit::Mouse::setPosition(x, y);
    // An update after each step lets the game see the move, the press and the release one at a
    // time.
    h->update();
    mouse(kit::MouseEvent::MOUSE_DOWN);
    h->update();
    mouse(kit::MouseEvent::MOUSE_UP);
    h->update();
  }
  void wheel(int notches) {
    mouse(kit::MouseEvent::MOUSE_WHEEL, notches);
    h->update();
  }
  // Arrives as one text event, without key events and without an update.
  void type(const std::string& text) {
    kit::TextEvent e(kit::TextEvent::TEXT_INPUT);
    e.text = text;
    h->stage->dispatchEvent(e);
  }
  // Both events come with no update between them. A test of the polled keyboard state has to call
  // keyDown() and update() itself.
  void key(int keyCode) {
    h->keyDown(keyCode);
    h->keyUp(keyCode);
  }
  std::vector<std::string> eventIds() const {
    std::vector<std::string> ids;
    for (const auto& r : screen->inbox) ids.push_back(r.id);
    return ids;
  }
};

}  // namespace uikit::test
