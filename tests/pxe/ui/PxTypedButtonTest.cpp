/*
 * Drives one button through hovering, pressing, dragging and releasing, and compares its status,
 * face and logged events. Moves and presses act on the next update(), while a left release is also
 * heard by a listener on the stage, outside the update. The log grows until take() empties it, so
 * tests call take() to drop events they do not care about. Later tests replace the mouse or
 * destroy the button in the middle of a press.
 */
#include <gtest/gtest.h>

#include "ButtonTestSupport.h"
#include "platform/gfx/BitmapData.h"
#include "pxe/animation/PxAnimationController.h"
#include "pxe/ui/PxSpriteButton.h"

namespace pxe::test {
namespace {

using Events = std::vector<std::string>;

// A sprite-label button at (100, 100), 80 x 20, in the current state.
struct TypedButtonTest : ButtonTest {
  // Shared with the current state, so destroying the object fully means removing it there and
  // resetting this pointer too.
  std::shared_ptr<PxSpriteButton> button;
  void SetUp() override {
    // Must come first: it starts the game whose state receives the button and writes the image the
    // faces are read from.
    ButtonTest::SetUp();
    button = std::make_shared<PxSpriteButton>(100, 100);
    listen(*button);
    PxG::state()->add(button);
  }
  void TearDown() override {
    // Let go before the base class takes down the game.
    button.reset();
    ButtonTest::TearDown();
  }
  // The middle of the button, which covers 100 to 180 across and 100 to 120 down.
  void hover() { moveTo(140, 110); }
  void leave() { moveTo(300, 300); }
  // Samples the centre of the current frame; the faces are plain colours, so one pixel tells them
  // apart.
  uint32_t face() { return button->updateFramePixels()->getPixel32(40, 10); }
};

TEST_F(TypedButtonTest, ANewButtonShowsItsNormalFace) {
  EXPECT_EQ(button->status(), PxButtonStatus::NORMAL);
  EXPECT_EQ(button->scrollFactor->x(), 0);
  EXPECT_EQ(button->scrollFactor->y(), 0);
  EXPECT_FALSE(button->label());
  EXPECT_EQ(button->width(), 80);
  EXPECT_EQ(button->numFrames, 3);
  leave();
  update();
  EXPECT_EQ(button->animation->name(), "normal");
  EXPECT_EQ(face(), kFaces[0]);
}

TEST_F(TypedButtonTest, HoveringHighlightsAndLeavingGoesBack) {
  hover();
  update();
  EXPECT_EQ(button->status(), PxButtonStatus::HIGHLIGHT);
  EXPECT_EQ(face(), kFaces[1]);
  // A second update over the button must not log another "over"; the same holds for "out" below.
  update();
  EXPECT_EQ(take(), (Events{"over"}));
  leave();
  update();
  update();
  EXPECT_EQ(button->status(), PxButtonStatus::NORMAL);
  EXPECT_EQ(take(), (Events{"out"}));
}

TEST_F(TypedButtonTest, WithTheMouseDisabledHoveringDoesNothing) {
  PxG::mouse()->enabled = false;
  hover();
  update();
  EXPECT_EQ(button->status(), PxButtonStatus::NORMAL);
  EXPECT_TRUE(take().empty());
}

TEST_F(TypedButtonTest, AClickIsDownThenOneUpThenOver) {
  int clicks = 0;
  // Replaces the callback set by listen(), so it has to log "up" itself.
  button->onUp->callback = [&] {
    ++clicks;
    events.push_back("up");
  };
  hover();
  update();
  take();
  mouse(kit::MouseEvent::MOUSE_DOWN);
  update();
  EXPECT_EQ(button->status(), PxButtonStatus::PRESSED);
  EXPECT_EQ(face(), kFaces[2]);
  EXPECT_TRUE(button->justPressed());
  EXPECT_EQ(take(), (Events{"down"}));
  // The button stays pressed, but justPressed() holds for the first update only.
  update();
  EXPECT_TRUE(button->pressed());
  EXPECT_FALSE(button->justPressed());
  mouse(kit::MouseEvent::MOUSE_UP);  // reported at once, by the stage listener
  EXPECT_EQ(take(), (Events{"up"}));
  EXPECT_EQ(button->status(), PxButtonStatus::NORMAL);
  // The release set the status to normal with the pointer still inside, so the next update sees it
  // enter again.
  update();
  EXPECT_EQ(take(), (Events{"over"}));
  EXPECT_EQ(clicks, 1);
}

TEST_F(TypedButtonTest, DraggingOutAndBackPressesAgainAndAReleaseOutsideClicksNothing) {
  hover();
  update();
  mouse(kit::MouseEvent::MOUSE_DOWN);
  update();
  leave();
  update();
  EXPECT_EQ(button->status(), PxButtonStatus::NORMAL);
  // Coming back goes straight to pressed, so "down" is logged with no "over" before it.
  hover();  // still held: swiping presses again
  update();
  EXPECT_EQ(button->status(), PxButtonStatus::PRESSED);
  leave();
  update();
  // The button went back to normal on leaving, so this release adds no "up".
  mouse(kit::MouseEvent::MOUSE_UP);
  update();
  EXPECT_EQ(take(), (Events{"over", "down", "out", "down", "out"}));
}

TEST_F(TypedButtonTest, APressThatStartsOutsideSwipesInUnlessSwipingIsOff) {
  // Each round ends outside with the mouse released and the log emptied, so the second starts like
  // the first.
  for (bool swiping : {true, false}) {
    SCOPED_TRACE(swiping);
    button->allowSwiping = swiping;
    leave();
    mouse(kit::MouseEvent::MOUSE_DOWN);
    update();
    hover();
    update();
    mouse(kit::MouseEvent::MOUSE_UP);
    update();
    leave();
    update();
    // With swiping, entering while held is a press, and "over" follows only after the release.
    // Without it, entering just highlights, so the release has nothing to report.
    if (swiping)
      EXPECT_EQ(take(), (Events{"down", "up", "over", "out"}));
    else
      EXPECT_EQ(take(), (Events{"over", "out"}));
  }
}

TEST_F(TypedButtonTest, TheRightButtonWorksOnlyWhenListedAndIsReleasedByThePoll) {
  hover();
  update();
  take();
  mouse(kit::MouseEvent::RIGHT_MOUSE_DOWN);
  update();
  EXPECT_EQ(button->status(), PxButtonStatus::HIGHLIGHT);
  mouse(kit::MouseEvent::RIGHT_MOUSE_UP);
  update();
  // Adding -3 to the list makes the right mouse button count; before that the same press left the
  // button highlighted.
  button->mouseButtons.push_back(-3);
  mouse(kit::MouseEvent::RIGHT_MOUSE_DOWN);
  update();
  EXPECT_EQ(button->status(), PxButtonStatus::PRESSED);
  mouse(kit::MouseEvent::RIGHT_MOUSE_UP);
  EXPECT_EQ(button->status(), PxButtonStatus::PRESSED) << "the stage listener hears the left button only";
  // The status was still pressed after the event; this update finds the right button released and
  // logs "up".
  update();
  EXPECT_EQ(take(), (Events{"down", "up"}));
  EXPECT_EQ(button->status(), PxButtonStatus::NORMAL);
}

TEST_F(TypedButtonTest, APressThatMovesTooFarIsDropped) {
  button->maxInputMovement = 10;
  // The button now covers 0 to 80, so the pointer can travel past the limit of 10 pixels and stay
  // inside.
  button->set_x(0);
  moveTo(5, 105);
  update();
  mouse(kit::MouseEvent::MOUSE_DOWN);
  update();
  moveTo(70, 105);  // still over the button, but 65 pixels away
  update();
  EXPECT_EQ(button->status(), PxButtonStatus::NORMAL);
  EXPECT_EQ(take(), (Events{"over", "down", "out"}));
  // Dropping the press also lets go of the input that made it.
  EXPECT_TRUE(button->currentInput.expired());
}

// The mouse button pressing the button goes with the mouse manager replaced
// under it; the button never reads it again.
TEST_F(TypedButtonTest, AReplacedMouseTakesItsPressWithIt) {
  hover();
  update();
  mouse(kit::MouseEvent::MOUSE_DOWN);
  update();
  ASSERT_FALSE(button->currentInput.expired());
  // The old manager goes away with its buttons, and the button holds its input weakly, so the
  // reference expires.
  PxG::set_mouse(std::make_shared<PxMouse>(PxG::game->_inputContainer));
  EXPECT_TRUE(button->currentInput.expired());
  update();
  leave();
  update();
  EXPECT_EQ(button->status(), PxButtonStatus::NORMAL);
  // No "up" is logged: the press ended without a release, and leaving brings the usual "out".
  EXPECT_EQ(take(), (Events{"over", "down", "out"}));
}

TEST_F(TypedButtonTest, AnInvisibleButtonKeepsItsStatusAndIgnoresReleases) {
  hover();
  update();
  mouse(kit::MouseEvent::MOUSE_DOWN);
  update();
  // Hidden while pressed: neither the pointer leaving nor the release on the stage changes the
  // status or logs an event.
  button->set_visible(false);
  leave();
  update();
  mouse(kit::MouseEvent::MOUSE_UP);
  EXPECT_EQ(button->status(), PxButtonStatus::PRESSED);
  EXPECT_EQ(take(), (Events{"over", "down"}));
}

TEST_F(TypedButtonTest, LabelAlphasAndOffsetsFollowTheStatus) {
  auto label = std::make_shared<PxSprite>();
  label->makeGraphic(4, 4);
  label->set_alpha(0.9);
  button->set_label(label);
  // The normal offset (-1, 4) added to (100, 100).
  EXPECT_EQ(label->x(), 99);
  EXPECT_EQ(label->y(), 104);
  EXPECT_EQ(label->alpha(), 0.9) << "the label keeps its alpha until the status or alpha changes";
  // The same point object, so label and button keep one scroll factor between them.
  EXPECT_EQ(label->scrollFactor, button->scrollFactor);
  button->set_alpha(0.5);
  // Button alpha 0.5 times the factors for normal, highlight and pressed: 0.8, 1 and 0.5.
  const double want[3] = {0.4, 0.5, 0.25};
  for (int s = 0; s < 3; ++s) {
    button->set_status(s);
    EXPECT_DOUBLE_EQ(label->alpha(), want[s]) << s;
  }
  // Moving while pressed uses the pressed offset until the next move.
  button->set_x(200);
  // The loop left the button pressed, whose offset is (-1, 5).
  EXPECT_EQ(label->x(), 199);
  EXPECT_EQ(label->y(), 105);
  button->set_status(PxButtonStatus::NORMAL);
  // Changing the status alone does not move the label; setting the position does, and brings back
  // the normal offset of 4.
  EXPECT_EQ(label->y(), 105);
  button->set_y(100);
  EXPECT_EQ(label->y(), 104);
}

TEST_F(TypedButtonTest, AOneFrameGraphicShowsItForEveryStatus) {
  // A 30 x 10 picture has no second or third face, so all three animations use frame 0.
  button->loadGraphic(std::make_shared<kit::BitmapData>(30, 10, true, 0xFF123456));
  for (const char* name : {"normal", "highlight", "pressed"}) {
    ASSERT_TRUE(button->animation->getByName(name)) << name;
    EXPECT_EQ(button->animation->getByName(name)->frames->at(0), 0) << name;
  }
}

TEST_F(TypedButtonTest, AfterDestroyAReleaseCallsNothing) {
  hover();
  update();
  mouse(kit::MouseEvent::MOUSE_DOWN);
  update();
  take();
  PxG::state()->remove(button);
  button->destroy();
  // The button was pressed when destroyed, so a listener left on the stage would log "up" here.
  mouse(kit::MouseEvent::MOUSE_UP);
  EXPECT_TRUE(take().empty());
  EXPECT_FALSE(button->onUp);
}

TEST_F(TypedButtonTest, ACallbackMayDestroyItsButton) {
  // Gives up the state's and the fixture's references while the button's own update is still
  // running.
  button->onDown->callback = [&] {
    PxG::state()->remove(button);
    button->destroy();
    button.reset();
  };
  hover();
  update();
  mouse(kit::MouseEvent::MOUSE_DOWN);
  update();
  EXPECT_FALSE(button);
}

TEST_F(TypedButtonTest, AClickMayDestroyItsButtonFromTheStageListener) {
  // Lies exactly over the first button, so both are pressed together and both listen for the same
  // release.
  auto other = std::make_shared<PxSpriteButton>(100, 100);
  PxG::state()->add(other);
  int otherUps = 0;
  other->onUp->callback = [&] { ++otherUps; };
  button->onUp->callback = [&] {
    PxG::state()->remove(button);
    button->destroy();
    button.reset();
  };
  hover();
  update();
  mouse(kit::MouseEvent::MOUSE_DOWN);
  update();
  // The first button's callback removes it while the stage is still going through its listeners.
  mouse(kit::MouseEvent::MOUSE_UP);
  EXPECT_FALSE(button);
  EXPECT_EQ(otherUps, 1) << "the other listeners of the event still run";
}

}  // namespace
}  // namespace pxe::test
