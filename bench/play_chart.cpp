// A chart of 10,000 notes made on the spot (a quarter of them holds), as the
// play screen takes it before the countdown:
//
//   parseChart     the chart file's text read into the chart record;
//   chartToNotes   the same, then the tempo segments and section times, and
//                  every note and hold piece built and sorted into the
//                  waiting list.
//
// Run from the source folder with the generated tree in gen/ to build the
// notes with their real atlas; elsewhere the notes are built without a
// picture.
#include <benchmark/benchmark.h>

#include "HeadlessGame.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <string>

#include "game/chart/Song.h"
#include "game/chart/TimingStruct.h"
#include "game/play/Note.h"
#include "game/play/PlayState.h"
#include "game/shell/Paths.h"
#include "platform/assets/AssetLibraries.h"
#include "platform/assets/Assets.h"
#include "platform/display/Stage.h"
#include "pxe/PxG.h"
#include "pxe/PxGame.h"
#include "pxe/PxState.h"

namespace {

constexpr int kNotes = 10000;

std::string chartText() {
  std::mt19937 rng(5);
  std::uniform_int_distribution<int> lane(0, 7);
  std::uniform_int_distribution<int> hold(0, 3);
  nlohmann::json song = {{"song", "bench"},   {"bpm", 150},      {"speed", 2.4},     {"needsVoices", false},
                         {"player1", "bf"},   {"player2", "dad"}, {"gfVersion", "gf"}, {"noteStyle", "normal"},
                         {"stage", "stage"},  {"notes", nlohmann::json::array()}};
  // 16 notes per section of 1.6 s: 625 sections, about 17 minutes.
  for (int s = 0; s < kNotes / 16; ++s) {
    nlohmann::json notes = nlohmann::json::array();
    for (int i = 0; i < 16; ++i) {
      const double t = s * 1600.0 + i * 100.0;
      notes.push_back({t, lane(rng), hold(rng) == 0 ? 400.0 : 0.0, false, 0, 0});
    }
    song["notes"].push_back({{"mustHitSection", s % 2 == 0}, {"sectionNotes", notes}, {"lengthInSteps", 16}});
  }
  song["eventObjects"] = nlohmann::json::array({{{"name", "Init BPM"}, {"position", 0}, {"value", 150},
                                                 {"type", "BPM Change"}}});
  return nlohmann::json({{"song", song}}).dump();
}

// A window-less game whose state the notes are built into.
struct Engine : HeadlessGame {
  Engine() {
    if (const char* source = std::getenv("PXE_SOURCE_DIR")) {
      std::filesystem::path tree = std::filesystem::path(source) / "gen";
      if (std::filesystem::exists(tree / "manifest/shared.json")) {
        kit::Assets::setRoot(tree);
        for (const char* name : {"shared", "week1"}) {
          kit::AssetLibraries::setLibraryPath(name, std::string("manifest/") + name + ".json");
          kit::AssetLibraries::loadLibrary(name);
        }
        game::Paths::setCurrentLevel("week1");
      }
    }
  }
  ~Engine() {
    shutdown();
    kit::AssetLibraries::clear();
  }
};

void parseChart(benchmark::State& state) {
  const std::string text = chartText();
  for (auto _ : state) {
    game::SongData song = game::Song::loadFromJsonRAW(text);
    benchmark::DoNotOptimize(song);
  }
}
BENCHMARK(parseChart)->Unit(benchmark::kMillisecond);

void chartToNotes(benchmark::State& state) {
  Engine engine;
  const std::string text = chartText();
  size_t built = 0;
  for (auto _ : state) {
    game::PlayState::SONG = game::Song::loadFromJsonRAW(text);
    auto screen = std::make_shared<game::PlayState>();
    game::TimingStruct::rebuildFromEvents(game::PlayState::SONG.events());
    screen->recalculateAllSectionTimes();
    screen->generateSong(game::PlayState::SONG.song());
    built = screen->unspawnNotes.size();
    state.PauseTiming();
    screen->destroy();
    screen.reset();
    state.ResumeTiming();
  }
  state.counters["notes_and_pieces"] = static_cast<double>(built);
  game::PlayState::SONG = game::SongData();
}
BENCHMARK(chartToNotes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
