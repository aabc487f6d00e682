/*
 * Checks how a frame maps stored bitmap pixels onto an upright picture, and how frames are
 * painted, clipped, copied, destroyed and ordered by the number in their names. The fixture sets
 * up a graphic whose pixels encode their own coordinates, with an atlas on top; tests describe a
 * frame in a FrameSpec and the atlas builds it. Matrix tests compare six entries or mapped points,
 * while painting tests look up where a given stored pixel landed. Rectangles and points are
 * pooled, so some tests hold on to a part before an operation and then ask whether it went back.
 */
#include <gtest/gtest.h>

#include <array>

#include "pxe/graphics/GraphicTestSupport.h"
#include "pxe/graphics/frames/PxAtlasFrames.h"
#include "pxe/graphics/frames/PxFrame.h"
#include "pxe/math/PxPoint.h"
#include "pxe/math/PxRect.h"

namespace pxe::test {
namespace {

using Angle = PxFrameAngle;
using M6 = std::array<double, 6>;

// Entries run a, b, c, d, tx, ty, the same order in which apply reads them and the expected tables
// are written.
M6 m6(const kit::Matrix& m) { return {m.a, m.b, m.c, m.d, m.tx, m.ty}; }
// The matrix is stored column by column: x takes entries 0, 2 and 4, y takes 1, 3 and 5. With {0,
// -1, 1, 0, 5, 36} the point (10, 0) lands at (5, 26).
kit::Point apply(const std::array<double, 6>& m, double x, double y) {
  return {m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]};
}

// Mixes two coordinate spaces: rect is in bitmap pixels, while offset and sourceSize belong to the
// upright picture. For a quarter-turned frame the sides swap, so a stored area of 30 by 40 covers
// 40 by 30 of the picture.
struct FrameSpec {
  kit::Rectangle rect;
  kit::Point offset;
  // Size of the whole picture including the trimmed margins; paint makes its output this large,
  // not as large as rect.
  kit::Point sourceSize;
  Angle angle = Angle::ANGLE_0;
  bool flipX = false, flipY = false;
};

struct PxFrameTest : GraphicCacheTest {
  std::shared_ptr<PxGraphic> graphic;
  std::shared_ptr<PxAtlasFrames> atlas;

  // Replaces both graphic and atlas, so call it before making frames: later frames are cut from
  // the new bitmap. With these arguments the graphic lives only as long as someone holds it, hence
  // the member.
  void useBitmap(std::shared_ptr<kit::BitmapData> bitmap) {
    graphic = PxGraphic::fromBitmapData(std::move(bitmap), false, {}, false);
    atlas = PxAtlasFrames::create(graphic);
  }
  void SetUp() override {
    GraphicCacheTest::SetUp();
    // Pixel (x, y) equals coordPixel(x, y), so a painted pixel reveals which stored pixel it came
    // from.
    useBitmap(coordBitmap(100, 100));
  }
  // Leave the name out when a test needs several frames: the atlas keeps one frame per name and
  // returns the earlier one for a repeat, whereas unnamed frames are all added.
  std::shared_ptr<PxFrame> frame(const FrameSpec& s, std::optional<std::string> name = std::nullopt) {
    return atlas->addAtlasFrame(PxRect::get(s.rect.x, s.rect.y, s.rect.width, s.rect.height),
                                PxPoint::get(s.sourceSize.x, s.sourceSize.y), PxPoint::get(s.offset.x, s.offset.y),
                                std::move(name), s.angle, s.flipX, s.flipY);
  }
};

// The width and height of uv are the right and bottom edges, not sizes: (10 + 30) / 100 = 0.4 and
// (20 + 40) / 200 = 0.3. The bitmap is 100 by 200 so that dividing by the wrong side would show.
TEST_F(PxFrameTest, UvHoldsPixelEdgesAsFractionsAndNullKeepsThem) {
  useBitmap(std::make_shared<kit::BitmapData>(100, 200));
  auto f = frame({{10, 20, 30, 40}, {}, {30, 40}});
  auto uv = f->uv();
  EXPECT_DOUBLE_EQ(uv->x, 0.1);
  EXPECT_DOUBLE_EQ(uv->y, 0.1);
  EXPECT_DOUBLE_EQ(uv->width, 0.4);
  EXPECT_DOUBLE_EQ(uv->height, 0.3);
  // Clearing the rectangle must leave the uv object itself in place, values included.
  f->set_frame(nullptr);
  EXPECT_EQ(f->frame(), nullptr);
  EXPECT_EQ(f->uv(), uv);
  EXPECT_DOUBLE_EQ(f->uv()->width, 0.4);
}

// Two opposite corners pin down each quarter turn. At -90 the stored top-left corner becomes the
// bottom-left of the 40 by 30 upright area, so (10, 20) lands at (5, 6 + 30) = (5, 36), and (40,
// 60) lands at (5 + 40, 6) = (45, 6).
TEST_F(PxFrameTest, FrameMatricesTurnStoredPixelsUprightAndTrimOffsetThem) {
  struct Case {
    Angle angle;
    kit::Point bitmapPoint, logical;
  };
  // Stored rectangle (10, 20, 30, 40), offset (5, 6).
  const Case cases[] = {
      {Angle::ANGLE_0, {10, 20}, {5, 6}},       {Angle::ANGLE_0, {40, 60}, {35, 46}},
      {Angle::ANGLE_NEG_90, {10, 20}, {5, 36}}, {Angle::ANGLE_NEG_90, {40, 60}, {45, 6}},
      {Angle::ANGLE_90, {10, 20}, {45, 6}},     {Angle::ANGLE_90, {40, 60}, {5, 36}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.angle));
    auto f = frame({{10, 20, 30, 40}, {5, 6}, {50, 50}, c.angle});
    // blitMatrix takes whole-bitmap coordinates, but tileMatrix counts from the corner of the
    // stored rectangle, so (10, 20) is subtracted for the second. Both must agree on the picture
    // point.
    kit::Point viaBlit = apply(f->blitMatrix, c.bitmapPoint.x, c.bitmapPoint.y);
    kit::Point viaTile = apply(f->tileMatrix, c.bitmapPoint.x - 10, c.bitmapPoint.y - 20);
    EXPECT_DOUBLE_EQ(viaBlit.x, c.logical.x);
    EXPECT_DOUBLE_EQ(viaBlit.y, c.logical.y);
    EXPECT_DOUBLE_EQ(viaTile.x, c.logical.x);
    EXPECT_DOUBLE_EQ(viaTile.y, c.logical.y);
  }
}

// A drawing matrix is built in order: stored to upright with the trim offset, then the requested
// turn, then the mirror. The frame's own flips combine with the requested ones, so two flips on
// one axis cancel.
TEST_F(PxFrameTest, PrepareMatrixTable) {
  struct Case {
    const char* what;
    FrameSpec frame;
    Angle rotation;
    bool flipX, flipY;
    M6 expected;
  };
  const FrameSpec plain{{0, 0, 50, 30}, {0, 0}, {50, 30}};
  FrameSpec mirrored = plain;
  mirrored.flipX = true;
  FrameSpec fractional = mirrored;
  // Separates exact from whole sizes. Turning by 90 gives x = 30.9 - y, and mirroring about the
  // whole width 30 gives 30 - (30.9 - y) = y - 0.9, the expected -0.9.
  fractional.sourceSize = {50.7, 30.9};
  // Stored turned and trimmed: the upright step alone gives x = y + 5 and y = 36 - x. Mirroring
  // about the picture width 50 then turns the first into 45 - y.
  const FrameSpec turned{{10, 20, 30, 40}, {5, 6}, {50, 40}, Angle::ANGLE_NEG_90};
  const Case cases[] = {
      {"as stored", plain, Angle::ANGLE_0, false, false, {1, 0, 0, 1, 0, 0}},
      {"flip x", plain, Angle::ANGLE_0, true, false, {-1, 0, 0, 1, 50, 0}},
      {"flip y", plain, Angle::ANGLE_0, false, true, {1, 0, 0, -1, 0, 30}},
      {"flip both", plain, Angle::ANGLE_0, true, true, {-1, 0, 0, -1, 50, 30}},
      {"turn 90", plain, Angle::ANGLE_90, false, false, {0, 1, -1, 0, 30, 0}},
      {"turn -90", plain, Angle::ANGLE_NEG_90, false, false, {0, -1, 1, 0, 0, 50}},
      {"turn 90, flip x about the turned width", plain, Angle::ANGLE_90, true, false, {0, 1, 1, 0, 0, 0}},
      {"own flip, none asked", mirrored, Angle::ANGLE_0, false, false, {-1, 0, 0, 1, 50, 0}},
      {"own flip, flip asked", mirrored, Angle::ANGLE_0, true, false, {1, 0, 0, 1, 0, 0}},
      {"turn by the exact size, mirror by the whole size", fractional, Angle::ANGLE_90, false, false,
       {0, 1, 1, 0, -0.9, 0}},
      {"stored turned", turned, Angle::ANGLE_0, false, false, {0, -1, 1, 0, 5, 36}},
      {"stored turned, flip x", turned, Angle::ANGLE_0, true, false, {0, -1, -1, 0, 45, 36}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto f = frame(c.frame);
    // Starts from junk so that any entry prepareMatrix fails to overwrite shows up as a 7.
    kit::Matrix m{7, 7, 7, 7, 7, 7};
    M6 got = m6(f->prepareMatrix(m, c.rotation, c.flipX, c.flipY));
    // A tolerance is needed because 30 - 30.9 is not exactly -0.9 in floating point.
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(got[i], c.expected[i], 1e-12) << "entry " << i;
  }
}

// The frame has its own x flip. The blit variant ignores it and mirrors as asked, while
// prepareMatrix lets the two flips cancel. Once blit rendering is on, prepareMatrix gives the
// identity whatever turn, flip or previous matrix contents it receives.
TEST_F(PxFrameTest, PrepareMatrixIsTheIdentityInBlitModeAndTheBlitVariantAppliesFlipsAsGiven) {
  auto f = frame({{0, 0, 50, 30}, {0, 0}, {50, 30}, Angle::ANGLE_0, true});
  kit::Matrix m;
  EXPECT_EQ(m6(f->prepareTransformedBlitMatrix(m, Angle::ANGLE_0, true, false)), (M6{-1, 0, 0, 1, 50, 0}));
  EXPECT_EQ(m6(f->prepareMatrix(m, Angle::ANGLE_0, true, false)), (M6{1, 0, 0, 1, 0, 0}));
  PxG::renderBlit = true;
  PxG::renderTile = false;
  m = kit::Matrix{2, 0, 0, 2, 3, 4};
  EXPECT_EQ(m6(f->prepareMatrix(m, Angle::ANGLE_90, false, true)), (M6{1, 0, 0, 1, 0, 0}));
}

// ---- painting -------------------------------------------------------------------

TEST_F(PxFrameTest, PaintPlacesTheStoredPixelsAtTheTrimOffset) {
  auto f = frame({{2, 3, 3, 2}, {1, 1}, {5, 4}});
  auto out = f->paint();
  ASSERT_EQ(out->width(), 5);
  ASSERT_EQ(out->height(), 4);
  EXPECT_EQ(out->getPixel32(1, 1), coordPixel(2, 3));
  EXPECT_EQ(out->getPixel32(3, 2), coordPixel(4, 4));
  EXPECT_EQ(out->getPixel32(0, 0), 0u);
  EXPECT_EQ(out->getPixel32(4, 3), 0u);

  // Into a target of its own: only the picture's area is cleared.
  auto target = std::make_shared<kit::BitmapData>(10, 10, true, 0xFFFFFFFF);
  EXPECT_EQ(f->paint(target, kit::Point{2, 2}), target);
  EXPECT_EQ(target->getPixel32(0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(target->getPixel32(2, 2), 0u);
  EXPECT_EQ(target->getPixel32(3, 3), coordPixel(2, 3));
  // The picture drawn at (2, 2) covers columns 2 to 6, so column 7 is the first one that must
  // survive.
  EXPECT_EQ(target->getPixel32(7, 2), 0xFFFFFFFFu);
}

// The last argument allows a wrongly sized target to be disposed and replaced, so callers must go
// on with the returned bitmap. Without it, the larger target is kept and only the 32 by 32 picture
// area changes.
TEST_F(PxFrameTest, PaintReplacesATargetOfAnotherSizeOnlyWhenAsked) {
  auto f = frame({{0, 0, 32, 32}, {0, 0}, {32, 32}});
  auto big = std::make_shared<kit::BitmapData>(64, 64, true, 0xFFFFFFFF);
  auto replaced = f->paint(big, std::nullopt, false, true);
  EXPECT_NE(replaced, big);
  EXPECT_TRUE(big->isDisposed());
  EXPECT_EQ(replaced->width(), 32);
  EXPECT_EQ(replaced->height(), 32);

  auto kept = std::make_shared<kit::BitmapData>(64, 64, true, 0xFFFFFFFF);
  EXPECT_EQ(f->paint(kept), kept);
  EXPECT_EQ(kept->getPixel32(5, 5), coordPixel(5, 5));
  EXPECT_EQ(kept->getPixel32(40, 40), 0xFFFFFFFFu);
}

TEST_F(PxFrameTest, PaintTurnsFramesStoredTurned) {
  // Stored 2 wide and 3 high at (1, 1); the picture is 3 wide and 2 high.
  struct Case {
    Angle angle;
    // Where stored pixel (u, v) lands in the picture.
    std::function<kit::Point(int, int)> lands;
  };
  // The 1 and 2 are the last row and last column of the 3 by 2 picture. Stored (0, 0) lands at (0,
  // 1) for -90 and at (2, 0) for 90.
  const Case cases[] = {
      {Angle::ANGLE_NEG_90, [](int u, int v) { return kit::Point{double(v), double(1 - u)}; }},
      {Angle::ANGLE_90, [](int u, int v) { return kit::Point{double(2 - v), double(u)}; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.angle));
    auto f = frame({{1, 1, 2, 3}, {0, 0}, {3, 2}, c.angle});
    auto out = f->paint();
    for (int u = 0; u < 2; ++u)
      for (int v = 0; v < 3; ++v) {
        kit::Point p = c.lands(u, v);
        EXPECT_EQ(out->getPixel32(int(p.x), int(p.y)), coordPixel(1 + u, 1 + v)) << u << "," << v;
      }
  }
}

// A null target makes paint create a bitmap of the needed size, which for a quarter turn swaps 3
// by 2 into 2 by 3. Stored (2, 0) then lands at (1, 2).
TEST_F(PxFrameTest, PaintRotatedAndFlippedMirrorsAndTurnsThePicture) {
  auto f = frame({{0, 0, 3, 2}, {0, 0}, {3, 2}});
  auto mirrored = f->paintRotatedAndFlipped(nullptr, std::nullopt, Angle::ANGLE_0, true, false);
  auto turned = f->paintRotatedAndFlipped(nullptr, std::nullopt, Angle::ANGLE_90, false, false);
  ASSERT_EQ(turned->width(), 2);
  ASSERT_EQ(turned->height(), 3);
  for (int x = 0; x < 3; ++x)
    for (int y = 0; y < 2; ++y) {
      EXPECT_EQ(mirrored->getPixel32(2 - x, y), coordPixel(x, y));
      EXPECT_EQ(turned->getPixel32(1 - y, x), coordPixel(x, y));
    }
}

// ---- clipping and copying -----------------------------------------------------------

TEST_F(PxFrameTest, ClipMissingThePictureGivesAnEmptyFrameAndRestoresTheClip) {
  auto f = frame({{10, 10, 20, 20}, {5, 5}, {30, 30}}, "idle0001");
  auto clip = PxRect::get(100, 100, 5, 5);
  auto out = f->clipTo(clip);
  EXPECT_EQ(out->type, PxFrameType::EMPTY);
  ASSERT_NE(out->frame(), nullptr);
  EXPECT_EQ(out->frame()->width, 0);
  EXPECT_EQ(out->frame()->height, 0);
  EXPECT_EQ(out->offset->x(), 0);
  EXPECT_EQ(out->name, f->name);
  EXPECT_EQ(out->sourceSize->x(), 30);
  EXPECT_EQ((std::array<double, 4>{clip->x, clip->y, clip->width, clip->height}),
            (std::array<double, 4>{100, 100, 5, 5}));

  // Clipping an empty frame again: still empty, nothing stored.
  auto again = out->clipTo(PxRect::get(0, 0, 50, 50));
  EXPECT_EQ(again->type, PxFrameType::EMPTY);
  // Unlike the first empty result, this one has no rectangle at all, so check the type before
  // reading frame().
  EXPECT_EQ(again->frame(), nullptr);
  EXPECT_EQ(again->offset->x(), 0);
  EXPECT_EQ(again->sourceSize->y(), 30);
}

// At -90 the picture's x runs along the stored y. Keeping the left 10 of 40 columns therefore
// keeps 10 stored rows at full width: 30 by 10.
TEST_F(PxFrameTest, ClipOfATurnedFrameMapsBackIntoTheStoredOrientation) {
  auto f = frame({{0, 0, 30, 40}, {0, 0}, {40, 30}, Angle::ANGLE_NEG_90});
  auto out = f->clipTo(PxRect::get(0, 0, 10, 30));
  EXPECT_EQ(out->type, PxFrameType::REGULAR);
  auto r = out->frame();
  EXPECT_EQ((std::array<double, 4>{r->x, r->y, r->width, r->height}), (std::array<double, 4>{0, 0, 30, 10}));
}

// Compares clipping before painting with masking afterwards, for each orientation. The clip lies
// wholly inside the visible area in all three, so the type stays REGULAR, and the output remains 8
// wide because clipping does not shrink the picture.
TEST_F(PxFrameTest, ClippedFramePaintsExactlyThePartOfTheWholePictureInsideTheClip) {
  for (Angle angle : {Angle::ANGLE_0, Angle::ANGLE_90, Angle::ANGLE_NEG_90}) {
    SCOPED_TRACE(static_cast<int>(angle));
    auto whole = frame({{2, 3, 5, 4}, {1, 2}, {8, 8}, angle});
    auto full = whole->paint();
    const kit::Rectangle clip{2, 3, 3, 3};
    auto part = whole->clipTo(PxRect::get(clip.x, clip.y, clip.width, clip.height));
    ASSERT_EQ(part->type, PxFrameType::REGULAR);
    auto painted = part->paint();
    ASSERT_EQ(painted->width(), 8);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        // Tests pixel centres, so the clip's right edge at 5 clearly includes column 4 and
        // excludes column 5.
        bool inside = clip.contains(x + 0.5, y + 0.5);
        EXPECT_EQ(painted->getPixel32(x, y), inside ? full->getPixel32(x, y) : 0u) << x << "," << y;
      }
  }
}

// Only the cut is written to a reused frame: its flipX stays true although the source has none,
// and its former rectangle returns to the pool.
TEST_F(PxFrameTest, ReusedFrameKeepsItsOwnFlipsAndGivesBackItsOldRectangle) {
  auto f = frame({{0, 0, 20, 20}, {0, 0}, {20, 20}});
  auto reuse = frame({{0, 0, 4, 4}, {0, 0}, {4, 4}, Angle::ANGLE_0, true}, "other");
  auto oldRect = reuse->frame();
  EXPECT_EQ(f->clipTo(PxRect::get(0, 0, 10, 10), reuse), reuse);
  EXPECT_TRUE(reuse->flipX);
  EXPECT_TRUE(oldRect->inPool());
  EXPECT_EQ(reuse->frame()->width, 10);
}

// The rectangle must be a separate object, or changing one frame would move the other. Passing a
// target makes copyTo fill and return that same frame.
TEST_F(PxFrameTest, CopyHasItsOwnRectangleAndTheSameLook) {
  auto f = frame({{10, 20, 30, 40}, {5, 6}, {50, 50}, Angle::ANGLE_NEG_90, true}, "walk3");
  auto copy = f->copyTo();
  EXPECT_NE(copy->frame(), f->frame());
  EXPECT_EQ(copy->frame()->x, 10);
  EXPECT_EQ(copy->frame()->height, 40);
  EXPECT_EQ(copy->blitMatrix, f->blitMatrix);
  EXPECT_EQ(copy->tileMatrix, f->tileMatrix);
  EXPECT_EQ(copy->name, f->name);
  EXPECT_EQ(copy->angle, f->angle);
  EXPECT_TRUE(copy->flipX);
  EXPECT_EQ(copy->parent(), graphic);
  auto again = f->copyTo(copy);
  EXPECT_EQ(again, copy);
}

TEST_F(PxFrameTest, CopyRewritesTheTargetsRectangleAndUvInPlace) {
  auto first = frame({{10, 20, 30, 40}, {0, 0}, {30, 40}});
  auto second = frame({{1, 2, 3, 4}, {0, 0}, {3, 4}});
  auto target = first->copyTo();
  const PxRect* own = target->frame().get();
  // Taken before the second copy: reusing the rectangle in place must leave the pool's length
  // unchanged.
  int pooled = PxRect::pool().length();
  second->copyTo(target);
  EXPECT_EQ(target->frame().get(), own);
  EXPECT_FALSE(own->inPool());
  EXPECT_EQ(PxRect::pool().length(), pooled);
  EXPECT_EQ(target->frame()->x, 1);
  EXPECT_EQ(target->frame()->height, 4);
  EXPECT_DOUBLE_EQ(target->uv()->width, 4 / 100.0);
  // A temporary rectangle handed to the frame goes through the pool and
  // comes back as a lasting one.
  auto temporary = PxRect::weak(0, 0, 1, 1);
  target->set_frame(temporary);
  first->copyTo(target);
  EXPECT_FALSE(temporary->isWeak());
  EXPECT_FALSE(temporary->inPool());
  EXPECT_EQ(target->frame()->x, 10);
}

// Frames do not own their graphic. When the last outside owner lets go, the frame and its copy
// both report a null parent, so users must be ready for null.
TEST_F(PxFrameTest, TheParentPointerFollowsTheGraphicWithoutKeepingIt) {
  auto own = PxGraphic::fromBitmapData(coordBitmap(8, 8), false, {}, false);
  auto f = std::make_shared<PxFrame>(own);
  EXPECT_EQ(f->parentPointer(), own.get());
  auto copy = std::make_shared<PxFrame>(graphic);
  f->copyTo(copy);
  EXPECT_EQ(copy->parentPointer(), own.get());
  own.reset();
  EXPECT_EQ(f->parentPointer(), nullptr);
  EXPECT_EQ(copy->parentPointer(), nullptr);
  EXPECT_EQ(copy->parent(), nullptr);
}

TEST_F(PxFrameTest, DestroyGivesPooledPartsBackAndLeavesAFrameThatDrawsNothing) {
  auto f = frame({{0, 0, 4, 4}, {0, 0}, {4, 4}});
  // Held before destroy, since the frame drops its references and these parts could not be
  // examined afterwards.
  auto size = f->sourceSize;
  auto rect = f->frame();
  f->destroy();
  EXPECT_TRUE(size->inPool());
  EXPECT_TRUE(rect->inPool());
  EXPECT_EQ(f->parent(), nullptr);
  auto out = f->paint();
  EXPECT_EQ(out->width(), 0);
  auto copy = f->copyTo();
  EXPECT_EQ(copy->frame(), nullptr);
}

// ---- sorting by name -------------------------------------------------------------------

TEST_F(PxFrameTest, SortByTheNumberInTheNameIsStable) {
  std::vector<std::shared_ptr<PxFrame>> frames;
  for (const char* n : {"run10", "run9", "run"}) frames.push_back(frame({{0, 0, 1, 1}, {}, {1, 1}}, n));
  PxFrame::sort(frames, 3, 0);
  EXPECT_EQ(*frames[0]->name, "run");
  EXPECT_EQ(*frames[1]->name, "run9");
  EXPECT_EQ(*frames[2]->name, "run10");

  std::vector<std::shared_ptr<PxFrame>> tie;
  for (const char* n : {"b1", "a1"}) tie.push_back(frame({{0, 0, 1, 1}, {}, {1, 1}}, n));
  PxFrame::sort(tie, 1, 0);
  EXPECT_EQ(*tie[0]->name, "b1");
}

// The result is the difference of the two numbers, not just a sign. Cutting 4 characters from each
// end leaves 0012 and 0003, so 12 - 3 = 9; 0x10 reads as 16, giving 16 - 5 = 11.
TEST_F(PxFrameTest, SortByNameReadsTheMiddleOfTheName) {
  struct Case {
    const char* a;
    const char* b;
    int prefix, postfix, expected;
  };
  const Case cases[] = {
      {"idle0012.png", "idle0003.png", 4, 4, 9},
      {"x0x10", "x5", 1, 0, 11},      // hexadecimal
      {"up-3", "up2", 2, 0, -5},      // a sign is read
      {"ab", "abc7", 9, 0, 0},        // a prefix past the end reads nothing
      {"a12", "a1", 5, 4, 0},         // start after end: swapped, "a" reads 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " " + c.b);
    auto fa = frame({{0, 0, 1, 1}, {}, {1, 1}}, std::string(c.a));
    auto fb = frame({{0, 0, 1, 1}, {}, {1, 1}}, std::string(c.b));
    EXPECT_EQ(PxFrame::sortByName(*fa, *fb, c.prefix, c.postfix), c.expected);
  }
}

}  // namespace
}  // namespace pxe::test
