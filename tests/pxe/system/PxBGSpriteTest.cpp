/*
 * Checks the version banner and the background sprite, which stretches a single pixel of its own
 * over whatever each camera shows. Drawing is verified without looking at a screen: the test reads
 * the transforms queued on a camera's draw stack after draw.
 */
#include <gtest/gtest.h>

#include "platform/gfx/BitmapData.h"
#include "pxe/GameHarness.h"
#include "pxe/PxCamera.h"
#include "pxe/graphics/PxGraphic.h"
#include "pxe/graphics/tile/PxDrawQuadsItem.h"
#include "pxe/system/PxBGSprite.h"
#include "pxe/system/frontEnds/BitmapFrontEnd.h"

namespace pxe::test {
namespace {

TEST(PxVersion, BannerNumberAndRevision) {
  EXPECT_EQ(PxG::VERSION.toString(), "PXE 1.0.0");
  PxVersion::sha = "0123456789abcdef";
  // The revision is cut to its first seven characters, and a shorter one is used whole. It is
  // static, so it is cleared again before the test ends.
  EXPECT_EQ(PxG::VERSION.toString(), "PXE 1.0.0@0123456");
  PxVersion::sha = "abc";
  EXPECT_EQ(PxG::VERSION.toString(), "PXE 1.0.0@abc");
  PxVersion::sha.clear();
  EXPECT_EQ((PxVersion{2, 10, 3}.toString()), "PXE 2.10.3");
}

struct BGSprite : ::testing::Test {
  GameHarness h;
  std::vector<double> quadOn(PxCamera& cam) {
    // The cast is unchecked and relies on the head being a quads item. An empty stack means the
    // camera received nothing to draw.
    auto* item = static_cast<PxDrawQuadsItem*>(cam.headOfDrawStack());
    return item ? item->transforms() : std::vector<double>{};
  }
};

TEST_F(BGSprite, EachOwnsAFreshWhitePixel) {
  PxBGSprite one, two;
  ASSERT_TRUE(one.graphic());
  EXPECT_NE(one.graphic(), two.graphic());
  EXPECT_EQ(one.graphic()->key.rfind("bg_graphic_", 0), 0u);
  EXPECT_EQ(two.graphic()->key.rfind("bg_graphic_", 0), 0u);
  EXPECT_EQ(one.pixels()->getPixel32(0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(one.scrollFactor->x(), 0);
  one.setColor(0x80000000);
  EXPECT_EQ(one.pixels()->getPixel32(0, 0), 0x80000000u);
  // Sprites sharing one cached pixel would recolour each other, which is why the keys and graphics
  // must differ.
  EXPECT_EQ(two.pixels()->getPixel32(0, 0), 0xFFFFFFFFu);
  one.destroy();
  two.destroy();
}

TEST_F(BGSprite, StretchesOverTheVisibleViewOfEveryCamera) {
  auto small = std::make_shared<PxCamera>(0, 0, 200, 100, 1);
  auto zoomed = std::make_shared<PxCamera>(0, 0, 400, 300, 1);
  zoomed->set_zoom(2);
  auto hidden = std::make_shared<PxCamera>(0, 0, 50, 50, 1);
  hidden->set_visible(false);
  auto gone = std::make_shared<PxCamera>(0, 0, 50, 50, 1);
  gone->set_exists(false);
  auto bg = std::make_shared<PxBGSprite>();
  bg->set_x(999);  // position, angle and scroll play no part
  bg->set_angle(30);
  bg->set_cameras(std::make_shared<PxCameraList>(PxCameraList{small, zoomed, hidden, gone}));
  bg->draw();
  // The source is one pixel, so the scale factors equal the visible size. At zoom 2 the 400 by 300
  // camera shows 200 by 150, starting at (400 - 200) / 2 = 100 and (300 - 150) / 2 = 75.
  EXPECT_EQ(quadOn(*small), (std::vector<double>{200, 0, 0, 100, 0, 0}));
  EXPECT_EQ(quadOn(*zoomed), (std::vector<double>{200, 0, 0, 150, 100, 75}));
  EXPECT_TRUE(quadOn(*hidden).empty());
  EXPECT_TRUE(quadOn(*gone).empty());
  for (auto& c : {small, zoomed, hidden, gone}) c->destroy();
  bg->destroy();
}

TEST_F(BGSprite, DroppedWithoutDestroyItLeavesTheCache) {
  std::string key;
  {
    PxBGSprite bg;
    // The key is copied out because the sprite and its graphic are gone when the cache is asked
    // again.
    key = bg.graphic()->key;
    EXPECT_TRUE(PxG::bitmap->checkCache(key));
  }
  EXPECT_FALSE(PxG::bitmap->checkCache(key));
}

}  // namespace
}  // namespace pxe::test
