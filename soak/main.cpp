// The soak run: the whole game, song after song through its menus with bot
// play, under the sanitizers; the resident memory after each song, and a
// failure when a song does not come back to the menu or memory keeps
// growing.
//
//   soak [SONGS] [--frame-ms MS] [--draw-every N] [--heap-profile] [--tree DIR]
//
// SONGS (100): songs to play. MS (100): game time of a frame while the
// engine runs on a variable time step (from the first song on; the menus
// before it run one fixed update a frame). N (1): the window is drawn every
// N frames, never for 0. --heap-profile: after each song, the places that
// allocated most of the live heap (sanitizer build).
//
// Exit status: 0 passed, 1 failed, 2 bad arguments, 77 nothing to run on
// (no asset tree or no window), 130 interrupted.
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "SoakFlow.h"
#include "SoakGame.h"
#include "platform/app/Alert.h"
#include "platform/audio/AudioDevice.h"
#include "platform/core/Log.h"
#include "platform/gfx/GLBackend.h"
#include "pxe/PxG.h"
#include "pxe/system/frontEnds/BitmapFrontEnd.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator counts what is live (its header does not come
// with every compiler).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
extern "C" void __sanitizer_print_memory_profile(size_t top_percent, size_t max_number_of_contexts);
extern "C" void __sanitizer_purge_allocator();
#endif

namespace {

constexpr int kSkip = 77;
// Memory after the last song may exceed that after this song by at most
// kMaxGrowth; the first songs fill caches and the sanitizer's quarantine.
constexpr int kBaselineSong = 10;
constexpr double kMaxGrowth = 0.05;
constexpr int kMinSongsForGrowth = 20;

struct Options {
  int songs = 100;
  int frameMs = 100;
  int drawEvery = 1;
  bool heapProfile = false;
  std::filesystem::path tree = SOAK_DEFAULT_TREE;
};

std::optional<Options> parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool valued = i + 1 < argc;
    if (arg == "--frame-ms" && valued)
      o.frameMs = std::atoi(argv[++i]);
    else if (arg == "--draw-every" && valued)
      o.drawEvery = std::atoi(argv[++i]);
    else if (arg == "--heap-profile")
      o.heapProfile = true;
    else if (arg == "--tree" && valued)
      o.tree = argv[++i];
    else if (!arg.empty() && arg[0] != '-')
      o.songs = std::atoi(arg.c_str());
    else
      return std::nullopt;
  }
  // Longer frames than the engine's longest update would slow the game down.
  if (o.songs < 1 || o.frameMs < 1 || o.frameMs > 100 || o.drawEvery < 0) return std::nullopt;
  return o;
}

// Resident set size in kB (VmRSS of /proc/self/status).
long residentKb() {
#if defined(__SANITIZE_ADDRESS__)
  // Freed memory waits in the sanitizer's quarantine (up to 256 MB) and its
  // allocator's caches, filled to a different level at any moment: emptied
  // first, the figure is what the program holds.
  __sanitizer_purge_allocator();
#endif
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return 0;
}

// Bytes the program holds on the heap right now.
double heapMb() {
#if defined(__SANITIZE_ADDRESS__)
  return static_cast<double>(__sanitizer_get_current_allocated_bytes()) / (1024.0 * 1024.0);
#else
  return static_cast<double>(mallinfo2().uordblks) / (1024.0 * 1024.0);
#endif
}

// The places that allocated most of what is live, to stderr.
void printHeapProfile() {
#if defined(__SANITIZE_ADDRESS__)
  __sanitizer_print_memory_profile(90, 12);
#else
  std::cerr << "soak: --heap-profile needs the sanitizer build\n";
#endif
}

const char* difficultyName(int d) {
  static const char* names[] = {"easy", "normal", "hard", "hell"};
  return d >= 0 && d <= 3 ? names[d] : "-";
}

const char* wayName(Way w) { return w == Way::FreePlay ? "free-play" : w == Way::Week ? "week" : "title-keys"; }

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// What the game reported during the current song (the sink outlives main).
int warnings = 0;
int errors = 0;

void countReports() {
  kit::setLogSink([](kit::LogLevel level, std::string_view line) {
    if (level == kit::LogLevel::Warning) ++warnings;
    if (level == kit::LogLevel::Error) ++errors;
    std::cerr << line << '\n';
  });
  kit::setAlertHandler([](const std::string& title, const std::string& message) {
    ++errors;
    std::cerr << "alert: " << title << ": " << message << '\n';
  });
}

// The state of the process after one song.
struct Sample {
  long rssKb = residentKb();
  double heapMb = ::heapMb();
  size_t sources = kit::AudioDevice::liveSources();
  size_t buffers = kit::AudioDevice::liveBuffers();
  int textures = kit::GLBackend::bitmapTextureCount();
  size_t graphics = pxe::PxG::bitmap ? pxe::PxG::bitmap->size() : 0;
};

// Plays songs until the count is reached or one fails; a sample per song.
class Run {
 public:
  Run(SoakGame& game, const Options& options) : game_(game), options_(options), flow_(game) {
    flow_.settleOnMenu = options.songs >= kMinSongsForGrowth;
  }

  bool play() {
    const std::vector<Launch> cycle = songCycle();
    for (size_t next = 0; static_cast<int>(samples.size()) < options_.songs && !failed && !game_.interrupted();
         ++next) {
      const Launch& launch = cycle[next % cycle.size()];
      // A week that would run past the count gives its place to the next launch.
      if (samples.size() + launch.songs.size() > static_cast<size_t>(options_.songs)) continue;
      flow_.play(launch, [&](const std::string& song, const SongOutcome& outcome) { record(launch, song, outcome); });
    }
    return !failed;
  }

  std::vector<Sample> samples;
  bool failed = false;

 private:
  void record(const Launch& launch, const std::string& song, const SongOutcome& outcome) {
    if (game_.interrupted()) return;  // cut short, not failed
    const Sample s;
    samples.push_back(s);
    std::printf(
        "song %3zu/%d  %-12s %-6s %-10s %-4s  RSS %8ld kB  heap %7.1f MB  sources/buffers %zu/%zu  textures %d  "
        "graphics %zu  game %6.1f s  frames %5lld  wall %6.1f s  misses %d  warnings %d  errors %d%s%s\n",
        samples.size(), options_.songs, song.c_str(), difficultyName(launch.difficulty), wayName(launch.way),
        outcome.ok ? "ok" : "FAIL", s.rssKb, s.heapMb, s.sources, s.buffers, s.textures, s.graphics,
        (game_.clockMs() - songClock_) / 1000.0, static_cast<long long>(game_.frames() - songFrames_),
        secondsSince(songStart_), outcome.misses, warnings, errors, outcome.ok ? "" : ": ", outcome.failure.c_str());
    std::fflush(stdout);
    songStart_ = std::chrono::steady_clock::now();
    songClock_ = game_.clockMs();
    songFrames_ = game_.frames();
    warnings = errors = 0;
    if (!outcome.ok) failed = true;
    if (options_.heapProfile) printHeapProfile();
  }

  SoakGame& game_;
  const Options& options_;
  SoakFlow flow_;
  std::chrono::steady_clock::time_point songStart_ = std::chrono::steady_clock::now();
  int64_t songClock_ = game_.clockMs();
  int64_t songFrames_ = game_.frames();
};

// The memory after chosen songs and the growth from song 10 to the last;
// false when it grew too much.
bool summarize(const std::vector<Sample>& samples) {
  const int n = static_cast<int>(samples.size());
  for (int song : std::set<int>{1, kBaselineSong, 50, 100, n})
    if (song <= n)
      std::printf("soak: after song %3d: RSS %8ld kB, heap %7.1f MB\n", song, samples[song - 1].rssKb,
                  samples[song - 1].heapMb);
  if (n < kMinSongsForGrowth) return true;
  const Sample& base = samples[kBaselineSong - 1];
  const Sample& last = samples.back();
  const double growth = static_cast<double>(last.rssKb - base.rssKb) / static_cast<double>(base.rssKb);
  std::printf("soak: RSS growth from song %d to song %d: %+.2f %% (limit %.0f %%); heap %+.1f MB\n", kBaselineSong,
              n, growth * 100, kMaxGrowth * 100, last.heapMb - base.heapMb);
  if (growth <= kMaxGrowth) return true;
  std::printf("soak: resident memory grew by more than %.0f %%\n", kMaxGrowth * 100);
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Options> options = parse(argc, argv);
  if (!options) {
    std::cerr << "usage: soak [SONGS>=1] [--frame-ms 1..100] [--draw-every N>=0] [--heap-profile] [--tree DIR]\n";
    return 2;
  }
  if (!std::filesystem::exists(options->tree / "manifest/default.json")) {
    std::cout << "soak: no generated asset tree at " << options->tree << " (build the target assets)\n";
    return kSkip;
  }
  countReports();
  const auto start = std::chrono::steady_clock::now();
  std::vector<Sample> samples;
  bool passed = false;
  {
    SoakGame game(options->tree, options->frameMs, options->drawEvery);
    if (!game.started()) {
      std::cout << "soak: no window can be made here\n";
      return kSkip;
    }
    if (!SoakFlow(game).reachMainMenu()) {
      std::cout << "soak: the main menu did not come after the start (" << game.where() << ")\n";
      return 1;
    }
    std::printf("soak: %d songs, frames of %d ms on a variable time step, drawn every %d; start-up %.1f s, RSS %ld kB\n",
                options->songs, options->frameMs, options->drawEvery, secondsSince(start), residentKb());
    Run run(game, *options);
    passed = run.play();
    samples = std::move(run.samples);
    if (game.interrupted()) {
      std::printf("soak: interrupted after %zu songs\n", samples.size());
      return 130;
    }
    std::printf("soak: game time %.1f s in %lld frames\n", game.clockMs() / 1000.0,
                static_cast<long long>(game.frames()));
  }
  std::printf("soak: %zu songs in %.1f s wall time\n", samples.size(), secondsSince(start));
  passed = summarize(samples) && passed;
  std::printf("soak: %s\n", passed ? "passed" : "FAILED");
  return passed ? 0 : 1;
}
