/*
 * Checks the volume overlay from three sides: its layout, its reaction to volume keys over time,
 * and the pixels it puts on screen. The first fixture runs a game in the test harness, taps keys,
 * ticks frames and reads the bars' alpha and the save slot. A key shows the tray, a countdown and
 * a slide follow, and the prefs are written once it has hidden, so tests of saving must wait for
 * that. The second fixture opens a hidden window, once for each renderer, and drives the frames
 * with its own clock.
 */
#include <gtest/gtest.h>

#include "SoundGameFixture.h"
#include "platform/app/Application.h"
#include "platform/display/Bitmap.h"
#include "platform/gfx/BitmapData.h"
#include "platform/gfx/FrameRenderer.h"
#include "pxe/input/keyboard/PxKey.h"
#include "pxe/system/frontEnds/CameraFrontEnd.h"
#include "pxe/system/ui/PxSoundTray.h"
#include "pxe/util/PxSave.h"

namespace pxe::test {
namespace {

class PxSoundTrayTest : public SoundGameTest {
 protected:
  void SetUp() override {
    SoundGameTest::SetUp();
    startGame();
    tick(0);
  }
  PxSoundTray& tray() { return *harness->game->soundTray; }
  std::vector<double> barAlphas() {
    std::vector<double> out;
    for (auto& bar : tray()._bars) out.push_back(bar->alpha);
    return out;
  }
  // The expected alphas of the ten bars: 1 for the first ones up to the count, 0.5 for the rest.
  // The count must lie between 0 and 10, as the index is not checked.
  static std::vector<double> lit(int count) {
    std::vector<double> out(10, 0.5);
    for (int i = 0; i < count; ++i) out[static_cast<size_t>(i)] = 1;
    return out;
  }
  // Runs frames until the tray has hidden itself; false if it never does.
  bool untilHidden() {
    // The limit of 200 frames, 3.2 s, turns a tray that never hides into a failed test instead of
    // an endless loop.
    for (int i = 0; i < 200 && tray().active; ++i) tick(16);
    return !tray().active;
  }
  // Reads through a save object of its own, so that the slot bound to the game's save stays as it
  // is. An empty path binds without one, and a key that was not stored gives a null value.
  kit::Value saved(const std::string& name, const std::string& path, const char* key) {
    PxSave slot;
    EXPECT_TRUE(slot.bind(name, path.empty() ? std::nullopt : std::optional<std::string>(path)));
    return slot.data.get(key);
  }
};

TEST_F(PxSoundTrayTest, LayoutOfTheOverlay) {
  EXPECT_FALSE(tray().visible);
  EXPECT_FALSE(tray().active);
  EXPECT_DOUBLE_EQ(tray().scaleX, 2);
  EXPECT_DOUBLE_EQ(tray().x, 0.5 * (1280 - 160));
  // Hidden means parked just above the top edge, by exactly its own height.
  EXPECT_DOUBLE_EQ(tray().y, -tray().height());
  EXPECT_GE(tray().height(), 60);
  ASSERT_EQ(tray()._bars.size(), 10u);
  // Bar n is n units tall and starts at 15 - n, so all ten stand on the same line at 15. Steps of
  // 6 with a width of 4 leave gaps of 2.
  for (int n = 1; n <= 10; ++n) {
    auto& bar = *tray()._bars[static_cast<size_t>(n - 1)];
    EXPECT_DOUBLE_EQ(bar.x, 10 + 6 * (n - 1));
    EXPECT_DOUBLE_EQ(bar.y, 15 - n);
    EXPECT_EQ(bar.bitmapData->width(), 4);
    EXPECT_EQ(bar.bitmapData->height(), n);
  }
  // Centred on a new stage width, the game's own offset taken off.
  harness->stage->resize(1600, 720);
  EXPECT_DOUBLE_EQ(tray().x, 0.5 * (1600 - 160) - harness->game->x);
}

TEST_F(PxSoundTrayTest, LitBarsFollowTheVolumeInTenths) {
  struct Case {
    double volume;
    bool muted;
    int bars;
  };
  // The volume is rounded to the nearest tenth: 0.95 gives 9.5 and lights ten bars, where cutting
  // off would light nine, and 0.04 lights none. Muting darkens all bars whatever the volume.
  for (Case c : {Case{0.5, false, 5}, Case{0.95, false, 10}, Case{0.04, false, 0}, Case{0.3, false, 3},
                 Case{1, true, 0}}) {
    PxG::sound->set_volume(c.volume);
    PxG::sound->muted = c.muted;
    tray().show(true);
    EXPECT_EQ(barAlphas(), lit(c.bars)) << c.volume;
  }
}

TEST_F(PxSoundTrayTest, AVolumeKeyShowsItThenItSlidesAwayAndSaves) {
  PxG::sound->set_volume(0.5);
  tapKey(PxKey::PLUS);
  tick(16);
  EXPECT_TRUE(tray().visible);
  EXPECT_TRUE(tray().active);
  EXPECT_DOUBLE_EQ(tray().y, 0);
  EXPECT_EQ(barAlphas(), lit(6));
  EXPECT_TRUE(saved("pxe", "", "volume").isNull()) << "nothing is saved while it shows";

  // It rises at twice the game height per second once its second is over.
  tray().update(1000);
  // The first call uses up the second of waiting without moving the tray. This one moves it by
  // 0.016 s x 2 x 720 = 23.04.
  tray().update(16);
  EXPECT_NEAR(tray().y, -23.04, 1e-9);

  ASSERT_TRUE(untilHidden());
  EXPECT_FALSE(tray().visible);
  EXPECT_LE(tray().y, -tray().height());
  EXPECT_NEAR(saved("pxe", "", "volume").asFloat(), 0.6, 1e-9);
  EXPECT_EQ(saved("pxe", "", "mute"), kit::Value(false));
}

TEST_F(PxSoundTrayTest, PressingAgainDelaysTheSave) {
  tapKey(PxKey::MINUS);
  tick(16);
  ticks(50, 16);  // 0.8 s: still counting down
  tapKey(PxKey::ZERO);
  // By now 1.6 s have passed since the first key but just 0.8 s since the second. The tray is
  // still up only if the second key started the countdown again.
  ticks(50, 16);
  EXPECT_TRUE(tray().active);
  EXPECT_TRUE(saved("pxe", "", "mute").isNull());
  ASSERT_TRUE(untilHidden());
  EXPECT_EQ(saved("pxe", "", "mute"), kit::Value(true));
}

TEST_F(PxSoundTrayTest, VolumeAndMuteSurviveARestartAfterTheGameRebindsTheSlot) {
  // The game binds its own slot after start-up; the volume is read at start-up.
  ASSERT_TRUE(PxG::save->bind("plovik", "zelvorin99"));
  // Three steps of 0.1 down from 1 leave 0.7. The mute key has to come after them, because a
  // volume step unmutes.
  for (int i = 0; i < 3; ++i) {
    tapKey(PxKey::NUMPADMINUS);
    tick(16);
  }
  tapKey(PxKey::ZERO);
  tick(16);
  ASSERT_TRUE(untilHidden());
  EXPECT_NEAR(saved("plovik", "zelvorin99", "volume").asFloat(), 0.7, 1e-9);
  EXPECT_EQ(saved("plovik", "zelvorin99", "mute"), kit::Value(true));

  // A new run reads the slot from disk.
  harness.reset();
  kit::SharedObject::closeAll();
  startGame();
  // The test does not bind the game's slot again, so start-up must find the saved values by
  // itself.
  EXPECT_NEAR(PxG::sound->volume, 0.7, 1e-9);
  EXPECT_TRUE(PxG::sound->muted);
}

TEST_F(PxSoundTrayTest, BeepsAreRecycledInsteadOfPilingUp) {
  writeAsset("pxe/sounds/beep.ogg", 80);
  for (int i = 0; i < 30; ++i) {
    tapKey(i % 2 ? PxKey::PLUS : PxKey::MINUS);
    // Ten frames are 160 ms, twice the length of the beep, so it has ended before the next key and
    // its object is free to be used again. Without reuse the list would grow towards 30.
    ticks(10, 16);
  }
  int playing = 0;
  PxG::sound->list->forEach([&](const std::shared_ptr<PxSound>& s) { playing += s->playing(); });
  EXPECT_LE(PxG::sound->list->length, 2);
  EXPECT_GE(PxG::sound->list->length, 1) << "the beep played through the list";
  EXPECT_EQ(playing, 0);
}

TEST_F(PxSoundTrayTest, WithTheTrayDisabledKeysStillWork) {
  PxG::sound->soundTrayEnabled = false;
  tapKey(PxKey::ZERO);
  tick(16);
  EXPECT_TRUE(PxG::sound->muted);
  EXPECT_FALSE(tray().visible);
}

// The overlay as the window shows it: a darkened box at the top centre whose
// lit bars match the volume.
class PxSoundTrayPixelTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    kit::Audio::useManualTime(true);
    kit::SharedObject::closeAll();
    kit::SharedObject::setDataFolder((dir.path() / "saves").string());
    kit::WindowConfig config;
    config.hidden = true;
    config.resizable = false;
    config.forceSoftware = GetParam();
    ASSERT_TRUE(kit::Application::init(config));
    // This runs after init because the kind of context is known only then. A machine without
    // OpenGL skips that variant, and the software one still runs.
    if (!GetParam() && kit::Application::renderContextType() != "opengl") GTEST_SKIP() << "no OpenGL context";
    game = std::make_shared<PxGame>(1280, 720, nullptr, 1.0, 120, 120, true, false);
    // The game reads its time from the fixture, so a frame is exactly 16 ms however long drawing
    // takes.
    game->getTimer = [this] { return now; };
    // With stage and camera white, any pixel darker than white comes from the tray.
    kit::Application::stage().color = 0xFFFFFFFF;
    kit::Application::stage().addChild(game);
    PxG::cameras->set_bgColor(0xFFFFFFFF);
  }
  // This also runs when SetUp failed or skipped, so the stage is touched only if the application
  // is up, and the game may still be null. The game is let go by the stage and the fixture before
  // the platform shuts down.
  void TearDown() override {
    if (kit::Application::isInitialized()) kit::Application::stage().removeChildren();
    game.reset();
    PxG::shutdown();
    kit::Application::shutdown();
    kit::Audio::useManualTime(false);
    kit::SharedObject::closeAll();
    kit::SharedObject::setDataFolder("");
  }
  void frame() {
    now += 16;
    kit::Application::frame();
  }
  static int red(uint32_t argb) { return static_cast<int>((argb >> 16) & 0xFF); }

  audiotest::TempDir dir;
  std::shared_ptr<PxGame> game;
  int32_t now = 0;
};

TEST_P(PxSoundTrayPixelTest, ShowsTheLitBars) {
  frame();
  PxG::sound->set_volume(0.5);
  kit::KeyboardEvent down(kit::KeyboardEvent::KEY_DOWN), up(kit::KeyboardEvent::KEY_UP);
  down.keyCode = up.keyCode = PxKey::PLUS;
  kit::Application::stage().dispatchEvent(down);
  // The volume step happens on release, so both events go out before the frame that shows the
  // tray.
  kit::Application::stage().dispatchEvent(up);
  frame();
  ASSERT_TRUE(game->soundTray->visible);

  const int left = (1280 - 160) / 2;
  EXPECT_GE(red(kit::readPixels(left - 10, 10, 1, 1)[0]), 250) << "outside the tray";
  EXPECT_NEAR(red(kit::readPixels(left + 4, 4, 1, 1)[0]), 0x80, 3) << "the half-dark box";
  int lit = 0, dim = 0;
  for (int n = 1; n <= 10; ++n) {
    // The tray is drawn at twice its size: bar n starts at 2 x (10 + 6(n - 1)) and is 8 pixels
    // wide, so adding 4 hits its middle. Row 29 is the last above the common base at 30 and
    // crosses even the first bar, which covers rows 28 and 29.
    int v = red(kit::readPixels(left + 2 * (10 + 6 * (n - 1)) + 4, 29, 1, 1)[0]);
    if (v >= 250) ++lit;
    // An unlit bar is half-transparent white over the half-dark box: midway between 0x80 and 0xFF
    // is about 0xC0, and the range leaves 8 on either side.
    if (v >= 0xB8 && v <= 0xC8) ++dim;
  }
  EXPECT_EQ(lit, 6);
  EXPECT_EQ(dim, 4);
}

INSTANTIATE_TEST_SUITE_P(Renderers, PxSoundTrayPixelTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Software" : "GL"; });

}  // namespace
}  // namespace pxe::test
