/*
 * Checks what sprites hand to a camera: in tile mode quads with a matrix, source rectangle and
 * colour, in blit mode pixels painted into the camera's buffer. Tile tests set a sprite up, draw
 * it once through a helper that empties the main camera's draw stack first, and read the first
 * batch, where null means that nothing was drawn. Other tests follow state that outlives one draw:
 * graphic use counts, cached angles, clip copies, the point pool and the live count. Many read
 * underscore members directly, so they are tied to the sprite's internal caches as well as to its
 * output.
 */
#include <gtest/gtest.h>
#include <stb_image_write.h>
#include <unistd.h>

#include <filesystem>

#include <cmath>
#include <functional>
#include <stdexcept>

#include "GameHarness.h"
#include "platform/assets/Assets.h"
#include "platform/core/HeldBytes.h"
#include "platform/display/Bitmap.h"
#include "platform/gfx/BitmapData.h"
#include "pxe/PxCamera.h"
#include "pxe/PxSprite.h"
#include "pxe/animation/PxAnimationController.h"
#include "pxe/graphics/PxGraphic.h"
#include "pxe/math/PxPoint.h"
#include "pxe/graphics/frames/PxFrame.h"
#include "pxe/graphics/frames/PxFramesCollection.h"
#include "pxe/graphics/tile/PxDrawQuadsItem.h"
#include "pxe/group/PxTypedGroup.h"
#include "pxe/system/frontEnds/BitmapFrontEnd.h"
#include "support/TempFolder.h"

namespace pxe::test {
namespace {

// Sprites drawn by hand onto the main camera of a 1280 x 720 game without a
// window, tile mode.
struct SpriteTest : ::testing::Test {
  // The harness sets up the game and the globals behind PxG, so it has to exist before a test
  // makes its first sprite.
  GameHarness h;
  PxCamera& cam() { return *PxG::camera; }

  std::shared_ptr<PxSprite> sprite(int w, int h, uint32_t color = 0xFFFFFFFF) {
    auto s = std::make_shared<PxSprite>();
    s->makeGraphic(w, h, color);
    return s;
  }
  // The quads one draw put on the main camera.
  PxDrawQuadsItem* drawn(PxSprite& s) {
    // Without this clear, quads left by an earlier draw would be read as this one's. Only the main
    // camera is emptied; tests that add a second camera clear that one themselves. The cast below
    // is unchecked and relies on the sprite having queued quads.
    cam().clearDrawStack();
    s.draw();
    return static_cast<PxDrawQuadsItem*>(cam().headOfDrawStack());
  }
  // Maps a point of the frame to the screen with the first quad's six numbers: 0 and 1 are where x
  // goes, 2 and 3 where y goes, 4 and 5 the translation. Later quads in the same batch are not
  // looked at.
  static kit::Point apply(const std::vector<double>& t, double x, double y) {
    return {t[0] * x + t[2] * y + t[4], t[1] * x + t[3] * y + t[5]};
  }
};

TEST_F(SpriteTest, LiveCountFollowsSpritesMadeAndFreed) {
  // The count covers the whole process, so the test compares differences and not absolute numbers.
  const int64_t before = PxSprite::liveCount();
  {
    auto a = sprite(2, 2);
    auto b = sprite(3, 3);
    auto c = std::make_shared<PxSprite>();
    EXPECT_EQ(PxSprite::liveCount() - before, 3);
    b->destroy();
    EXPECT_EQ(PxSprite::liveCount() - before, 3);  // destroyed, still an object
  }
  EXPECT_EQ(PxSprite::liveCount(), before);
}

// The corner (0, 0) lies (-50, -50) from the origin at the frame's middle. Scaled by 2 that is
// (-100, -100), turned by 90 degrees it is (100, -100), and added to the origin's place on screen,
// (250, 150), it gives (350, 50). The middle itself stays at (250, 150), whatever the scale and
// angle.
TEST_F(SpriteTest, ScaledTurnedFramePlacesItsCorners) {
  auto s = sprite(100, 100);
  s->set_x(200);
  s->set_y(100);
  s->scale->set(2, 2);
  s->set_angle(90);
  auto* batch = drawn(*s);
  ASSERT_TRUE(batch);
  ASSERT_EQ(batch->numQuads(), 1);
  kit::Point corner = apply(batch->transforms(), 0, 0);
  kit::Point centre = apply(batch->transforms(), 50, 50);
  EXPECT_NEAR(corner.x, 350, 1e-9);
  EXPECT_NEAR(corner.y, 50, 1e-9);
  EXPECT_NEAR(centre.x, 250, 1e-9);
  EXPECT_NEAR(centre.y, 150, 1e-9);
  // Drawing refreshes the cached sine and cosine, which clears the flag.
  EXPECT_FALSE(s->_angleChanged);
  // A baked rotation turns nothing.
  s->bakedRotationAngle = 10;
  // The angle is still 90 here, yet the matrix keeps the scale of 2 and has no turn in it: a baked
  // angle above zero means the picture itself already holds the rotation.
  batch = drawn(*s);
  EXPECT_NEAR(batch->transforms()[1], 0, 1e-12);
  EXPECT_NEAR(batch->transforms()[0], 2, 1e-12);
  s->destroy();
}

// The points a sprite draws with live in blocks made with it; handles to
// them, taken by field or by name, keep them alive, and they never enter the
// pool, where someone else could take them while the sprite still draws with
// them.
TEST_F(SpriteTest, OwnPointsOutliveTheSpriteAndStayOutOfThePool) {
  auto sprite = std::make_shared<PxSprite>(10, 20);
  std::shared_ptr<PxPoint> scale = sprite->scale;
  // Reading a property by name must give the sprite's own point, not a copy, or writes through the
  // handle would not move the sprite.
  auto byName = sprite->getProperty("velocity").as<PxPoint>();
  ASSERT_TRUE(byName);
  EXPECT_EQ(byName, sprite->velocity);
  // The call by name returns the point it was made on, so calls can be chained; it also stores the
  // (2, 3) that is read back at the end.
  auto chained = scale->callMethod("set", {kit::Value(2.0), kit::Value(3.0)}).as<PxPoint>();
  EXPECT_EQ(chained, scale);

  // Destroying the sprite must leave the pool's length as it was. Had a point been put back, the
  // next get could hand out the very object that the handles here still hold.
  int pooled = PxPoint::pool().length();
  sprite->destroy();
  EXPECT_EQ(PxPoint::pool().length(), pooled);
  auto fresh = PxPoint::get(7, 7);
  EXPECT_NE(fresh, scale);
  EXPECT_NE(fresh, byName);
  fresh->put();

  // Now the sprite itself is gone and only the two handles keep the points alive. Both must still
  // be readable and writable.
  sprite.reset();
  byName->set(5, 6);
  EXPECT_EQ(scale->x(), 2);
  EXPECT_EQ(scale->y(), 3);
  EXPECT_EQ(byName->y(), 6);
}

// Rounding goes down, not towards zero: 10.7 becomes 10 and -0.5 becomes -1. The scale of 1.5 has
// to come through unrounded.
TEST_F(SpriteTest, PixelPerfectCamerasRoundOnlyTheTranslation) {
  auto s = sprite(10, 10);
  s->set_x(10.7);
  s->set_y(-0.5);
  s->scale->set(1.5, 1.5);
  // With the origin at the corner the translation equals the position. With the default origin (5,
  // 5) the scale would shift it to 10.7 + 5 - 7.5 = 8.2, and the expected numbers would no longer
  // show the rounding alone.
  s->origin->set(0, 0);
  cam().pixelPerfectRender = true;
  auto* batch = drawn(*s);
  ASSERT_TRUE(batch);
  EXPECT_EQ(batch->transforms()[4], 10);
  EXPECT_EQ(batch->transforms()[5], -1);
  EXPECT_EQ(batch->transforms()[0], 1.5);
  // The sprite's own flag wins over the camera's.
  s->pixelPerfectRender = false;
  batch = drawn(*s);
  EXPECT_NEAR(batch->transforms()[4], 10.7, 1e-12);
  s->destroy();
}

TEST_F(SpriteTest, OnScreenTestsTheDrawnPicture) {
  auto s = sprite(100, 100);
  // The right edge is at -20, clear of the view.
  s->set_x(-120);
  EXPECT_FALSE(s->isOnScreen(PxG::camera));
  // Turned, the square around the origin reaches past the left edge.
  s->set_angle(45);
  EXPECT_TRUE(s->isOnScreen(PxG::camera));
  // Half the diagonal of a 100 x 100 square. The position below puts the middle a thousandth
  // further left than that, so the reach ends just short of the edge.
  double radius = 50 * 1.41421356237;
  s->set_x(-50 - radius - 0.001);
  EXPECT_FALSE(s->isOnScreen(PxG::camera));
  // The offset moves the picture, the hitbox does not count.
  s->set_angle(0);
  // The view ends at 1280, so 1275 shows five columns and 1285 shows none. An offset of 10 is
  // subtracted from the position and brings 1285 back to 1275.
  s->set_x(1275);
  s->set_width(1);
  EXPECT_TRUE(s->isOnScreen(PxG::camera));
  s->set_x(1285);
  EXPECT_FALSE(s->isOnScreen(PxG::camera));
  s->offset->set(10, 0);
  EXPECT_TRUE(s->isOnScreen(PxG::camera));
  // Off-screen sprites add nothing to the batches.
  s->set_x(5000);
  EXPECT_EQ(drawn(*s), nullptr);
  s->destroy();
}

// The cases run on one sprite in turn, so each also checks that nothing of the previous tint or
// alpha remains.
TEST_F(SpriteTest, AlphaAndColourMakeTheColourTransform) {
  auto s = sprite(4, 4);
  struct Case {
    uint32_t color;
    double alpha;
    bool use;
    double r, g, b, a;
  };
  // The multipliers come from the lower three colour bytes divided by 255, and alpha comes from
  // set_alpha alone: 0x80FF8000 at 0.25 gives green 128 / 255 and alpha 0.25, its top byte unused.
  // That byte still counts when deciding whether a transform is needed, so 0xFFFFFFFF switches it
  // on with every multiplier at 1, while 0x00FFFFFF does not.
  const Case cases[] = {
      {0x00FFFFFF, 1, false, 1, 1, 1, 1},
      {0xFFFFFFFF, 1, true, 1, 1, 1, 1},
      {0xFF0000, 1, true, 1, 0, 0, 1},
      {0x00FFFFFF, 0.5, true, 1, 1, 1, 0.5},
      {0x80FF8000, 0.25, true, 1, 128 / 255.0, 0, 0.25},
  };
  for (const Case& c : cases) {
    s->set_alpha(c.alpha);
    s->set_color(c.color);
    EXPECT_EQ(s->useColorTransform, c.use) << std::hex << c.color;
    EXPECT_DOUBLE_EQ(s->colorTransform.redMultiplier, c.r) << std::hex << c.color;
    EXPECT_DOUBLE_EQ(s->colorTransform.greenMultiplier, c.g) << std::hex << c.color;
    EXPECT_DOUBLE_EQ(s->colorTransform.blueMultiplier, c.b) << std::hex << c.color;
    EXPECT_DOUBLE_EQ(s->colorTransform.alphaMultiplier, c.a) << std::hex << c.color;
  }
  // Alpha is clamped to 0..1, and the setter returns the stored value, not the one passed in.
  EXPECT_EQ(s->set_alpha(1.5), 1);
  EXPECT_EQ(s->alpha(), 1);
  EXPECT_EQ(s->set_alpha(-1), 0);
  // Storing the same value touches nothing.
  s->dirty = false;
  s->colorTransform.redOffset = 7;
  s->set_alpha(0);
  s->set_color(0x80FF8000);
  EXPECT_FALSE(s->dirty);
  s->set_alpha(0.5);
  EXPECT_TRUE(s->dirty);
  EXPECT_EQ(s->colorTransform.redOffset, 7);  // offsets are left alone
  s->destroy();
}

TEST_F(SpriteTest, ZeroAlphaDrawsNothingAndATinyOneDraws) {
  auto s = sprite(4, 4);
  // Zero is the only alpha here that skips the draw. A value too faint to see, such as 0.0001,
  // still produces a quad and reaches the batch unrounded.
  s->set_alpha(0);
  EXPECT_EQ(drawn(*s), nullptr);
  s->set_alpha(0.0001);
  auto* batch = drawn(*s);
  ASSERT_TRUE(batch);
  EXPECT_FLOAT_EQ(batch->alphas()[0], 0.0001);
  s->set_visible(false);
  s->destroy();
}

TEST_F(SpriteTest, InvisibleAndGoneCamerasAreSkipped) {
  auto s = sprite(4, 4);
  auto second = std::make_shared<PxCamera>(0, 0, 100, 100, 1);
  // The sprite now draws to both cameras, so each can be switched off in turn while the other
  // shows that drawing still went on.
  s->set_cameras(std::make_shared<PxCameraList>(PxCameraList{PxG::camera, second}));
  PxG::camera->set_visible(false);
  EXPECT_EQ(drawn(*s), nullptr);
  EXPECT_NE(second->headOfDrawStack(), nullptr);
  // The drawn helper does not empty this camera; quads from the previous draw would spoil the null
  // check below.
  second->clearDrawStack();
  PxG::camera->set_visible(true);
  second->set_exists(false);
  EXPECT_NE(drawn(*s), nullptr);
  EXPECT_EQ(second->headOfDrawStack(), nullptr);
  second->destroy();
  s->destroy();
}

// Setting a clip changes the caller's own rectangle, since the sprite keeps that object and not a
// copy. Halves round up: 0.5 becomes 1, 1.5 becomes 2, 10.4 becomes 10 and 10.5 becomes 11.
TEST_F(SpriteTest, ClipRectIsRoundedInPlaceAndClipsTheFrame) {
  auto s = sprite(100, 100);
  auto rect = PxRect::get(0.5, 1.5, 10.4, 10.5);
  EXPECT_EQ(s->set_clipRect(rect), rect);
  EXPECT_EQ(s->clipRect(), rect);
  EXPECT_EQ(rect->x, 1);
  EXPECT_EQ(rect->y, 2);
  EXPECT_EQ(rect->width, 10);
  EXPECT_EQ(rect->height, 11);
  EXPECT_EQ(s->_frame->frame()->x, 1);
  EXPECT_EQ(s->_frame->frame()->height, 11);
  EXPECT_NE(s->_frame, s->frame()) << "a clip cuts a copy";
  EXPECT_EQ(s->frame()->frame()->width, 100) << "and leaves the atlas's frame whole";
  s->set_clipRect(nullptr);
  EXPECT_EQ(s->_frame->frame()->width, 100);
  EXPECT_EQ(s->_frame, s->frame()) << "without a clip the frame itself is drawn";
  s->destroy();
}

TEST_F(SpriteTest, GraphicSizeAndHitbox) {
  auto s = sprite(100, 50);
  // A zero side means that it follows the other one: 200 / 100 gives a scale of 2 on both axes.
  // The hitbox stays at 100 x 50 until updateHitbox is called.
  s->setGraphicSize(200, 0);
  EXPECT_EQ(s->scale->x(), 2);
  EXPECT_EQ(s->scale->y(), 2);
  EXPECT_EQ(s->width(), 100);
  EXPECT_EQ(s->height(), 50);
  // The hitbox becomes the scaled size, 200 x 100. The offset is minus half the growth, -(200 -
  // 100) / 2 = -50 and -(100 - 50) / 2 = -25, because the picture grows around its middle and so
  // starts that far up and to the left. The origin is in unscaled frame pixels, hence 50 and 25.
  s->updateHitbox();
  EXPECT_EQ(s->width(), 200);
  EXPECT_EQ(s->height(), 100);
  EXPECT_EQ(s->offset->x(), -50);
  EXPECT_EQ(s->offset->y(), -25);
  EXPECT_EQ(s->origin->x(), 50);
  EXPECT_EQ(s->origin->y(), 25);
  // With neither side above zero there is no size to scale to, so the scale of 2 stays.
  s->setGraphicSize(0, 0);
  s->setGraphicSize(-3, 0);
  EXPECT_EQ(s->scale->x(), 2);
  s->setGraphicSize(0, 25);
  EXPECT_EQ(s->scale->x(), 0.5);
  EXPECT_EQ(s->scale->y(), 0.5);
  s->destroy();

  // A sprite with no frame (its picture missing) keeps its scale, and its
  // size stays a number.
  auto bare = std::make_shared<PxSprite>();
  ASSERT_EQ(bare->frameWidth, 0);
  // Dividing by a frame size of 0 would give an infinite or undefined scale, which would then
  // spread into the matrix and hitbox. Each combination of given and missing sides has to avoid
  // that division.
  for (const auto& [w, h] : {std::pair{75, 0}, std::pair{0, 75}, std::pair{75, 75}}) {
    bare->setGraphicSize(w, h);
    EXPECT_EQ(bare->scale->x(), 1) << w << " x " << h;
    EXPECT_EQ(bare->scale->y(), 1) << w << " x " << h;
    EXPECT_EQ(bare->width(), 0);
    EXPECT_EQ(bare->height(), 0);
  }
  bare->destroy();
}

// A backdrop screens wide is one pixel stretched: the size, hitbox and
// drawn corners of a picture that big, with a picture of one pixel.
TEST_F(SpriteTest, ASolidCoversItsSizeFromOnePixel) {
  const int64_t pixelsBefore = kit::HeldBytes::get(kit::Held::Pixels);
  auto s = std::make_shared<PxSprite>();
  s->makeSolid(PxG::width * 9, PxG::height * 9, 0xFF000000);
  ASSERT_TRUE(s->graphic());
  EXPECT_EQ(s->graphic()->width, 1);
  // Bounds the pixel memory that the solid adds. A real picture of this size would hold 11520 x
  // 6480 pixels.
  EXPECT_LT(kit::HeldBytes::get(kit::Held::Pixels) - pixelsBefore, 64);
  EXPECT_EQ(s->width(), PxG::width * 9);
  EXPECT_EQ(s->height(), PxG::height * 9);
  // Centring works on the stretched width: (1280 - 9 * 1280) / 2 is minus four screens, which
  // leaves the right edge at plus five.
  s->screenCenter();
  EXPECT_EQ(s->x(), -PxG::width * 4);
  auto* batch = drawn(*s);
  ASSERT_TRUE(batch);
  const kit::Point topLeft = apply(batch->transforms(), 0, 0);
  // The frame is a single pixel, so its far corner is (1, 1) and the matrix alone carries the
  // stretch.
  const kit::Point bottomRight = apply(batch->transforms(), 1, 1);
  EXPECT_NEAR(topLeft.x, -PxG::width * 4, 1e-6);
  EXPECT_NEAR(topLeft.y, -PxG::height * 4, 1e-6);
  EXPECT_NEAR(bottomRight.x, PxG::width * 5, 1e-6);
  EXPECT_NEAR(bottomRight.y, PxG::height * 5, 1e-6);
  s->destroy();
}

TEST_F(SpriteTest, LoadGraphicCutsTilesOrTakesTheWholeImage) {
  struct Case {
    int imageW, imageH;
    bool animated;
    int frameW, frameH;
    int wantW, wantH, wantFrames;
  };
  // A tile width of 0 falls back to the image height, giving square tiles: 600 / 150 makes 4. With
  // width 100 and height 0 the tiles take the full height of 80, and 600 / 100 makes 6. Without
  // the animated flag the frame size is ignored and the whole image is one frame.
  const Case cases[] = {
      {600, 150, true, 0, 0, 150, 150, 4},
      {600, 80, true, 100, 0, 100, 80, 6},
      {600, 80, false, 50, 0, 600, 80, 1},
  };
  for (const Case& c : cases) {
    auto s = std::make_shared<PxSprite>();
    s->loadGraphic(std::make_shared<kit::BitmapData>(c.imageW, c.imageH), c.animated, c.frameW, c.frameH);
    EXPECT_EQ(s->frameWidth, c.wantW);
    EXPECT_EQ(s->frameHeight, c.wantH);
    EXPECT_EQ(s->numFrames, c.wantFrames);
    EXPECT_EQ(s->origin->x(), c.wantW / 2.0);
    s->destroy();
  }
}

TEST_F(SpriteTest, SpritesShareAGraphicAndCountTheirUses) {
  auto bitmap = std::make_shared<kit::BitmapData>(8, 8);
  auto graphic = PxG::bitmap->add(bitmap, false, "shared");
  // One sprite finds the graphic by key in its constructor and the other through loadGraphic; both
  // must end up on the cached object and add one use each.
  auto one = std::make_shared<PxSprite>(0, 0, "shared");
  auto two = std::make_shared<PxSprite>();
  two->loadGraphic("shared");
  EXPECT_EQ(one->graphic(), graphic);
  EXPECT_EQ(graphic->useCount(), 2);
  // Assigning the graphic it already has must not add a second use, or the count could never fall
  // back to 0.
  two->set_graphic(graphic);
  EXPECT_EQ(graphic->useCount(), 2);
  one->destroy();
  EXPECT_EQ(graphic->useCount(), 1);
  // A sprite let go without destroy gives its use back too.
  two.reset();
  // The last use given back also takes the graphic out of the cache. The local handle keeps the
  // object alive so that its count can still be read.
  EXPECT_EQ(graphic->useCount(), 0);
  EXPECT_FALSE(PxG::bitmap->checkCache("shared"));
}

TEST_F(SpriteTest, SpritesDrawTheAtlasFramesThemselvesAndClipACopy) {
  auto bitmap = std::make_shared<kit::BitmapData>(40, 20);
  PxG::bitmap->add(bitmap, false, "sheet");
  auto whole = std::make_shared<PxSprite>();
  whole->loadGraphic("sheet", true, 20, 20);
  auto clipped = std::make_shared<PxSprite>();
  clipped->loadGraphic("sheet", true, 20, 20);
  // The clip is set before the frame is changed, so it has to be applied again to the new frame.
  // Its coordinates are relative to the frame: frame 1 starts at x = 20 in the sheet, so a 5 x 6
  // clip at (0, 0) reads the sheet at (20, 0).
  clipped->set_clipRect(PxRect::get(0, 0, 5, 6));
  whole->animation->set_frameIndex(1);
  clipped->animation->set_frameIndex(1);
  EXPECT_EQ(whole->_frame, whole->frames()->frames[1]);
  auto* batch = drawn(*whole);
  ASSERT_TRUE(batch);
  EXPECT_EQ(batch->rects(), (std::vector<double>{20, 0, 20, 20})) << "another sprite's clip leaves it whole";
  batch = drawn(*clipped);
  ASSERT_TRUE(batch);
  EXPECT_EQ(batch->rects(), (std::vector<double>{20, 0, 5, 6}));

  // A sprite whose graphic is destroyed under it draws nothing.
  PxG::bitmap->removeByKey("sheet");
  EXPECT_EQ(drawn(*whole), nullptr);
  whole->destroy();
  clipped->destroy();
}

// New frames overwrite the sizes and a hand-set origin: after 30 x 40 the origin is (15, 20), not
// the (0, 0) set before. Code that needs its own origin must set it after loading.
TEST_F(SpriteTest, NewFramesResetSizesAndOrigin) {
  auto s = sprite(10, 20);
  s->origin->set(0, 0);
  s->makeGraphic(30, 40);
  EXPECT_EQ(s->frameWidth, 30);
  EXPECT_EQ(s->width(), 30);
  EXPECT_EQ(s->origin->x(), 15);
  EXPECT_EQ(s->origin->y(), 20);
  EXPECT_EQ(s->_flashRect2.width, 30);
  // Clearing the frames also lets go of the graphic and the current frame.
  s->set_frames(nullptr);
  EXPECT_EQ(s->graphic(), nullptr);
  EXPECT_EQ(s->frame(), nullptr);
  s->destroy();
}

// The two flips combine as an exclusive or: one of them mirrors, both together cancel.
TEST_F(SpriteTest, FlipsFromSpriteAndFrameCancel) {
  auto s = sprite(10, 10);
  struct Case {
    bool spriteFlip, frameFlip, mirrored;
  };
  const Case cases[] = {{false, false, false}, {true, false, true}, {false, true, true}, {true, true, false}};
  for (const Case& c : cases) {
    s->set_flipX(c.spriteFlip);
    // With no clip set this is the graphic's own frame and not a copy, so the flag stays on it
    // from one case to the next and is written each time, false included.
    s->_frame->flipX = c.frameFlip;
    EXPECT_EQ(s->effectiveFlipX(), c.mirrored) << c.spriteFlip << c.frameFlip;
    // A mirrored quad runs from right to left.
    auto* batch = drawn(*s);
    ASSERT_TRUE(batch);
    EXPECT_EQ(batch->transforms()[0], c.mirrored ? -1 : 1) << c.spriteFlip << c.frameFlip;
  }
  // The sprite starts unflipped, so false is no change and must not ask for a repaint, while true
  // must.
  s->dirty = false;
  s->set_flipY(false);
  EXPECT_FALSE(s->dirty);
  s->set_flipY(true);
  EXPECT_TRUE(s->dirty);
  s->destroy();
}

// The sine and cosine are worked out during a draw and only if the angle changed since the last
// one. Setting 30 again keeps the cache, setting 60 marks it stale until the next draw.
TEST_F(SpriteTest, AngleCacheIsRefreshedOnlyAfterAChange) {
  auto s = sprite(10, 10);
  s->set_angle(30);
  drawn(*s);
  EXPECT_FALSE(s->_angleChanged);
  EXPECT_NEAR(s->_sinAngle, 0.5, 1e-12);
  s->set_angle(30);
  EXPECT_FALSE(s->_angleChanged);
  s->set_angle(60);
  EXPECT_TRUE(s->_angleChanged);
  s->destroy();
}

TEST_F(SpriteTest, WithoutAGraphicTheDefaultPictureIsDrawn) {
  const support::TempFolder folder("pxe-sprite");
  const auto& root = folder.path();
  // The PNG writer does not create folders, so the path has to exist first.
  std::filesystem::create_directories(root / "pxe/images/logo");
  std::vector<uint8_t> rgba(24 * 32 * 4, 0xFF);
  // The picture is 24 wide and 32 high so that swapped sides would show. The writer returns 0 when
  // it fails.
  ASSERT_NE(stbi_write_png((root / PxSprite::DEFAULT_GRAPHIC).string().c_str(), 24, 32, 4, rgba.data(), 24 * 4), 0);
  // The asset root is shared by the whole process, so the old one is kept and put back before the
  // temporary folder goes.
  auto oldRoot = kit::Assets::root();
  kit::Assets::setRoot(root);
  auto s = std::make_shared<PxSprite>(5, 5);
  // Nothing is loaded when the sprite is made; the first draw fetches the default picture and
  // fills in the frame sizes.
  EXPECT_EQ(s->frame(), nullptr);
  auto* batch = drawn(*s);
  ASSERT_TRUE(batch);
  EXPECT_EQ(s->frameWidth, 24);
  EXPECT_EQ(s->frameHeight, 32);
  EXPECT_EQ(s->graphic()->key, PxSprite::DEFAULT_GRAPHIC);
  s->destroy();
  kit::Assets::setRoot(oldRoot);
}

TEST_F(SpriteTest, StampNeedsGraphicsOnBothSides) {
  auto target = sprite(8, 8, 0xFF000000);
  auto bare = std::make_shared<PxSprite>();
  // A stamp with a missing picture is an error and not a silent no-op, and the exact message is
  // part of what is checked.
  try {
    target->stamp(*bare);
    FAIL() << "stamp without a graphic went through";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Cannot stamp to or from a PxSprite with no graphics.");
  }
  // Tile mode: the brush paints its frame pixels, turned, into the target.
  auto brush = sprite(2, 2, 0xFFFF0000);
  // A 2 x 2 brush at (3, 4) covers columns 3 and 4 and rows 4 and 5, so (5, 5) keeps the target's
  // black.
  target->stamp(*brush, 3, 4);
  auto pixels = target->pixels();
  EXPECT_EQ(pixels->getPixel32(3, 4), 0xFFFF0000u);
  EXPECT_EQ(pixels->getPixel32(4, 5), 0xFFFF0000u);
  EXPECT_EQ(pixels->getPixel32(5, 5), 0xFF000000u);
  target->destroy();
  bare->destroy();
  brush->destroy();
}

// The copy shares the frames and adds a use to the graphic, and it takes over antialiasing.
// Position, scale and tint start at their defaults.
TEST_F(SpriteTest, CloneTakesFramesNotPlacement) {
  auto s = sprite(10, 10);
  s->set_x(10);
  s->set_y(20);
  s->scale->set(3, 3);
  s->set_color(0xFF0000);
  s->set_antialiasing(true);
  auto copy = s->clone();
  EXPECT_EQ(copy->x(), 0);
  EXPECT_EQ(copy->scale->x(), 1);
  EXPECT_EQ(copy->color(), 0x00FFFFFFu);
  EXPECT_EQ(copy->frames(), s->frames());
  EXPECT_TRUE(copy->antialiasing());
  EXPECT_EQ(s->graphic()->useCount(), 2);
  copy->destroy();
  s->destroy();
}

// A subclass overriding nothing: it draws through the overridable steps,
// a PxSprite itself through its own shorter path. Both must give the same quads.
struct SubclassedSprite : PxSprite {};

TEST_F(SpriteTest, PlainAndSubclassedSpritesDrawTheSameQuads) {
  auto second = std::make_shared<PxCamera>(0, 0, 300, 200, 1);
  // A fractional scroll makes the two cameras see the sprite at different places, so a path that
  // mixed up camera values would give different quads.
  second->scroll->set(40.25, -12.5);
  auto cameras = std::make_shared<PxCameraList>(PxCameraList{PxG::camera, second});
  struct Case {
    const char* name;
    std::function<void(PxSprite&)> setUp;
  };
  const Case cases[] = {
      {"still", [](PxSprite&) {}},
      {"turned, scaled, tinted", [](PxSprite& s) {
         s.set_angle(33.3);
         s.scale->set(1.5, -0.75);
         s.set_color(0xFF80C0FF);
         s.set_alpha(0.6);
       }},
      {"moved origin, offset, scroll factor", [](PxSprite& s) {
         s.origin->set(3, 17);
         s.offset->set(-4.5, 2.25);
         s.scrollFactor->set(0.5, 2);
         s.set_angle(-190);
       }},
      {"whole pixels, flipped, colour offset", [](PxSprite& s) {
         s.pixelPerfectPosition = true;
         s.pixelPerfectRender = true;
         s.set_flipX(true);
         s.set_flipY(true);
         s.colorTransform.greenOffset = 12;
       }},
      {"baked rotation", [](PxSprite& s) {
         s.bakedRotationAngle = 5;
         s.set_angle(80);
       }},
      {"only on the second camera", [](PxSprite& s) {
         s.set_x(-300);
         s.scrollFactor->set(-8, 1);
       }},
  };
  // Draws once and flattens what both cameras received into a list, five vectors for each batch,
  // so that one comparison covers geometry and colour alike.
  auto quads = [&](PxSprite& s) {
    for (const auto& c : *cameras) c->clearDrawStack();
    s.draw();
    std::vector<std::vector<double>> values;
    for (const auto& c : *cameras)
      for (PxDrawBaseItem* i = c->headOfDrawStack(); i; i = i->next) {
        auto* q = static_cast<PxDrawQuadsItem*>(i);
        values.insert(values.end(), {q->rects(), q->transforms(), q->alphas(), q->colorMultipliers(), q->colorOffsets()});
      }
    return values;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto plain = sprite(20, 30);
    auto subclassed = std::make_shared<SubclassedSprite>();
    subclassed->makeGraphic(20, 30, 0xFFFFFFFF);
    // Both sprites go through identical steps in the same order, which leaves the draw path as the
    // only difference.
    for (PxSprite* s : {static_cast<PxSprite*>(plain.get()), static_cast<PxSprite*>(subclassed.get())}) {
      s->set_x(101.3);
      s->set_y(57.9);
      s->set_cameras(cameras);
      c.setUp(*s);
    }
    auto expected = quads(*subclassed);
    // Two empty results would compare equal, so at least one batch is required first.
    EXPECT_FALSE(expected.empty());
    // This is an exact comparison of doubles, with no tolerance: both paths have to do their
    // arithmetic in a way that gives the same bits. A reordered sum in just one of them can fail
    // here.
    EXPECT_EQ(quads(*plain), expected);
    // The state left behind has to match too, as a later draw starts from the cached matrix and
    // angle flag.
    EXPECT_EQ(plain->_matrix, subclassed->_matrix);
    EXPECT_EQ(plain->_angleChanged, subclassed->_angleChanged);
    plain->destroy();
    subclassed->destroy();
  }
  second->destroy();
}

// A group's walks ask memory ahead for members' parts and what those point
// to: members without a controller, without a current animation, destroyed
// or gone from their slot must be passed over as the walks pass them.
TEST_F(SpriteTest, GroupWalksReachMembersOfEveryKindAhead) {
  struct Kind {
    const char* name;
    std::function<void(PxSprite&)> setUp;
    bool drawn;
  };
  const Kind kinds[] = {
      {"playing", [](PxSprite& s) { s.animation->play("run"); }, true},
      {"no current animation", [](PxSprite&) {}, true},
      {"no controller", [](PxSprite& s) { s.animation = nullptr; }, true},
      {"destroyed", [](PxSprite& s) { s.destroy(); }, false},
      {"hidden", [](PxSprite& s) { s.set_visible(false); }, false},
  };
  auto strip = std::make_shared<kit::BitmapData>(64, 16, true, 0xFFFFFFFF);
  PxTypedGroup<PxSprite> group;
  std::vector<std::shared_ptr<PxSprite>> players;
  int expectedQuads = 0;
  // Enough members that every one is asked for ahead, twice over.
  for (int i = 0; i < 30; ++i) {
    // The five kinds take turns, six members of each. Three kinds draw, which makes 18 quads
    // before one member is removed.
    const Kind& kind = kinds[size_t(i) % std::size(kinds)];
    auto s = std::make_shared<PxSprite>(i * 20.0, 10);
    // The strip is cut and the animation added before the kind's own step, because that step may
    // play it, drop the controller or destroy the sprite.
    s->loadGraphic(strip, true, 16, 16);
    s->animation->add("run", {0, 1, 2, 3}, 30);
    s->angularVelocity = 90;
    kind.setUp(*s);
    if (kind.drawn) ++expectedQuads;
    if (std::string(kind.name) == "playing") players.push_back(s);
    group.add(s);
  }
  // A slot emptied without closing the gap.
  group.remove(group.members->at(7));
  --expectedQuads;

  for (int frame = 0; frame < 3; ++frame) {
    // At 30 frames a second a frame lasts about 0.033 s, so one step of 0.05 s passes one boundary
    // but not the second at about 0.067 s.
    group.update(0.05);
    // A step of 0.05 s at 30 frames a second shows the next frame.
    if (frame == 0) {
      for (const auto& s : players) EXPECT_EQ(s->animation->frameIndex(), 1);
    }
    // Cleared on each round, so the count after the loop is that of the last draw only.
    cam().clearDrawStack();
    group.draw();
  }
  int quads = 0;
  for (PxDrawBaseItem* i = cam().headOfDrawStack(); i; i = i->next) quads += static_cast<PxDrawQuadsItem*>(i)->numQuads();
  EXPECT_EQ(quads, expectedQuads);
  // Three updates of 0.05 s at 90 degrees a second add up to 13.5 degrees.
  for (const auto& s : players) EXPECT_DOUBLE_EQ(s->angle(), 3 * 0.05 * 90);
  group.destroy();
}

// Blit mode without a window: the camera paints into its own buffer at once.
struct BlitSpriteTest : ::testing::Test {
  GameHarness h{nullptr, 120, 120, "software"};
};

TEST_F(BlitSpriteTest, SimpleSpritesCopyTheirPaintedFrameIntoTheBuffer) {
  ASSERT_TRUE(PxG::renderBlit);
  auto& cam = *PxG::camera;
  // A known opaque black background lets the pixels just outside the sprite prove that nothing was
  // painted there.
  cam.buffer->fillRect(cam.buffer->rect(), 0xFF000000);
  auto s = std::make_shared<PxSprite>(10.6, 20.2);
  s->makeGraphic(4, 4, 0xFF00FF00);
  EXPECT_TRUE(s->useFramePixels());
  ASSERT_TRUE(s->framePixels);
  EXPECT_TRUE(s->isSimpleRender(PxG::camera));
  s->draw();
  // The position (10.6, 20.2) is cut down to (10, 20). The four columns are 10 to 13, so column 14
  // stays black.
  EXPECT_EQ(cam.buffer->getPixel32(10, 20), 0xFF00FF00u);
  EXPECT_EQ(cam.buffer->getPixel32(13, 23), 0xFF00FF00u);
  EXPECT_EQ(cam.buffer->getPixel32(14, 20), 0xFF000000u);

  // A tint repaints the frame pixels before they are copied.
  s->set_color(0x0000FF);
  s->set_x(30);
  s->draw();
  EXPECT_EQ(cam.buffer->getPixel32(31, 21), 0xFF000000u);
  s->set_color(0xFFFFFF);
  s->set_alpha(0.5);
  s->draw();
  // The shift picks out the green byte. Half of 255 over black is about 128, and the tolerance of
  // 2 allows for rounding in the blend.
  EXPECT_NEAR(double(cam.buffer->getPixel32(31, 21) >> 8 & 0xFF), 128, 2);

  // Turned sprites take the matrix path into the buffer.
  s->set_angle(90);
  EXPECT_FALSE(s->isSimpleRender(PxG::camera));
  s->destroy();
}

TEST_F(BlitSpriteTest, StampCopiesIntoAPlainSpriteAndDrawsIntoATurnedOne) {
  auto target = std::make_shared<PxSprite>();
  target->makeGraphic(8, 8, 0xFF000000, true);
  auto brush = std::make_shared<PxSprite>();
  brush->makeGraphic(2, 2, 0xFF00FF00);
  // The brush covers columns 1 and 2 and rows 2 and 3, so (3, 3) lies just outside it.
  target->stamp(*brush, 1, 2);
  EXPECT_EQ(target->pixels()->getPixel32(1, 2), 0xFF00FF00u);
  EXPECT_EQ(target->pixels()->getPixel32(2, 3), 0xFF00FF00u);
  EXPECT_EQ(target->pixels()->getPixel32(3, 3), 0xFF000000u);
  // The sprite's own frame pixels follow at once.
  EXPECT_EQ(target->framePixels->getPixel32(1, 2), 0xFF00FF00u);
  // A turned target (not plain) takes the brush's origin, scale and angle.
  target->set_angle(10);
  // Scaled by 2 around its middle, the 2 x 2 brush at (4, 4) spans 3 to 7 on both axes. Pixel (6,
  // 6) tells the paths apart: an unscaled copy would end at 5.
  brush->scale->set(2, 2);
  target->stamp(*brush, 4, 4);
  EXPECT_EQ(target->pixels()->getPixel32(4, 4), 0xFF00FF00u);
  EXPECT_EQ(target->pixels()->getPixel32(6, 6), 0xFF00FF00u);
  target->destroy();
  brush->destroy();
}

TEST_F(BlitSpriteTest, CameraBufferFollowsItsSize) {
  auto& cam = *PxG::camera;
  ASSERT_TRUE(cam.buffer);
  EXPECT_EQ(cam.buffer->width(), 1280);
  EXPECT_EQ(cam.screen->pixels(), cam.buffer);
  cam.set_width(100);
  // After the resize the screen sprite and the flash bitmap must both hold the current buffer. If
  // either kept an old one, it would show pixels that the camera no longer paints.
  cam.checkResize();
  EXPECT_EQ(cam.buffer->width(), 100);
  EXPECT_EQ(cam.screen->pixels(), cam.buffer);
  EXPECT_EQ(cam._flashBitmap->bitmapData, cam.buffer);
  EXPECT_EQ(cam._flashRect.width, 100);
}

}  // namespace
}  // namespace pxe::test
