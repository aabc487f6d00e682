// What the whole game holds in memory, in a hidden window with the GL
// renderer, driven as the game's start-up drives it: the libraries, the
// preloading screen with its sheet and song loaders, the title screen, then
// the densest chart of the tree in bot play from its countdown to its end.
//
// Counters (MB unless named otherwise):
// - window_rss: the resident set with the window and its GL context made,
//   before any asset (code, libraries, the GL driver).
// - title_*: on the title screen once its loaders are done.
// - play_rss_peak: the highest resident set from the song's launch to its
//   end (the kernel's high-water mark, reset at the launch; the frame that
//   builds the play screen holds every picture of the song decoded at once);
//   play_rss_end at its last frame.
// - play_*: at the highest resident set sampled twice a second during the
//   song; play_notes_max and play_sprites_max over the whole song.
// The breakdown, by where the bytes are held: pixels (pictures kept on the
// CPU), textures (GL textures and render targets), gl_buffers (vertex and
// index streams), sounds (decoded sound samples), fonts (font files held by
// the text engine), chart (the chart's data, measured as the heap it takes
// to read it), lua (the song script's heap), sprites and notes (live
// objects, counts), heap (malloc's bytes in use) and heap_free (freed heap
// malloc keeps). The largest pictures held on the CPU are listed on the
// title and 10 s into the song.
//
// With a software GL (llvmpipe under the offscreen driver) the textures sit
// in the process's own memory, so they count in the resident set here; with
// a graphics card they would mostly sit in its memory. The frames the driver
// has not drawn yet hold memory too, two of them at most (the GL backend
// waits for the one before last), so the figures are the game's and not the
// driver's backlog, however slow the driver.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>
#include <unistd.h>

#include "game/chart/Highscore.h"
#include "game/chart/Song.h"
#include "game/lua/ModchartState.h"
#include "game/menus/SongLaunch.h"
#include "game/menus/TitleState.h"
#include "game/play/Note.h"
#include "game/play/PlayState.h"
#include "game/settings/SaveSlotData.h"
#include "game/shell/ApplicationMain.h"
#include "game/shell/CachedFrames.h"
#include "game/shell/Main.h"
#include "game/shell/ManifestResources.h"
#include "platform/app/Application.h"
#include "platform/assets/Assets.h"
#include "platform/assets/LibraryPreloader.h"
#include "platform/audio/Audio.h"
#include "platform/core/HeldBytes.h"
#include "platform/gfx/BitmapData.h"
#include "platform/storage/SharedObject.h"
#include "pxe/PxG.h"
#include "pxe/PxGame.h"
#include "pxe/PxSprite.h"
#include "pxe/graphics/PxGraphic.h"
#include "pxe/system/frontEnds/BitmapFrontEnd.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

fs::path sourceDir() { return PXE_SOURCE_DIR; }

constexpr double MB = 1024.0 * 1024.0;

// A field of /proc/self/status in kB, as bytes.
double statusBytes(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::string key = std::string(field) + ":";
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::strtod(line.c_str() + key.size(), nullptr) * 1024.0;
  return 0;
}

// Sets the kernel's resident high-water mark back to the resident set now.
void resetPeakRss() {
  std::ofstream out("/proc/self/clear_refs");
  out << "5";
}

// Freed heap that malloc keeps for reuse instead of giving it back.
double heapFree() { return static_cast<double>(mallinfo2().fordblks); }

double heapInUse() {
  struct mallinfo2 m = mallinfo2();
  return static_cast<double>(m.uordblks + m.hblkhd);
}

struct Sample {
  double rss = 0, heap = 0, heapFree = 0;
  double held[static_cast<int>(kit::Held::Count)] = {};
  double sprites = 0, notes = 0, lua = 0;
};

Sample sample() {
  Sample s;
  s.rss = statusBytes("VmRSS");
  s.heap = heapInUse();
  s.heapFree = heapFree();
  for (int k = 0; k < static_cast<int>(kit::Held::Count); ++k)
    s.held[k] = static_cast<double>(kit::HeldBytes::get(static_cast<kit::Held>(k)));
  s.sprites = static_cast<double>(pxe::PxSprite::liveCount());
  if (auto play = game::PlayState::instance.lock())
    s.notes = static_cast<double>((play->notes ? play->notes->length : 0) + play->unspawnNotes.size());
  s.lua = static_cast<double>(game::ModchartState::heapBytes());
  return s;
}

// The pictures of the graphic cache that hold the most pixels on the CPU:
// bytes, size, whether they persist, their users and whether they are on
// the GPU.
void listPictures(const char* when, size_t count) {
  struct Row {
    double bytes;
    std::string line;
  };
  std::vector<Row> rows;
  double total = 0;
  for (const auto& key : pxe::PxG::bitmap->keys()) {
    auto graphic = pxe::PxG::bitmap->get(key);
    if (!graphic || !graphic->bitmap()) continue;
    const auto& b = *graphic->bitmap();
    const double bytes = b.pixelsReleased() ? 0 : double(b.width()) * b.height() * 4;
    total += bytes;
    char line[512];
    std::snprintf(line, sizeof line, "  %7.1f MB  %5d x %-5d %s%s uses %d  %s", bytes / MB, b.width(), b.height(),
                  graphic->persist ? "persistent " : "", b.textureSlot().id ? "on GPU," : "", graphic->useCount(),
                  key.c_str());
    rows.push_back({bytes, line});
  }
  std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.bytes > b.bytes; });
  std::printf("%s: %zu pictures in the graphic cache, %.1f MB of pixels on the CPU; the largest:\n", when,
              rows.size(), total / MB);
  for (size_t i = 0; i < rows.size() && i < count; ++i) std::printf("%s\n", rows[i].line.c_str());
}

// The chart with the most notes among the charts of the tree's songs.
struct Densest {
  std::string folder, chart;
  size_t notes = 0;
};
Densest densestChart() {
  Densest best;
  const fs::path data = sourceDir() / "gen/assets/data";
  std::error_code ec;
  for (const auto& dir : fs::directory_iterator(data, ec)) {
    if (!dir.is_directory()) continue;
    for (const auto& file : fs::directory_iterator(dir.path(), ec)) {
      if (file.path().extension() != ".json") continue;
      const std::string folder = dir.path().filename().string(), chart = file.path().stem().string();
      auto song = game::Song::loadFromJson(chart, folder);
      if (!song) continue;
      size_t notes = 0;
      for (game::SectionData section : song.sections()) notes += section.sectionNotes().size();
      if (notes > best.notes) best = {folder, chart, notes};
    }
  }
  return best;
}

// The difficulty whose suffix the chart's name carries ("-hell" is 3).
int difficultyOf(const std::string& chart) {
  const size_t dash = chart.rfind('-');
  if (dash == std::string::npos) return 1;
  for (int d : {0, 2, 3})
    if (game::Highscore::formatSong("", d) == chart.substr(dash)) return d;
  return 1;
}

// The game as its start-up makes it, in a hidden 1280 x 720 window, on a
// clock the benchmark moves.
struct WholeGame {
  fs::path saves = fs::temp_directory_path() / ("bench-memory-" + std::to_string(::getpid()));
  int32_t now = 0;
  bool ok = false;
  double windowRss = 0;  // with the window made, before any asset

  WholeGame() {
    kit::SharedObject::setDataFolder(saves.string());
    kit::Assets::setRoot(sourceDir() / "gen");
    kit::Audio::useManualTime(true);
    game::ManifestResources::init(kit::Value());
    kit::WindowConfig config;
    config.hidden = true;
    if (!kit::Application::init(config) || kit::Application::renderContextType() != "opengl") return;
    windowRss = statusBytes("VmRSS");
    kit::Stage& stage = kit::Application::stage();
    kit::LibraryPreloader libraries;
    for (const auto& name : game::ManifestResources::preloadLibraryNames) libraries.addLibraryName(name);
    libraries.load(stage);
    for (int i = 0; i < 10000 && !libraries.complete(); ++i) kit::Application::frame();
    if (!libraries.complete()) return;
    game::ApplicationMain::start(stage);
    auto* root = game::Main::root();
    if (!root || !root->game) return;
    root->game->getTimer = [this] { return now; };
    ok = true;
  }
  ~WholeGame() {
    game::CachedFrames::stopLoaders();
    kit::Application::stage().removeChildren();
    pxe::PxG::shutdown();
    kit::Application::shutdown();
    kit::Audio::useManualTime(false);
    kit::SharedObject::closeAll();
    kit::SharedObject::setDataFolder("");
    std::error_code ec;
    fs::remove_all(saves, ec);
  }

  // One platform frame `ms` after the last, the sounds moving with it.
  void frame(double ms) {
    kit::Audio::advanceTime(ms);
    now += static_cast<int32_t>(ms);
    kit::Application::frame();
  }
  // Frames at real speed (the loader threads work in real time) until the
  // condition holds or `seconds` of real time pass.
  bool realTimeUntil(const std::function<bool()>& done, double seconds) {
    auto start = Clock::now(), last = start;
    while (!done()) {
      if (Clock::now() - start > std::chrono::duration<double>(seconds)) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(4));
      auto t = Clock::now();
      frame(std::chrono::duration<double, std::milli>(t - last).count());
      last = t;
    }
    return true;
  }
};

void setCounters(benchmark::State& state, const std::string& prefix, const Sample& s) {
  state.counters[prefix + "rss_MB"] = s.rss / MB;
  state.counters[prefix + "heap_MB"] = s.heap / MB;
  state.counters[prefix + "heap_free_MB"] = s.heapFree / MB;
  const char* names[] = {"pixels_MB", "textures_MB", "gl_buffers_MB", "sounds_MB", "fonts_MB"};
  static_assert(std::size(names) == static_cast<size_t>(kit::Held::Count));
  for (size_t k = 0; k < std::size(names); ++k) state.counters[prefix + names[k]] = s.held[k] / MB;
  state.counters[prefix + "lua_MB"] = s.lua / MB;
  state.counters[prefix + "sprites"] = s.sprites;
  state.counters[prefix + "notes"] = s.notes;
}

void gameMemory(benchmark::State& state) {
  for (auto _ : state) {
    WholeGame g;
    if (!g.ok) {
      state.SkipWithError("no OpenGL window or no generated asset tree");
      return;
    }
    auto onTitle = [] { return std::dynamic_pointer_cast<game::TitleState>(pxe::PxG::state()) != nullptr; };
    if (!g.realTimeUntil(onTitle, 120)) {
      state.SkipWithError("the title screen never came");
      return;
    }
    // The title starts the sheet loader again; its work is done once loaded.
    g.realTimeUntil([] { return game::CachedFrames::cachedInstance && game::CachedFrames::cachedInstance->loaded; }, 60);
    g.realTimeUntil([] { return false; }, 2);
    state.counters["window_rss_MB"] = g.windowRss / MB;
    const Sample title = sample();
    listPictures("title", 12);
    setCounters(state, "title_", title);

    const Densest densest = densestChart();
    const double heapBefore = heapInUse();
    auto chart = game::Song::loadFromJson(densest.chart, densest.folder);
    const double chartBytes = heapInUse() - heapBefore;
    chart = game::SongData();
    std::printf("densest chart: %s/%s, %zu notes\n", densest.folder.c_str(), densest.chart.c_str(), densest.notes);

    game::SaveSlotData::set("botplay", true);
    if (!game::SongLaunch::prepare({densest.folder}, difficultyOf(densest.chart), false, densest.chart,
                                   densest.folder)) {
      state.SkipWithError("the densest chart cannot be launched");
      return;
    }
    resetPeakRss();
    game::SongLaunch::switchToPlayState();
    // The fade out of the title, then the song, at 60 frames a second of
    // the game's clock, as fast as they draw.
    Sample peak;
    double mostNotes = 0, mostSprites = 0;
    int frames = 0;
    std::shared_ptr<game::PlayState> play;
    for (; frames < 60 * 600; ++frames) {
      g.frame(1000.0 / 60);
      auto current = std::dynamic_pointer_cast<game::PlayState>(pxe::PxG::state());
      if (play && current != play) break;
      play = current;
      if (play && play->endingSong) break;
      if (frames % 30 == 0) {
        Sample s = sample();
        if (s.rss > peak.rss) peak = s;
        mostNotes = std::max(mostNotes, s.notes);
        mostSprites = std::max(mostSprites, s.sprites);
      }
      if (frames == 60 * 10) listPictures("10 s into the song", 20);
      if (frames % (60 * 30) == 0)
        std::printf("%3d s into the song: resident %.1f MB, pixels %.1f MB, textures %.1f MB\n", frames / 60,
                    statusBytes("VmRSS") / MB, kit::HeldBytes::get(kit::Held::Pixels) / MB,
                    kit::HeldBytes::get(kit::Held::Textures) / MB);
    }
    const Sample end = sample();
    setCounters(state, "play_", peak);
    state.counters["play_rss_peak_MB"] = statusBytes("VmHWM") / MB;
    state.counters["play_rss_end_MB"] = end.rss / MB;
    state.counters["play_chart_MB"] = chartBytes / MB;
    state.counters["play_seconds"] = frames / 60.0;
    state.counters["play_notes_max"] = mostNotes;
    state.counters["play_sprites_max"] = mostSprites;
    state.counters["chart_notes"] = static_cast<double>(densest.notes);
  }
}
BENCHMARK(gameMemory)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  // Headless unless the caller chose otherwise.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("ALSOFT_DRIVERS", "null", 0);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
