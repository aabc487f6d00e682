// What loading holds for files that claim little and give much: a sound
// whose last page says one second while its pages hold minutes, loaded
// whole as the sound cache loads a short sound; and a font that a library
// manifest gives many aliases.
//
// Counters: held_MB, the bytes the platform holds for what was loaded (the
// decoded samples, the font files); decoded_s, the sound's length as it
// plays.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/assets/AssetLibraries.h"
#include "platform/assets/Assets.h"
#include "platform/audio/AudioTestSupport.h"
#include "platform/audio/Sound.h"
#include "platform/core/HeldBytes.h"
#include "platform/core/Log.h"
#include "platform/text/FontRegistry.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
constexpr double MB = 1024.0 * 1024.0;

// A quiet mono tone of `seconds` at 44.1 kHz whose last page says one
// second, made once per length.
const std::vector<uint8_t>& sayingASecond(int seconds) {
  static std::map<int, std::vector<uint8_t>> made;
  auto& bytes = made[seconds];
  if (bytes.empty()) {
    constexpr int kRate = 44100;
    bytes = audiotest::sayingFrames(
        audiotest::encodeOgg(audiotest::tone(seconds * 1000.0, kRate, 1, 0.01), 1, kRate), kRate);
  }
  return bytes;
}

void BM_SoundSayingASecond(benchmark::State& state) {
  const auto& bytes = sayingASecond(static_cast<int>(state.range(0)));
  auto previous = kit::setLogSink([](kit::LogLevel, std::string_view) {});
  double heldMB = 0, decodedS = 0;
  for (auto _ : state) {
    const int64_t before = kit::HeldBytes::get(kit::Held::Sounds);
    auto sound = kit::Sound::fromBytes(bytes, "liar.ogg");
    heldMB = double(kit::HeldBytes::get(kit::Held::Sounds) - before) / MB;
    decodedS = sound->length() / 1000;
    benchmark::DoNotOptimize(sound);
  }
  kit::setLogSink(previous);
  state.counters["held_MB"] = heldMB;
  state.counters["decoded_s"] = decodedS;
}
BENCHMARK(BM_SoundSayingASecond)->Arg(10)->Arg(120)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FontAliases(benchmark::State& state) {
  support::TempFolder tree("bench-fonts");
  fs::create_directories(tree.path() / "assets/fonts");
  fs::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", tree.path() / "assets/fonts/x.ttf");
  std::string aliases;
  for (int64_t a = 0; a < state.range(0); ++a) aliases += (a ? ", \"Alias " : "\"Alias ") + std::to_string(a) + "\"";
  std::ofstream(tree.path() / "fonts.json")
      << R"({"assets": [{"id": "assets/fonts/x.ttf", "type": "FONT", "fontName": "X Sans", "fontAliases": [)"
      << aliases << "]}]}";
  const fs::path previousRoot = kit::Assets::root();
  kit::Assets::setRoot(tree.path());
  auto previous = kit::setLogSink([](kit::LogLevel, std::string_view) {});
  kit::AssetLibraries::setLibraryPath("fonts", "fonts.json");
  double heldMB = 0;
  for (auto _ : state) {
    kit::FontRegistry::clear();
    const int64_t before = kit::HeldBytes::get(kit::Held::Fonts);
    kit::AssetLibraries::loadLibrary("fonts");
    heldMB = double(kit::HeldBytes::get(kit::Held::Fonts) - before) / MB;
  }
  kit::FontRegistry::clear();
  kit::AssetLibraries::clear();
  kit::setLogSink(previous);
  kit::Assets::setRoot(previousRoot);
  state.counters["held_MB"] = heldMB;
}
BENCHMARK(BM_FontAliases)->Arg(16)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
