// Chart reading and conversion of a long chart: 32,000 sections with two
// notes each, where every section changes the tempo (the worst case of the
// conversion's duplicate check) and the chart carries one tempo event per
// section already (the worst case of the tempo lookups).
#include <benchmark/benchmark.h>

#include <string>

#include "game/chart/Song.h"
#include "game/chart/TimingStruct.h"

namespace {

std::string longChart(int sections, bool eventPerSection) {
  std::string text = R"({"song": {"song": "long", "bpm": 120, "speed": 2, "eventObjects": [)";
  text += R"({"name": "Init BPM", "position": 0, "value": 120, "type": "BPM Change"})";
  if (eventPerSection)
    for (int s = 1; s < sections; ++s)
      text += R"(, {"name": "t", "position": )" + std::to_string(4 * s) + R"(, "value": )" +
              std::to_string(100 + s % 50) + R"(, "type": "BPM Change"})";
  text += R"(], "notes": [)";
  for (int s = 0; s < sections; ++s) {
    if (s) text += ",";
    const double ms = s * 2000.0;
    text += R"({"mustHitSection": true, "changeBPM": true, "bpm": )" + std::to_string(100 + s % 50) +
            R"(, "sectionNotes": [[)" + std::to_string(ms) + ", 1, 0], [" + std::to_string(ms + 500) + ", 2, 0]]}";
  }
  return text + "]}}";
}

void convert(benchmark::State& state, bool eventPerSection) {
  const std::string text = longChart(static_cast<int>(state.range(0)), eventPerSection);
  for (auto _ : state) {
    state.PauseTiming();
    game::SongData song = game::Song::parseJSONshit(text);
    state.ResumeTiming();
    benchmark::DoNotOptimize(game::Song::conversionChecks(song));
  }
  state.SetComplexityN(state.range(0));
  game::TimingStruct::clearTimings();
}

void BM_ConvertTempoChangingSections(benchmark::State& state) { convert(state, false); }
void BM_ConvertWithAnEventPerSection(benchmark::State& state) { convert(state, true); }
BENCHMARK(BM_ConvertTempoChangingSections)->RangeMultiplier(4)->Range(2000, 128000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_ConvertWithAnEventPerSection)->RangeMultiplier(4)->Range(2000, 128000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_ParseLongChart(benchmark::State& state) {
  const std::string text = longChart(32000, false);
  for (auto _ : state) benchmark::DoNotOptimize(game::Song::parseJSONshit(text));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseLongChart)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
