/*
 * Drives a system button with synthetic mouse events and checks its alpha, toggle state and click
 * count, then checks the text fields and bitmaps the debugger helper returns. The button tests
 * build one scene, whose stage turns mouse positions into hover and press for a 10 x 10 button.
 * State carries over from step to step within a test, so the order of the moves, presses and
 * releases is part of what is checked.
 */
#include <gtest/gtest.h>

#include "DebugFixture.h"
#include "platform/display/Bitmap.h"
#include "platform/gfx/BitmapData.h"
#include "platform/input/PointerTargets.h"
#include "platform/text/TextField.h"
#include "pxe/system/PxAssets.h"
#include "pxe/system/debug/DebuggerUtil.h"
#include "pxe/system/ui/PxSystemButton.h"

namespace pxe::test {
namespace {

// A 10 x 10 button at (10, 10) on a stage with pointer targets.
struct ButtonScene {
  std::shared_ptr<kit::Stage> stage = std::make_shared<kit::Stage>();
  // Declared after the stage because its initializer dereferences it; members are initialized in
  // declaration order.
  std::shared_ptr<kit::PointerTargets> targets = kit::PointerTargets::of(*stage);
  int clicks = 0;
  std::shared_ptr<PxSystemButton> button;
  explicit ButtonScene(bool toggle) {
    // The callback captures this scene, so a scene must stay where it was built: a copy's button
    // would still count clicks in the original.
    button = std::make_shared<PxSystemButton>(std::make_shared<kit::BitmapData>(10, 10), [this] { ++clicks; },
                                              toggle);
    button->x = button->y = 10;
    stage->addChild(button);
  }
  void over() { mouse(*stage, kit::MouseEvent::MOUSE_MOVE, 15, 15); }
  void out() { mouse(*stage, kit::MouseEvent::MOUSE_MOVE, 100, 100); }
  void press() { mouse(*stage, kit::MouseEvent::MOUSE_DOWN, 15, 15); }
  void release() { mouse(*stage, kit::MouseEvent::MOUSE_UP, 15, 15); }
};

TEST(PxSystemButton, ToggleButtonAlphaFollowsHoverAndClicks) {
  ButtonScene s(true);
  struct Step {
    const char* what;
    double alpha;
    bool toggled;
  };
  // Each step starts from the state the one before left. The second click untoggles the button and
  // gives 1.0, not the hover value 0.8, although the pointer is still over it.
  const Step steps[] = {{"over", 0.8, false}, {"click", 0.3, true}, {"out", 0.5, true},
                        {"over", 0.3, true},  {"click", 1.0, false}, {"out", 1.0, false}};
  for (const Step& step : steps) {
    const std::string what = step.what;
    if (what == "over") s.over();
    if (what == "out") s.out();
    if (what == "click") s.press(), s.release();
    EXPECT_NEAR(s.button->alpha, step.alpha, 1e-9) << what;
    EXPECT_EQ(s.button->toggled(), step.toggled) << what;
  }
  EXPECT_EQ(s.clicks, 2);
}

TEST(PxSystemButton, APressWaitsForARelease) {
  ButtonScene s(false);
  s.over();
  s.press();
  s.out();
  // The button covers 10 to 20 on both axes, so this release misses it and the press stays pending
  // until a release lands on it.
  mouse(*s.stage, kit::MouseEvent::MOUSE_UP, 100, 100);
  EXPECT_EQ(s.clicks, 0);
  EXPECT_TRUE(s.button->_mouseDown) << "released elsewhere: still pending";
  s.over();
  s.release();
  EXPECT_EQ(s.clicks, 1);
  EXPECT_TRUE(s.button->toggled()) << "a plain button flips too";
  EXPECT_NEAR(s.button->alpha, 0.8, 1e-9) << "without changing its alpha";

  // Pressed while disabled, released once enabled again.
  s.button->enabled = false;
  s.press();
  s.out();
  s.over();
  s.release();
  EXPECT_EQ(s.clicks, 1);
  EXPECT_NEAR(s.button->alpha, 0.8, 1e-9) << "a disabled button keeps its alpha";
  s.button->enabled = true;
  // No new press comes before this release, so the click shows that a release on a disabled button
  // counts nothing and leaves the press pending.
  s.release();
  EXPECT_EQ(s.clicks, 2);
}

TEST(PxSystemButton, DestroyedButtonHearsNothing) {
  ButtonScene s(true);
  s.button->destroy();
  s.over();
  s.press();
  s.release();
  EXPECT_EQ(s.clicks, 0);
  // A button still listening would have gone to 0.8 on the hover.
  EXPECT_DOUBLE_EQ(s.button->alpha, 1.0);
  EXPECT_EQ(s.button->numChildren(), 1) << "the picture stays";
}

TEST(DebuggerUtil, TextFieldsTakeTheDebuggerLook) {
  struct {
    double x, y;
    uint32_t color;
    int size;
    uint32_t rgb;
    // The colour is split in two: the low 24 bits go to the text format and the top byte becomes
    // the field's alpha, so 0x80FF0000 gives 0xFF0000 at 128 / 255, about 0.5.
    double alpha;
  } cases[] = {{0, 0, 0xFFFFFFFF, 12, 0xFFFFFF, 1.0}, {2, -1, 0x80FF0000, 9, 0xFF0000, 128 / 255.0}};
  for (const auto& c : cases) {
    auto tf = DebuggerUtil::createTextField(c.x, c.y, c.color, c.size);
    EXPECT_EQ(tf->x, c.x);
    EXPECT_EQ(tf->y, c.y);
    EXPECT_EQ(tf->defaultTextFormat().color, c.rgb);
    EXPECT_EQ(tf->defaultTextFormat().size, c.size);
    EXPECT_EQ(tf->defaultTextFormat().font, std::string(PxAssets::FONT_DEBUGGER));
    EXPECT_NEAR(tf->alpha, c.alpha, 1e-9);
    EXPECT_FALSE(tf->selectable);
    EXPECT_FALSE(tf->wordWrap());
    EXPECT_EQ(tf->autoSize(), kit::TextFieldAutoSize::LEFT);
  }
  auto bitmap = std::make_shared<kit::BitmapData>(1, 1);
  // The same bitmap object comes back, not a copy, and null passes through.
  EXPECT_EQ(DebuggerUtil::fixSize(bitmap), bitmap);
  EXPECT_EQ(DebuggerUtil::fixSize(nullptr), nullptr);
}

}  // namespace
}  // namespace pxe::test
