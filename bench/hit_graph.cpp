// The results screen's hit graph at the counts a replay may hold: the time
// to make it (its entries added as the results screen adds them) and draw
// it (the bands, a dot per entry and per key press, the snapshot), at a
// quarter, half and all of the judged entries and key presses. The fit of
// the times against the count says whether the graph grows linearly.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "HeadlessGame.h"
#include "game/chart/Replay.h"
#include "game/chart/ReplayData.h"
#include "game/play/HitGraph.h"
#include "game/play/PlayState.h"
#include "platform/assets/Assets.h"
#include "platform/audio/Sound.h"
#include "platform/storage/SharedObject.h"
#include "pxe/PxG.h"
#include "pxe/system/PxSound.h"
#include "pxe/system/frontEnds/SoundFrontEnd.h"
#include "pxe/util/PxSave.h"

namespace {

namespace fs = std::filesystem;

// A window-less game with an hour of (silent) music, the key presses shown,
// and a replay of `presses` presses spread over the music.
struct Game : HeadlessGame {
  fs::path saves = fs::temp_directory_path() / ("bench-hitgraph-" + std::to_string(::getpid()));
  static constexpr double kMusicMs = 60 * 60 * 1000.0;

  explicit Game(size_t presses) {
    kit::SharedObject::setDataFolder(saves.string());
    pxe::PxG::save->bind("plovik", "zelvorin99");
    pxe::PxG::save->data.set("inputShow", true);
    kit::Assets::setRoot(fs::path(PXE_SOURCE_DIR) / "gen");
    auto music = std::make_shared<pxe::PxSound>();
    // One sample a second: the length is what the graph reads.
    music->loadEmbedded(kit::Sound::fromPcm(std::vector<int16_t>(static_cast<size_t>(kMusicMs / 1000)), 1, 1));
    pxe::PxG::sound->music = music;
    game::PlayState::rep = std::make_shared<game::Replay>("na");
    auto& record = game::PlayState::rep->replay;
    record.sf = 10;
    for (size_t i = 0; i < presses; ++i)
      record.ana.anaArray.emplace_back(kMusicMs * static_cast<double>(i) / static_cast<double>(presses),
                                       std::vector<double>{}, i % 3 != 0, "sick", static_cast<int32_t>(i % 4));
  }
  ~Game() {
    game::PlayState::rep.reset();
    shutdown();
    kit::SharedObject::closeAll();
    kit::SharedObject::setDataFolder("");
    std::error_code ec;
    fs::remove_all(saves, ec);
  }
};

// All of the judged entries and presses a replay may hold, times
// `quarters`/4.
void makeAndDrawTheHitGraph(benchmark::State& state) {
  const auto part = [&](size_t count) { return count * static_cast<size_t>(state.range(0)) / 4; };
  const size_t entries = part(game::replaylimits::kMaxJudged), presses = part(game::replaylimits::kMaxPresses);
  Game g(presses);
  const char* judges[] = {"sick", "good", "bad", "shit", "miss"};
  for (auto _ : state) {
    game::HitGraph graph(780, 45, 495, 240);
    for (size_t i = 0; i < entries; ++i)
      graph.addToHistory(std::fmod(static_cast<double>(i) * 7.3, 332) - 166, judges[i % 5],
                         Game::kMusicMs * static_cast<double>(i) / static_cast<double>(entries));
    graph.update();
    benchmark::DoNotOptimize(graph.bitmap);
  }
  const double dots = static_cast<double>(entries + presses);
  state.SetComplexityN(static_cast<int64_t>(dots));
  state.counters["dots"] = dots;
  state.counters["time_per_dot"] =
      benchmark::Counter(dots * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate |
                                                                            benchmark::Counter::kInvert);
}
BENCHMARK(makeAndDrawTheHitGraph)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
