// The soak run: the whole game, song after song through its menus with bot
// play, under the sanitizers; the resident memory after each song, and a
// failure when a song does not come back to the menu or memory keeps
// growing.
//
//   soak [SONGS] [--frame-ms MS] [--draw-every N] [--heap-profile] [--tree DIR]
//
// SONGS (100): songs to play. MS (100): game time of a play-screen frame
// (the menus run one engine update a frame). N (1): the window is drawn
// every N frames, never for 0. --heap-profile: after each song, the places
// that allocated most of the live heap (sanitizer build).
//
// Exit status: 0 passed, 1 failed, 77 nothing to run on (no asset tree or
// no window).
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "SoakFlow.h"
#include "SoakGame.h"
#include "game/play/PlayState.h"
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
#endif

namespace {

constexpr int kSkip = 77;
// Memory after the last song may exceed that after this song by at most
// kMaxGrowth; the first songs fill caches and the sanitizer's quarantine.
constexpr int kBaselineSong = 10;
constexpr double kMaxGrowth = 0.05;
constexpr int kMinSongsForGrowth = 20;

// Resident set size in kB (VmRSS of /proc/self/status).
long residentKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return 0;
}

// The places that allocated most of what is live, to stderr.
void printHeapProfile() {
#if defined(__SANITIZE_ADDRESS__)
  __sanitizer_print_memory_profile(90, 12);
#else
  std::cerr << "soak: --heap-profile needs the sanitizer build\n";
#endif
}

// Bytes the program holds on the heap right now.
double heapMb() {
#if defined(__SANITIZE_ADDRESS__)
  return static_cast<double>(__sanitizer_get_current_allocated_bytes()) / (1024.0 * 1024.0);
#else
  return static_cast<double>(mallinfo2().uordblks) / (1024.0 * 1024.0);
#endif
}

const char* difficultyName(int d) {
  static const char* names[] = {"easy", "normal", "hard", "hell"};
  return d >= 0 && d <= 3 ? names[d] : "-";
}

const char* wayName(Way w) {
  return w == Way::FreePlay ? "free-play" : w == Way::Week ? "week" : "title-keys";
}

struct Row {
  long rssKb;
  double heapMb;
  size_t sources, buffers;  // alive on the sound device
  int textures;             // bitmaps with a GL texture
  size_t graphics;          // in the engine's graphic cache
};

// What the game reported during the current song (the sink outlives main).
int warnings = 0;
int errors = 0;

}  // namespace

int main(int argc, char** argv) {
  int count = 100;
  int frameMs = 100;
  int drawEvery = 1;
  bool heapProfile = false;
  std::filesystem::path tree = SOAK_DEFAULT_TREE;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--frame-ms" && i + 1 < argc)
      frameMs = std::atoi(argv[++i]);
    else if (arg == "--draw-every" && i + 1 < argc)
      drawEvery = std::atoi(argv[++i]);
    else if (arg == "--heap-profile")
      heapProfile = true;
    else if (arg == "--tree" && i + 1 < argc)
      tree = argv[++i];
    else if (!arg.empty() && arg[0] != '-')
      count = std::atoi(arg.c_str());
    else {
      std::cerr << "usage: soak [SONGS] [--frame-ms MS] [--draw-every N] [--heap-profile] [--tree DIR]\n";
      return 2;
    }
  }
  if (count < 1 || frameMs < 1 || frameMs > 100 || drawEvery < 0) {
    std::cerr << "soak: SONGS must be at least 1, MS between 1 and 100, N not negative\n";
    return 2;
  }
  if (!std::filesystem::exists(tree / "manifest/default.json")) {
    std::cout << "soak: no generated asset tree at " << tree << " (build the target assets)\n";
    return kSkip;
  }

  // What the game reports goes on to stderr; warnings and errors are counted
  // per song.
  kit::setLogSink([](kit::LogLevel level, std::string_view line) {
    if (level == kit::LogLevel::Warning) ++warnings;
    if (level == kit::LogLevel::Error) ++errors;
    std::cerr << line << '\n';
  });
  kit::setAlertHandler([](const std::string& title, const std::string& message) {
    ++errors;
    std::cerr << "alert: " << title << ": " << message << '\n';
  });

  const auto wallStart = std::chrono::steady_clock::now();
  auto wallSeconds = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  };
  bool failed = false;
  std::vector<Row> rows;
  {
    SoakGame game(tree, frameMs, drawEvery);
    if (!game.started()) {
      std::cout << "soak: no window can be made here\n";
      return kSkip;
    }
    SoakFlow flow(game);
    if (!flow.reachMainMenu()) {
      std::cout << "soak: the main menu did not come after the start\n";
      return 1;
    }
    std::printf("soak: %d songs, play-screen frames of %d ms game time, drawn every %d, start-up %.1f s, RSS %ld kB\n",
                count, frameMs, drawEvery, wallSeconds(), residentKb());
    const std::vector<Launch> cycle = songCycle();
    size_t next = 0;
    double songWall = wallSeconds();
    int64_t songClock = game.clockMs();
    while (static_cast<int>(rows.size()) < count && !failed) {
      Launch launch = cycle[next++ % cycle.size()];
      // A week that would run past the count gives its place to the next launch.
      if (rows.size() + launch.songs.size() > static_cast<size_t>(count)) continue;
      flow.play(launch, [&](const std::string& song, const SongOutcome& outcome) {
        const Row row{residentKb(),
                      heapMb(),
                      kit::AudioDevice::liveSources(),
                      kit::AudioDevice::liveBuffers(),
                      kit::GLBackend::bitmapTextureCount(),
                      pxe::PxG::bitmap ? pxe::PxG::bitmap->size() : 0};
        rows.push_back(row);
        const double now = wallSeconds();
        std::printf(
            "song %3zu/%d  %-12s %-6s %-10s %-4s  RSS %8ld kB  heap %7.1f MB  sources/buffers %zu/%zu  "
            "textures %d  graphics %zu  game %6.1f s  wall %6.1f s  misses %d  warnings %d  errors %d%s%s\n",
            rows.size(), count, song.c_str(), difficultyName(launch.difficulty), wayName(launch.way),
            outcome.ok ? "ok" : "FAIL", row.rssKb, row.heapMb, row.sources, row.buffers, row.textures, row.graphics,
            (game.clockMs() - songClock) / 1000.0,
            now - songWall, outcome.misses, warnings, errors, outcome.ok ? "" : ": ", outcome.failure.c_str());
        std::fflush(stdout);
        songWall = now;
        songClock = game.clockMs();
        warnings = errors = 0;
        if (!outcome.ok) failed = true;
        if (heapProfile) printHeapProfile();
      });
    }
    std::printf("soak: game time %.1f s in %lld frames\n", game.clockMs() / 1000.0,
                static_cast<long long>(game.frames()));
  }

  std::printf("soak: %zu songs in %.1f s wall time\n", rows.size(), wallSeconds());
  for (int n : {1, kBaselineSong, 50, 100, static_cast<int>(rows.size())})
    if (n >= 1 && n <= static_cast<int>(rows.size()))
      std::printf("soak: after song %3d: RSS %8ld kB, heap %7.1f MB\n", n, rows[n - 1].rssKb, rows[n - 1].heapMb);
  if (static_cast<int>(rows.size()) >= kMinSongsForGrowth && !failed) {
    const Row& base = rows[kBaselineSong - 1];
    const Row& last = rows.back();
    const double growth = static_cast<double>(last.rssKb - base.rssKb) / static_cast<double>(base.rssKb);
    std::printf("soak: RSS growth from song %d to song %zu: %+.2f %% (limit %.0f %%); heap %+.1f MB\n",
                kBaselineSong, rows.size(), growth * 100, kMaxGrowth * 100, last.heapMb - base.heapMb);
    if (growth > kMaxGrowth) {
      std::printf("soak: FAILED: resident memory grew by more than %.0f %%\n", kMaxGrowth * 100);
      failed = true;
    }
  }
  if (failed) {
    std::printf("soak: FAILED\n");
    return 1;
  }
  std::printf("soak: passed\n");
  return 0;
}
