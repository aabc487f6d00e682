/*
 * Checks how PxTrailArea stamps the sprites of its group into one bitmap and fades what earlier
 * passes left there. Draw calls drive everything: once enough have been counted, a pass fades the
 * bitmap and stamps the members that exist. Tests therefore call draw directly and read
 * _areaPixels, whose coordinates are relative to the area's position.
 */
#include <gtest/gtest.h>

#include "EffectsTestSupport.h"
#include "pxe/addons/effects/PxTrailArea.h"

namespace pxe::test {
namespace {

using TrailAreaTest = EffectsTest;

std::shared_ptr<PxSprite> block(double x, double y, uint32_t color = 0xFFFF0000) {
  auto s = std::make_shared<PxSprite>(x, y);
  s->makeGraphic(4, 4, color, true);
  return s;
}

TEST_F(TrailAreaTest, NoSizeMeansTheGameArea) {
  auto area = std::make_shared<PxTrailArea>();
  EXPECT_EQ(area->width(), 64);
  EXPECT_EQ(area->height(), 64);
  EXPECT_EQ(area->_areaPixels->width(), 64);
  EXPECT_EQ(area->pixels(), area->_areaPixels);
}

TEST_F(TrailAreaTest, StampsFadeByTheAlphaMultiplierEachPass) {
  auto area = std::make_shared<PxTrailArea>(10, 10, 32, 32, 0.8, 1, true);
  auto member = block(10, 10);
  area->group->add(member);
  area->draw();
  EXPECT_EQ(area->_areaPixels->getPixel32(0, 0), 0xFFFF0000u) << "at the area's own position: its corner";
  member->set_exists(false);  // no longer stamped; the old stamp fades on
  // Alpha should run 204, 163.2, 130.6. The tolerance covers rounding to whole values, which
  // builds up from pass to pass.
  double expected = 255;
  for (int pass = 0; pass < 3; ++pass) {
    area->draw();
    expected *= 0.8;
    EXPECT_NEAR(int(area->_areaPixels->getPixel32(0, 0) >> 24), expected, 1.5) << pass;
  }
}

TEST_F(TrailAreaTest, APassEveryDelayDraws) {
  auto area = std::make_shared<PxTrailArea>(0, 0, 16, 16, 0.8, 2, true);
  auto member = block(3, 5);
  area->group->add(member);
  area->draw();
  EXPECT_EQ(area->_areaPixels->getPixel32(3, 5), 0u) << "the first draw only counts";
  area->draw();
  EXPECT_EQ(area->_areaPixels->getPixel32(3, 5), 0xFFFF0000u);
  member->set_x(8);
  // The third draw starts a new count, so the moved block is not stamped yet.
  area->draw();
  EXPECT_EQ(area->_areaPixels->getPixel32(8, 5), 0u);
}

TEST_F(TrailAreaTest, TheFullModeScalesAboutTheOrigin) {
  auto area = std::make_shared<PxTrailArea>(0, 0, 32, 32, 1, 1);
  auto member = block(10, 10);
  member->scale->set(2, 2);  // origin (2, 2): covers 8..16
  area->group->add(member);
  area->draw();
  // Pixel 15 is the last one covered and 16 the first one free. With a multiplier of 1, fading
  // cannot blur the edges.
  EXPECT_EQ(area->_areaPixels->getPixel32(8, 8) >> 24, 0xFFu);
  EXPECT_EQ(area->_areaPixels->getPixel32(15, 15) >> 24, 0xFFu);
  EXPECT_EQ(area->_areaPixels->getPixel32(7, 7), 0u);
  EXPECT_EQ(area->_areaPixels->getPixel32(16, 16), 0u);
}

TEST_F(TrailAreaTest, OnlyAChangedSizeStartsAnew) {
  auto area = std::make_shared<PxTrailArea>(0, 0, 16, 16, 1, 1, true);
  area->group->add(block(0, 0));
  area->draw();
  // Holding the old bitmap keeps it alive, so a new one cannot get the same address and pass for
  // it.
  auto kept = area->_areaPixels;
  area->setSize(16, 16);
  EXPECT_EQ(area->_areaPixels, kept);
  EXPECT_EQ(kept->getPixel32(1, 1), 0xFFFF0000u);
  // Unlike the call with equal sizes, this swaps in an empty bitmap and the stamps are lost.
  EXPECT_EQ(area->set_width(20), 20);
  EXPECT_NE(area->_areaPixels, kept);
  EXPECT_EQ(area->_areaPixels->width(), 20);
  EXPECT_EQ(area->_areaPixels->getPixel32(1, 1), 0u);
  area->destroy();
}

}  // namespace
}  // namespace pxe::test
