/*
 * Checks the camera's following, scroll bounds, zoom, display placement and screen effects, mostly
 * as exact numbers worked out from a 1280 x 720 view. Each test calls update by hand with a chosen
 * elapsed time, so no clock or drawing takes part. A follow style sets up a dead zone, update
 * moves the scroll towards the target, and updateScroll holds it to the bounds. Flash, fade and
 * shake advance in update as well, and drawFX records the flash as canvas commands.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "GameHarness.h"
#include "platform/gfx/Graphics.h"
#include "pxe/PxCamera.h"
#include "pxe/PxObject.h"
#include "pxe/PxSprite.h"

namespace pxe::test {
namespace {

// A 1280 x 720 game at 120 updates per second, tile mode, no window.
struct CameraTest : ::testing::Test {
  // Declared before the camera so that the game exists when the camera is built. Members go in
  // reverse order, so the game also outlives it.
  GameHarness h;
  std::shared_ptr<PxCamera> cam = std::make_shared<PxCamera>(0, 0, 1280, 720, 1);
  void TearDown() override { cam->destroy(); }
};

// LOCKON takes the target's size, centres it and lifts it by a quarter of its height: (720 - 100)
// / 2 - 25 = 285. PLATFORMER is an eighth of the width by a third of the height, lifted in the
// same way: 240 - 60 = 180. The two TOPDOWN zones are centred squares of a quarter and an eighth
// of the longer side, 320 and 160.
TEST_F(CameraTest, DeadZonePerFollowStyle) {
  struct Case {
    PxCameraFollowStyle style;
    double x, y, w, h;
  };
  const Case cases[] = {
      {PxCameraFollowStyle::LOCKON, 590, 285, 100, 100},
      {PxCameraFollowStyle::PLATFORMER, 560, 180, 160, 240},
      {PxCameraFollowStyle::TOPDOWN, 480, 200, 320, 320},
      {PxCameraFollowStyle::TOPDOWN_TIGHT, 560, 280, 160, 160},
      {PxCameraFollowStyle::SCREEN_BY_SCREEN, 0, 0, 1280, 720},
  };
  auto target = std::make_shared<PxObject>(0, 0, 100, 100);
  for (const Case& c : cases) {
    cam->follow(target, c.style);
    ASSERT_TRUE(cam->deadzone) << int(c.style);
    EXPECT_DOUBLE_EQ(cam->deadzone->x, c.x) << int(c.style);
    EXPECT_DOUBLE_EQ(cam->deadzone->y, c.y) << int(c.style);
    EXPECT_DOUBLE_EQ(cam->deadzone->width, c.w) << int(c.style);
    EXPECT_DOUBLE_EQ(cam->deadzone->height, c.h) << int(c.style);
  }
  // This style must also clear the dead zone that the last case left behind.
  cam->follow(target, PxCameraFollowStyle::NO_DEAD_ZONE);
  EXPECT_FALSE(cam->deadzone);
  // No target: LOCKON still builds a dead zone of size 0.
  cam->follow(nullptr);
  ASSERT_TRUE(cam->deadzone);
  EXPECT_DOUBLE_EQ(cam->deadzone->x, 640);
  EXPECT_DOUBLE_EQ(cam->deadzone->y, 360);
  cam->update(0.1);  // no target: nothing to follow, nothing breaks
}

TEST_F(CameraTest, FollowLerpBoundsAndSmoothing) {
  // The upper limit depends on the update rate: 60 / 120 = 0.5. Larger values are held to it and
  // negative ones to 0.
  EXPECT_DOUBLE_EQ(cam->followLerp(), 0.5);
  EXPECT_DOUBLE_EQ(cam->set_followLerp(2), 0.5);
  EXPECT_DOUBLE_EQ(cam->set_followLerp(-1), 0);

  auto target = std::make_shared<PxObject>(1000, 0, 100, 100);
  // The default lerp jumps to the target: the dead zone's left edge meets it.
  cam->follow(target);
  cam->update(0.01);
  EXPECT_DOUBLE_EQ(cam->scroll->x(), 1000 - 590);

  // Lerp 0 never moves.
  cam->scroll->set(0, 0);
  // Both points go back to 0, so the 410 reached by the jump does not carry over into the next
  // steps.
  cam->_scrollTarget->set(0, 0);
  cam->follow(target, PxCameraFollowStyle::LOCKON, 0);
  for (int i = 0; i < 5; ++i) cam->update(0.01);
  EXPECT_DOUBLE_EQ(cam->scroll->x(), 0);

  // Lerp 0.25 at 120 updates per second covers half the distance per update.
  cam->follow(target, PxCameraFollowStyle::LOCKON, 0.25);
  cam->update(0.01);
  // The lerp is scaled by the update rate, 0.25 * 120 / 60 = 0.5, and not by the elapsed time. Of
  // the 410 to go, the first update covers 205 and the second half of the remaining 205, giving
  // 307.5.
  EXPECT_DOUBLE_EQ(cam->scroll->x(), 205);
  cam->update(0.01);
  EXPECT_DOUBLE_EQ(cam->scroll->x(), 307.5);
}

TEST_F(CameraTest, NoDeadZoneCentresOnTheMidpointIgnoringLerpAndLead) {
  auto target = std::make_shared<PxSprite>(100, 200);
  target->set_width(50);
  target->set_height(50);
  cam->follow(target, PxCameraFollowStyle::NO_DEAD_ZONE, 0.01);
  cam->followLead->set(10, 10);
  cam->targetOffset->set(5, -5);
  cam->update(0.01);
  // The midpoint is 100 + 50 / 2 = 125, the offset adds 5, and half the view is taken off to
  // centre it, giving -510. A lerp of 0.01 would have covered only a small part of that in one
  // update.
  EXPECT_DOUBLE_EQ(cam->scroll->x(), 125 + 5 - 640);
  EXPECT_DOUBLE_EQ(cam->scroll->y(), 225 - 5 - 360);
  target->set_x(300);
  cam->update(0.01);
  EXPECT_DOUBLE_EQ(cam->scroll->x(), 325 + 5 - 640);
  target->destroy();
}

TEST_F(CameraTest, LeadAnticipatesASpriteTarget) {
  auto target = std::make_shared<PxSprite>(1000, 0);
  target->set_width(100);
  target->set_height(100);
  cam->follow(target);
  cam->followLead->set(2, 0);
  // The lead works on the distance moved since the last update, so a first update is needed to
  // record a position. It adds nothing itself.
  cam->update(0.01);  // the lead starts from here
  double before = cam->scroll->x();
  target->set_x(1010);
  cam->update(0.01);
  // The scroll follows the target's 10 pixels, and the lead adds twice that step, 30 in all.
  EXPECT_DOUBLE_EQ(cam->scroll->x(), before + 10 + 2 * 10);
  target->destroy();
}

TEST_F(CameraTest, ScreenByScreenMovesOneViewPerCrossing) {
  auto target = std::make_shared<PxObject>(100, 100, 10, 10);
  cam->follow(target, PxCameraFollowStyle::SCREEN_BY_SCREEN);
  cam->update(0.01);
  EXPECT_DOUBLE_EQ(cam->scroll->x(), 0);
  target->set_x(1300);
  cam->update(0.01);
  EXPECT_DOUBLE_EQ(cam->scroll->x(), 1280);
  // At 1300 the target is now inside the view from 1280 to 2560, so another update must not move
  // it again.
  cam->update(0.01);
  EXPECT_DOUBLE_EQ(cam->scroll->x(), 1280);
  target->set_x(-10);
  cam->update(0.01);
  // One update moves one view at most: -10 lies left even of the view at 0, yet the scroll goes
  // from 1280 to 0 and no further.
  EXPECT_DOUBLE_EQ(cam->scroll->x(), 0);
}

TEST_F(CameraTest, ScrollBoundsNarrowerThanTheViewPinTheUpperBound) {
  cam->minScrollX = 0;
  cam->maxScrollX = 1000;
  for (double start : {500.0, -1000.0, 3000.0}) {
    cam->scroll->set(start, 0);
    cam->updateScroll();
    // The upper bound is applied last and wins: 1000 - 1280 = -280, although the lower bound asks
    // for at least 0. The result is the same from inside, below and above the range.
    EXPECT_DOUBLE_EQ(cam->scroll->x(), -280) << start;
  }
  // At zoom 2 the bounds widen by the hidden margin (320 on x).
  cam->maxScrollX = 5000;
  cam->set_zoom(2);
  cam->scroll->set(-500, 0);
  cam->updateScroll();
  // Zoom 2 shows only the middle 640 pixels, so a scroll of -320 puts the visible left edge
  // exactly on the bound at 0.
  EXPECT_DOUBLE_EQ(cam->scroll->x(), -320);
  cam->scroll->set(9000, 0);
  cam->updateScroll();
  EXPECT_DOUBLE_EQ(cam->scroll->x(), 5000 + 320 - 1280);
}

// Each of the four bounds alone, at zoom 1 and at zoom 2 (where the hidden
// margin is 320 across and 180 down): a scroll at the bound stays, one
// past it comes back to it, and the other axis is left alone.
TEST_F(CameraTest, EachScrollBoundHoldsAloneOnItsOwnAxis) {
  enum Bound { MinX, MaxX, MinY, MaxY };
  struct Case {
    Bound bound;
    double zoom;
    double at;  // the scroll the bound allows at most (or at least)
  };
  const Case cases[] = {
      {MinX, 1, 100},  {MaxX, 1, 5000 - 1280}, {MinY, 1, 100},  {MaxY, 1, 5000 - 720},
      {MinX, 2, -220}, {MaxX, 2, 5000 + 320 - 1280}, {MinY, 2, -80}, {MaxY, 2, 5000 + 180 - 720},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "bound " << c.bound << " zoom " << c.zoom);
    // Cleared for each case, since a bound left from the one before would hold the scroll as well.
    cam->minScrollX = cam->maxScrollX = cam->minScrollY = cam->maxScrollY = std::nullopt;
    // Indexed by Bound, so the order here must match the enum's.
    std::optional<double>* bound[] = {&cam->minScrollX, &cam->maxScrollX, &cam->minScrollY, &cam->maxScrollY};
    *bound[c.bound] = c.bound == MinX || c.bound == MinY ? 100 : 5000;
    cam->set_zoom(c.zoom);
    const bool onX = c.bound == MinX || c.bound == MaxX;
    // The direction that leaves the allowed range: down for a minimum, up for a maximum.
    // Subtracting it gives a scroll one pixel inside.
    const double past = c.bound == MinX || c.bound == MinY ? -1 : 1;
    for (double scroll : {c.at, c.at + past}) {
      // The other axis gets 7, a value that no bound in the table would produce, so any change to
      // it shows.
      cam->scroll->set(onX ? scroll : 7, onX ? 7 : scroll);
      cam->updateScroll();
      EXPECT_DOUBLE_EQ(onX ? cam->scroll->x() : cam->scroll->y(), c.at) << scroll;
      EXPECT_DOUBLE_EQ(onX ? cam->scroll->y() : cam->scroll->x(), 7) << scroll;
    }
    cam->scroll->set(c.at - past, c.at - past);  // inside: untouched
    cam->updateScroll();
    EXPECT_DOUBLE_EQ(onX ? cam->scroll->x() : cam->scroll->y(), c.at - past);
  }
}

TEST_F(CameraTest, ZoomMarginsAndDefaultZoom) {
  cam->set_zoom(2);
  EXPECT_DOUBLE_EQ(cam->viewOffsetX, 320);
  EXPECT_DOUBLE_EQ(cam->viewWidth, 640);
  // The far edge of the visible part: the margin of 320 plus the 640 shown.
  EXPECT_DOUBLE_EQ(cam->viewOffsetWidth, 960);
  EXPECT_DOUBLE_EQ(cam->viewOffsetY, 180);
  EXPECT_DOUBLE_EQ(cam->viewHeight, 360);
  EXPECT_DOUBLE_EQ(cam->initialZoom, 1);
  // The canvas is scaled about the view's centre.
  EXPECT_DOUBLE_EQ(cam->canvas->scaleX, 2);
  // Scaling grows the canvas from its corner, so it is shifted back by half the added width, 1280
  // * (2 - 1) / 2.
  EXPECT_DOUBLE_EQ(cam->canvas->x, -640);
  EXPECT_DOUBLE_EQ(cam->set_zoom(0), PxCamera::defaultZoom);

  // defaultZoom is shared by all cameras, so it is put back below for the tests that follow.
  double saved = PxCamera::defaultZoom;
  PxCamera::defaultZoom = 2;
  auto zoomed = std::make_shared<PxCamera>();
  EXPECT_DOUBLE_EQ(zoomed->zoom(), 2);
  EXPECT_DOUBLE_EQ(zoomed->initialZoom, 2);
  EXPECT_EQ(zoomed->width(), 1280);  // the game size, whatever the zoom
  // The margin is measured against the initial zoom, not against 1: a camera that starts at zoom 2
  // hides nothing until it zooms further.
  EXPECT_DOUBLE_EQ(zoomed->viewOffsetX, 0);
  zoomed->set_zoom(4);
  EXPECT_DOUBLE_EQ(zoomed->initialZoom, 2);
  PxCamera::defaultZoom = saved;
  zoomed->destroy();
}

TEST_F(CameraTest, SizeSettersIgnoreNonPositiveAndMoveTheDisplay) {
  // The setter returns what it was given even when it ignores it, so the width has to be read
  // separately.
  EXPECT_EQ(cam->set_width(0), 0);
  EXPECT_EQ(cam->width(), 1280);
  cam->set_width(640);
  EXPECT_EQ(cam->width(), 640);
  EXPECT_DOUBLE_EQ(cam->_flashOffset->x(), 320);
  cam->update(0);  // the display moves on the next update
  EXPECT_DOUBLE_EQ(cam->flashSprite->x, 320);
  EXPECT_DOUBLE_EQ(cam->_scrollRect->scrollRect->width, 640);
  cam->set_x(100);
  // Unlike the width, the position and the angle reach the display without an update: 100 + 320 =
  // 420.
  EXPECT_DOUBLE_EQ(cam->flashSprite->x, 420);
  cam->set_angle(30);
  EXPECT_DOUBLE_EQ(cam->flashSprite->rotation, 30);
}

TEST_F(CameraTest, AlphaAndColourReachTheCanvas) {
  // The stored alpha is held to 0..1, while the return value and the canvas get the number as
  // given.
  EXPECT_DOUBLE_EQ(cam->set_alpha(1.5), 1.5);
  EXPECT_DOUBLE_EQ(cam->alpha(), 1);
  EXPECT_DOUBLE_EQ(cam->canvas->alpha, 1.5);
  cam->set_alpha(-2);
  EXPECT_DOUBLE_EQ(cam->alpha(), 0);
  cam->set_color(0x00FF8000);
  EXPECT_DOUBLE_EQ(cam->canvas->colorTransform.redMultiplier, 1);
  // Each channel becomes a multiplier of its byte over 255, here 0x80 = 128. The colour's alpha
  // byte of 0 has no effect.
  EXPECT_DOUBLE_EQ(cam->canvas->colorTransform.greenMultiplier, 128 / 255.0);
  EXPECT_DOUBLE_EQ(cam->canvas->colorTransform.blueMultiplier, 0);
}

TEST_F(CameraTest, FlashFadesOverItsDurationAndCallsBackOnce) {
  int calls = 0;
  cam->flash(0xFFFFFFFF, 1, [&] { ++calls; });
  for (int i = 0; i < 3; ++i) cam->update(0.25);
  // The flash starts at full strength and loses elapsed / duration per update: 1 - 3 * 0.25.
  EXPECT_DOUBLE_EQ(cam->_fxFlashAlpha, 0.25);
  EXPECT_EQ(calls, 0);
  // A second flash while one shows is ignored unless forced.
  cam->flash(0xFFFF0000, 1);
  EXPECT_EQ(cam->_fxFlashColor, 0xFFFFFFFFu);
  cam->update(0.25);
  EXPECT_EQ(calls, 1);
  // Further updates after the end show that the callback is not repeated.
  for (int i = 0; i < 4; ++i) cam->update(0.25);
  EXPECT_EQ(calls, 1);
  cam->flash(0xFF00FF00, 1, nullptr, true);
  EXPECT_EQ(cam->_fxFlashColor, 0xFF00FF00u);
  // A duration of 0 ends on the next update.
  cam->flash(0xFFFFFFFF, 0, [&] { ++calls; }, true);
  cam->update(0.001);
  EXPECT_EQ(calls, 2);
}

TEST_F(CameraTest, FadeOutHoldsItsColourUntilAFadeIn) {
  int outCalls = 0, inCalls = 0;
  cam->fade(0xFF000000, 1, false, [&] { ++outCalls; });
  for (int i = 0; i < 3; ++i) cam->update(0.25);
  EXPECT_FALSE(cam->_fxFadeCompleted);
  cam->fade(0xFFFF0000, 1);  // ignored while running
  EXPECT_EQ(cam->_fxFadeColor, 0xFF000000u);
  cam->update(0.25);
  EXPECT_TRUE(cam->_fxFadeCompleted);
  EXPECT_DOUBLE_EQ(cam->_fxFadeAlpha, 1);
  for (int i = 0; i < 4; ++i) cam->update(0.25);
  EXPECT_EQ(outCalls, 1);
  EXPECT_DOUBLE_EQ(cam->_fxFadeAlpha, 1);

  // A finished fade-out does not block the next fade, so force is not needed. At 0.5 s it ends on
  // the second update, and the other two would expose a repeated callback or an alpha below 0.
  cam->fade(0xFF000000, 0.5, true, [&] { ++inCalls; });
  for (int i = 0; i < 4; ++i) cam->update(0.25);
  EXPECT_EQ(inCalls, 1);
  EXPECT_DOUBLE_EQ(cam->_fxFadeAlpha, 0);
  EXPECT_EQ(outCalls, 1);
}

TEST_F(CameraTest, ShakeMovesTheViewWithinItsIntensityThenStops) {
  int calls = 0;
  double restX = cam->flashSprite->x, restY = cam->flashSprite->y;
  // The intensity is a share of the view's size, so offsets reach at most 64 pixels across and 36
  // down. At 0.125 s per update the shake ends on the fourth.
  cam->shake(0.05, 0.5, [&] { ++calls; });
  bool moved = false;
  for (int i = 0; i < 3; ++i) {
    cam->update(0.125);
    double dx = cam->flashSprite->x - restX, dy = cam->flashSprite->y - restY;
    EXPECT_LE(std::fabs(dx), 0.05 * 1280);
    EXPECT_LE(std::fabs(dy), 0.05 * 720);
    // The offsets are random and one may be zero, so a single visible move among the three updates
    // is enough.
    moved = moved || dx != 0 || dy != 0;
  }
  EXPECT_TRUE(moved);
  EXPECT_EQ(calls, 0);
  cam->update(0.125);
  EXPECT_EQ(calls, 1);
  EXPECT_DOUBLE_EQ(cam->flashSprite->x, restX);  // back in place, no new offset
  cam->update(0.125);
  EXPECT_EQ(calls, 1);

  // One axis only.
  cam->shake(0.05, 1, nullptr, true, PxAxes::Y);
  cam->update(0.125);
  EXPECT_DOUBLE_EQ(cam->flashSprite->x, restX);
  // A shake restarts a running one (force defaults to true); a duration of 0
  // never shakes and never calls back.
  cam->shake(0, 0, [&] { ++calls; });
  for (int i = 0; i < 3; ++i) cam->update(0.125);
  EXPECT_EQ(calls, 1);
}

TEST_F(CameraTest, EffectLayersAreRecordedOverTheBatches) {
  auto commandCount = [&] { return cam->canvas->graphics().commands().size(); };
  cam->drawFX();
  EXPECT_EQ(commandCount(), 0u);
  cam->flash(0x00FF0000, 1);  // alpha byte 0 counts as opaque
  cam->drawFX();
  ASSERT_GE(commandCount(), 2u);
  auto* fill = std::get_if<kit::gfx::SetFill>(&cam->canvas->graphics().commands()[0]);
  ASSERT_TRUE(fill);
  auto* solid = std::get_if<kit::gfx::SolidFill>(&fill->fill);
  ASSERT_TRUE(solid);
  EXPECT_EQ(solid->color, 0xFF0000u);
  // No update has run since the flash began, so it is still at full strength.
  EXPECT_DOUBLE_EQ(solid->alpha, 1);
  auto* rect = std::get_if<kit::gfx::RectShape>(&cam->canvas->graphics().commands()[1]);
  ASSERT_TRUE(rect);
  // The rectangle reaches one pixel past the view on each side: 1280 + 2 by 720 + 2, from -1.
  EXPECT_EQ(rect->rect, (kit::Rectangle{-1, -1, 1282, 722}));
}

}  // namespace
}  // namespace pxe::test
