// Atlas reading and animation: parsing a 2,000-frame Sparrow description,
// building 50 animations by prefix from it, advancing the animations of
// 10,000 sprites that share it, one frame-loop step at a time, and tearing
// down atlases of many frames.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "pxe/PxG.h"
#include "pxe/PxSprite.h"
#include "pxe/animation/PxAnimationController.h"
#include "pxe/graphics/PxGraphic.h"
#include "pxe/graphics/frames/PxAtlasFrames.h"
#include "pxe/math/PxPoint.h"
#include "pxe/math/PxRect.h"
#include "pxe/system/frontEnds/BitmapFrontEnd.h"

namespace {

constexpr int kAnimations = 50;
constexpr int kFramesPerAnimation = 40;  // 50 x 40 = 2,000 frames

std::string animationName(int a) { return "character pose " + std::to_string(a) + " "; }

// A character-sheet-like description: trimmed frames named
// "<pose><4-digit number>", written out of order within each pose.
const std::string& sparrowText() {
  static const std::string text = [] {
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TextureAtlas imagePath=\"sheet.png\">\n";
    for (int a = 0; a < kAnimations; ++a) {
      for (int f = 0; f < kFramesPerAnimation; ++f) {
        int number = (f * 7) % kFramesPerAnimation;
        int i = a * kFramesPerAnimation + f;
        char digits[8];
        std::snprintf(digits, sizeof digits, "%04d", number);
        xml += "  <SubTexture name=\"" + animationName(a) + digits + "\" x=\"" + std::to_string(i % 64 * 32) +
               "\" y=\"" + std::to_string(i / 64 * 32) +
               "\" width=\"30\" height=\"31\" frameX=\"-1\" frameY=\"-2\" frameWidth=\"32\" frameHeight=\"33\"/>\n";
      }
    }
    return xml + "</TextureAtlas>\n";
  }();
  return text;
}

struct Engine {
  Engine() {
    pxe::PxG::renderTile = true;
    pxe::PxG::renderBlit = false;
    pxe::PxG::setup();
  }
  ~Engine() { pxe::PxG::shutdown(); }
};

std::shared_ptr<pxe::PxAtlasFrames> freshAtlas() {
  auto graphic = pxe::PxG::bitmap->create(2048, 1024, 0xFF808080, true);
  return pxe::PxAtlasFrames::fromSparrow(graphic, sparrowText());
}

void parseSparrow2000(benchmark::State& state) {
  Engine engine;
  const std::string& xml = sparrowText();
  for (auto _ : state) {
    state.PauseTiming();
    pxe::PxG::bitmap->reset();
    auto graphic = pxe::PxG::bitmap->create(2048, 1024, 0xFF808080, true);
    state.ResumeTiming();
    auto atlas = pxe::PxAtlasFrames::fromSparrow(graphic, xml);
    benchmark::DoNotOptimize(atlas);
    if (!atlas || atlas->numFrames() != kAnimations * kFramesPerAnimation) state.SkipWithError("atlas not read");
  }
  state.SetItemsProcessed(state.iterations() * kAnimations * kFramesPerAnimation);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(xml.size()));
}
BENCHMARK(parseSparrow2000)->Unit(benchmark::kMillisecond);

void build50AnimationsByPrefix(benchmark::State& state) {
  Engine engine;
  auto sprite = std::make_shared<pxe::PxSprite>();
  sprite->set_frames(freshAtlas());
  auto& controller = *sprite->animation;
  for (auto _ : state) {
    controller.destroyAnimations();
    for (int a = 0; a < kAnimations; ++a) controller.addByPrefix("pose" + std::to_string(a), animationName(a), 24);
  }
  if (controller.animations().size() != kAnimations ||
      controller.getByName("pose7")->frames->size() != size_t(kFramesPerAnimation))
    state.SkipWithError("animations not built");
  state.SetItemsProcessed(state.iterations() * kAnimations);
  sprite->destroy();
}
BENCHMARK(build50AnimationsByPrefix)->Unit(benchmark::kMillisecond);

// One update of every sprite's current animation, each update lasting
// 1 / range(0) seconds: at 120 (the frame loop's step) one update in five
// moves a 24 fps animation to its next frame; at 20 every update does.
void advance10kAnimations(benchmark::State& state) {
  Engine engine;
  auto atlas = freshAtlas();
  const double elapsed = 1.0 / static_cast<double>(state.range(0));
  std::vector<std::shared_ptr<pxe::PxSprite>> sprites;
  for (int i = 0; i < 10000; ++i) {
    auto sprite = std::make_shared<pxe::PxSprite>();
    sprite->set_frames(atlas);
    sprite->animation->addByPrefix("loop", animationName(i % kAnimations), 24);
    sprite->animation->play("loop", true, false, i % kFramesPerAnimation);
    sprites.push_back(sprite);
  }
  for (auto _ : state) {
    for (auto& sprite : sprites) sprite->animation->update(elapsed);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(sprites.size()));
  for (auto& sprite : sprites) sprite->destroy();
}
BENCHMARK(advance10kAnimations)->Arg(120)->Arg(20)->Unit(benchmark::kMicrosecond);

// Tearing down one atlas of range(0) frames, as the cache does at exit (the
// graphic destroyed with its collections); the time per frame stays flat
// when the teardown is linear. The frames are made by hand: no description
// may hold this many.
void destroyAtlasOfFrames(benchmark::State& state) {
  Engine engine;
  const auto count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto graphic = pxe::PxG::bitmap->create(2048, 1024, 0xFF808080, true);
    auto atlas = pxe::PxAtlasFrames::create(graphic);
    for (int i = 0; i < count; ++i)
      atlas->addAtlasFrame(pxe::PxRect::get(i % 64 * 32, i / 64 % 32 * 32, 30, 31), pxe::PxPoint::get(32, 33),
                           pxe::PxPoint::get(-1, -2), "frame " + std::to_string(i));
    atlas.reset();
    state.ResumeTiming();
    pxe::PxG::bitmap->reset();
    graphic.reset();
  }
  state.SetItemsProcessed(state.iterations() * count);
}
// 20,000 is the most frames a description may hold.
BENCHMARK(destroyAtlasOfFrames)->Arg(20000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
