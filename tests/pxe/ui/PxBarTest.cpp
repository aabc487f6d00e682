/*
 * Checks a bar's value, fill geometry, callbacks and images, with the BarTest cases run once in
 * tile mode and once in blit mode. Setting a value clamps it into the range and works out the
 * filled rectangle. Tile mode then shows that rectangle as a clip of a separate filled image,
 * while blit mode draws it into the bar's own pixels, so expectations often branch on tiles(). The
 * fixture starts a game and runs one frame before a test makes its bars.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/gfx/BitmapData.h"
#include "pxe/GameHarness.h"
#include "pxe/graphics/PxGraphic.h"
#include "pxe/graphics/frames/PxImageFrame.h"
#include "pxe/system/frontEnds/BitmapFrontEnd.h"
#include "pxe/ui/PxBar.h"

namespace pxe::test {

// An object with a followed number, reached by name as the bar reads it.
struct Player : kit::Object {
  KIT_CLASS(Player)
  double health = 1;
  // Read by the bar only while its fixedPosition is off.
  double x = 0, y = 0;
};
// The bar looks these members up by text, so a name that is not bound here, such as "mana", counts
// as missing.
KIT_BIND(Player, kit::Object, "test.Player") {
  b.field("health", &Player::health);
  b.field("x", &Player::x);
  b.field("y", &Player::y);
}

namespace {

// The colours of a bar to which no others were given; filledSpan looks for the filled one.
constexpr uint32_t kEmpty = 0xFF005100, kFilled = 0xFF00F400;

// A game in tile mode ("opengl") or blit mode ("software"), no window.
struct BarTest : ::testing::TestWithParam<std::string> {
  // Made anew for each test, so one test's game does not carry over into the next.
  std::unique_ptr<GameHarness> h;
  void SetUp() override {
    h = std::make_unique<GameHarness>([] { return std::make_shared<PxState>(); }, 120, 120, GetParam());
    h->frame(0);
  }
  void TearDown() override { h.reset(); }
  bool tiles() const { return GetParam() == "opengl"; }

  // The columns (or rows) that show the filled colour, as [first, last + 1).
  // Blit mode reads the bar's own pixels, tile mode the clip of the filled frame.
  static std::pair<int, int> filledSpan(PxBar& bar, bool horizontal) {
    // Follows the renderer's own flag, as the two modes keep the fill in different places.
    if (PxG::renderTile) {
      // No frame, an empty frame or a floored percent of 0 all count as nothing drawn. The percent
      // test matters because the filled rectangle may still hold an earlier clip.
      if (!bar._frontFrame || bar._frontFrame->type == PxFrameType::EMPTY || bar.percent() <= 0) return {0, 0};
      const auto& r = bar._filledPxRect;
      return horizontal ? std::pair<int, int>(int(r->x), int(r->x + r->width))
                        : std::pair<int, int>(int(r->y), int(r->y + r->height));
    }
    // Scans the middle row or column for an exact match with kFilled, so it suits bars in the
    // default colours. It reports the first and last match and does not notice gaps between them.
    auto px = bar.pixels();
    int first = -1, last = -1;
    int length = horizontal ? bar.barWidth : bar.barHeight;
    for (int i = 0; i < length; ++i) {
      uint32_t c = horizontal ? px->getPixel32(i, bar.barHeight / 2) : px->getPixel32(bar.barWidth / 2, i);
      if (c == kFilled) {
        if (first < 0) first = i;
        last = i;
      }
    }
    // The end is one past the last match: filled columns 0 to 24 give {0, 25}. No match gives {0,
    // 0}, as in tile mode.
    return first < 0 ? std::pair<int, int>(0, 0) : std::pair<int, int>(first, last + 1);
  }
};

TEST_P(BarTest, ABarWithoutArgumentsIsAnEmptyHundredByTen) {
  auto bar = std::make_shared<PxBar>();
  EXPECT_EQ(bar->barWidth, 100);
  EXPECT_EQ(bar->barHeight, 10);
  EXPECT_EQ(bar->min, 0);
  EXPECT_EQ(bar->max, 100);
  EXPECT_EQ(bar->value(), 0);
  EXPECT_EQ(bar->percent(), 0);
  EXPECT_EQ(bar->numDivisions(), 100);
  EXPECT_EQ(bar->fillDirection(), PxBarFillDirection::LEFT_TO_RIGHT);
  EXPECT_EQ(bar->width(), 100);
  EXPECT_EQ(bar->toString(), "(min: 0 | max: 100 | range: 100 | %: 1 | px/%: 1 | value: 0)");
  if (tiles()) {
    EXPECT_EQ(bar->graphic()->key, "empty: 100x10:0xFF005100");
    ASSERT_TRUE(bar->frontFrames());
    EXPECT_EQ(bar->frontFrames()->parent()->key, "filled: 100x10:0xFF00F400");
    EXPECT_EQ(bar->frontFrames()->parent()->bitmap()->getPixel32(50, 5), kFilled);
  } else {
    // Blit mode has no separate filled frame; at value 0 the middle of the bar's pixels shows the
    // empty colour.
    EXPECT_FALSE(bar->frontFrames());
    EXPECT_EQ(bar->pixels()->getPixel32(50, 5), kEmpty);
  }
}

TEST_P(BarTest, TheHealthBarAtHalfFillsTheRightHalfRoundedUp) {
  auto bar = std::make_shared<PxBar>(0, 0, PxBarFillDirection::RIGHT_TO_LEFT, 585, 10, nullptr, "", 0, 2);
  bar->set_value(1);
  EXPECT_EQ(bar->percent(), 50);
  // Half of 585 is 292.5, which rounds up to 293; filling from the right, it starts at 585 - 293 =
  // 292.
  EXPECT_EQ(bar->_filledBarRect.width, 293);
  EXPECT_EQ(bar->_filledBarRect.x, 292);
  EXPECT_EQ(filledSpan(*bar, true), std::make_pair(292, 585));
}

TEST_P(BarTest, FillGeometryInEveryDirection) {
  struct Case {
    PxBarFillDirection direction;
    double rx, ry, rw, rh;  // the filled part in the filled image
    double px, py;          // where it lands (blit mode)
    // Compared in tile mode only; the blit span is worked out from px, py, rw and rh.
    std::pair<int, int> span;
  };
  // A 100 x 100 bar at a quarter: 25 pixels.
  const Case cases[] = {
      {PxBarFillDirection::LEFT_TO_RIGHT, 0, 0, 25, 100, 0, 0, {0, 25}},
      {PxBarFillDirection::RIGHT_TO_LEFT, 75, 0, 25, 100, 75, 0, {75, 100}},
      {PxBarFillDirection::TOP_TO_BOTTOM, 0, 0, 100, 25, 0, 0, {0, 25}},
      {PxBarFillDirection::BOTTOM_TO_TOP, 0, 75, 100, 25, 0, 75, {75, 100}},
      {PxBarFillDirection::HORIZONTAL_INSIDE_OUT, 37, 0, 25, 100, 37, 0, {37, 62}},
      {PxBarFillDirection::VERTICAL_INSIDE_OUT, 0, 37, 100, 25, 0, 37, {37, 62}},
      // Outside-in keeps the first L - F pixels of the filled image: blit
      // mode centres them, tile mode draws them from the bar's start.
      {PxBarFillDirection::HORIZONTAL_OUTSIDE_IN, 0, 0, 75, 100, 12, 0, {0, 75}},
      {PxBarFillDirection::VERTICAL_OUTSIDE_IN, 0, 0, 100, 75, 0, 12, {0, 75}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "direction " << int(c.direction));
    auto bar = std::make_shared<PxBar>(0, 0, c.direction, 100, 100);
    bar->set_value(25);
    // Inside-out centres the 25 filled pixels: (100 - 25) / 2 = 37.5, cut to 37. Outside-in keeps
    // 100 - 25 = 75 pixels from position 0.
    EXPECT_EQ(bar->_filledBarRect.x, c.rx);
    EXPECT_EQ(bar->_filledBarRect.y, c.ry);
    EXPECT_EQ(bar->_filledBarRect.width, c.rw);
    EXPECT_EQ(bar->_filledBarRect.height, c.rh);
    bool horizontal = isHorizontal(c.direction);
    if (tiles()) {
      EXPECT_EQ(filledSpan(*bar, horizontal), c.span);
    } else {
      EXPECT_EQ(bar->_filledBarPoint.x, c.px);
      EXPECT_EQ(bar->_filledBarPoint.y, c.py);
      // Where the part lands plus its length: horizontal outside-in gives 12 + 75, so {12, 87}
      // here against {0, 75} in tile mode.
      int start = int(horizontal ? c.px : c.py);
      int length = int(horizontal ? c.rw : c.rh);
      EXPECT_EQ(filledSpan(*bar, horizontal), std::make_pair(start, start + length));
    }
  }
}

TEST_P(BarTest, PercentFloorsAndASliverDrawsNothing) {
  auto bar = std::make_shared<PxBar>(0, 0, PxBarFillDirection::LEFT_TO_RIGHT, 100, 10, nullptr, "", 0, 1000);
  bar->set_value(5);  // 0.5 %
  EXPECT_EQ(bar->percent(), 0);
  EXPECT_EQ(filledSpan(*bar, true), std::make_pair(0, 0));
  // 99.9 % floors to 99, so 100 is reported only at the maximum itself.
  bar->set_value(999);
  EXPECT_EQ(bar->percent(), 99);
  bar->set_value(1000);
  EXPECT_EQ(bar->percent(), 100);
  EXPECT_EQ(filledSpan(*bar, true), std::make_pair(0, 100));
}

TEST_P(BarTest, StepsMoveTheFillInWholePixels) {
  auto bar = std::make_shared<PxBar>(0, 0, PxBarFillDirection::LEFT_TO_RIGHT, 50, 4);
  // Returns its argument, while a count of zero or below leaves the bar with 100 divisions.
  EXPECT_EQ(bar->set_numDivisions(0), 0);
  EXPECT_EQ(bar->numDivisions(), 100);
  bar->set_numDivisions(-3);
  EXPECT_EQ(bar->numDivisions(), 100);
  bar->set_numDivisions(5);  // steps of 10 pixels
  // 39 % of 50 pixels is 19.5, which holds one whole step of 10.
  bar->set_value(39);
  EXPECT_EQ(bar->_filledBarRect.width, 10);
  bar->set_numDivisions(1000);  // steps of 0.05 pixels, rounded to whole ones
  for (double v : {33.3, 66.7, 12.34, 99.99}) {
    bar->set_value(v);
    EXPECT_EQ(bar->_filledBarRect.width, std::floor(bar->_filledBarRect.width)) << v;
    // The bar is 50 pixels long for a range of 100, so the exact width is v / 2, and rounding
    // moves it by half a pixel at most.
    EXPECT_NEAR(bar->_filledBarRect.width, v / 2, 0.5) << v;
  }
}

TEST_P(BarTest, EndsCallBackOnEverySetAndAnEmptyingBarCanKillItself) {
  auto bar = std::make_shared<PxBar>();
  int empty = 0, filled = 0;
  bar->emptyCallback = [&] { ++empty; };
  bar->filledCallback = [&] { ++filled; };
  EXPECT_EQ(bar->set_value(150), 150) << "returns what was asked";
  EXPECT_EQ(bar->value(), 100);
  // The bar is already full, yet setting the same value calls back again, hence two calls.
  bar->set_value(100);
  EXPECT_EQ(filled, 2);
  // Clamped to 0, which counts as empty. The bar stays alive because killOnEmpty is still off.
  EXPECT_EQ(bar->set_value(-4), -4);
  EXPECT_EQ(bar->value(), 0);
  EXPECT_EQ(empty, 1);
  EXPECT_TRUE(bar->alive());
  bar->set_value(std::nan(""));
  EXPECT_EQ(bar->value(), 0) << "NaN lands on the minimum";
  EXPECT_EQ(empty, 2);
  // From here reaching the minimum clears both alive and exists; 50 is set first to show that
  // other values do not.
  bar->killOnEmpty = true;
  bar->set_value(50);
  EXPECT_TRUE(bar->alive());
  bar->set_value(0);
  EXPECT_FALSE(bar->alive());
  EXPECT_FALSE(bar->exists());
}

TEST_P(BarTest, ARangeMustHaveRoom) {
  auto bar = std::make_shared<PxBar>();
  bar->set_value(40);
  // Equal ends, reversed ends and a NaN. Comparisons with NaN are false, so a check written as hi
  // <= lo would let the last pair through.
  for (auto [lo, hi] : {std::pair{5.0, 5.0}, std::pair{6.0, 5.0}, std::pair{std::nan(""), 5.0}}) {
    try {
      bar->setRange(lo, hi);
      ADD_FAILURE() << "no error for " << lo << ".." << hi;
    } catch (const std::exception& e) {
      EXPECT_STREQ(e.what(), "PxBar: max cannot be less than or equal to min");
    }
  }
  // A refused range changes nothing: the limits and the value are those from before the calls.
  EXPECT_EQ(bar->min, 0);
  EXPECT_EQ(bar->max, 100);
  EXPECT_EQ(bar->value(), 40);
  EXPECT_THROW(PxBar(0, 0, PxBarFillDirection::LEFT_TO_RIGHT, 10, 10, nullptr, "", 3, 1), std::invalid_argument);
  // The old value 40 lies below the new minimum. pct becomes a hundredth of the range, (60 - 50) /
  // 100 = 0.1.
  bar->setRange(50, 60);
  EXPECT_EQ(bar->value(), 50) << "the value is clamped into the new range";
  EXPECT_EQ(bar->pct, 0.1);
}

TEST_P(BarTest, ABarFollowsItsParentsVariable) {
  auto player = std::make_shared<Player>();
  // Health 1 in the range 0 to 2 is 50 %; the bar picks it up on update, not through a call from
  // the player.
  auto bar = std::make_shared<PxBar>(0, 0, PxBarFillDirection::RIGHT_TO_LEFT, 100, 10, player, "health", 0, 2);
  int filled = 0;
  bar->filledCallback = [&] { ++filled; };
  bar->update(0.01);
  EXPECT_EQ(bar->value(), 1);
  EXPECT_EQ(bar->percent(), 50);
  // The clamped 2 still differs from the player's 5, so both updates set it again and call back.
  player->health = 5;  // out of range: clamped, and set again on every update
  bar->update(0.01);
  bar->update(0.01);
  EXPECT_EQ(bar->value(), 2);
  EXPECT_EQ(filled, 2);
  // Now both sides hold 2, so the count stays where it was.
  player->health = 2;
  bar->update(0.01);
  bar->update(0.01);
  EXPECT_EQ(filled, 2) << "an equal value is not set again";
  // Not fixed: the bar moves to the parent's position plus the offset.
  player->x = 30;
  player->y = 40;
  bar->fixedPosition = false;
  bar->update(0.01);
  EXPECT_EQ(bar->x(), 30);
  // The offset is added to the parent's position: 30 + 4 = 34 and 40 + 5 = 45.
  bar->positionOffset = PxPoint::get(4, 5);
  bar->update(0.01);
  EXPECT_EQ(bar->x(), 34);
  EXPECT_EQ(bar->y(), 45);
  // A variable the parent does not have reads as 0.
  bar->parentVariable = "mana";
  bar->update(0.01);
  EXPECT_EQ(bar->value(), 0);
  // The player is still held by this test, so an empty lock shows that destroy() itself dropped
  // the reference.
  bar->destroy();
  EXPECT_FALSE(bar->parent.lock());
}

TEST_P(BarTest, BarsOfOneSizeAndColourShareTheirImages) {
  if (!tiles()) GTEST_SKIP() << "blit mode keeps its own bitmaps";
  auto a = std::make_shared<PxBar>();
  auto b = std::make_shared<PxBar>(10, 10);
  // The position is not part of an image's key, so bars that differ only in place get the same
  // graphic.
  EXPECT_EQ(a->graphic(), b->graphic());
  EXPECT_EQ(a->frontFrames()->parent(), b->frontFrames()->parent());
  // The border becomes part of the key. It is one pixel wide: (0, 0) has its colour, (1, 1)
  // already the fill.
  a->createFilledBar(0xFFFF0000, 0xFF66FF33, true, 0xFF000000);
  EXPECT_EQ(a->graphic()->key, "empty: 100x10:0xFFFF0000,border: 0xFF000000");
  EXPECT_EQ(a->frontFrames()->parent()->key, "filled: 100x10:0xFF66FF33,border: 0xFF000000");
  auto image = a->frontFrames()->parent()->bitmap();
  EXPECT_EQ(image->getPixel32(0, 0), 0xFF000000u);
  EXPECT_EQ(image->getPixel32(1, 1), 0xFF66FF33u);
  // The gradient key names neither empty nor filled, so equal colours on both sides lead to one
  // cached image.
  a->createGradientBar({0xFF000000, 0xFFFFFFFF}, {0xFF000000, 0xFFFFFFFF});
  EXPECT_EQ(a->graphic()->key, "Gradient:100x10,colors:[0xFF000000,0xFFFFFFFF,],chunkSize: 1,rotation: 180");
  EXPECT_EQ(a->frontFrames()->parent(), a->graphic()) << "equal gradients share one image";
}

TEST_P(BarTest, TheFilledImageStaysCachedWhileTheBarUsesIt) {
  if (!tiles()) GTEST_SKIP() << "blit mode keeps its own bitmaps";
  auto bar = std::make_shared<PxBar>();
  auto filled = bar->frontFrames()->parent();
  // Clears images that are not in use; the bar's use of the filled one keeps it.
  PxG::bitmap->clearCache();
  EXPECT_EQ(PxG::bitmap->get(filled->key), filled);
  // Replacing the fill gives up the bar's use of the old image. The pointer held by this test does
  // not keep it in the cache.
  bar->createColoredFilledBar(0xFF123456);
  PxG::bitmap->clearCache();
  EXPECT_FALSE(PxG::bitmap->checkCache("filled: 100x10:0xFF00F400")) << "let go once replaced";
}

TEST_P(BarTest, ImageBarsTakeTheirPictures) {
  auto emptyPicture = std::make_shared<kit::BitmapData>(40, 6, true, 0xFF0000FF);
  auto fillPicture = std::make_shared<kit::BitmapData>(40, 6, true, 0xFFFFFF00);
  auto bar = std::make_shared<PxBar>(0, 0, PxBarFillDirection::LEFT_TO_RIGHT, 40, 6);
  bar->createImageBar(emptyPicture, fillPicture);
  bar->set_value(50);
  if (tiles()) {
    // Tile mode uses the given bitmaps themselves, not copies. At 50 % the filled frame is clipped
    // to 40 / 2 = 20 pixels.
    EXPECT_EQ(bar->graphic()->bitmap(), emptyPicture);
    EXPECT_EQ(bar->frontFrames()->parent()->bitmap(), fillPicture);
    EXPECT_EQ(bar->_frontFrame->frame()->width, 20);
  } else {
    // The fill ends at pixel 20, so x = 5 samples the filled part and x = 30 the empty one.
    EXPECT_EQ(bar->pixels()->getPixel32(5, 3), 0xFFFFFF00u);
    EXPECT_EQ(bar->pixels()->getPixel32(30, 3), 0xFF0000FFu);
  }
  // Without pictures the backgrounds stand in.
  bar->createImageBar();
  if (tiles()) {
    EXPECT_EQ(bar->graphic()->key, "empty: 40x6:0xFF000000");
    EXPECT_EQ(bar->frontFrames()->parent()->key, "filled: 40x6:0xFF00FF00");
  } else {
    EXPECT_EQ(bar->pixels()->getPixel32(5, 3), 0xFF00FF00u);
    EXPECT_EQ(bar->pixels()->getPixel32(30, 3), 0xFF000000u);
  }
}

// Turns the mode into the test's suffix, where the framework takes only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Modes, BarTest, ::testing::Values("opengl", "software"),
                         [](const auto& info) { return info.param == "opengl" ? "Tile" : "Blit"; });

TEST(PxBarFillDirectionTest, ConstructorsByName) {
  EXPECT_EQ(fillDirectionFromName("RIGHT_TO_LEFT"), PxBarFillDirection::RIGHT_TO_LEFT);
  EXPECT_EQ(fillDirectionFromName("VERTICAL_OUTSIDE_IN"), PxBarFillDirection::VERTICAL_OUTSIDE_IN);
  // Names are matched with their case, and an unknown one throws instead of giving a default.
  EXPECT_THROW(fillDirectionFromName("right_to_left"), std::invalid_argument);
}

}  // namespace
}  // namespace pxe::test
