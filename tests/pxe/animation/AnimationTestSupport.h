#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pxe/PxG.h"
#include "pxe/PxSprite.h"
#include "pxe/animation/PxAnimationController.h"
#include "pxe/graphics/GraphicTestSupport.h"
#include "pxe/graphics/frames/PxAtlasFrames.h"
#include "pxe/math/PxPoint.h"
#include "pxe/math/PxRect.h"
#include "pxe/system/frontEnds/BitmapFrontEnd.h"

namespace pxe::test {

// A sprite over an atlas of 8 x 8 frames with the given names, in order,
// and a record of what its controller reports.
struct AnimationTest : GraphicCacheTest {
  std::shared_ptr<PxSprite> sprite;
  // curFrame of each frame shown (the index when nothing is current).
  std::vector<int> shown;
  std::vector<int> shownIndices;
  std::vector<std::string> finishes;

  PxAnimationController& anim() { return *sprite->animation; }

  void makeSprite(const std::vector<std::string>& names) {
    auto graphic = PxG::bitmap->create(128, 128, 0xFFFFFFFF, true);
    auto atlas = PxAtlasFrames::create(graphic);
    for (size_t i = 0; i < names.size(); ++i)
      atlas->addAtlasFrame(PxRect::get(double(i % 16) * 8, double(i / 16) * 8, 8, 8), PxPoint::get(8, 8),
                           PxPoint::get(0, 0), names[i]);
    sprite = std::make_shared<PxSprite>();
    sprite->set_frames(atlas);
    record();
  }
  // Frames named f0, f1, ...
  void makeSprite(int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) names.push_back("f" + std::to_string(i));
    makeSprite(names);
  }
  void record() {
    anim().callback = [this](const std::optional<std::string>&, int frameNumber, int frameIndex) {
      shown.push_back(frameNumber);
      shownIndices.push_back(frameIndex);
    };
    anim().finishCallback = [this](const std::string& name) { finishes.push_back(name); };
  }
  void forget() {
    shown.clear();
    shownIndices.clear();
    finishes.clear();
  }
  int spriteFrameIndex() const { return sprite->frames()->getFrameIndex(sprite->frame()); }

  void TearDown() override {
    if (sprite) sprite->destroy();
    sprite = nullptr;
    GraphicCacheTest::TearDown();
  }
};

}  // namespace pxe::test
