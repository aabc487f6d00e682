/*
 * Builds fades by hand and checks the numbers behind them instead of a rendered screen. The
 * fixture brings up a small game so that sizes, tweens and timers exist, and `started` turns a
 * record into a running fade whose tweened property, start and end can be read at once. Most tests
 * stop there and compare those values or sample alpha in the sheet's pixels. The timing tests go
 * on through `h->frame`, because tweens and the finish callback advance with the game's frames.
 * The last test calls the gradient builder alone, with its picture supplied from a temporary
 * folder.
 */
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <cmath>
#include <filesystem>

#include <unistd.h>

#include "TransitionTestSupport.h"
#include "platform/assets/Assets.h"
#include "platform/gfx/BitmapData.h"
#include "pxe/PxSprite.h"
#include "pxe/addons/transition/Transition.h"
#include "pxe/addons/transition/TransitionFade.h"
#include "pxe/tweens/PxEase.h"
#include "support/TempFolder.h"

namespace pxe::test {
namespace {

// A 1280 x 720 game (diagonal sheets, three game areas square, use a small one) whose first state does nothing; fades are built and
// driven directly. Frames of 10 ms run one update each.
struct FadeTest : ::testing::Test {
  // Clears the shared transition defaults before the game is built and again after TearDown has
  // dropped it, so no test inherits another's settings.
  TransitionDefaultsGuard defaults;
  std::unique_ptr<GameHarness> h;
  // Read in SetUp, which gtest runs after the constructors, so a derived fixture can still change
  // them in its own constructor.
  int gameWidth = 1280, gameHeight = 720;
  void SetUp() override {
    h = std::make_unique<GameHarness>([] { return std::make_shared<PxState>(); }, 120, 120, "opengl", gameWidth,
                                      gameHeight);
    h->frame(0);
    // Without the fixed timestep an update takes the frame's real length, which is what lets the
    // timing tests count in steps of 10 ms.
    PxG::fixedTimestep = false;
  }
  void TearDown() override { h.reset(); }

  // The game's own record: region (-600, -200, width x 4.4, height x 1.4).
  static std::shared_ptr<TransitionData> gameRecord(double dirY, double duration) {
    // For 1280 x 720 the region is 5632 wide and, in doubles, a hair under 1008 high. That is why
    // the tests expect a doubled sheet of 2015 rows and not 2016.
    return std::make_shared<TransitionData>(
        "fade", 0xFF000000, duration, std::make_shared<PxPoint>(0, dirY), nullptr,
        std::make_shared<PxRect>(-600, -200, PxG::width * 4.4, PxG::height * 1.4));
  }
  // Starting sets the tween values and the sheet's first position, so callers may inspect the fade
  // without running a frame. The caller's pointer keeps the fade alive.
  static std::shared_ptr<TransitionFade> started(std::shared_ptr<TransitionData> data, EffectStatus status) {
    auto f = std::make_shared<TransitionFade>(std::move(data));
    f->start(status);
    return f;
  }
  // Pixels are ARGB, so the shift leaves just the alpha byte, 0 to 255.
  static uint32_t alphaAt(const PxSprite& s, int x, int y) { return s.pixels()->getPixel32(x, y) >> 24; }

  // One row of expected tween values. A fade along one axis, or of alpha, leaves `str2` empty and
  // the second pair at 0; only diagonals fill both.
  struct Case {
    double dx, dy;
    EffectStatus status;
    const char *str, *str2;
    double start, end, start2, end2;
  };
  void checkTweenValues(const std::vector<Case>& cases);
};

// The region starts at (10, 20), not at the origin, so a coordinate taken from the region can be
// told from a plain 0. The tweened coordinate ignores that offset: direction (1, 0) going IN
// starts at -200, not at -190.
void FadeTest::checkTweenValues(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "direction (" << c.dx << ", " << c.dy << ") status " << int(c.status));
    auto data = std::make_shared<TransitionData>("fade", 0xFF0000FF, 1.0, std::make_shared<PxPoint>(c.dx, c.dy),
                                                 nullptr, std::make_shared<PxRect>(10, 20, 100, 50));
    auto f = started(data, c.status);
    EXPECT_EQ(f->tweenStr, c.str);
    EXPECT_EQ(f->tweenStr2, c.str2);
    EXPECT_NEAR(f->tweenValStart, c.start, 1e-9);
    EXPECT_NEAR(f->tweenValEnd, c.end, 1e-9);
    EXPECT_NEAR(f->tweenValStart2, c.start2, 1e-9);
    EXPECT_NEAR(f->tweenValEnd2, c.end2, 1e-9);
    // The coordinate that is not tweened stays at the region's.
    if (c.dx == 0 && c.dy != 0) { EXPECT_DOUBLE_EQ(f->back->x(), 10); }
    if (c.dy == 0 && c.dx != 0) { EXPECT_DOUBLE_EQ(f->back->y(), 20); }
    // With no direction alpha is tweened, and the sheet has the region's own size, with no extra
    // half for a soft edge.
    if (c.dx == 0 && c.dy == 0) {
      EXPECT_DOUBLE_EQ(f->back->x(), 10);
      EXPECT_DOUBLE_EQ(f->back->y(), 20);
      EXPECT_EQ(f->back->frameWidth, 100);
      EXPECT_EQ(f->back->frameHeight, 50);
    }
    // Diagonals share one gradient that leads to the bottom right; a negative component mirrors
    // the sheet on that axis.
    if (c.dx != 0 && c.dy != 0) {
      EXPECT_EQ(f->back->frameWidth, 3 * PxG::width);
      EXPECT_EQ(f->back->flipX(), c.dx < 0);
      EXPECT_EQ(f->back->flipY(), c.dy < 0);
    }
  }
}

// Diagonal sheets are three times the game on each side. At 160 x 90 that is 480 x 270 pixels,
// against 3840 x 2160 in the larger game.
struct SmallFadeTest : FadeTest {
  SmallFadeTest() {
    gameWidth = 160;
    gameHeight = 90;
  }
};

// The sheet is one pixel wide and stretched to 5632. It starts a full sheet height above the
// screen and ends at y = 0, where the solid rows 0 to 1007 cover all 720 rows of the game.
TEST_F(FadeTest, TheGamesOutTransitionSlidesASolidSheetDownOverTheScreen) {
  auto f = started(gameRecord(1, 0.7), EffectStatus::IN);
  PxSprite& back = *f->back;
  EXPECT_EQ(back.frameWidth, 1);
  EXPECT_EQ(back.frameHeight, 2015);
  EXPECT_DOUBLE_EQ(back.width(), 5632);
  EXPECT_DOUBLE_EQ(back.height(), 2015);
  EXPECT_DOUBLE_EQ(back.x(), -600);
  EXPECT_EQ(f->tweenStr, "y");
  EXPECT_EQ(f->tweenStr2, "");
  EXPECT_DOUBLE_EQ(f->tweenValStart, -2015);
  EXPECT_DOUBLE_EQ(f->tweenValEnd, 0);
  EXPECT_DOUBLE_EQ(back.y(), -2015);
  // Solid upper half; the soft edge below fades out downwards.
  EXPECT_EQ(alphaAt(back, 0, 0), 0xFFu);
  EXPECT_EQ(alphaAt(back, 0, 1007), 0xFFu);
  EXPECT_GE(alphaAt(back, 0, 1008), 0xFDu);
  EXPECT_LE(alphaAt(back, 0, 2014), 0x02u);
  EXPECT_GT(alphaAt(back, 0, 1300), alphaAt(back, 0, 1700));
}

// Here the soft edge is on top. The start of -1007.5 is half of 2015, so the solid lower half
// already lies over the screen, and the end of 720 puts the sheet's top just under the bottom
// edge.
TEST_F(FadeTest, TheGamesInTransitionStartsCoveringAndLeavesBelowTheScreen) {
  auto f = started(gameRecord(-1, 1.0), EffectStatus::OUT);
  PxSprite& back = *f->back;
  EXPECT_EQ(back.frameHeight, 2015);
  EXPECT_DOUBLE_EQ(f->tweenValStart, -1007.5);
  EXPECT_DOUBLE_EQ(f->tweenValEnd, 720);
  EXPECT_LE(alphaAt(back, 0, 0), 0x02u);
  EXPECT_GE(alphaAt(back, 0, 1006), 0xFDu);
  EXPECT_EQ(alphaAt(back, 0, 1007), 0xFFu);
  EXPECT_EQ(alphaAt(back, 0, 2014), 0xFFu);
}

TEST_F(FadeTest, ASheetKeptFromAnEarlierFadeIsMadeSolidAgain) {
  // Both sheets are the cache's one graphic of 1 x 2015 in black; kept
  // between fades it must not carry the other fade's soft edge.
  auto in = started(gameRecord(-1, 1.0), EffectStatus::OUT);
  // `in` is still alive here, so its graphic is still in use when the second fade draws on it. Row
  // 500 would be about half transparent if the first fade's edge had survived.
  auto out = started(gameRecord(1, 0.7), EffectStatus::IN);
  ASSERT_EQ(in->back->graphic(), out->back->graphic());
  EXPECT_EQ(alphaAt(*out->back, 0, 0), 0xFFu);
  EXPECT_EQ(alphaAt(*out->back, 0, 500), 0xFFu);
  EXPECT_EQ(alphaAt(*out->back, 0, 1007), 0xFFu);
}

// Along its direction a sheet is twice the region: one half solid, one half soft. Going IN towards
// negative x it therefore stops at -100 and not at 0, which brings the solid second half onto the
// region's width. OUT runs the same values backwards.
TEST_F(FadeTest, TweenValuesForEveryStraightDirection) {
  const double W = PxG::width, H = PxG::height;
  // The sheets over a 100 x 50 region: 100 x 50 (alpha), 200 x 50 (x), 100 x 100 (y).
  const std::vector<Case> cases = {
      {0, 0, EffectStatus::IN, "alpha", "", 0, 1, 0, 0},
      {0, 0, EffectStatus::OUT, "alpha", "", 1, 0, 0, 0},
      {1, 0, EffectStatus::IN, "x", "", -200, 0, 0, 0},
      {1, 0, EffectStatus::OUT, "x", "", 0, -200, 0, 0},
      {-1, 0, EffectStatus::IN, "x", "", W, -100, 0, 0},
      {-1, 0, EffectStatus::OUT, "x", "", -100, W, 0, 0},
      {0, 1, EffectStatus::IN, "y", "", -100, 0, 0, 0},
      {0, -1, EffectStatus::IN, "y", "", H, -50, 0, 0},
      {0, -1, EffectStatus::OUT, "y", "", -50, H, 0, 0},
      {0, 3, EffectStatus::IN, "y", "", -100, 0, 0, 0},  // only the sign counts
  };
  checkTweenValues(cases);
}

// With W = 160 the sheet is 480 wide. Moving left it goes from 160 to -320, where its last third
// lies over the screen. The two axes are independent, so (-1, 1) mixes the x values of one
// direction with the y values of the other.
TEST_F(SmallFadeTest, DiagonalTweenValues) {
  const double W = PxG::width, H = PxG::height;
  // Diagonal sheets are 3W x 3H whatever the region; two thirds lead.
  const std::vector<Case> cases = {
      {1, 1, EffectStatus::IN, "x", "y", -3 * W, 0, -3 * H, 0},
      {-1, -1, EffectStatus::IN, "x", "y", W, -2 * W, H, -2 * H},
      {-1, 1, EffectStatus::OUT, "x", "y", -2 * W, W, 0, -3 * H},
  };
  checkTweenValues(cases);
}

TEST_F(FadeTest, AHostedSheetStaysFixedOnTheScreen) {
  auto t = std::make_shared<Transition>(gameRecord(1, 0.7));
  // The cast gives null if the host had picked another effect for the record, and the assertion
  // then stops the test before the sheet is touched.
  auto f = std::dynamic_pointer_cast<TransitionFade>(t->_effect);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->back->scrollFactor->x(), 0);
  EXPECT_EQ(f->back->scrollFactor->y(), 0);
  t->destroy();
}

// The sheet is 200 pixels wide for a region of 100, so x = 99 is the last solid column and x = 199
// the last of the soft edge. The colour's own alpha of 0x80 is the ceiling of the fade.
TEST_F(FadeTest, ATranslucentColourGivesATranslucentSheetFadingToNothing) {
  auto data = std::make_shared<TransitionData>("fade", 0x80FF0000, 1.0, std::make_shared<PxPoint>(1, 0), nullptr,
                                               std::make_shared<PxRect>(0, 0, 100, 10));
  auto f = started(data, EffectStatus::IN);
  EXPECT_EQ(f->back->pixels()->getPixel32(0, 0), 0x80FF0000u);
  EXPECT_EQ(f->back->pixels()->getPixel32(99, 0), 0x80FF0000u);
  EXPECT_LE(alphaAt(*f->back, 199, 0), 2u);
  EXPECT_DOUBLE_EQ(f->back->height(), 10);
}

TEST_F(FadeTest, TheFadeFinishesOneTimerUpdateAfterItsTweenAndOnlyOnce) {
  auto data = fade(0.05);
  // The ease belongs to the record and has to be in place before the fade starts its tween.
  data->tweenOptions.ease = PxEase::quadIn;
  auto f = started(data, EffectStatus::IN);
  int calls = 0;
  f->finishCallback = [&] { ++calls; };
  h->frame(10);
  h->frame(10);
  // Quadratic ease in: at 40% of the time only 16% of the way.
  EXPECT_NEAR(f->back->alpha(), 0.16, 0.02);
  int frames = 2;
  while (!f->finished && frames < 50) {
    // Alpha is sampled before each frame. On the frame that finishes the fade, the value left by
    // the previous one must already be 1, so the tween's end and the callback never fall into the
    // same update.
    double before = f->back->alpha();
    h->frame(10);
    ++frames;
    if (f->finished) { EXPECT_EQ(before, 1.0) << "the full cover was shown for a frame first"; }
  }
  EXPECT_TRUE(f->finished);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(f->finishCallback, nullptr);
  h->frame(10);
  EXPECT_EQ(calls, 1);
}

// The fade is destroyed halfway through its 20 ms, and the 100 ms that follow run well past the
// point where the callback would have come.
TEST_F(FadeTest, ADestroyedFadeNeverCallsBack) {
  auto f = started(fade(0.02), EffectStatus::IN);
  int calls = 0;
  f->finishCallback = [&] { ++calls; };
  h->frame(10);
  f->destroy();
  for (int i = 0; i < 10; ++i) h->frame(10);
  EXPECT_EQ(calls, 0);
}

// The diagonal sheet from a gradient picture written into a private asset
// root: level 255 up to x + y = 84, falling to 0 from x + y = 170.
TEST_F(SmallFadeTest, TheDiagonalSheetFadesOutTowardsItsBottomRightCorner) {
  const support::TempFolder root("pxe-fade");
  auto file = root.path() / "pxe/images/transitions/diagonalGradient.png";
  std::filesystem::create_directories(file.parent_path());
  std::vector<uint8_t> grey(128 * 128);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      // The ramp is 86 levels of x + y long. At x + y = 127, t is 43 / 86 = 0.5 and the stored
      // grey is 127.5 rounded to 128.
      double t = std::clamp((x + y - 84) / 86.0, 0.0, 1.0);
      grey[y * 128 + x] = uint8_t(std::lround(255 * (1 - t)));
    }
  // The writer returns 0 on failure; the last argument is the length of a row in bytes.
  ASSERT_NE(stbi_write_png(file.string().c_str(), 128, 128, 1, grey.data(), 128), 0);
  auto oldRoot = kit::Assets::root();
  kit::Assets::setRoot(root.path());
  auto data = std::make_shared<TransitionData>("fade", 0xFF00FF00, 1.0, std::make_shared<PxPoint>(1, 1));
  auto f = std::make_shared<TransitionFade>(data);
  auto sheet = f->getGradient();
  // The root is put back before the first assertion on the sheet, since a failing ASSERT leaves
  // the function and later tests would then look for assets in a deleted folder.
  kit::Assets::setRoot(oldRoot);
  const int W = PxG::width, H = PxG::height;
  ASSERT_EQ(sheet->width(), 3 * W);
  ASSERT_EQ(sheet->height(), 3 * H);
  EXPECT_EQ(sheet->getPixel32(0, 0), 0xFF00FF00u);
  EXPECT_EQ(sheet->getPixel32(3 * W - 1, H - 1), 0xFF00FF00u);  // outside the soft area
  EXPECT_EQ(sheet->getPixel32(W + 10, H + 10) >> 24, 0xFFu);      // its solid corner
  EXPECT_EQ(sheet->getPixel32(3 * W - 1, 3 * H - 1) >> 24, 0u);   // the far corner
  // A fully transparent pixel still carries the colour, so only alpha varies over the sheet.
  EXPECT_EQ(sheet->getPixel32(3 * W - 1, 3 * H - 1) & 0xFFFFFF, 0x00FF00u);
  // Along the anti-diagonal the cover thins out.
  EXPECT_GT(sheet->getPixel32(W + W / 2, H + H / 2) >> 24, sheet->getPixel32(W + W, H + H) >> 24);
}

}  // namespace
}  // namespace pxe::test
