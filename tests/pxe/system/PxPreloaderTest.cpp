/*
 * Drives the preloader frame by frame and checks its layout, its animation, its text and the
 * moment it finishes. Time moves only when a test calls frame, which advances the clock and then
 * sends the stage an enter-frame event. Completion is observed through the number of UNLOAD events
 * and the preloader's own fields.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Timer.h"
#include "platform/display/Bitmap.h"
#include "platform/display/ProgressEvent.h"
#include "platform/display/Stage.h"
#include "platform/text/TextField.h"
#include "pxe/PxG.h"
#include "pxe/math/PxRandom.h"
#include "pxe/system/PxPreloader.h"

namespace pxe::test {
namespace {

// A stage of 640 x 360 on a hand-set wall clock; random numbers are fixed.
class PxPreloaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The clock reads a member of this fixture, so TearDown must remove it before the fixture goes
    // away.
    kit::setTimerSource([this] { return now; });
    oldRandom = PxRandom::platformRandom();
    PxRandom::platformRandom() = [] { return 0.3; };
    stage->stageWidth = 640;
    stage->stageHeight = 360;
  }
  void TearDown() override {
    stage->removeChildren();
    kit::setTimerSource(nullptr);
    PxRandom::platformRandom() = oldRandom;
  }

  std::shared_ptr<PxPreloader> show(double minTime = 0) {
    auto p = std::make_shared<PxPreloader>(minTime);
    // The listener is attached before the preloader joins the stage, so an event sent while it is
    // being added would be counted too.
    p->addEventListener(DefaultPreloader::UNLOAD, [this](kit::Event&) { ++unloads; });
    stage->addChild(p);
    return p;
  }
  void frame(int32_t ms) {
    // The time has to move first, because the frame handler compares the clock with the minimum
    // time.
    now += ms;
    stage->dispatchEvent(kit::Event::ENTER_FRAME);
  }

  std::shared_ptr<kit::Stage> stage = std::make_shared<kit::Stage>();
  int32_t now = 1000;
  int unloads = 0;
  std::function<double()> oldRandom;
};

TEST_F(PxPreloaderTest, BuildsItsDisplayAtHalfTheStageSize) {
  auto p = show(5);
  // Nothing needs loading here, so the preloader counts as loaded as soon as it is on the stage.
  // The minimum of 5 seconds keeps its display alive for the checks.
  EXPECT_TRUE(p->_loaded);
  EXPECT_DOUBLE_EQ(p->_percent, 1);
  ASSERT_TRUE(p->_buffer);
  EXPECT_EQ(p->_width, 320);
  EXPECT_EQ(p->_height, 180);
  EXPECT_EQ(p->_buffer->numChildren(), 8);
  EXPECT_DOUBLE_EQ(p->_bmpBar->x, 4);
  EXPECT_DOUBLE_EQ(p->_bmpBar->y, 169);
  EXPECT_DOUBLE_EQ(p->_text->y, 158);
  // The scale is 180 / 8 * 0.04 = 0.9 and the scaled logo measures 90, which centres it at (115,
  // 45).
  EXPECT_NEAR(p->_logo->scaleX, 180 / 8.0 * 0.04, 1e-12);
  EXPECT_NEAR(p->_logo->x, (320 - 90) * 0.5, 1e-9);
  EXPECT_NEAR(p->_logo->y, (180 - 90) * 0.5, 1e-9);
  EXPECT_EQ(p->_logoGlow->blendMode, kit::BlendMode::Screen);
  auto scanLines = p->_buffer->getChildAt(7);
  EXPECT_EQ(scanLines->blendMode, kit::BlendMode::Overlay);
  EXPECT_DOUBLE_EQ(scanLines->alpha, 0.25);
}

TEST_F(PxPreloaderTest, LogoAnimationFollowsThePercentage) {
  auto p = show(5);
  const double kept = 0.77;  // what "unchanged" leaves
  struct Case {
    double percent;
    double glow, logo, buffer;  // < 0: unchanged
  };
  // The fixed random number 0.3 shows up as flicker, in the glow at 0.12 and in the logo at 0.22.
  // Over the last tenth the whole buffer fades out: 0.95 leaves half, 1.0 leaves nothing.
  const Case cases[] = {
      {0.05, 0, 0, -1},    {0.12, 0.3, 0, -1},   {0.17, 0, 0, -1},      {0.22, 0, 0.3, -1},
      {0.3, 0, 1, -1},     {0.6, 1.0 / 3, 1, -1}, {0.7, -1, -1, -1},     {0.8, -1, -1, -1},
      {0.85, 0.5, 0, -1},  {0.9, -1, -1, -1},     {0.95, -1, -1, 0.5},   {1.0, -1, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.percent);
    // Alphas are reset for every row, otherwise a value left by the row before could pass for an
    // unchanged one.
    p->_logoGlow->alpha = p->_logo->alpha = p->_buffer->alpha = kept;
    p->update(c.percent);
    EXPECT_NEAR(p->_logoGlow->alpha, c.glow < 0 ? kept : c.glow, 1e-9);
    EXPECT_NEAR(p->_logo->alpha, c.logo < 0 ? kept : c.logo, 1e-9);
    EXPECT_NEAR(p->_buffer->alpha, c.buffer < 0 ? kept : c.buffer, 1e-9);
    // The bar spans the half-size width less 8, so 0.6 gives 0.6 * 312 = 187.2.
    EXPECT_NEAR(p->_bmpBar->scaleX, c.percent * (320 - 8), 1e-9);
  }
}

TEST_F(PxPreloaderTest, TextTruncatesThePercentage) {
  auto p = show(5);
  // 99.9 percent must read 99, so that 100 appears only at the real end.
  for (auto [percent, text] : {std::pair{0.999, "PXE 1.0.0 99%"}, std::pair{1.0, "PXE 1.0.0 100%"},
                               std::pair{0.0, "PXE 1.0.0 0%"}}) {
    p->update(percent);
    EXPECT_EQ(p->_text->text(), text);
  }
}

TEST_F(PxPreloaderTest, WithoutMinimumItCompletesOnTheFirstFrame) {
  auto p = show(0);
  frame(16);
  EXPECT_EQ(unloads, 1);
  EXPECT_TRUE(p->_destroyed);
  EXPECT_EQ(p->_buffer, nullptr);
  EXPECT_EQ(p->numChildren(), 0);

  // Nothing after completion, whatever the loader reports.
  frame(16);
  kit::ProgressEvent progress(10, 10);
  p->dispatchEvent(progress);
  kit::Event complete(kit::Event::COMPLETE);
  p->dispatchEvent(complete);
  // The default action of a late COMPLETE stays suppressed even after the preloader has been
  // destroyed.
  EXPECT_TRUE(complete.isDefaultPrevented());
  EXPECT_EQ(unloads, 1) << "a late completion changes nothing";
  frame(16);
  EXPECT_EQ(unloads, 1);
}

TEST_F(PxPreloaderTest, MinimumTimeHoldsItAndPacesThePercentage) {
  auto p = show(5);
  std::vector<std::string> texts;
  for (int i = 0; i < 4; ++i) {
    frame(1000);
    texts.push_back(p->_text->text());
  }
  // Loading is already done, so the figure shown is elapsed time over the minimum: 1000 of 5000 ms
  // is 20%.
  EXPECT_EQ(texts, (std::vector<std::string>{"PXE 1.0.0 20%", "PXE 1.0.0 40%", "PXE 1.0.0 60%", "PXE 1.0.0 80%"}));
  EXPECT_EQ(unloads, 0);
  // This brings the total to 4999 ms, one short of the minimum; the next millisecond completes it.
  frame(999);
  EXPECT_EQ(unloads, 0);
  frame(1);
  EXPECT_EQ(unloads, 1);
  EXPECT_TRUE(p->_destroyed);
}

}  // namespace
}  // namespace pxe::test
