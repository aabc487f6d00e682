// Picture decoding: the generated tree's PNGs one after another and side by
// side (as start-up loads them), and two 8192 x 8192 pictures, their time
// and the memory they take: one of game art held in memory, one of noise
// (which hardly compresses: a file as large as its pixels) read from a file.
//
// Counters: Mpixels_per_s; for the large pictures file_MB (the PNG),
// taken_MB (every byte taken through operator new while decoding, the
// bitmap's own 256 MB and libspng's buffers among them; freed or not, so
// the peak is below it) and rss_peak_MB (the kernel's resident high-water
// mark over the decoding, from the resident set before it).
#include <benchmark/benchmark.h>
#include <spng.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/core/Parallel.h"
#include "platform/gfx/BitmapData.h"
#include "support/HeapCount.h"

namespace {

namespace fs = std::filesystem;

constexpr double MB = 1024.0 * 1024.0;

std::vector<uint8_t> readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Tree {
  std::vector<std::vector<uint8_t>> files;
  double pixels = 0;
};

const Tree& generatedTree() {
  static const Tree tree = [] {
    Tree t;
    const fs::path root = fs::path(PXE_SOURCE_DIR) / "gen";
    if (!fs::is_directory(root)) return t;
    for (const auto& e : fs::recursive_directory_iterator(root))
      if (e.path().extension() == ".png") t.files.push_back(readAll(e.path()));
    for (const auto& f : t.files)
      if (auto b = kit::BitmapData::fromBytes(f.data(), f.size())) t.pixels += double(b->width()) * b->height();
    return t;
  }();
  return tree;
}

void pixelRate(benchmark::State& state, double pixels) {
  state.counters["Mpixels_per_s"] =
      benchmark::Counter(pixels * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

void generatedTreeOneByOne(benchmark::State& state) {
  const Tree& tree = generatedTree();
  if (tree.files.empty()) return state.SkipWithError("no generated tree: build the assets target");
  for (auto _ : state)
    for (const auto& f : tree.files) benchmark::DoNotOptimize(kit::BitmapData::fromBytes(f.data(), f.size()));
  pixelRate(state, tree.pixels);
  state.counters["pictures"] = double(tree.files.size());
}
BENCHMARK(generatedTreeOneByOne)->Unit(benchmark::kMillisecond)->UseRealTime();

void generatedTreeSideBySide(benchmark::State& state) {
  const Tree& tree = generatedTree();
  if (tree.files.empty()) return state.SkipWithError("no generated tree: build the assets target");
  for (auto _ : state)
    kit::parallelFor(tree.files.size(), [&](size_t i) {
      benchmark::DoNotOptimize(kit::BitmapData::fromBytes(tree.files[i].data(), tree.files[i].size()));
    });
  pixelRate(state, tree.pixels);
}
BENCHMARK(generatedTreeSideBySide)->Unit(benchmark::kMillisecond)->UseRealTime();

constexpr uint32_t kLargeSide = 8192;

std::vector<uint8_t> encodeLarge(const std::vector<uint8_t>& rgba, int level) {
  const uint32_t side = kLargeSide;
  std::vector<uint8_t> out;
  spng_ctx* enc = spng_ctx_new(SPNG_CTX_ENCODER);
  spng_set_option(enc, SPNG_ENCODE_TO_BUFFER, 1);
  spng_set_option(enc, SPNG_IMG_COMPRESSION_LEVEL, level);
  spng_ihdr ihdr{side, side, 8, SPNG_COLOR_TYPE_TRUECOLOR_ALPHA, 0, 0, 0};
  spng_set_ihdr(enc, &ihdr);
  if (spng_encode_image(enc, rgba.data(), rgba.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE) == 0) {
    size_t size = 0;
    int error = 0;
    auto* bytes = static_cast<uint8_t*>(spng_get_png_buffer(enc, &size, &error));
    if (bytes) out.assign(bytes, bytes + size);
    std::free(bytes);
  }
  spng_ctx_free(enc);
  return out;
}

// An 8192 x 8192 colour and alpha picture, smooth with a little grain, as
// game art compresses.
const std::vector<uint8_t>& largePicture() {
  static const std::vector<uint8_t> file = [] {
    const uint32_t side = kLargeSide;
    std::vector<uint8_t> rgba(size_t(side) * side * 4);
    uint32_t seed = 1;
    for (uint32_t y = 0; y < side; ++y)
      for (uint32_t x = 0; x < side; ++x) {
        seed = seed * 1664525u + 1013904223u;
        uint8_t* p = &rgba[(size_t(y) * side + x) * 4];
        p[0] = uint8_t(x / 32 + (seed >> 30));
        p[1] = uint8_t(y / 32);
        p[2] = uint8_t((x + y) / 64);
        p[3] = uint8_t(255 - (x ^ y) / 64);
      }
    return encodeLarge(rgba, 6);
  }();
  return file;
}

// The same size of noise, written once to a file of the temporary folder
// (removed at exit).
const fs::path& noiseFile() {
  struct File {
    fs::path path = fs::temp_directory_path() / ("bench-noise-" + std::to_string(::getpid()) + ".png");
    ~File() {
      std::error_code ec;
      fs::remove(path, ec);
    }
  };
  static const File file = [] {
    File f;
    std::vector<uint8_t> rgba(size_t(kLargeSide) * kLargeSide * 4);
    uint32_t seed = 5;
    for (auto& b : rgba) b = uint8_t((seed = seed * 1664525u + 1013904223u) >> 24);
    const auto png = encodeLarge(rgba, 1);
    std::ofstream(f.path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    return f;
  }();
  return file.path;
}

// A field of /proc/self/status, as bytes.
double statusBytes(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::string key = std::string(field) + ":";
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::strtod(line.c_str() + key.size(), nullptr) * 1024.0;
  return 0;
}

void large(benchmark::State& state, double fileBytes, const std::function<std::shared_ptr<kit::BitmapData>()>& decode) {
  double taken = 0, peak = 0;
  for (auto _ : state) {
    // The kernel's high-water mark back to the resident set now.
    std::ofstream("/proc/self/clear_refs") << "5";
    const double before = statusBytes("VmRSS");
    const long bytes = heapCount::bytes;
    {
      heapCount::Scope counting;
      auto bitmap = decode();
      if (!bitmap) return state.SkipWithError("the picture did not decode");
      taken = double(heapCount::bytes - bytes);
    }
    peak = statusBytes("VmHWM") - before;
  }
  pixelRate(state, double(kLargeSide) * kLargeSide);
  state.counters["file_MB"] = fileBytes / MB;
  state.counters["taken_MB"] = taken / MB;
  state.counters["rss_peak_MB"] = peak / MB;
}

void large8192(benchmark::State& state) {
  const auto& file = largePicture();
  if (file.empty()) return state.SkipWithError("the picture did not encode");
  large(state, double(file.size()), [&] { return kit::BitmapData::fromBytes(file.data(), file.size()); });
}
BENCHMARK(large8192)->Unit(benchmark::kMillisecond)->UseRealTime();

void large8192NoiseFromFile(benchmark::State& state) {
  const fs::path& path = noiseFile();
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  if (ec || size == 0) return state.SkipWithError("the picture did not encode");
  large(state, double(size), [&] { return kit::BitmapData::fromFile(path.string()); });
}
BENCHMARK(large8192NoiseFromFile)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
