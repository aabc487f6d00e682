#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/gfx/BitmapData.h"
#include "pxe/GameHarness.h"
#include "pxe/PxSprite.h"

namespace pxe::test {

// A small game (tile mode unless asked otherwise) whose state is empty;
// sprites are built and driven directly.
struct EffectsTest : ::testing::Test {
  std::unique_ptr<GameHarness> h;
  std::string context = "opengl";
  void SetUp() override {
    h = std::make_unique<GameHarness>([] { return std::make_shared<PxState>(); }, 120, 120, context, 64, 64);
    h->frame(0);
  }
  void TearDown() override { h.reset(); }

  // A sprite of `frames` frames of 4 x 4 side by side, frame i filled with
  // 0xFF000000 | i (so the shown frame can be told by its colour).
  static std::shared_ptr<PxSprite> stripSprite(int frames, double x = 0, double y = 0) {
    auto strip = std::make_shared<kit::BitmapData>(4 * frames, 4, true, 0);
    for (int i = 0; i < frames; ++i) strip->fillRect({double(4 * i), 0, 4, 4}, 0xFF000000u | uint32_t(i + 1));
    auto s = std::make_shared<PxSprite>(x, y);
    s->loadGraphic(strip, true, 4, 4);
    return s;
  }
};

}  // namespace pxe::test
