/*
 * Plays the splash state in 10 ms frames and checks its drawing, its timing and what it leaves
 * behind. Before the game starts, the fixture names a next state that writes to a log, so the log
 * shows whether and how often the switch happened. While it runs, the splash changes global
 * settings such as the timestep, auto-pause and keyboard, and the tests check that these come back
 * even if the switch fails.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "SoundGameFixture.h"
#include "platform/gfx/Graphics.h"
#include "platform/text/TextField.h"
#include "pxe/input/PxKeyboard.h"
#include "pxe/system/PxSplash.h"
#include "pxe/system/frontEnds/CameraFrontEnd.h"

namespace pxe::test {
namespace {

// Refusing the switch keeps the splash as the current state, which separates its own clean-up from
// anything a state change would do.
struct RefusingSplash : PxSplash {
  bool switchTo(const std::shared_ptr<PxState>&) override { return false; }
};

class PxSplashTest : public SoundGameTest {
 protected:
  // Both fields are static and outlast the test. The factory also holds a pointer to this fixture,
  // so leaving it set would let a later test call into a dead object.
  void TearDown() override {
    SoundGameTest::TearDown();
    PxSplash::nextState = nullptr;
    PxSplash::muted = false;
  }
  GameHarness& startSplash(PxStateFactory splash = [] { return std::make_shared<PxSplash>(); }) {
    PxSplash::nextState = [this] { return std::make_shared<LogState>(&log, "next"); };
    return startGame(std::move(splash));
  }
  // Null once another state has taken over, so the text colour may be read only while the splash
  // is current.
  std::shared_ptr<PxSplash> splash() { return std::dynamic_pointer_cast<PxSplash>(PxG::state()); }
  uint32_t textColor() { return splash()->_text->defaultTextFormat().color.value_or(0); }
  // Milliseconds of game time in 10 ms frames.
  void run(int ms) { ticks(ms / 10, 10); }

  std::vector<std::string> log;
};

TEST_F(PxSplashTest, DrawsThePartsOnTimeThenFadesAndSwitches) {
  startSplash();
  tick(0);
  auto s = splash();
  ASSERT_TRUE(s);
  EXPECT_FALSE(PxG::fixedTimestep);
  EXPECT_FALSE(PxG::autoPause);
  EXPECT_FALSE(PxG::keys->enabled);
  EXPECT_EQ(PxG::cameras->get_bgColor(), 0xFF000000u);
  EXPECT_EQ(s->_sprite->parent(), harness->stage.get());
  EXPECT_EQ(s->_text->text(), PxVersion::BANNER);
  EXPECT_DOUBLE_EQ(s->_sprite->x, 640);
  EXPECT_DOUBLE_EQ(s->_sprite->y, 340);
  EXPECT_DOUBLE_EQ(s->_text->y, 420);
  EXPECT_DOUBLE_EQ(s->_text->width(), 1280);

  // Part times 0.041, 0.184, 0.334, 0.495, 0.636 s; the text takes each part's colour.
  struct Step {
    int atMs;
    int parts;
    uint32_t color;
  };
  const Step steps[] = {{40, 0, 0xFFFFFF},   {50, 1, 0x00B922},  {180, 1, 0x00B922}, {190, 2, 0xFFC132},
                        {340, 3, 0xF5274E},  {500, 4, 0x3641FF}, {640, 5, 0x04CDFB}};
  // The steps hold times since the start, so each run covers just the difference. With 10 ms
  // frames, 40 and 50 enclose the first part at 41 ms, and 180 and 190 the second at 184.
  int at = 0;
  for (const Step& step : steps) {
    run(step.atMs - at);
    at = step.atMs;
    EXPECT_EQ(s->_curPart, step.parts) << step.atMs;
    EXPECT_EQ(textColor(), step.color) << step.atMs;
  }
  EXPECT_FALSE(s->_sprite->graphics().empty());

  // The fade ends 3 s after the fifth part, about 3.64 s after the start.
  run(1500);
  EXPECT_GT(s->_sprite->alpha, 0);
  EXPECT_LT(s->_sprite->alpha, 1);
  // The first reading was at 2.14 s, in the middle of the fade. This one is at 3.54 s, just before
  // its end, and the last run reaches 3.74 s, just after it.
  run(1400);
  EXPECT_EQ(PxG::state(), s);
  run(200);
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front(), "next.create");
  EXPECT_EQ(std::count(log.begin(), log.end(), "next.create"), 1);
  EXPECT_TRUE(PxG::fixedTimestep);
  EXPECT_TRUE(PxG::autoPause);
  EXPECT_TRUE(PxG::keys->enabled);
  EXPECT_EQ(harness->stage->numChildren(), 1) << "only the game stays on the stage";
}

TEST_F(PxSplashTest, RestoresEverythingEvenWhenTheSwitchIsRefused) {
  startSplash([] { return std::make_shared<RefusingSplash>(); });
  tick(0);
  auto s = splash();
  ASSERT_TRUE(s);
  // Four seconds go well past the end of the fade, so the refused switch has been tried.
  run(4000);
  EXPECT_EQ(PxG::state(), s);
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(PxG::fixedTimestep);
  EXPECT_TRUE(PxG::keys->enabled);
  EXPECT_EQ(s->_sprite->parent(), nullptr);
  EXPECT_EQ(s->_text->parent(), nullptr);
}

TEST_F(PxSplashTest, JingleUnlessMuted) {
  writeAsset("pxe/sounds/pxe.ogg", 1500);
  for (bool muted : {false, true}) {
    SCOPED_TRACE(muted);
    PxSplash::muted = muted;
    startSplash();
    tick(0);
    bool playing = false;
    PxG::sound->list->forEach([&](const std::shared_ptr<PxSound>& s) { playing = playing || s->playing(); });
    EXPECT_EQ(playing, !muted);
    // The game must go before the next round, so that the first jingle cannot be counted in the
    // muted case.
    harness.reset();
  }
}

TEST_F(PxSplashTest, StaysCentredAfterAResize) {
  startSplash();
  tick(0);
  // The sprite sits 20 above the middle and the text 60 below it: with a height of 900 that is 450
  // - 20 = 430 and 450 + 60 = 510. The text stays as wide as the stage.
  harness->stage->resize(1000, 900);
  auto s = splash();
  EXPECT_DOUBLE_EQ(s->_sprite->x, 500);
  EXPECT_DOUBLE_EQ(s->_sprite->y, 430);
  EXPECT_DOUBLE_EQ(s->_text->width(), 1000);
  EXPECT_DOUBLE_EQ(s->_text->y, 510);
}

}  // namespace
}  // namespace pxe::test
