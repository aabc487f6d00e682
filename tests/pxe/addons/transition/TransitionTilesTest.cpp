/*
 * Checks the tile effect at two levels: the grid it lays out, with a position and a start delay
 * per tile, and the run from one status to the other. Tests build the effect from a record with a
 * small drawn strip, set the resting status, start it and then step it by hand. Stepping the
 * effect alone does not advance the game's timers, so the finish callback only comes with a later
 * `h->frame`. One test drives the tiles through a hosting transition, and the last one updates a
 * single tile with no effect around it.
 */
#include <gtest/gtest.h>

#include "TransitionTestSupport.h"
#include "platform/gfx/BitmapData.h"
#include "pxe/addons/transition/PxTransitionSprite.h"
#include "pxe/addons/transition/Transition.h"
#include "pxe/addons/transition/TransitionTiles.h"
#include "pxe/animation/PxAnimationController.h"
#include "pxe/graphics/PxGraphic.h"

namespace pxe::test {
namespace {

// A strip of `frames` square tiles of `size` pixels: frame 0 empty, the
// last full, white squares growing in between.
std::shared_ptr<kit::BitmapData> tileStrip(int frames, int size = 8) {
  auto b = std::make_shared<kit::BitmapData>(frames * size, size, true, 0);
  for (int f = 1; f < frames; ++f) {
    // With five frames of 8 pixels the squares are 2, 4, 6 and 8 wide, inset by 3, 2, 1 and 0.
    // With two frames, frame 1 is already the last and so full.
    int side = f == frames - 1 ? size : 2 * f;
    int inset = (size - side) / 2;
    b->fillRect({double(f * size + inset), double(inset), double(side), double(side)}, 0xFFFFFFFF);
  }
  return b;
}

struct TilesTest : ::testing::Test {
  TransitionDefaultsGuard defaults;
  std::unique_ptr<GameHarness> h;
  void SetUp() override {
    h = std::make_unique<GameHarness>([] { return std::make_shared<PxState>(); }, 120, 120, "opengl", 64, 64);
    h->frame(0);
    PxG::fixedTimestep = false;
  }
  void TearDown() override { h.reset(); }

  // The region of 20 x 16 holds 2.5 tiles across, rounded up to 3 columns, and 2 rows. Without a
  // frame rate the effect's default applies.
  static std::shared_ptr<TransitionData> tiles(double dirX, double dirY, double duration = 0.3, int frames = 5,
                                               std::optional<int> frameRate = std::nullopt) {
    auto tile = std::make_shared<TransitionTileData>();
    tile->asset = tileStrip(frames);
    tile->width = tile->height = 8;
    tile->frameRate = frameRate;
    return std::make_shared<TransitionData>("tiles", 0xFF102030, duration, std::make_shared<PxPoint>(dirX, dirY),
                                            tile, std::make_shared<PxRect>(0, 0, 20, 16));
  }
  static std::vector<std::shared_ptr<PxTransitionSprite>> tilesOf(TransitionTiles& t) {
    std::vector<std::shared_ptr<PxTransitionSprite>> out;
    // Group slots may be null, so those are skipped; the rest stay in the order the grid added
    // them, row by row.
    for (auto& s : *t._grpSprites->members())
      if (s) out.push_back(s);
    return out;
  }
  // Updates the effect in steps of 10 ms until it has finished; the number
  // of steps taken, or -1.
  static int runToFinish(TransitionEffect& effect, int limit = 200) {
    // Counts from 1, so a result of 1 means the very first update ended the run. The limit keeps
    // an effect that never settles from hanging the test.
    for (int i = 1; i <= limit; ++i) {
      effect.update(0.01);
      if (effect._started == false) return i;
    }
    return -1;
  }
};

TEST_F(TilesTest, TheGridCoversTheRegionFromTheStartCornerWithDelaysAlongTheDirection) {
  struct Case {
    double dx, dy;
    std::vector<double> xs, ys;  // per tile, row by row
    std::vector<double> delays;
  };
  // This is 0.1 s. A tile's delay is s times (column x |dx| + row x |dy|), counted from the start
  // corner: for direction (2, 1) the last tile waits 0.1 x (2 x 2 + 1) = 0.5 s.
  const double s = 0.3 / 3;  // duration / max(3 columns, 2 rows)
  // A negative direction lays the grid from the far edge: 20 - 8 = 12, then 4, then -4, so the
  // overhang falls on the left.
  const Case cases[] = {
      {1, 0, {0, 8, 16, 0, 8, 16}, {0, 0, 0, 8, 8, 8}, {0, s, 2 * s, 0, s, 2 * s}},
      {-1, 0, {12, 4, -4, 12, 4, -4}, {0, 0, 0, 8, 8, 8}, {0, s, 2 * s, 0, s, 2 * s}},
      {0, -1, {0, 8, 16, 0, 8, 16}, {8, 8, 8, 0, 0, 0}, {0, 0, 0, s, s, s}},
      {2, 1, {0, 8, 16, 0, 8, 16}, {0, 0, 0, 8, 8, 8}, {0, 2 * s, 4 * s, s, 3 * s, 5 * s}},
      {0, 0, {0, 8, 16, 0, 8, 16}, {0, 0, 0, 8, 8, 8}, {0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "direction (" << c.dx << ", " << c.dy << ")");
    auto t = std::make_shared<TransitionTiles>(tiles(c.dx, c.dy));
    auto list = tilesOf(*t);
    // Must stop the test on a mismatch, because the loop below indexes the expected lists by tile.
    ASSERT_EQ(list.size(), 6u);
    for (size_t i = 0; i < list.size(); ++i) {
      EXPECT_EQ(list[i]->x(), c.xs[i]) << i;
      EXPECT_EQ(list[i]->y(), c.ys[i]) << i;
      EXPECT_NEAR(list[i]->_delay, c.delays[i], 1e-12) << i;
      EXPECT_EQ(list[i]->color() & 0xFFFFFF, 0x102030u);
      EXPECT_EQ(list[i]->status, EffectStatus::FULL);
    }
  }
}

TEST_F(TilesTest, ATileRecordIsMadeWhenNoneIsGivenAndFramesRunAtForty) {
  auto data = tiles(1, 0);
  // The region is empty, so the record is filled in although no tile is made from it.
  auto without = std::make_shared<TransitionData>("tiles", 0xFFFFFFFF, 1.0, nullptr, nullptr,
                                                  std::make_shared<PxRect>(0, 0, 0, 0));
  auto empty = std::make_shared<TransitionTiles>(without);
  ASSERT_TRUE(without->tileData);
  EXPECT_EQ(without->tileData->width, 32);
  EXPECT_EQ(without->tileData->height, 32);
  EXPECT_TRUE(tilesOf(*empty).empty());
  EXPECT_EQ(runToFinish(*empty), 1) << "a grid without tiles is done at its first update";

  auto t = std::make_shared<TransitionTiles>(data);
  auto tile = tilesOf(*t).front();
  ASSERT_TRUE(tile->animation->getByName("in"));
  EXPECT_EQ(tile->animation->getByName("in")->frameRate(), 40);
  // The first and last frames of the five are the resting pictures, which leaves three in between
  // to play.
  EXPECT_EQ(tile->animation->getByName("in")->numFrames(), 3);
  EXPECT_EQ(tile->animation->getByName("out")->numFrames(), 3);
}

// A side of one pixel is a size; a side of nothing or less, either side
// alone, makes the grid of 32-pixel tiles instead.
TEST_F(TilesTest, EachSideOfATileMustBeAPixelAtLeast) {
  // A valid 8 x 1 tile gives 8 columns of 64 rows, 512 tiles. The fallback gives 2 x 2, and the
  // last tile's x of 32 shows that its width was replaced as well.
  struct Case {
    int width, height;
    size_t tiles;  // over 64 x 64 pixels
  };
  const Case cases[] = {{8, 1, 8 * 64}, {1, 8, 64 * 8}, {8, 0, 4}, {0, 8, 4}, {8, -1, 4}, {-1, 8, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    auto data = tiles(1, 0);
    data->tileData->width = c.width;
    data->tileData->height = c.height;
    data->region = std::make_shared<PxRect>(0, 0, 64, 64);
    auto t = std::make_shared<TransitionTiles>(data);
    const auto made = tilesOf(*t);
    EXPECT_EQ(made.size(), c.tiles);
    if (c.tiles == 4) { EXPECT_DOUBLE_EQ(made.back()->x(), 32); }
    t->destroy();
  }
}

TEST_F(TilesTest, CoveringEndsWhenTheLastTileIsFullAndCallsBackOnce) {
  auto t = std::make_shared<TransitionTiles>(tiles(1, 0, 0.3));
  int calls = 0;
  t->finishCallback = [&] { ++calls; };
  // New tiles rest at FULL, so covering has to begin by emptying them.
  t->setStatus(EffectStatus::EMPTY);
  for (auto& tile : tilesOf(*t)) EXPECT_EQ(tile->status, EffectStatus::EMPTY);
  t->start(EffectStatus::IN);
  // Expected length: 0.2 s of delay plus 3 / 40 = 0.075 s of frames, so about 28 steps; the bounds
  // leave room for how the steps round.
  int steps = runToFinish(*t);
  // The last column waits 0.2 s, then plays three frames at 40 per second.
  EXPECT_GE(steps, 27);
  EXPECT_LE(steps, 30);
  for (auto& tile : tilesOf(*t)) {
    EXPECT_EQ(tile->status, EffectStatus::FULL);
    EXPECT_EQ(tile->animation->name(), "full");
  }
  EXPECT_EQ(calls, 0) << "the finish waits for the next timer update";
  h->frame(10);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(t->finished);
  h->frame(10);
  EXPECT_EQ(calls, 1);
}

// The columns wait 0, 0.1 and 0.2 s. At 0.12 s the third is still in its delay, which is seen as
// an unchanged status with `_starting` set.
TEST_F(TilesTest, TheFirstColumnStartsBeforeTheLast) {
  auto t = std::make_shared<TransitionTiles>(tiles(1, 0, 0.3));
  t->setStatus(EffectStatus::FULL);
  t->start(EffectStatus::OUT);
  auto list = tilesOf(*t);
  for (int i = 0; i < 12; ++i) t->update(0.01);  // 0.12 s: columns 0 and 1 started
  EXPECT_NE(list[0]->status, EffectStatus::FULL);
  EXPECT_NE(list[1]->status, EffectStatus::FULL);
  EXPECT_EQ(list[2]->status, EffectStatus::FULL);
  EXPECT_TRUE(list[2]->_starting);
  EXPECT_GE(runToFinish(*t), 1);
  for (auto& tile : list) EXPECT_EQ(tile->status, EffectStatus::EMPTY);
}

// The direct run takes about 28 steps, so the hosted one should take about 14. Both effects come
// from the same record and get the same status and start; what differs is that one is stepped by
// itself and the other through its host.
TEST_F(TilesTest, UnderATransitionTheTilesRunAtDoubleSpeed) {
  auto data = tiles(1, 0, 0.3);
  auto direct = std::make_shared<TransitionTiles>(data);
  auto hosted = std::make_shared<Transition>(data);
  auto hostedTiles = std::static_pointer_cast<TransitionTiles>(hosted->_effect);
  for (auto* e : {static_cast<TransitionEffect*>(direct.get()), static_cast<TransitionEffect*>(hostedTiles.get())}) {
    e->setStatus(EffectStatus::EMPTY);
    e->start(EffectStatus::IN);
  }
  int directSteps = runToFinish(*direct);
  int hostedSteps = 0;
  while (hostedTiles->_started && hostedSteps < 200) {
    hosted->update(0.01);
    ++hostedSteps;
  }
  EXPECT_NEAR(hostedSteps, directSteps / 2.0, 1.0);
  for (auto& tile : tilesOf(*hostedTiles)) EXPECT_EQ(tile->scrollFactor->y(), 0) << "fixed on the screen";
  hosted->destroy();
}

TEST_F(TilesTest, StripsThatCannotAnimateStillSettle) {
  // The first strip has just an empty and a full frame, nothing to play in between; the second has
  // frames but a rate of 0. With no direction there is no delay either, so a single step has to
  // settle the grid.
  for (auto data : {tiles(0, 0, 0.1, 2), tiles(0, 0, 0.1, 5, 0)}) {
    auto t = std::make_shared<TransitionTiles>(data);
    t->setStatus(EffectStatus::EMPTY);
    t->start(EffectStatus::IN);
    EXPECT_EQ(runToFinish(*t), 1);
    for (auto& tile : tilesOf(*t)) EXPECT_EQ(tile->status, EffectStatus::FULL);
  }
}

TEST_F(TilesTest, WithoutItsPictureTheBuiltInTileStillSettles) {
  // No asset tree here: the diamond strip stands in as one blank pixel.
  auto data = std::make_shared<TransitionData>("tiles", 0xFFFFFFFF, 0.1, nullptr, nullptr,
                                               std::make_shared<PxRect>(0, 0, 64, 64));
  auto t = std::make_shared<TransitionTiles>(data);
  // 64 x 64 pixels in default tiles of 32 make 2 x 2.
  EXPECT_EQ(tilesOf(*t).size(), 4u);
  t->setStatus(EffectStatus::EMPTY);
  t->start(EffectStatus::IN);
  EXPECT_GE(runToFinish(*t), 1);
}

TEST_F(TilesTest, ATileUpdatedBeforeAnyStartShowsEmptyAfterItsDelay) {
  PxTransitionSprite tile(0, 0, 0.05, tileStrip(5), 8, 8);
  EXPECT_EQ(tile.status, EffectStatus::FULL);
  EXPECT_TRUE(tile.graphic()->persist);
  // Six steps make 0.06 s, clearly past the delay of 0.05 s and not dependent on how five steps
  // add up.
  for (int i = 0; i < 6; ++i) tile.update(0.01);
  EXPECT_EQ(tile.status, EffectStatus::UNSET);
  EXPECT_EQ(tile.animation->name(), "empty");
}

}  // namespace
}  // namespace pxe::test
