// Free play's list built from StepMania songs and each song selected once
// (which converts it), through the real importer; converted counts the
// songs with a chart to play:
// - BM_ListManySongs: many small songs, each build after the first (which
//   converts them all); the counter first_build_s is that first one.
// - BM_ListManyTempos/T/M: one song of M measures with a tempo change on
//   each of its first T beats (100,000 and 60,000 make a 3 MB file, whose
//   converted chart would pass the chart cap: it is refused, converted=0;
//   with 40,000 measures it is converted).
// - BM_ListOneLongRow: one song whose chart is one row of notes as long as
//   a StepMania file may be; rss_peak_mb is the resident set's high-water
//   mark over the build, above what it was before.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "game/chart/smTools/SMFile.h"
#include "game/menus/FreeplayState.h"
#include "platform/app/Alert.h"
#include "platform/assets/Assets.h"
#include "platform/core/Log.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

std::string smText(const std::string& title, const std::string& bpms, const std::string& body) {
  return "#TITLE:" + title + ";\n#MUSIC:song.ogg;\n#OFFSET:0.000;\n#BPMS:" + bpms +
         ";\n\n//---------------dance-single - ----------------\n#NOTES:\n     dance-single:\n     :\n"
         "     Hard:\n     5:\n     0,0,0,0,0:\n" +
         body + ";\n";
}

// An asset tree of the benchmark's own, made the store's root; the log and
// the alert boxes are silenced while it lives.
class SongTree {
 public:
  SongTree() {
    kit::Assets::setRoot(folder_.path());
    sink_ = kit::setLogSink([](kit::LogLevel, std::string_view) {});
    alerts_ = kit::setAlertHandler([](const std::string&, const std::string&) {});
  }
  ~SongTree() {
    game::FreeplayState::songs.clear();
    game::FreeplayState::songData.clear();
    kit::setAlertHandler(std::move(alerts_));
    kit::setLogSink(std::move(sink_));
    kit::Assets::setRoot(previous_);
  }
  SongTree(const SongTree&) = delete;
  SongTree& operator=(const SongTree&) = delete;

  void add(const std::string& name, const std::string& text) {
    const fs::path dir = folder_.path() / "assets" / "sm" / name;
    fs::create_directories(dir);
    std::ofstream(dir / (name + ".sm"), std::ios::binary) << text;
  }

 private:
  fs::path previous_ = kit::Assets::root();
  support::TempFolder folder_{"pxe-bench-sm"};
  kit::LogSink sink_;
  kit::AlertHandler alerts_;
};

// The list built and each of its songs selected once.
void buildAndSelectEach() {
  game::FreeplayState::buildSongList();
  for (size_t song = 0; song < game::FreeplayState::songs.size(); ++song) game::FreeplayState::chartsOf(song);
}

double converted() {
  double count = 0;
  for (size_t song = 0; song < game::FreeplayState::songs.size(); ++song)
    if (game::FreeplayState::chartsOf(song)[1]) ++count;
  return count;
}

double secondsOf(void (*run)()) {
  const auto start = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ListManySongs(benchmark::State& state) {
  SongTree tree;
  const std::string body = "1000\n0100\n0010\n0001\n,\n0000\n0000\n0000\n1001\n";
  for (int64_t i = 0; i < state.range(0); ++i) {
    const std::string name = "song" + std::to_string(i);
    tree.add(name, smText(name, "0.000=120.000", body));
  }
  state.counters["first_build_s"] = secondsOf(buildAndSelectEach);
  for (auto _ : state) buildAndSelectEach();
  state.counters["listed"] = static_cast<double>(game::FreeplayState::songs.size());
  state.counters["converted"] = converted();
}
BENCHMARK(BM_ListManySongs)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ListManyTempos(benchmark::State& state) {
  SongTree tree;
  std::string bpms;
  for (int64_t beat = 0; beat < state.range(0); ++beat)
    bpms += (beat ? "," : "") + std::to_string(beat) + "=" + (beat % 2 ? "121" : "120");
  std::string body;
  for (int64_t m = 0; m < state.range(1); ++m) body += m ? ",\n1000\n0000\n0010\n0000\n" : "1000\n0000\n0010\n0000\n";
  tree.add("tempos", smText("tempos", bpms, body));
  for (auto _ : state) {
    // Each build converts the song afresh, as a changed file is.
    state.PauseTiming();
    fs::remove(kit::Assets::root() / "assets" / "sm" / "tempos" / "converted.json");
    state.ResumeTiming();
    buildAndSelectEach();
  }
  state.counters["listed"] = static_cast<double>(game::FreeplayState::songs.size());
  state.counters["converted"] = converted();
}
BENCHMARK(BM_ListManyTempos)
    ->Args({10000, 40000})
    ->Args({100000, 40000})
    ->Args({100000, 60000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The resident set's high-water mark in kB, which writing "5" to
// clear_refs resets to the current resident set.
long highWaterKb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

void BM_ListOneLongRow(benchmark::State& state) {
  SongTree tree;
  const std::string frame = smText("row", "0.000=120.000", "");
  tree.add("row", frame.substr(0, frame.size() - 2) +
                      std::string(game::SMFile::MAX_BYTES - frame.size() - 2, '1') + "\n;\n");
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove(kit::Assets::root() / "assets" / "sm" / "row" / "converted.json");
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = highWaterKb();
    state.ResumeTiming();
    buildAndSelectEach();
    state.counters["rss_peak_mb"] = static_cast<double>(highWaterKb() - before) / 1024;
  }
  state.counters["listed"] = static_cast<double>(game::FreeplayState::songs.size());
  state.counters["converted"] = converted();
}
BENCHMARK(BM_ListOneLongRow)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
