#include <gtest/gtest.h>

#include "DebugFixture.h"
#include "platform/core/Object.h"
#include "pxe/system/debug/DebugIcons.h"

namespace pxe::test {
namespace {

struct IconCase {
  const char* classPath;
  int width, height;
};

const IconCase kIcons[] = {
    {"pxe.system.debug.GraphicArrowLeft", 11, 11},
    {"pxe.system.debug.GraphicArrowRight", 11, 11},
    {"pxe.system.debug.GraphicBitmapLog", 11, 11},
    {"pxe.system.debug.GraphicCloseButton", 8, 8},
    {"pxe.system.debug.GraphicConsole", 11, 11},
    {"pxe.system.debug.GraphicInteractive", 11, 11},
    {"pxe.system.debug.GraphicLog", 11, 11},
    {"pxe.system.debug.GraphicStats", 11, 11},
    {"pxe.system.debug.GraphicWatch", 11, 11},
    {"pxe.system.debug._PxDebugger.GraphicDrawDebug", 11, 11},
    {"pxe.system.debug._PxDebugger.GraphicPxe", 12, 12},
    {"pxe.system.debug._Window.GraphicWindowHandle", 10, 10},
    {"pxe.system.debug.interaction.tools.GraphicCursorCross", 11, 11},
    {"pxe.system.debug.interaction.tools._Mover.GraphicMoverTool", 11, 11},
    {"pxe.system.debug.interaction.tools._Eraser.GraphicEraserTool", 11, 11},
    {"pxe.system.debug.interaction.tools._Transform.GraphicTransformTool", 11, 11},
    {"pxe.system.debug.interaction.tools._Transform.GraphicTransformCursorDefault", 11, 11},
    {"pxe.system.debug.interaction.tools._Transform.GraphicTransformCursorRotate", 10, 10},
    {"pxe.system.debug.interaction.tools._Transform.GraphicTransformCursorScaleX", 10, 10},
    {"pxe.system.debug.interaction.tools._Transform.GraphicTransformCursorScaleY", 10, 10},
    {"pxe.system.debug.interaction.tools._Transform.GraphicTransformCursorScaleXY", 10, 10},
    {"pxe.system.debug.stats._Stats.GraphicMaximizeButton", 10, 10},
    {"pxe.system.debug.stats._Stats.GraphicMinimizeButton", 10, 10},
};

std::shared_ptr<kit::BitmapData> byName(const std::string& classPath, std::vector<kit::Value> args) {
  return std::dynamic_pointer_cast<kit::BitmapData>(kit::ClassRegistry::create(classPath, args));
}

bool samePixels(const kit::BitmapData& a, const kit::BitmapData& b) {
  if (a.width() != b.width() || a.height() != b.height()) return false;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.getPixel32(x, y) != b.getPixel32(x, y)) return false;
  return true;
}

class DebugIcons : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!root.ok) GTEST_SKIP() << "the generated asset tree is not built";
  }
  TreeRoot root;
};

TEST_F(DebugIcons, EveryClassLoadsItsPictureByNameWhateverSizeIsAsked) {
  for (const IconCase& c : kIcons) {
    SCOPED_TRACE(c.classPath);
    const kit::ClassInfo* info = kit::ClassRegistry::find(c.classPath);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->getStatic("resourceName").asString(), DebugIcon::resourceNameOf(c.classPath));
    auto fromList = byName(c.classPath, {kit::Value(0), kit::Value(0)});
    auto asked = byName(c.classPath, {kit::Value(100), kit::Value(50)});
    auto plain = std::dynamic_pointer_cast<kit::BitmapData>(info->create());
    ASSERT_TRUE(fromList && asked && plain);
    EXPECT_EQ(fromList->width(), c.width);
    EXPECT_EQ(fromList->height(), c.height);
    EXPECT_TRUE(samePixels(*fromList, *asked));
    EXPECT_TRUE(samePixels(*fromList, *plain));
    EXPECT_TRUE(fromList->transparent());
  }
}

TEST_F(DebugIcons, ResourceNameChosenByNameDecidesThePicture) {
  const kit::ClassInfo& close = GraphicCloseButton::staticClass();
  const std::string own = close.getStatic("resourceName").asString();
  struct {
    std::string resource;
    int width, height;
  } cases[] = {{GraphicWindowHandle::resourceName, 10, 10},
               {"__ASSET__:bitmap_nothing_here", 0, 0},
               {"bitmap_pxe_system_debug_GraphicCloseButton", 0, 0},  // not a resource name
               {own, 8, 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.resource);
    ASSERT_TRUE(close.setStatic("resourceName", kit::Value(c.resource)));
    GraphicCloseButton icon(0, 0);
    EXPECT_EQ(icon.width(), c.width);
    EXPECT_EQ(icon.height(), c.height);
  }
  EXPECT_EQ(GraphicCloseButton::resourceName, own);
}

TEST_F(DebugIcons, EachConstructionDecodesItsOwnPixelsAndKeepsAlpha) {
  GraphicCloseButton a, b;
  ASSERT_EQ(a.width(), 8);
  bool clear = false, partial = false;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const uint32_t alpha = a.getPixel32(x, y) >> 24;
      clear = clear || alpha == 0;
      partial = partial || (alpha > 0 && alpha < 255);
    }
  EXPECT_TRUE(clear);
  EXPECT_TRUE(partial) << "anti-aliased edges keep their alpha";
  a.setPixel32(0, 0, 0xFF123456);
  EXPECT_NE(b.getPixel32(0, 0), 0xFF123456u);
  EXPECT_NE(GraphicCloseButton().getPixel32(0, 0), 0xFF123456u);

  // Two classes, two resources, one picture.
  EXPECT_NE(GraphicCursorCross::resourceName, GraphicTransformCursorDefault::resourceName);
  EXPECT_TRUE(samePixels(GraphicCursorCross(), GraphicTransformCursorDefault()));
}

}  // namespace
}  // namespace pxe::test
