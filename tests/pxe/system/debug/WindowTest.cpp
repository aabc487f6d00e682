/*
 * Checks the debugger windows: size and position limits, start visibility, dragging, resizing,
 * stacking and closing. Windows are built directly or by class name through the registry, then
 * driven by mouse events on the stage. Numbered windows share a static counter and a saved list of
 * visibility flags, so the order in which they are created decides which flag each one reads.
 * Position checks follow from the window's size and the bounds it was given.
 */
#include <gtest/gtest.h>

#include "DebugFixture.h"
#include "platform/display/Bitmap.h"
#include "platform/gfx/BitmapData.h"
#include "platform/text/TextField.h"
#include "pxe/system/debug/DebugIcons.h"
#include "pxe/system/debug/watch/Tracker.h"
#include "pxe/system/ui/PxSystemButton.h"

namespace pxe::test {
namespace {

using Windows = DebuggerTest;

// Builds a window the way a host does, by class name with loosely typed arguments. The result is
// null if the created object is not a Window, so callers check it before use.
std::shared_ptr<Window> made(const std::string& cls, std::vector<kit::Value> args) {
  return std::dynamic_pointer_cast<Window>(kit::ClassRegistry::create(cls, args));
}

TEST_F(Windows, SizeStaysBetweenMinimumAndBounds) {
  kit::ValueMap bounds{{"x", kit::Value(0)}, {"y", kit::Value(0)}, {"width", kit::Value(200)},
                       {"height", kit::Value(100)}};
  struct {
    const char* what;
    kit::Value width, height, bounds;
    double resizeW, resizeH;  // NaN: no resize
    int wantW, wantH;
  } cases[] = {
      {"zero is not laid out", kit::Value(0), kit::Value(0), kit::Value(), NAN, NAN, 0, 0},
      {"negative sizes count by size", kit::Value(-80.7), kit::Value(-40.2), kit::Value(), NAN, NAN, 80, 40},
      {"the minimum", kit::Value(100), kit::Value(100), kit::Value(), 10, 10, 50, 30},
      {"the bounds", kit::Value(100), kit::Value(50), kit::Value(bounds), 500, 500, 200, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto w = made("pxe.system.debug.Window", {kit::Value("w"), kit::Value(), c.width, c.height, kit::Value(true),
                                               c.bounds});
    ASSERT_TRUE(w);
    // NaN marks a case without a resize, which leaves the constructor's own handling of the size
    // on show: -80.7 becomes 80, sign and fraction dropped.
    if (!std::isnan(c.resizeW)) w->resize(c.resizeW, c.resizeH);
    EXPECT_EQ(w->_width, c.wantW);
    EXPECT_EQ(w->_height, c.wantH);
  }
  // A window wider than its bounds lines up with their right edge.
  Window wide("wide", nullptr, 300, 50);
  wide.updateBounds(kit::Rectangle{10, 0, 100, 100});
  wide.reposition(50, 0);
  EXPECT_EQ(wide._width, 300) << "new bounds neither resize nor move";
  // The bounds run from 10 to 110, so a width of 300 can't satisfy both edges. The right edge wins
  // and x becomes -190, well left of the bounds.
  EXPECT_DOUBLE_EQ(wide.x, 110 - 300);
}

// A window of 50 x 40 within bounds of 200 x 100 from (10, 20): each edge
// alone holds it, at the edge and one pixel past.
TEST_F(Windows, EachEdgeOfTheBoundsHoldsTheWindow) {
  // A requested position and the one the window ends up at. At x = 161 the window would reach 211,
  // past the right edge at 210, so it is put back to 160; y is left as asked.
  struct Case {
    double x, y;
    double wantX, wantY;
  };
  const Case cases[] = {
      {10, 50, 10, 50},   {9, 50, 10, 50},    // left
      {160, 50, 160, 50}, {161, 50, 160, 50},  // right: 210 - 50
      {50, 20, 50, 20},   {50, 19, 50, 20},    // top
      {50, 80, 50, 80},   {50, 81, 50, 80},    // bottom: 120 - 40
  };
  Window w("w", nullptr, 50, 40);
  w.updateBounds(kit::Rectangle{10, 20, 200, 100});
  for (const Case& c : cases) {
    w.reposition(c.x, c.y);
    EXPECT_DOUBLE_EQ(w.x, c.wantX) << c.x << ", " << c.y;
    EXPECT_DOUBLE_EQ(w.y, c.wantY) << c.x << ", " << c.y;
  }
}

TEST_F(Windows, StartVisibilityComesFromTheSaveSlot) {
  std::vector<std::shared_ptr<Window>> windows;
  // One window more than the saved list has entries. The first ten read a flag each; the eleventh
  // finds none and starts hidden, though it still takes a number.
  for (int i = 0; i < 11; ++i) windows.push_back(std::make_shared<Window>("w" + std::to_string(i)));
  auto list = PxG::save->data.get("windowSettings").asArray();
  ASSERT_TRUE(list);
  EXPECT_EQ(list->size(), 10u);
  for (const auto& v : *list) EXPECT_TRUE(v.asBool());
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(windows[i]->visible) << i;
  EXPECT_FALSE(windows[10]->visible) << "no entry for the eleventh";
  EXPECT_EQ(Window::windowAmount, 11);

  (*list)[0] = kit::Value(false);
  Window::windowAmount = 0;
  EXPECT_FALSE(Window("again").visible);
  Window closable("closable", nullptr, 0, 0, true, std::nullopt, true);
  EXPECT_TRUE(closable.visible);
  EXPECT_EQ(Window::windowAmount, 1) << "closable windows take no number";

  // A tracker given a title alone is a plain resizable, numbered window.
  auto tracker = made("pxe.system.debug.watch.Tracker", {kit::Value("t")});
  ASSERT_TRUE(std::dynamic_pointer_cast<Tracker>(tracker));
  // The window "again" took number 0 and the closable one took none, which leaves 1 for the
  // tracker.
  EXPECT_EQ(tracker->_id, 1);
  EXPECT_TRUE(tracker->_resizable);
  EXPECT_FALSE(tracker->_closeButton);
  EXPECT_TRUE(std::dynamic_pointer_cast<PxDebugger>(kit::ClassRegistry::create("pxe.system.debug.PxDebugger")));
}

// Runs as one continuous story: each block starts from the positions and stacking the previous
// block left, so moving a step changes the coordinates the later ones need.
TEST_F(Windows, DragMovesResizeGrowsAndPressBringsToFront) {
  auto a = std::make_shared<Window>("a", std::make_shared<GraphicInteractive>(), 100, 80);
  auto b = std::make_shared<Window>("b", nullptr, 100, 80, true, std::nullopt, false, false);
  a->reposition(100, 100);
  b->reposition(150, 100);
  layer->addChild(a);
  layer->addChild(b);
  EXPECT_DOUBLE_EQ(a->_title->x, 5 + 11 + 2) << "the title follows the icon";

  // The header of `a` peeks out left of `b`.
  mouse(stage(), kit::MouseEvent::MOUSE_MOVE, 110, 105);
  EXPECT_TRUE(a->_overHeader);
  mouse(stage(), kit::MouseEvent::MOUSE_DOWN, 110, 105);
  EXPECT_EQ(layer->getChildAt(1), a) << "pressed: in front";
  // The window keeps the offset at which it was grabbed. Pressed at (110, 105) with the window at
  // (100, 100), the offset is (10, 5), so a pointer at (130, 145) puts it at (120, 140).
  mouse(stage(), kit::MouseEvent::MOUSE_MOVE, 130, 145);
  EXPECT_DOUBLE_EQ(a->x, 120);
  EXPECT_DOUBLE_EQ(a->y, 140);
  mouse(stage(), kit::MouseEvent::MOUSE_UP, 130, 145);
  mouse(stage(), kit::MouseEvent::MOUSE_MOVE, 300, 300);
  EXPECT_DOUBLE_EQ(a->x, 120) << "released: the drag is over";

  // The grip in the lower right corner of `a` (now at 120, 140).
  mouse(stage(), kit::MouseEvent::MOUSE_MOVE, 218, 218);
  EXPECT_TRUE(a->_overHandle);
  mouse(stage(), kit::MouseEvent::MOUSE_DOWN, 218, 218);
  // The pointer travels 40 right and 20 down, and the size grows by as much: 100 x 80 becomes 140
  // x 100. The grip stays 10 pixels from the right edge.
  mouse(stage(), kit::MouseEvent::MOUSE_MOVE, 258, 238);
  EXPECT_EQ(a->_width, 140);
  EXPECT_EQ(a->_height, 100);
  EXPECT_DOUBLE_EQ(a->_handle->x, 130);
  EXPECT_DOUBLE_EQ(a->_shadow->y, 100);
  EXPECT_DOUBLE_EQ(a->x, 120) << "resizing never moves";
  mouse(stage(), kit::MouseEvent::MOUSE_UP, 258, 238);

  // `b` does not come to the front when its header is pressed.
  layer->addChild(a);
  mouse(stage(), kit::MouseEvent::MOUSE_MOVE, 155, 102);
  mouse(stage(), kit::MouseEvent::MOUSE_DOWN, 155, 102);
  EXPECT_TRUE(b->_dragging);
  EXPECT_EQ(layer->getChildAt(1), a);
  mouse(stage(), kit::MouseEvent::MOUSE_UP, 155, 102);

  // While the layer is hidden nothing is hovered.
  layer->visible = false;
  // The same point that started the drag of `b` above, so the hidden layer is what makes the
  // difference.
  mouse(stage(), kit::MouseEvent::MOUSE_MOVE, 155, 102);
  EXPECT_FALSE(b->_overHeader);
  EXPECT_FALSE(b->_overHandle);
}

TEST_F(Windows, CloseButtonTakesTheWindowDownAndItsListenersOff) {
  // Released before the counts below are taken, so the fixture's pointer targets play no part in
  // them.
  targets.reset();
  const size_t moves = stage().listenerCount(kit::MouseEvent::MOUSE_MOVE);
  const size_t ups = stage().listenerCount(kit::MouseEvent::MOUSE_UP);
  auto w = std::make_shared<Window>("closing", std::make_shared<GraphicInteractive>(), 100, 60, true, std::nullopt,
                                    true);
  EXPECT_DOUBLE_EQ(w->_closeButton->x, 100 - 8 - 3);
  layer->addChild(w);
  EXPECT_GT(stage().listenerCount(kit::MouseEvent::MOUSE_MOVE), moves);
  // Keeps the button alive and reachable, because closing clears the window's own reference to it.
  auto button = w->_closeButton;
  // The button starts at 89, so x = 92 falls inside it.
  click(stage(), 92, 5);
  // Closing destroys the window's parts but leaves it in its parent; code that shows a closable
  // window must remove it itself.
  EXPECT_EQ(w->parent(), layer.get()) << "whoever added it takes it off";
  EXPECT_FALSE(w->_header);
  EXPECT_FALSE(w->_title);
  EXPECT_FALSE(w->_closeButton);
  EXPECT_TRUE(w->_icon);
  EXPECT_EQ(button->parent(), w.get());
  EXPECT_EQ(w->numChildren(), 2) << "icon and the destroyed button";
  EXPECT_EQ(stage().listenerCount(kit::MouseEvent::MOUSE_MOVE), moves);
  EXPECT_EQ(stage().listenerCount(kit::MouseEvent::MOUSE_UP), ups);
  click(stage(), 50, 5);  // nothing listens any more

  // A window destroyed before it reached a stage never wires itself.
  auto early = std::make_shared<Window>("early");
  early->destroy();
  // Listeners are put on the stage when the window reaches one. That step has to notice an earlier
  // destroy, or the dead window would leave listeners behind.
  layer->addChild(early);
  EXPECT_EQ(stage().listenerCount(kit::MouseEvent::MOUSE_UP), ups);
}

}  // namespace
}  // namespace pxe::test
