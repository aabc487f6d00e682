// A chart of 10,000 notes made on the spot (a quarter of them holds), as the
// play screen takes it before the countdown:
//
//   parseChart     the chart file's text read into the chart record;
//   chartToNotes   the same, then the tempo segments and section times, and
//                  every note and hold piece built and sorted into the
//                  waiting list.
//   chartAtTheBound  the largest chart the limits let through (as many notes
//                  as a chart may hold, holds making as many pieces as the
//                  play screen makes), from its text to its waiting list:
//                  counters chart_MB (the heap the read record takes),
//                  notes_MB (the heap the notes and pieces take) and
//                  peak_MB (the heap at its highest, over the start).
//   millionNotes   a chart of a million notes (18 MB, under the file cap)
//                  read and refused for its count: counter peak_rss_MB, the
//                  resident set's high-water mark over the read.
//
// Run from the source folder with the generated tree in gen/ to build the
// notes with their real atlas; elsewhere the notes are built without a
// picture.
#include <benchmark/benchmark.h>

#include "HeadlessGame.h"

#include <malloc.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <string>

#include "game/chart/ChartLimits.h"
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

// As many notes as a chart may hold, a hold of a minute on every tenth note
// until the pieces reach their bound, at the fastest tempo (a piece per
// 15 ms step).
std::string chartAtTheBound() {
  nlohmann::json song = {{"song", "bench"}, {"bpm", game::chartlimits::kTempo.high}, {"speed", 2},
                         {"notes", nlohmann::json::array()}};
  const size_t perSection = 16;
  for (size_t s = 0; s < game::chartlimits::kMaxNotes / perSection; ++s) {
    nlohmann::json notes = nlohmann::json::array();
    for (size_t i = 0; i < perSection; ++i) {
      const size_t n = s * perSection + i;
      notes.push_back({static_cast<double>(n) * 60.0, static_cast<int>(n % 8), n % 10 == 0 ? 60000.0 : 0.0});
    }
    song["notes"].push_back({{"mustHitSection", true}, {"sectionNotes", notes}, {"lengthInSteps", 16}});
  }
  return nlohmann::json({{"song", song}}).dump();
}

double heapMB() { return static_cast<double>(mallinfo2().uordblks) / (1 << 20); }

void chartAtTheBound(benchmark::State& state) {
  Engine engine;
  const std::string text = chartAtTheBound();
  double chartMB = 0, notesMB = 0, peakMB = 0;
  size_t built = 0;
  for (auto _ : state) {
    const double before = heapMB();
    game::PlayState::SONG = game::Song::conversionChecks(game::Song::loadFromJsonRAW(text));
    const double read = heapMB();
    auto screen = std::make_shared<game::PlayState>();
    game::TimingStruct::rebuildFromEvents(game::PlayState::SONG.events());
    screen->recalculateAllSectionTimes();
    screen->generateSong(game::PlayState::SONG.song());
    const double made = heapMB();
    built = screen->unspawnNotes.size();
    chartMB = read - before;
    notesMB = made - read;
    peakMB = std::max(peakMB, made - before);
    state.PauseTiming();
    screen->destroy();
    screen.reset();
    game::PlayState::SONG = game::SongData();
    state.ResumeTiming();
  }
  state.counters["notes_and_pieces"] = static_cast<double>(built);
  state.counters["chart_MB"] = chartMB;
  state.counters["notes_MB"] = notesMB;
  state.counters["peak_MB"] = peakMB;
}
BENCHMARK(chartAtTheBound)->Unit(benchmark::kMillisecond)->Iterations(2);

// A line of /proc/self/status in MB ("VmHWM", "VmRSS").
double statusMB(const std::string& key) {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind(key + ":", 0) == 0) return std::stod(line.substr(key.size() + 1)) / 1024;
  return 0;
}

void millionNotes(benchmark::State& state) {
  std::string text = R"({"song": {"song": "bench", "bpm": 150, "speed": 2, "notes": [)";
  for (int s = 0; s < 1000000 / 16; ++s) {
    text += s ? ", " : "";
    text += R"({"mustHitSection": true, "lengthInSteps": 16, "sectionNotes": [)";
    for (int i = 0; i < 16; ++i) text += (i ? ", [" : "[") + std::to_string(s * 1600 + i * 100) + ", 1, 0]";
    text += "]}";
  }
  text += "]}}";
  double peak = 0;
  for (auto _ : state) {
    // The high-water mark starts again from the resident set.
    std::ofstream("/proc/self/clear_refs") << "5";
    const double before = statusMB("VmRSS");
    game::SongData song = game::Song::loadFromJsonRAW(text);
    benchmark::DoNotOptimize(song);
    if (song) state.SkipWithError("a chart past the note count was read");
    peak = std::max(peak, statusMB("VmHWM") - before);
  }
  state.counters["file_MB"] = static_cast<double>(text.size()) / (1 << 20);
  state.counters["peak_rss_MB"] = peak;
}
BENCHMARK(millionNotes)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
