/*
 * Exercises the debugger's tools window over a running game: its layout, switching tools, pointer
 * and key flags, the eraser, the transform target and its teardown. Synthetic events go to the
 * stage, the window turns them into flags, cursor positions and an active tool, and the tools work
 * on the window's shared selectedItems. Activation is the moment a tool acts, so selection and
 * held keys must be set up before setActiveTool. A second fixture runs a game frame after each
 * pointer event and expects the sprites and the selection to stay as they were.
 */
#include <gtest/gtest.h>

#include "DebugFixture.h"
#include "platform/display/Bitmap.h"
#include "platform/gfx/BitmapData.h"
#include "platform/text/TextField.h"
#include "pxe/PxObject.h"
#include "pxe/PxSprite.h"
#include "pxe/PxState.h"
#include "pxe/group/PxTypedGroup.h"
#include "pxe/input/PxMouse.h"
#include "pxe/math/PxPoint.h"
#include "pxe/system/debug/TooltipOverlay.h"
#include "pxe/system/debug/interaction/Interaction.h"
#include "pxe/system/debug/interaction/tools/Eraser.h"
#include "pxe/system/debug/interaction/tools/Pointer.h"
#include "pxe/system/debug/interaction/tools/Transform.h"
#include "pxe/system/frontEnds/SignalFrontEnd.h"
#include "pxe/system/scaleModes/BaseScaleMode.h"
#include "pxe/system/ui/PxSystemButton.h"

namespace pxe::test {
namespace {

constexpr int kShift = 16;

// The tools window over the running state, made by name as a host makes it,
// inside the debugger root.
class Tools : public DebuggerTest {
 protected:
  void SetUp() override {
    DebuggerTest::SetUp();
    if (IsSkipped()) return;
    window = std::dynamic_pointer_cast<Interaction>(
        kit::ClassRegistry::create("pxe.system.debug.interaction.Interaction", {kit::Value(layer)}));
    ASSERT_TRUE(window);
    layer->addChild(window);
  }
  void TearDown() override {
    // The window goes while the stage, the signals and the tooltip layer it is tied to still
    // exist. It is null after a skip and in the test that frees it itself.
    if (window) window->destroy();
    DebuggerTest::TearDown();
  }
  std::shared_ptr<Tool> tool(const std::string& name) const {
    for (const auto& t : window->tools())
      if (t->getName() == name) return t;
    // An unknown name gives null.
    return nullptr;
  }
  std::vector<std::string> visibleCursors() const {
    std::vector<std::string> out;
    for (const auto& c : window->customCursor()->children())
      if (c->visible) out.push_back(c->name);
    return out;
  }
  std::shared_ptr<PxSprite> sprite(double x, double y) {
    auto s = std::make_shared<PxSprite>(x, y);
    s->makeGraphic(10, 10, 0xFF00FF00);
    // The state shares ownership, so the sprite stays in the game after the test drops its
    // pointer. Its 10 by 10 size matters for the drag further down.
    PxG::state()->add(s);
    return s;
  }

  std::shared_ptr<Interaction> window;
};

TEST_F(Tools, WindowHoldsFourToolsAndThreeButtons) {
  std::vector<std::string> names;
  for (const auto& t : window->tools()) names.push_back(t->getName());
  EXPECT_EQ(names, (std::vector<std::string>{"Pointer", "Mover", "Eraser", "Transform"}));
  struct {
    const char* tool;
    double x, y;
    const char* tooltip;
  } buttons[] = {{"Pointer", 10, 20, "Pointer"}, {"Mover", 35, 20, "Mover (Shift)"}, {"Transform", 10, 40, "Transform"}};
  // Buttons sit in two columns, at x 10 and 35, with rows 20 apart. The eraser has no button and
  // leaves no gap, so Transform starts the second row. At rest a button is toggled on and faint;
  // the active tool's button is the one toggled off.
  for (const auto& b : buttons) {
    SCOPED_TRACE(b.tool);
    auto t = tool(b.tool);
    ASSERT_TRUE(t->button);
    EXPECT_DOUBLE_EQ(t->button->x, b.x);
    EXPECT_DOUBLE_EQ(t->button->y, b.y);
    EXPECT_TRUE(t->button->toggled());
    EXPECT_DOUBLE_EQ(t->button->alpha, 0.3);
    bool found = false;
    for (const auto& tip : Tooltip::tooltips())
      found = found || (tip->owner.lock() == t->button && tip->textField->text() == b.tooltip);
    EXPECT_TRUE(found);
  }
  EXPECT_FALSE(tool("Eraser")->button);
  EXPECT_EQ(window->_width, 60);
  EXPECT_EQ(window->_height, 60);
  EXPECT_DOUBLE_EQ(window->x, 2);
  EXPECT_DOUBLE_EQ(window->y, 100);
  std::vector<std::string> cursors;
  for (const auto& c : window->customCursor()->children()) {
    cursors.push_back(c->name);
    EXPECT_FALSE(c->visible);
  }
  // The three tools with buttons come first, then the four extra cursors of Transform. The eraser
  // adds none.
  EXPECT_EQ(cursors, (std::vector<std::string>{"Pointer", "Mover", "Transform", "transformRotate", "transformScaleX",
                                               "transformScaleY", "transformScaleXY"}));
  auto transform = std::dynamic_pointer_cast<Transform>(tool("Transform"));
  EXPECT_EQ(transform->_actionMarker, -1);
  EXPECT_EQ(transform->_markers.size(), 4u);
}

TEST_F(Tools, WindowMadeBeforeAnyLayerJoinsTheLayersLater) {
  // Taking the container away first makes the new tooltips start without a parent.
  Tooltip::set_container(nullptr);
  auto bare = std::make_shared<Interaction>(nullptr);
  auto pointer = bare->tools().front();
  std::shared_ptr<TooltipOverlay> tip;
  for (const auto& t : Tooltip::tooltips())
    if (t->owner.lock() == pointer->button) tip = t;
  ASSERT_TRUE(tip);
  EXPECT_EQ(tip->parent(), nullptr);
  bare->setActiveTool(pointer);  // no cursor layer: nothing to show, nothing breaks
  EXPECT_EQ(bare->activeTool, pointer);
  // Setting a container adopts tooltips that already exist, not just those made later.
  Tooltip::set_container(tips);
  EXPECT_EQ(tip->parent(), tips.get());
  bare->destroy();
  // The local pointer keeps the tooltip alive, so its removal from the layer can still be seen
  // after destroy.
  EXPECT_EQ(tip->parent(), nullptr);
}

TEST_F(Tools, ActivatingAToolSwapsTheCursorsAndTheGameMouse) {
  auto pointer = tool("Pointer");
  PxG::mouse()->set_visible(true);
  // Clicking the button, as the user does.
  click(stage(), 2 + 10 + 5, 100 + 20 + 5);
  EXPECT_EQ(window->activeTool, pointer);
  EXPECT_FALSE(pointer->button->toggled());
  EXPECT_TRUE(tool("Mover")->button->toggled());
  // The pointer is over the debugger's layer, so the system cursor stays.
  EXPECT_TRUE(PxG::mouse()->useSystemCursor());
  EXPECT_FALSE(PxG::mouse()->enabled);

  // Activating the active tool switches it off, which later tests use to get back to no tool.
  window->setActiveTool(pointer);  // again: no tool
  EXPECT_EQ(window->activeTool, nullptr);
  EXPECT_TRUE(PxG::mouse()->enabled);
  EXPECT_FALSE(window->customCursor()->visible);

  // The pointer has to leave the layer before the tool is activated, because its place decides
  // between the system cursor and the tool's own.
  mouse(stage(), kit::MouseEvent::MOUSE_MOVE, 600, 400);  // off the layer
  window->setActiveTool(tool("Mover"));
  EXPECT_FALSE(PxG::mouse()->useSystemCursor());
  EXPECT_EQ(visibleCursors(), std::vector<std::string>{"Mover"});
  EXPECT_TRUE(window->customCursor()->visible);
  EXPECT_FALSE(PxG::mouse()->visible());
  EXPECT_FALSE(PxG::mouse()->enabled);
  EXPECT_FALSE(tool("Mover")->button->toggled());

  // Hiding the debugger gives the game its cursor back as it was.
  PxG::debugger->visible = false;
  // The window learns of the change from this signal, which the test raises by hand after setting
  // the flag.
  PxG::debugger->visibilityChanged.dispatch();
  EXPECT_FALSE(window->customCursor()->visible);
}

TEST_F(Tools, CursorFollowsThePointerScaledToGamePixels) {
  PxG::scaleMode->scale->set(2, 2);
  window->setActiveTool(tool("Pointer"));
  mouse(stage(), kit::MouseEvent::MOUSE_MOVE, 401, 301);
  // 401 / 2 is 200.5 and 301 / 2 is 150.5; the fraction is dropped before the offset is added. The
  // drawn cursor stays in stage pixels and is not divided.
  EXPECT_DOUBLE_EQ(window->pxePointer->x(), 200 + 2.75);
  EXPECT_DOUBLE_EQ(window->pxePointer->y(), 150 + 2.75);
  EXPECT_DOUBLE_EQ(window->customCursor()->x, 401 + 2.75);
  // The scale mode is reached through a global, so the scale is put back.
  PxG::scaleMode->scale->set(1, 1);
}

TEST_F(Tools, PointerFlagsAndKeysFollowTheStage) {
  // This point is inside the 60 by 60 window at (2, 100), and a press there belongs to the window
  // and not to the tools.
  mouse(stage(), kit::MouseEvent::MOUSE_DOWN, 15, 110);  // on the window
  EXPECT_FALSE(window->pointerJustPressed);
  EXPECT_FALSE(window->pointerPressed);
  mouse(stage(), kit::MouseEvent::MOUSE_DOWN, 600, 400);
  EXPECT_TRUE(window->pointerJustPressed);
  EXPECT_TRUE(window->pointerPressed);
  // A release counts even over the window. If it were ignored like the press, a drag ending there
  // would leave pointerPressed stuck on.
  mouse(stage(), kit::MouseEvent::MOUSE_UP, 15, 110);
  EXPECT_TRUE(window->pointerJustReleased);
  EXPECT_FALSE(window->pointerPressed);

  EXPECT_FALSE(window->keyPressed(kShift));
  key(stage(), kit::KeyboardEvent::KEY_DOWN, kShift);
  EXPECT_TRUE(window->keyPressed(kShift));
  key(stage(), kit::KeyboardEvent::KEY_UP, kShift);
  EXPECT_FALSE(window->keyPressed(kShift));
  EXPECT_EQ(window->_keysUp[kShift], 2);
}

TEST_F(Tools, EraserKillsTheSelectionAndWithShiftTakesItOutOfTheState) {
  // Both passes share one state, and what the first leaves behind is still there in the second.
  // That is why the length is measured inside the loop.
  for (bool shift : {false, true}) {
    SCOPED_TRACE(shift ? "shift" : "no shift");
    auto a = sprite(10, 10);
    auto b = sprite(30, 10);
    auto inner = std::make_shared<PxTypedGroup<PxBasic>>();
    PxG::state()->add(inner);
    // The helper has already added b to the state, so b now has two parents.
    inner->add(b);
    auto spared = sprite(50, 10);
    inner->add(spared);
    window->selectedItems->add(a);
    window->selectedItems->add(b);
    window->selectedItems->add(inner);
    // Shift must be down before the tool is activated, since the eraser does all its work inside
    // setActiveTool and then switches itself off.
    if (shift) key(stage(), kit::KeyboardEvent::KEY_DOWN, kShift);
    const int32_t stateLength = PxG::state()->length;
    window->setActiveTool(tool("Eraser"));

    EXPECT_FALSE(a->alive());
    EXPECT_FALSE(b->alive());
    EXPECT_TRUE(inner->alive()) << "groups are left alone";
    EXPECT_TRUE(spared->alive());
    EXPECT_EQ(window->selectedItems->length, 0);
    EXPECT_EQ(window->activeTool, nullptr);
    EXPECT_TRUE(PxG::mouse()->enabled);
    // Without shift the killed sprites remain members; with shift they leave the state and also
    // any nested group that lists them.
    EXPECT_EQ(PxG::state()->contains(a.get()), !shift);
    EXPECT_EQ(PxG::state()->contains(b.get()), !shift) << "listed twice: both places";
    EXPECT_EQ(inner->contains(b.get()), !shift);
    EXPECT_TRUE(inner->contains(spared.get()));
    EXPECT_EQ(PxG::state()->length, stateLength) << "emptied slots keep their places";
    key(stage(), kit::KeyboardEvent::KEY_UP, kShift);
  }
}

TEST_F(Tools, TransformTargetsTheFirstSelectedSpriteOnScreen) {
  auto transform = std::dynamic_pointer_cast<Transform>(tool("Transform"));
  window->setActiveTool(transform);
  // With an empty selection the tool still becomes active, just without a target.
  EXPECT_EQ(transform->_target, nullptr);
  EXPECT_TRUE(window->shouldDrawItemsSelection) << "nothing selected: the outline stays";
  window->setActiveTool(nullptr);

  auto offScreen = sprite(5000, 10);
  auto onScreen = sprite(20, 20);
  struct {
    std::vector<std::shared_ptr<PxBasic>> selection;
    // In the first case the sprite at x 5000 is passed over, being outside the 1280 wide stage,
    // and the next one is taken. In the second a plain object is on screen first: it is no sprite,
    // so there is no target, although a sprite follows it. In both the tool takes over from the
    // selection outline.
    std::shared_ptr<PxSprite> target;
  } cases[] = {{{offScreen, onScreen}, onScreen}, {{std::make_shared<PxObject>(0, 0, 5, 5), onScreen}, nullptr}};
  for (const auto& c : cases) {
    window->selectedItems->clear();
    for (const auto& s : c.selection) window->selectedItems->add(s);
    window->setActiveTool(transform);
    EXPECT_EQ(transform->_target, c.target);
    EXPECT_FALSE(window->shouldDrawItemsSelection);
    // The second call switches the tool off, so the next case starts from no tool and the same
    // call activates it again.
    window->setActiveTool(transform);
    EXPECT_TRUE(window->shouldDrawItemsSelection);
  }

  window->selectedItems->clear();
  window->selectedItems->add(onScreen);
  window->setActiveTool(transform);
  PxG::switchState(std::make_shared<PxState>());
  // The frame lets the requested switch take place before the target is read.
  harness->frame(10);
  EXPECT_EQ(transform->_target, nullptr) << "a state switch drops the target";
}

TEST_F(Tools, DestroyingTheWindowRemovesEveryListenerAndKeepsTheSelection) {
  // Collects the places where the window registers itself, from stage and layer to signals and
  // tooltips, as one vector, so a single leftover anywhere makes the comparison fail.
  const auto count = [this] {
    return std::vector<size_t>{stage().listenerCount(kit::MouseEvent::MOUSE_MOVE),
                               stage().listenerCount(kit::MouseEvent::MOUSE_DOWN),
                               stage().listenerCount(kit::MouseEvent::MOUSE_UP),
                               stage().listenerCount(kit::KeyboardEvent::KEY_DOWN),
                               stage().listenerCount(kit::KeyboardEvent::KEY_UP),
                               layer->listenerCount(kit::MouseEvent::MOUSE_OVER),
                               PxG::signals->postDraw.numListeners(),
                               PxG::signals->preStateSwitch.numListeners(),
                               PxG::debugger->visibilityChanged.numListeners(),
                               Tooltip::tooltips().size()};
  };
  auto s = sprite(20, 20);
  window->selectedItems->add(s);
  window->destroy();
  // The layer holds a share of the window and would keep it alive.
  layer->removeChild(window.get());
  std::weak_ptr<Interaction> gone = window;
  window.reset();
  // Expiry shows that no tool, listener or tooltip still owns the window.
  EXPECT_TRUE(gone.expired());

  auto fresh = std::make_shared<kit::Sprite>();
  const auto without = count();
  auto again = std::make_shared<Interaction>(layer);
  // Shows that the counts react to a window at all; otherwise the equality after destroy would
  // prove nothing.
  EXPECT_NE(count(), without);
  again->destroy();
  EXPECT_EQ(count(), without);
  again.reset();

  EXPECT_TRUE(s->exists()) << "selected objects belong to the state";
  EXPECT_TRUE(PxG::state()->contains(s.get()));
  // Nothing calls into the freed window.
  click(stage(), 600, 400);
  // These events, together with the click, the state switch and the two frames, raise sources the
  // window had listened to, so a listener left behind would be called now.
  key(stage(), kit::KeyboardEvent::KEY_DOWN, kShift);
  PxG::debugger->visibilityChanged.dispatch();
  PxG::switchState(std::make_shared<PxState>());
  harness->frame(10);
  harness->frame(10);
}

}  // namespace
}  // namespace pxe::test

namespace pxe::test {
namespace {

// The tools over the running state while the pointer is pressed, dragged
// and released on the stage, the game updating between the steps: the
// window follows the pointer, but no tool acts from frame to frame.
class ToolsBetweenEvents : public Tools {
 protected:
  // The frame after each event gives the tools their chance to act on it; without it the test
  // could not tell that they do nothing.
  void moveTo(double x, double y) {
    mouse(stage(), kit::MouseEvent::MOUSE_MOVE, x, y);
    harness->frame(10);
  }
  void pressHere(double x, double y) {
    mouse(stage(), kit::MouseEvent::MOUSE_DOWN, x, y);
    harness->frame(10);
  }
  void releaseHere(double x, double y) {
    mouse(stage(), kit::MouseEvent::MOUSE_UP, x, y);
    harness->frame(10);
  }
};

TEST_F(ToolsBetweenEvents, NoToolSelectsMovesOrTransformsFromFrameToFrame) {
  auto a = sprite(300, 300);
  auto b = sprite(340, 300);
  // Only a is selected. The drag from (305, 305) to (355, 325) spans a box that overlaps both
  // sprites, so an area selection would add b.
  window->selectedItems->add(a);
  for (const char* name : {"Pointer", "Mover", "Transform"}) {
    SCOPED_TRACE(name);
    window->setActiveTool(tool(name));
    // Without an active tool the checks below would pass for the wrong reason.
    ASSERT_TRUE(window->isInUse());
    // A drag over both sprites, from a press on the selected one, with shift
    // held for the pointer's joining selection and the mover's shortcut.
    key(stage(), kit::KeyboardEvent::KEY_DOWN, kShift);
    moveTo(305, 305);
    pressHere(305, 305);
    EXPECT_TRUE(window->pointerPressed) << "the window follows the pointer";
    // Five steps of (10, 4) end at (355, 325), where the button is released.
    for (int step = 1; step <= 5; ++step) moveTo(305 + 10 * step, 305 + 4 * step);
    releaseHere(355, 325);
    key(stage(), kit::KeyboardEvent::KEY_UP, kShift);
    moveTo(600, 600);
    EXPECT_FALSE(window->pointerPressed);

    EXPECT_EQ(window->selectedItems->length, 1);
    EXPECT_EQ(window->selectedItems->at(0), a);
    for (const auto& s : {a, b}) {
      EXPECT_EQ(s->scale->x(), 1);
      EXPECT_EQ(s->scale->y(), 1);
      EXPECT_EQ(s->angle(), 0);
    }
    // A tool that dragged the selection along would have left a at (350, 320).
    EXPECT_EQ(a->x(), 300);
    EXPECT_EQ(a->y(), 300);
    EXPECT_EQ(b->x(), 340);
    auto pointer = std::dynamic_pointer_cast<Pointer>(tool("Pointer"));
    EXPECT_FALSE(pointer->_selectionHappening);
    EXPECT_EQ(pointer->_selectionArea->width, 0);
    auto transform = std::dynamic_pointer_cast<Transform>(tool("Transform"));
    EXPECT_FALSE(transform->_actionHappening);
    EXPECT_EQ(transform->_actionMarker, -1);
    // Markers that were never placed are still at the origin, although Transform was active with a
    // sprite selected in the last round.
    for (const auto& m : transform->_markers) {
      EXPECT_EQ(m->x(), 0);
      EXPECT_EQ(m->y(), 0);
    }
    EXPECT_EQ(transform->cursorInUse, std::optional<std::string>(""));
    EXPECT_EQ(visibleCursors(), std::vector<std::string>{name});
    // Switches the tool off again, so each round begins with none active and the same selection.
    window->setActiveTool(tool(name));
  }
}

}  // namespace
}  // namespace pxe::test
