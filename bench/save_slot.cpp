// The best scores of a save slot: reading a slot that holds far more of
// them than the game ever writes (200,000, as a damaged or swollen slot
// may), and saving one new best into a map at its bound. Each reports the
// bytes taken from the heap per run and the entries kept.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "game/chart/Highscore.h"
#include "platform/core/Value.h"
#include "platform/storage/SharedObject.h"
#include "pxe/PxG.h"
#include "pxe/util/PxSave.h"
#include "support/HeapCount.h"

namespace {

// The game's slot in a folder of its own, removed at the end.
struct Slot {
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("bench_save_slot_" + std::to_string(::getpid()));
  std::shared_ptr<pxe::PxSave> previous = pxe::PxG::save;

  Slot() {
    std::filesystem::create_directories(folder);
    kit::SharedObject::setDataFolder(folder.string());
    pxe::PxG::save = std::make_shared<pxe::PxSave>();
    pxe::PxG::save->bind("plovik", "zelvorin99");
  }
  ~Slot() {
    kit::SharedObject::closeAll();
    kit::SharedObject::setDataFolder("");
    pxe::PxG::save = previous;
    game::Highscore::songScores.clear();
    game::Highscore::songCombos.clear();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  kit::Value& data() { return pxe::PxG::save->data; }
};

kit::ValueMap scores(int64_t count) {
  kit::ValueMap map;
  for (int64_t i = 0; i < count; ++i) map["song-" + std::to_string(1000000 + i) + "-hard"] = static_cast<int32_t>(i);
  return map;
}

void BM_LoadScoresOfASwollenSlot(benchmark::State& state) {
  Slot slot;
  const kit::ValueMap stored = scores(state.range(0));
  long bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    slot.data().set("songScores", kit::Value(stored));
    state.ResumeTiming();
    heapCount::bytes = 0;
    {
      heapCount::Scope counting;
      game::Highscore::load();
    }
    bytes = heapCount::bytes;
  }
  state.counters["heap MB"] = double(bytes) / (1 << 20);
  state.counters["kept"] = double(game::Highscore::songScores.size());
}
BENCHMARK(BM_LoadScoresOfASwollenSlot)->Arg(game::Highscore::MAX_ENTRIES)->Arg(200000)->Unit(benchmark::kMillisecond);

// A new best into a full map, written to disk as it is in play.
void BM_SaveOneBestScore(benchmark::State& state) {
  Slot slot;
  slot.data().set("songScores", kit::Value(scores(state.range(0))));
  game::Highscore::load();
  int32_t score = 1 << 20;
  long bytes = 0;
  for (auto _ : state) {
    heapCount::bytes = 0;
    {
      heapCount::Scope counting;
      game::Highscore::saveScore("song-1000007", ++score, 2);
    }
    bytes = heapCount::bytes;
  }
  state.counters["heap MB"] = double(bytes) / (1 << 20);
}
BENCHMARK(BM_SaveOneBestScore)->Arg(game::Highscore::MAX_ENTRIES)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
