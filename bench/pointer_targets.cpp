// What a pointer event costs while the debugger asks for pointer targets:
// one hit test through a display list of many small sprites.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/display/Bitmap.h"
#include "platform/display/Stage.h"
#include "platform/gfx/BitmapData.h"
#include "platform/input/InputEvent.h"
#include "platform/input/PointerTargets.h"

namespace {

void BM_PointerMoveOverSprites(benchmark::State& state) {
  auto stage = std::make_shared<kit::Stage>();
  auto picture = std::make_shared<kit::BitmapData>(16, 16);
  const int count = static_cast<int>(state.range(0));
  for (int i = 0; i < count; ++i) {
    auto s = std::make_shared<kit::Sprite>();
    s->x = (i * 37) % 1264;
    s->y = (i * 53) % 704;
    s->addChild(std::make_shared<kit::Bitmap>(picture));
    stage->addChild(s);
  }
  auto targets = kit::PointerTargets::of(*stage);
  kit::MouseEvent move(kit::MouseEvent::MOUSE_MOVE);
  int step = 0;
  for (auto _ : state) {
    move.stageX = (step * 7) % 1280;
    move.stageY = (step * 11) % 720;
    move.target = nullptr;
    stage->dispatchEvent(move);
    ++step;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PointerMoveOverSprites)->Arg(100)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
