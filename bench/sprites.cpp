// Sprites drawn per frame: N animated, turning, tinted sprites of one atlas
// on two full-size cameras of a 1280 x 720 game, in tile mode.
//
//   engineFrame    the engine's own CPU work per frame: sprite and camera
//                  updates, sprite draws and batch building (nothing reaches
//                  the platform's Graphics or GL);
//   wholeFrame     one application frame (update, draw, batches handed to
//                  the platform, the display list drawn by GL, present) and
//                  a read-back of one pixel, which waits for the GPU;
//   plainGLFloor   the same 2N quads placed by the benchmark itself in one
//                  quad list and drawn by the GL backend's quad path (the
//                  one the engine's batches take: packed vertices, the
//                  index pattern kept in GL) with one call, with the same
//                  present and wait: what the engine costs on top of GL.
//
// Each reports "per_sprite": time per sprite per frame (both cameras), and
// "allocs" and "alloc_bytes": what a frame takes from the heap (operator new
// on the benchmark's thread), averaged over the measured frames.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "platform/app/Application.h"
#include "platform/gfx/BitmapData.h"
#include "platform/gfx/FrameRenderer.h"
#include "platform/gfx/GLBackend.h"
#include "platform/gfx/Graphics.h"
#include "pxe/PxCamera.h"
#include "pxe/PxG.h"
#include "pxe/PxGame.h"
#include "pxe/PxSprite.h"
#include "pxe/PxState.h"
#include "pxe/animation/PxAnimationController.h"
#include "pxe/graphics/tile/PxDrawBaseItem.h"
#include "pxe/system/frontEnds/CameraFrontEnd.h"
#include "support/HeapCount.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720;

// Reads a pixel back, which waits for the GPU; the read's vector is not
// counted as the frame's heap use.
template <class Read>
void waitForGPU(Read read) {
  heapCount::Scope uncounted(false);
  benchmark::DoNotOptimize(read());
}
constexpr int kTile = 32, kAtlasTiles = 8;  // an 8 x 8 grid of 32 x 32 frames
constexpr int kFrameMs = 8;

std::shared_ptr<kit::BitmapData> atlasBitmap() {
  auto b = std::make_shared<kit::BitmapData>(kTile * kAtlasTiles, kTile * kAtlasTiles, true, 0);
  for (int ty = 0; ty < kAtlasTiles; ++ty)
    for (int tx = 0; tx < kAtlasTiles; ++tx) {
      uint32_t c = 0xFF000000u | uint32_t(tx * 32) << 16 | uint32_t(ty * 32) << 8 | 0xA0;
      b->fillRect({double(tx * kTile + 2), double(ty * kTile + 2), kTile - 4.0, kTile - 4.0}, c);
    }
  return b;
}

// N sprites sharing one atlas, each playing a looped 16-frame animation from
// its own start frame, turning at its own speed, tinted.
struct SpriteField : pxe::PxState {
  int count = 0;
  std::shared_ptr<kit::BitmapData> atlas;
  void create() override {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> x(0, kWidth - kTile), y(0, kHeight - kTile), spin(-180, 180);
    std::vector<int> frames;
    for (int i = 0; i < 16; ++i) frames.push_back(i);
    for (int i = 0; i < count; ++i) {
      auto s = std::make_shared<pxe::PxSprite>(x(rng), y(rng));
      s->loadGraphic(atlas, true, kTile, kTile);
      s->animation->add("spin", frames, 24);
      s->animation->play("spin", false, false, i % 16);
      s->angularVelocity = spin(rng);
      s->set_color(0xFF80C0FF);
      add(s);
    }
  }
};

// A hidden GL window with a game whose state holds `count` sprites, and a
// second camera on top of the main one.
struct World {
  std::shared_ptr<pxe::PxGame> game;
  std::shared_ptr<SpriteField> field;
  int32_t now = 0;
  bool ok = false;

  explicit World(int count) {
    kit::WindowConfig config;
    config.hidden = true;
    config.width = kWidth;
    config.height = kHeight;
    if (!kit::Application::init(config) || kit::Application::renderContextType() != "opengl") return;
    pxe::PxG::renderContextType = [] { return kit::Application::renderContextType(); };
    auto atlas = atlasBitmap();
    game = std::make_shared<pxe::PxGame>(
        kWidth, kHeight,
        [this, count, atlas] {
          field = std::make_shared<SpriteField>();
          field->count = count;
          field->atlas = atlas;
          return field;
        },
        1.0, 120, 120, true);
    game->getTimer = [this] { return now; };
    kit::Application::stage().addChild(game);
    pxe::PxG::fixedTimestep = false;
    pxe::PxG::cameras->add(std::make_shared<pxe::PxCamera>())->bgColor = 0x00000000;
    // The first frame creates the state's sprites, textures and programs;
    // the next ones grow the lists that frames reuse.
    for (int i = 0; i < 4; ++i) frame();
    ok = true;
  }
  ~World() {
    if (game) {
      kit::Application::stage().removeChildren();
      game.reset();
      pxe::PxG::shutdown();
    }
    kit::Application::shutdown();
  }
  void frame() {
    now += kFrameMs;
    kit::Application::frame();
    waitForGPU([] { return kit::readPixels(0, 0, 1, 1); });
  }
  // The engine's part of a frame: what PxGame does before it hands the
  // batches to the platform. Kept out of line so that a profiler can count
  // it alone (callgrind --toggle-collect='*World::engineFrame*').
  [[gnu::noinline]] void engineFrame() {
    double elapsed = kFrameMs / 1000.0;
    pxe::PxG::elapsed = elapsed;
    field->update(elapsed);
    pxe::PxG::cameras->update(elapsed);
    pxe::PxDrawBaseItem::drawCalls = 0;
    pxe::PxG::cameras->lock();
    field->draw();
  }
};

void perSprite(benchmark::State& state, int sprites) {
  state.counters["per_sprite"] =
      benchmark::Counter(double(state.iterations()) * sprites, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Heap use of the frames of a benchmark loop, counted while it lives.
struct HeapCount {
  heapCount::Scope counting;
  long allocations = heapCount::allocations, bytes = heapCount::bytes;
  void report(benchmark::State& state) const {
    double frames = double(std::max<benchmark::IterationCount>(1, state.iterations()));
    double perFrame = double(heapCount::allocations - allocations) / frames;
    double bytesPerFrame = double(heapCount::bytes - bytes) / frames;
    state.counters["allocs"] = perFrame;
    state.counters["alloc_bytes"] = bytesPerFrame;
  }
};

void engineFrame(benchmark::State& state) {
  int n = int(state.range(0));
  World world(n);
  if (!world.ok) {
    state.SkipWithError("no OpenGL context");
    return;
  }
  HeapCount heap;
  for (auto _ : state) world.engineFrame();
  heap.report(state);
  int batches = 0;
  for (auto* item = pxe::PxG::camera->headOfDrawStack(); item; item = item->next) ++batches;
  state.counters["batches_per_camera"] = batches;
  perSprite(state, n);
}
BENCHMARK(engineFrame)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
// A fixed number of frames, for instruction and cache counts under callgrind.
BENCHMARK(engineFrame)->Name("engineFrameCount")->Arg(10000)->Iterations(10)->Unit(benchmark::kMillisecond);

void wholeFrame(benchmark::State& state) {
  int n = int(state.range(0));
  World world(n);
  if (!world.ok) {
    state.SkipWithError("no OpenGL context");
    return;
  }
  HeapCount heap;
  for (auto _ : state) world.frame();
  heap.report(state);
  state.counters["draw_calls"] = double(pxe::PxDrawBaseItem::drawCalls);
  perSprite(state, n);
}
BENCHMARK(wholeFrame)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: 2N turned quads of the atlas, placed on the CPU each frame, one
// quad list, one draw call.
void plainGLFloor(benchmark::State& state) {
  int n = int(state.range(0));
  kit::WindowConfig config;
  config.hidden = true;
  config.width = kWidth;
  config.height = kHeight;
  if (!kit::Application::init(config) || kit::Application::renderContextType() != "opengl") {
    kit::Application::shutdown();
    state.SkipWithError("no OpenGL context");
    return;
  }
  {
    auto atlas = atlasBitmap();
    kit::GLBackend backend;
    struct Sprite {
      double x, y, angle, spin;
      int frame;
    };
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> x(0, kWidth - kTile), y(0, kHeight - kTile), spin(-180, 180);
    std::vector<Sprite> sprites;
    for (int i = 0; i < n; ++i) sprites.push_back({x(rng), y(rng), 0, spin(rng), i % 16});

    kit::DrawBatch settings;
    settings.texture.bitmap = atlas.get();
    settings.textureWidth = atlas->width();
    settings.textureHeight = atlas->height();
    settings.hasColorTransform = true;
    kit::gfx::Quads quads;
    quads.quads.resize(size_t(n) * 2);
    const kit::QuadList list{&settings, &quads, kit::Matrix(), 1, nullptr};
    const double dt = kFrameMs / 1000.0;
    for (auto _ : state) {
      kit::gfx::Quad* q = quads.quads.data();
      for (int camera = 0; camera < 2; ++camera)
        for (Sprite& s : sprites) {
          if (camera == 0) s.angle += s.spin * dt;
          double r = s.angle * M_PI / 180, c = std::cos(r), sn = std::sin(r);
          q->rect[0] = (s.frame % kAtlasTiles) * kTile, q->rect[1] = (s.frame / kAtlasTiles) * kTile;
          q->rect[2] = q->rect[3] = kTile;
          // Turned about its centre.
          const double half = kTile / 2.0;
          q->matrix = {c, sn, -sn, c, s.x + half - half * c + half * sn, s.y + half - half * sn - half * c};
          q->alpha = 1;
          q->multiplier[0] = 0.5f, q->multiplier[1] = 0.75f, q->multiplier[2] = 1;
          ++q;
        }
      backend.beginFrame(kWidth, kHeight, 0xFF000000);
      backend.drawQuads(list);
      backend.present();
      kit::Application::swap();
      waitForGPU([&] { return backend.readFramePixels(0, 0, 1, 1); });
    }
    state.counters["draw_calls"] = double(backend.drawCalls());
  }
  perSprite(state, n);
  kit::Application::shutdown();
}
BENCHMARK(plainGLFloor)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
