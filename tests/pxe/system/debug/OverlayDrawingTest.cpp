#include <gtest/gtest.h>

#include <memory>

#include "DebugFixture.h"
#include "pxe/DrawHarness.h"
#include "pxe/PxSprite.h"
#include "pxe/math/PxRect.h"
#include "pxe/system/debug/Window.h"
#include "pxe/system/debug/interaction/Interaction.h"
#include "pxe/system/debug/interaction/tools/Pointer.h"
#include "pxe/system/debug/interaction/tools/Transform.h"

namespace pxe::test {
namespace {

struct Rgb {
  int r, g, b;
};
Rgb rgb(uint32_t c) { return {int(c >> 16 & 0xFF), int(c >> 8 & 0xFF), int(c & 0xFF)}; }

// The debugger's outlines over a running state, read back from the window in
// tile mode (GL) and in blit mode (software): a 10 x 10 green sprite at
// (20, 20) on black, with the tools window in a debugger root on the stage.
// Only blit mode gives the tools a surface to draw on; in tile mode the
// outlines and marks are not drawn, and the panels still are.
class OverlayDrawing : public DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    if (IsSkipped()) return;
    if (!root.ok) GTEST_SKIP() << "the generated asset tree is not built";
    start([this](SceneState& s) {
      sprite = std::make_shared<PxSprite>(20, 20);
      sprite->makeGraphic(10, 10, 0xFF00FF00);
      s.add(sprite);
    });
    freshWindowNumbers();
    PxG::debugger->visible = true;
    kit::Application::stage().addChild(debugger);
    window = std::make_shared<Interaction>(debugger);
    debugger->addChild(window);
  }
  void TearDown() override {
    if (window) window->destroy();
    window.reset();
    if (PxG::debugger) PxG::debugger->visible = false;
    DrawTest::TearDown();
  }
  std::shared_ptr<Tool> tool(const std::string& name) const {
    for (const auto& t : window->tools())
      if (t->getName() == name) return t;
    return nullptr;
  }
  // Whether a pixel of the column or row pair around (x, y) shows mostly `want`'s hue.
  bool lineNear(int x, int y, bool vertical, bool (*hue)(Rgb)) {
    for (int d = -1; d <= 0; ++d) {
      const Rgb c = rgb(pixel(vertical ? x + d : x, vertical ? y : y + d));
      if (hue(c)) return true;
    }
    return false;
  }
  bool drawsMarks() const { return GetParam() == DrawMode::Blit; }
  static bool red(Rgb c) { return c.r > 100 && c.g < c.r / 2 && c.b < c.r / 2; }
  static bool magenta(Rgb c) { return c.r > 100 && c.b > 100 && c.g < 80; }

  TreeRoot root;
  std::shared_ptr<PxSprite> sprite;
  std::shared_ptr<PxDebugger> debugger = std::make_shared<PxDebugger>();
  std::shared_ptr<Interaction> window;
};

TEST_P(OverlayDrawing, TheToolsSurfaceIsBlitModesAlone) {
  EXPECT_EQ(window->getDebugGraphics() != nullptr, drawsMarks());
}

TEST_P(OverlayDrawing, SelectionIsOutlinedWhereTheSpriteIs) {
  frame();
  EXPECT_FALSE(lineNear(30, 25, true, red)) << "nothing selected, nothing drawn";
  window->selectedItems->add(sprite);
  frame();
  EXPECT_EQ(lineNear(30, 25, true, red), drawsMarks()) << "right edge";
  EXPECT_EQ(lineNear(20, 25, true, red), drawsMarks()) << "left edge";
  EXPECT_EQ(lineNear(25, 30, false, red), drawsMarks()) << "bottom edge";
  EXPECT_TRUE(near(pixel(25, 25), 0xFF00FF00)) << "the sprite shows inside";
  EXPECT_TRUE(near(pixel(45, 45), 0xFF000000));

  // The outline follows the sprite.
  sprite->set_x(34);
  frame();
  EXPECT_EQ(lineNear(44, 25, true, red), drawsMarks());
  EXPECT_FALSE(lineNear(20, 25, true, red));

  // A hidden debugger draws nothing.
  PxG::debugger->visible = false;
  frame();
  EXPECT_FALSE(lineNear(44, 25, true, red));
}

TEST_P(OverlayDrawing, PointerAndTransformDrawTheirMarks) {
  auto pointer = std::dynamic_pointer_cast<Pointer>(tool("Pointer"));
  pointer->_selectionHappening = true;
  pointer->_selectionArea->x = 40;
  pointer->_selectionArea->y = 40;
  pointer->_selectionArea->width = 16;
  pointer->_selectionArea->height = 10;
  frame();
  EXPECT_EQ(lineNear(48, 50, false, red), drawsMarks()) << "selection rectangle";

  auto transform = std::dynamic_pointer_cast<Transform>(tool("Transform"));
  window->selectedItems->add(sprite);
  window->setActiveTool(transform);
  ASSERT_EQ(transform->_target, sprite);
  frame();
  EXPECT_EQ(magenta(rgb(pixel(1, 1))), drawsMarks()) << "the markers, all at the origin";
  EXPECT_FALSE(lineNear(30, 25, true, red)) << "the transform hides the selection outline";

  window->setActiveTool(nullptr);
  frame();
  EXPECT_FALSE(magenta(rgb(pixel(1, 1))));
  EXPECT_EQ(lineNear(30, 25, true, red), drawsMarks());
}

TEST_P(OverlayDrawing, WindowShowsMovesAndCloses) {
  // At its smallest, 50 x 30: a 15-pixel header over the body.
  auto w = std::make_shared<Window>("", nullptr, 10, 10, true, std::nullopt, true);
  w->reposition(10, 4);
  debugger->addChild(w);
  frame();
  const uint32_t body = 0xFF525252;  // 0x5F5F5F at 0xDD over black
  EXPECT_TRUE(near(pixel(35, 25), body, 4));
  EXPECT_TRUE(near(pixel(35, 10), 0xFF000000, 4)) << "the header, dark";

  kit::Stage& stage = kit::Application::stage();
  mouse(stage, kit::MouseEvent::MOUSE_MOVE, 20, 8);
  mouse(stage, kit::MouseEvent::MOUSE_DOWN, 20, 8);
  mouse(stage, kit::MouseEvent::MOUSE_MOVE, 5, 28);
  mouse(stage, kit::MouseEvent::MOUSE_UP, 5, 28);
  frame();
  EXPECT_TRUE(near(pixel(20, 45), body, 4)) << "moved by the drag";
  EXPECT_TRUE(near(pixel(35, 25), 0xFF000000, 4));

  // The close button sits at the header's right end.
  click(stage, -5 + 50 - 8 - 3 + 4, 24 + 3 + 4);
  frame();
  EXPECT_FALSE(w->_closeButton);
  EXPECT_TRUE(near(pixel(20, 45), 0xFF000000, 4)) << "closed: nothing left of the panel";
  debugger->removeChild(w.get());
}

INSTANTIATE_TEST_SUITE_P(Modes, OverlayDrawing, ::testing::Values(DrawMode::Tile, DrawMode::Blit), drawModeName);

}  // namespace
}  // namespace pxe::test
