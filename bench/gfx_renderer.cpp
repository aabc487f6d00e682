// The drawing layer alone: textured quads through the GL renderer and the
// software compositor, and the blit of the engine's software mode
// (BitmapData::draw of a small picture into a camera-sized one).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "platform/app/Application.h"
#include "platform/display/Bitmap.h"
#include "platform/gfx/BitmapData.h"
#include "platform/gfx/DisplayListRenderer.h"
#include "platform/gfx/FrameRenderer.h"
#include "platform/gfx/Graphics.h"
#include "platform/gfx/SoftwareBackend.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720;

std::shared_ptr<kit::BitmapData> sheet() {
  auto b = std::make_shared<kit::BitmapData>(256, 256, true, 0x80FF8040);
  b->fillRect({0, 0, 128, 128}, 0xFF2080FF);
  return b;
}

// A camera canvas: `count` 64 x 64 quads of one sheet, scattered and turned.
std::shared_ptr<kit::Sprite> canvas(int count, const std::shared_ptr<kit::BitmapData>& texture) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> x(0, kWidth - 64), y(0, kHeight - 64), turn(-0.3, 0.3);
  std::vector<double> rects, transforms;
  for (int i = 0; i < count; ++i) {
    rects.insert(rects.end(), {double(i % 4) * 64, 0, 64, 64});
    kit::Matrix m;
    m.rotate(turn(rng));
    m.translate(x(rng), y(rng));
    transforms.insert(transforms.end(), {m.a, m.b, m.c, m.d, m.tx, m.ty});
  }
  auto s = std::make_shared<kit::Sprite>();
  s->graphics().beginBitmapFill(texture, std::nullopt, false, false);
  s->graphics().drawQuads(rects, {}, transforms);
  return s;
}

void softwareQuads(benchmark::State& state) {
  auto texture = sheet();
  auto quads = canvas(int(state.range(0)), texture);
  std::vector<uint32_t> frame(size_t(kWidth) * kHeight);
  for (auto _ : state) {
    std::fill(frame.begin(), frame.end(), 0xFF000000u);
    kit::SoftwareBackend backend(frame.data(), kWidth, kHeight);
    kit::DisplayListRenderer(backend).drawObject(*quads, kit::Matrix(), nullptr, kit::BlendMode::Normal,
                                                 std::nullopt);
    benchmark::DoNotOptimize(frame.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(softwareQuads)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void bitmapBlit(benchmark::State& state) {
  auto texture = sheet();
  auto piece = std::make_shared<kit::BitmapData>(64, 64, true, 0xC0FF0000);
  kit::BitmapData buffer(kWidth, kHeight, true, 0);
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> x(0, kWidth - 64), y(0, kHeight - 64);
  for (auto _ : state) {
    for (int i = 0; i < state.range(0); ++i) {
      kit::Matrix m;
      m.translate(x(rng), y(rng));
      buffer.draw(*piece, m);
    }
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(bitmapBlit)->Arg(1000)->Unit(benchmark::kMillisecond);

void glQuads(benchmark::State& state) {
  kit::WindowConfig config;
  config.hidden = true;
  config.width = kWidth, config.height = kHeight;
  if (!kit::Application::init(config) || kit::Application::renderContextType() != "opengl") {
    kit::Application::shutdown();
    state.SkipWithError("no OpenGL context");
    return;
  }
  auto texture = sheet();
  kit::Application::stage().addChild(canvas(int(state.range(0)), texture));
  for (auto _ : state) {
    kit::Application::frame();
    benchmark::DoNotOptimize(kit::readPixels(0, 0, 1, 1));  // waits for the frame
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  kit::Application::shutdown();
}
// The frame's time is mostly the driver's, waited for: quads per second of
// the clock, not of the benchmark's own processor time.
BENCHMARK(glQuads)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
