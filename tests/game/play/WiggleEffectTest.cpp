#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "game/play/WiggleEffect.h"
#include "platform/gfx/BitmapData.h"
#include "platform/gfx/ShaderFilter.h"
#include "pxe/PxCamera.h"
#include "pxe/DrawHarness.h"
#include "pxe/PxSprite.h"

namespace game::test {
namespace {

std::vector<double> valueOf(const kit::ShaderParameter* p) { return p ? p->value : std::vector<double>{-1}; }

TEST(WiggleEffect, StartsStillWithAClockAtZero) {
  WiggleEffect effect;
  ASSERT_TRUE(effect.shader);
  const auto& s = *effect.shader;
  ASSERT_TRUE(s.uTime && s.effectType && s.uSpeed && s.uFrequency && s.uWaveAmplitude);
  EXPECT_EQ(s.uTime->value, std::vector<double>{0});
  // Never set: the program reads zeros, so DREAMY with no amplitude.
  EXPECT_TRUE(s.uWaveAmplitude->value.empty());
  EXPECT_TRUE(s.effectType->value.empty());
  EXPECT_EQ(s.effectType->kind, kit::ShaderValueKind::Int);
  // The engine's inputs stay declared for the batches.
  EXPECT_TRUE(s.bitmap);
  EXPECT_TRUE(s.alpha);
}

TEST(WiggleEffect, SettersFeedTheirUniformsDirectlyAndByName) {
  WiggleEffect effect;
  EXPECT_EQ(effect.set_waveSpeed(1), 1);
  effect.set_waveFrequency(10);
  EXPECT_TRUE(effect.setProperty("waveAmplitude", 0.01));
  EXPECT_EQ(effect.waveAmplitude(), 0.01);
  EXPECT_EQ(valueOf(effect.shader->uSpeed), std::vector<double>{1});
  EXPECT_EQ(valueOf(effect.shader->uFrequency), std::vector<double>{10});
  EXPECT_EQ(valueOf(effect.shader->uWaveAmplitude), std::vector<double>{0.01});
  EXPECT_EQ(effect.getProperty("waveFrequency").asFloat(), 10);
}

TEST(WiggleEffect, UpdateAdvancesTheClock) {
  WiggleEffect effect;
  effect.update(0.5);
  effect.update(0.25);
  EXPECT_EQ(valueOf(effect.shader->uTime), std::vector<double>{0.75});
  // A script that emptied the clock restarts it at the next step.
  effect.shader->uTime->value.clear();
  effect.update(0.25);
  EXPECT_EQ(valueOf(effect.shader->uTime), std::vector<double>{0.25});
  // Scripts may also set it outright.
  effect.shader->uTime->value = {3};
  effect.update(1);
  EXPECT_EQ(valueOf(effect.shader->uTime), std::vector<double>{4});
}

TEST(WiggleEffect, EffectsKeepTheirOwnSettings) {
  WiggleEffect a, b;
  a.set_waveAmplitude(0.5);
  a.update(1);
  EXPECT_NE(a.shader, b.shader);
  EXPECT_TRUE(b.shader->uWaveAmplitude->value.empty());
  EXPECT_EQ(valueOf(b.shader->uTime), std::vector<double>{0});
}

// Drawn through the quad batches (GL only: the software compositor draws no
// distortions): a picture red on its left half and blue on
// its right half, each row shifted sideways by the wave.
class WiggleDrawTest : public pxe::test::DrawTest {
 protected:
  // On the sprite itself, or (asFilter) over the whole camera as scripts do.
  void drawHalves(const std::shared_ptr<WiggleEffect>& effect, bool asFilter = false) {
    start([effect, asFilter](pxe::test::SceneState& s) {
      auto bitmap = std::make_shared<kit::BitmapData>(kSize, kSize, true, 0xFFFF0000);
      bitmap->fillRect({kSize / 2.0, 0, kSize / 2.0, double(kSize)}, 0xFF0000FF);
      auto sprite = std::make_shared<pxe::PxSprite>(0, 0);
      sprite->loadGraphic(bitmap);
      if (asFilter)
        pxe::PxG::camera->setFilters({std::make_shared<kit::ShaderFilter>(effect->shader)});
      else
        sprite->shader = effect->shader;
      s.add(sprite);
    });
    frame();
    frame();
  }
};

TEST_P(WiggleDrawTest, DreamyWaveShiftsRowsSideways) {
  auto effect = std::make_shared<WiggleEffect>();
  // sin(f y + t) = 1 on every row: f = 0, t = uTime x speed = pi / 2.
  effect->set_waveFrequency(0);
  effect->set_waveSpeed(1);
  effect->set_waveAmplitude(0.25);
  effect->update(std::numbers::pi / 2);
  drawHalves(effect);
  // x = 20 samples 0.25 further right: blue; x = 4 samples red still.
  EXPECT_TRUE(near(pixel(20, 30), 0xFF0000FF));
  EXPECT_TRUE(near(pixel(4, 30), 0xFFFF0000));
}

TEST_P(WiggleDrawTest, DreamyWaveOverACamera) {
  auto effect = std::make_shared<WiggleEffect>();
  effect->set_waveFrequency(0);
  effect->set_waveSpeed(2);
  effect->set_waveAmplitude(-0.25);
  effect->update(std::numbers::pi / 4);
  drawHalves(effect, true);
  // Shifted the other way: x = 44 samples the red half.
  EXPECT_TRUE(near(pixel(44, 10), 0xFFFF0000));
  EXPECT_TRUE(near(pixel(60, 10), 0xFF0000FF));
}

TEST_P(WiggleDrawTest, StillEffectLeavesThePictureAlone) {
  drawHalves(std::make_shared<WiggleEffect>());
  frame();
  EXPECT_TRUE(near(pixel(20, 30), 0xFFFF0000));
  EXPECT_TRUE(near(pixel(44, 30), 0xFF0000FF));
}

INSTANTIATE_TEST_SUITE_P(Modes, WiggleDrawTest, ::testing::Values(pxe::test::DrawMode::Tile),
                         pxe::test::drawModeName);

}  // namespace
}  // namespace game::test
