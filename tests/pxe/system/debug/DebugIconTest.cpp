/*
 * Checks the debugger's icon bitmaps against the picture files they should come from. The icon
 * classes are collected from the class registry, each is built by name, and its pixels are
 * compared with a copy decoded directly from the generated asset tree, so the two paths to a
 * picture check each other. The static resourceName of a class links it to its file, and one test
 * rewrites that static and has to put it back.
 */
#include <gtest/gtest.h>

#include "DebugFixture.h"
#include "platform/core/Object.h"
#include "platform/gfx/BitmapData.h"
#include "pxe/system/PxEmbeddedGraphics.h"
#include "pxe/system/debug/DebugIcons.h"

namespace pxe::test {
namespace {

// Every icon class the program knows, by its dotted path.
std::vector<const kit::ClassInfo*> iconClasses() {
  std::vector<const kit::ClassInfo*> out;
  for (const kit::ClassInfo* c : kit::ClassRegistry::all())
    if (c != &DebugIcon::staticClass() && c->isA(DebugIcon::staticClass())) out.push_back(c);
  return out;
}

// The picture behind a resource name, decoded straight from the tree.
std::shared_ptr<kit::BitmapData> pictureOf(const std::string& resourceName) {
  // Only the length of the prefix is cut off, so "__ASSET__:bitmap_x" becomes
  // "pxe/images/debug/bitmap_x.png". A name shorter than the prefix would make substr throw.
  const std::string id = "pxe/images/debug/" + resourceName.substr(std::string("__ASSET__:").size()) + ".png";
  auto bytes = kit::Assets::getBytes(kit::Input::EngineFile, id);
  return bytes ? kit::BitmapData::fromBytes(bytes->data(), bytes->size()) : nullptr;
}

std::shared_ptr<kit::BitmapData> byName(const std::string& classPath, std::vector<kit::Value> args) {
  // An object that is not a bitmap comes back as null, which the callers assert on.
  return std::dynamic_pointer_cast<kit::BitmapData>(kit::ClassRegistry::create(classPath, args));
}

bool samePixels(const kit::BitmapData& a, const kit::BitmapData& b) {
  // Equal sizes are settled first, so the loops read inside both pictures.
  if (a.width() != b.width() || a.height() != b.height()) return false;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.getPixel32(x, y) != b.getPixel32(x, y)) return false;
  return true;
}

class DebugIcons : public ::testing::Test {
 protected:
  void SetUp() override {
    // The root member has already switched the asset store when this runs; no game is needed.
    if (!root.ok) GTEST_SKIP() << "the generated asset tree is not built";
  }
  TreeRoot root;
};

TEST_F(DebugIcons, EveryClassLoadsItsPictureByNameWhateverSizeIsAsked) {
  const auto classes = iconClasses();
  // The exact count also keeps the loop from passing on an empty list. It changes whenever an icon
  // class is added or removed.
  EXPECT_EQ(classes.size(), 23u);
  for (const kit::ClassInfo* info : classes) {
    SCOPED_TRACE(info->name());
    const std::string resource = info->getStatic("resourceName").asString();
    EXPECT_EQ(resource, DebugIcon::resourceNameOf(info->name()));
    auto picture = pictureOf(resource);
    ASSERT_TRUE(picture);
    // Sizes of 0 by 0, 100 by 50 and none at all must give the same pixels.
    auto fromList = byName(info->name(), {kit::Value(0), kit::Value(0)});
    auto asked = byName(info->name(), {kit::Value(100), kit::Value(50)});
    auto plain = std::dynamic_pointer_cast<kit::BitmapData>(info->create());
    ASSERT_TRUE(fromList && asked && plain);
    EXPECT_TRUE(samePixels(*fromList, *picture));
    EXPECT_TRUE(samePixels(*fromList, *asked));
    EXPECT_TRUE(samePixels(*fromList, *plain));
    EXPECT_TRUE(fromList->transparent());
  }
  EXPECT_EQ(GraphicCloseButton(100, 50).width(), 8);
  // Each dot turns into an underscore, so "debug._Window" gets two in a row.
  EXPECT_EQ(DebugIcon::resourceNameOf("pxe.system.debug._Window.GraphicWindowHandle"),
            "__ASSET__:bitmap_pxe_system_debug__Window_GraphicWindowHandle");
}

TEST_F(DebugIcons, ResourceNameChosenByNameDecidesThePicture) {
  const kit::ClassInfo& close = GraphicCloseButton::staticClass();
  const std::string own = close.getStatic("resourceName").asString();
  struct {
    std::string resource;
    // The static is shared by the whole program, so the entry with the class's own name has to
    // stay last: it restores the value for later tests. A name with no file or without the prefix
    // gives an empty 0 by 0 bitmap.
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
  // One fully clear and one half-clear pixel anywhere are enough to show that alpha survived
  // decoding.
  bool clear = false, partial = false;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const uint32_t alpha = a.getPixel32(x, y) >> 24;
      clear = clear || alpha == 0;
      partial = partial || (alpha > 0 && alpha < 255);
    }
  EXPECT_TRUE(clear);
  EXPECT_TRUE(partial) << "anti-aliased edges keep their alpha";
  // The write must show neither in an icon built earlier nor in one built afterwards, so pixels
  // are not shared through a cache.
  a.setPixel32(0, 0, 0xFF123456);
  EXPECT_NE(b.getPixel32(0, 0), 0xFF123456u);
  EXPECT_NE(GraphicCloseButton().getPixel32(0, 0), 0xFF123456u);

  // Two classes, two resources, one picture.
  EXPECT_NE(GraphicCursorCross::resourceName, GraphicTransformCursorDefault::resourceName);
  EXPECT_TRUE(samePixels(GraphicCursorCross(), GraphicTransformCursorDefault()));
}

}  // namespace
}  // namespace pxe::test
