// Frames of a busy scene, once warm, take nothing from the heap: not in the
// engine (updates, sprite draws, batches) nor in the platform (vector
// graphics, display-list walk, GL backend).
//
// This file replaces the global operator new of its test program (see
// HeapCount.h), counting the allocations of the test's own thread.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "pxe/DrawHarness.h"
#include "platform/gfx/BitmapData.h"
#include "pxe/PxCamera.h"
#include "pxe/PxSprite.h"
#include "pxe/animation/PxAnimationController.h"
#include "pxe/graphics/tile/PxDrawBaseItem.h"
#include "pxe/system/frontEnds/CameraFrontEnd.h"
#include "support/HeapCount.h"

namespace pxe::test {
namespace {

// Allocations made by `work` on this thread.
template <class F>
long allocationsOf(F&& work) {
  long before = heapCount::allocations;
  heapCount::Scope counting;
  work();
  return heapCount::allocations - before;
}

std::shared_ptr<kit::BitmapData> atlas(uint32_t tint) {
  auto b = std::make_shared<kit::BitmapData>(64, 64, true, 0);
  for (int t = 0; t < 16; ++t)
    b->fillRect({double(t % 4 * 16 + 1), double(t / 4 * 16 + 1), 14, 14}, tint | uint32_t(t * 15) << 8);
  return b;
}

using Allocations = DrawTest;

// Animated, moving, turning sprites of two atlases on two cameras, with
// tints, alphas, colour offsets, a blend mode, smoothing and a camera flash:
// batches of every kind, some of them packed, some not.
TEST_P(Allocations, SteadyFramesOfABusySceneAllocateNothing) {
  start([](SceneState& s) {
    auto first = atlas(0xFF00C000), second = atlas(0xFF4000F0);
    std::vector<int> frames;
    for (int i = 0; i < 16; ++i) frames.push_back(i);
    for (int i = 0; i < 300; ++i) {
      auto sprite = std::make_shared<PxSprite>(i * 7 % 60 - 4, i * 13 % 60 - 4);
      sprite->loadGraphic(i % 5 == 0 ? second : first, true, 16, 16);
      sprite->animation->add("spin", frames, 24);
      sprite->animation->play("spin", false, false, i % 16);
      sprite->angularVelocity = i % 7 * 30 - 90;
      sprite->velocity->set(i % 3 - 1, i % 5 - 2);
      sprite->scale->set(0.5 + i % 4 * 0.25, 1);
      if (i % 3 == 0) sprite->set_color(0xFF80C0FF);
      if (i % 4 == 0) sprite->set_alpha(0.6);
      if (i % 11 == 0) sprite->colorTransform.redOffset = 40;
      if (i % 13 == 0) sprite->set_blend(kit::BlendMode::Add);
      if (i % 17 == 0) sprite->set_antialiasing(true);
      s.add(sprite);
    }
    auto second_camera = std::make_shared<PxCamera>(8, 8, 40, 40);
    second_camera->bgColor = 0x40000000;
    second_camera->set_zoom(1.5);
    second_camera->set_angle(10);
    PxG::cameras->add(second_camera, false);
    second_camera->flash(0xFFFFFFFF, 100);
  });
  for (int i = 0; i < 30; ++i) frame();
  ASSERT_GT(PxDrawBaseItem::drawCalls, 2);
  EXPECT_EQ(allocationsOf([&] {
              for (int i = 0; i < 60; ++i) frame();
            }),
            0);
  // The scene is drawn: something of the first atlas shows.
  int lit = 0;
  for (uint32_t c : kit::readPixels(0, 0, kSize, kSize)) lit += (c & 0xFF00) > 0x4000;
  EXPECT_GT(lit, 100);
}

INSTANTIATE_TEST_SUITE_P(Modes, Allocations, ::testing::Values(DrawMode::Tile), drawModeName);

}  // namespace
}  // namespace pxe::test
