// Song scripts, per frame: what the play screen pays for a script every
// frame (four globals written, the hook "update" run, six globals read
// back), with a script that moves a receptor and reads the game's values;
// the cost of one property read or write of a script object; a hook that
// sorts; and how long a hook that loops for ever holds the frame before it
// is stopped.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "game/lua/ModchartState.h"
#include "game/play/PlayState.h"
#include "game/play/StaticArrow.h"
#include "platform/assets/Assets.h"

namespace {

namespace fs = std::filesystem;

// A play screen with its eight receptors and the script `text` started on it.
// Each benchmark iteration is a frame: the frame's accounting of the
// script's time is closed as the play screen does, so that the hook is not
// stopped for the time of many frames taken together, and the benchmark
// checks that the hook ran on every frame (a stopped hook would be measured
// as an empty call).
struct ScriptedScreen {
  fs::path root = fs::temp_directory_path() / ("bench-lua-" + std::to_string(::getpid()));
  std::shared_ptr<game::PlayState> screen = std::make_shared<game::PlayState>();
  std::shared_ptr<game::ModchartState> host;
  std::vector<std::shared_ptr<game::StaticArrow>> receptors;

  explicit ScriptedScreen(const std::string& text) {
    fs::create_directories(root / "assets/data/bench");
    std::ofstream(root / "assets/data/bench/modchart.lua") << text;
    kit::Assets::setRoot(root);
    game::PlayState::SONG = game::SongData(kit::Value(kit::ValueMap{{"song", "bench"}, {"speed", 1}}));
    game::PlayState::instance = screen;
    game::PlayState::strumLineNotes = std::make_shared<game::StrumGroup>();
    for (int i = 0; i < 8; ++i) {
      receptors.push_back(std::make_shared<game::StaticArrow>(112 * i, 50));
      game::PlayState::strumLineNotes->add(receptors.back());
    }
    host = game::ModchartState::createModchartState(false);
    host->executeState("start", {kit::Value("bench")});
  }
  ~ScriptedScreen() {
    host->die();
    game::PlayState::strumLineNotes.reset();
    game::PlayState::instance.reset();
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

void BM_FrameExchange(benchmark::State& state) {
  ScriptedScreen s(R"(
    function update(elapsed)
      receptor_4.x = receptor_4.x + elapsed
      receptor_4.angle = curBeat * 10
      if Game.health > 2 then Game.health = 2 end
    end)");
  const double startX = s.receptors[4]->x();
  double position = 0;
  for (auto _ : state) {
    auto& lua = *s.host;
    lua.setVar("songPos", position += 8.3);
    lua.setVar("hudZoom", 1.0);
    lua.setVar("curBeat", position / 500);
    lua.setVar("cameraZoom", 1.05);
    lua.executeState("update", {kit::Value(1.0 / 120)});
    for (const char* name : {"downscroll", "showOnlyStrums", "strumLine1Visible", "strumLine2Visible"})
      benchmark::DoNotOptimize(lua.getVar(name, "bool"));
    for (const char* name : {"cameraAngle", "camHudAngle"}) benchmark::DoNotOptimize(lua.getVar(name, "float"));
    lua.endFrame();
  }
  const double moved = s.receptors[4]->x() - startX;
  if (std::abs(moved - double(state.iterations()) / 120) > 1e-6 * double(state.iterations()))
    state.SkipWithError("the hook did not run on every frame");
}
BENCHMARK(BM_FrameExchange);

// 1,000 reads and writes of a receptor's x inside one hook call.
void BM_PropertyAccess(benchmark::State& state) {
  ScriptedScreen s(R"(
    function update()
      for i = 1, 500 do receptor_2.x = receptor_2.x + 1 end
    end)");
  const double startX = s.receptors[2]->x();
  for (auto _ : state) {
    s.host->executeState("update", {});
    s.host->endFrame();
  }
  if (s.receptors[2]->x() - startX != 500.0 * double(state.iterations()))
    return state.SkipWithError("the hook did not run on every frame");
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_PropertyAccess);

// A hook that sorts 1,000 numbers and 1,000 short strings, with the
// library's order and with an order function: what a script pays for
// table.sort, whose every comparison is charged and checked.
void BM_TableSort(benchmark::State& state) {
  ScriptedScreen s(R"(
    local numbers, words = {}, {}
    for i = 1, 1000 do numbers[i] = (i * 7919) % 1000 words[i] = 'w' .. ((i * 104729) % 1000) end
    function update()
      local a, b, c = {}, {}, {}
      for i = 1, 1000 do a[i] = numbers[i] b[i] = words[i] c[i] = numbers[i] end
      table.sort(a) table.sort(b) table.sort(c, function(x, y) return x > y end)
      sorted = (sorted or 0) + (a[1] == 0 and b[1] == 'w0' and c[1] == 999 and 1 or 0)
    end)");
  for (auto _ : state) {
    s.host->executeState("update", {});
    s.host->endFrame();
  }
  if (s.host->getVar("sorted", "int").asInt(0) != int(state.iterations()))
    return state.SkipWithError("a sort went wrong or the hook did not run on every frame");
  state.SetItemsProcessed(state.iterations() * 3000);
}
BENCHMARK(BM_TableSort)->Unit(benchmark::kMicrosecond);

// How long the game stands still when a hook loops for ever: the time to
// run the default instruction budget out and stop the hook.
void BM_RunawayHookStopped(benchmark::State& state) {
  ScriptedScreen s("function update() while true do end end");
  for (auto _ : state) {
    state.PauseTiming();
    s.host->die();
    s.host = game::ModchartState::createModchartState(false);
    state.ResumeTiming();
    s.host->executeState("update", {});
  }
}
BENCHMARK(BM_RunawayHookStopped)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
