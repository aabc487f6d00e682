// The menus over long lists, headless, on a copy of the generated tree:
// - BM_FreeplayOpen/N: the frame that opens free play over a song list of N
//   songs (its create, first update and draw); rows_made and letters count
//   the rows and letter sprites the menu holds after it.
// - BM_FreeplayOpenDistinct/N: the same over N distinct songs, each with the
//   three charts of a real song; songs_read counts the songs whose charts
//   the menu has read after it.
// - BM_FreeplayMoveThroughList/N: the selection moved down through all N
//   songs, one move a frame, and round once more past the end: mean_us,
//   p50_us, p99_us and max_us over those frames, rows_made_max the most
//   rows held in any.
// - BM_ReplayMenuOpen/N: the frame that opens the replay menu over a folder
//   of N small replays; rows_made as above, rows_listed the replays it lists.
#include <benchmark/benchmark.h>

#include "HeadlessGame.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "game/chart/Replay.h"
#include "game/chart/ReplayData.h"
#include "game/menus/FreeplayState.h"
#include "game/menus/LoadReplayState.h"
#include "game/settings/PlayerSettings.h"
#include "game/shell/Paths.h"
#include "platform/app/Alert.h"
#include "platform/assets/AssetLibraries.h"
#include "platform/assets/Assets.h"
#include "platform/audio/Audio.h"
#include "platform/core/Log.h"
#include "platform/core/MainThread.h"
#include "platform/storage/SharedObject.h"
#include "pxe/PxG.h"
#include "pxe/util/PxSave.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

fs::path sourceDir() { return PXE_SOURCE_DIR; }

// A headless game on a copy of the generated tree (hard links where the
// file system allows) with its own replay folder; the log and the alert
// boxes are silenced while it lives.
struct MenuGame : HeadlessGame {
  support::TempFolder folder{"pxe-bench-menus"};
  fs::path root = folder.path() / "game";
  fs::path previousReplays;
  kit::LogSink sink;
  kit::AlertHandler alerts;
  bool ready = false;

  MenuGame() {
    sink = kit::setLogSink([](kit::LogLevel, std::string_view) {});
    alerts = kit::setAlertHandler([](const std::string&, const std::string&) {});
    const fs::path tree = sourceDir() / "gen";
    if (!fs::is_directory(tree / "assets")) return;
    std::error_code ec;
    fs::copy(tree, root, fs::copy_options::recursive | fs::copy_options::create_hard_links, ec);
    if (ec) {
      fs::remove_all(root, ec);
      fs::copy(tree, root, fs::copy_options::recursive);
    }
    fs::remove_all(root / "assets" / "replays");
    fs::create_directories(root / "assets" / "replays");
    kit::Audio::useManualTime(true);
    kit::SharedObject::setDataFolder((folder.path() / "saves").string());
    pxe::PxG::save->bind("plovik", "zelvorin99");
    kit::Assets::setRoot(root);
    for (const char* name : {"songs", "shared", "tutorial", "mirelok", "week1", "week2", "week3", "week4", "week5",
                             "week6", "sm", "default"}) {
      kit::AssetLibraries::setLibraryPath(name, std::string("manifest/") + name + ".json");
      kit::AssetLibraries::loadLibrary(name);
    }
    previousReplays = game::Replay::setFolder(root / "assets" / "replays");
    game::PlayerSettings::init();
    ready = true;
  }
  ~MenuGame() {
    shutdown();
    game::FreeplayState::songs.clear();
    game::FreeplayState::songData.clear();
    game::PlayerSettings::reset();
    kit::runMainThreadTasks();
    kit::Audio::useManualTime(false);
    kit::AssetLibraries::clear();
    kit::SharedObject::closeAll();
    kit::SharedObject::setDataFolder("");
    game::Replay::setFolder(previousReplays);
    kit::setAlertHandler(std::move(alerts));
    kit::setLogSink(std::move(sink));
  }

  void frame() {
    kit::Audio::advanceTime(1000.0 / 120);
    kit::runMainThreadTasks();
    now += 8;
    stage->dispatchEvent(kit::Event::ENTER_FRAME);
  }
  // The time of the frame that switches to `screen`, in microseconds.
  double open(const std::shared_ptr<pxe::PxState>& screen) {
    pxe::PxG::switchState(screen);
    const auto start = Clock::now();
    frame();
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
  }
  // A song list of `count` songs, the tree's two songs taken in turn.
  void songList(int64_t count) {
    std::ofstream list(root / "assets" / "data" / "freeplaySonglist.txt", std::ios::binary | std::ios::trunc);
    for (int64_t i = 0; i < count; ++i) list << (i % 2 ? "Quarry Clash:dad:2\n" : "calvorne:mirelok:1\n");
  }
  // A song list of `count` distinct songs, each with its own folder holding
  // the three charts of the tree's first song.
  void distinctSongList(int64_t count) {
    const fs::path from = root / "assets" / "data" / "calvorne";
    std::ofstream list(root / "assets" / "data" / "freeplaySonglist.txt", std::ios::binary | std::ios::trunc);
    for (int64_t i = 0; i < count; ++i) {
      const std::string name = "tune" + std::to_string(i);
      const fs::path to = root / "assets" / "data" / name;
      fs::create_directories(to);
      for (const char* suffix : {"", "-easy", "-hard"}) {
        std::error_code ec;
        fs::create_hard_link(from / ("calvorne" + std::string(suffix) + ".json"), to / (name + suffix + ".json"), ec);
        if (ec) fs::copy_file(from / ("calvorne" + std::string(suffix) + ".json"), to / (name + suffix + ".json"));
      }
      list << name << ":dad:1\n";
    }
  }
  void replays(int64_t count) {
    game::ReplayData data;
    data.songName = "calvorne";
    data.songDiff = 2;
    data.replayGameVer = game::Replay::version;
    data.timestamp = "2026-12-01 10:00:00";
    const std::string text = data.toText();
    for (int64_t i = 0; i < count; ++i)
      std::ofstream(root / "assets" / "replays" / game::Replay::fileName("calvorne", 1000 + i), std::ios::binary)
          << text;
  }
};

template <class Rows>
size_t letters(const Rows& rows) {
  size_t count = 0;
  for (const auto& row : *rows.members)
    if (row) count += static_cast<size_t>(row->length());
  return count;
}

void BM_FreeplayOpen(benchmark::State& state) {
  MenuGame g;
  if (!g.ready) return state.SkipWithError("the generated asset tree is not built");
  g.songList(state.range(0));
  std::shared_ptr<game::FreeplayState> screen;
  for (auto _ : state) {
    game::FreeplayState::curSelected = 0;
    screen = std::make_shared<game::FreeplayState>();
    state.SetIterationTime(g.open(screen) / 1e6);
  }
  state.counters["listed"] = static_cast<double>(game::FreeplayState::songs.size());
  state.counters["rows_made"] = screen->grpSongs->length;
  state.counters["letters"] = static_cast<double>(letters(*screen->grpSongs));
}
BENCHMARK(BM_FreeplayOpen)->Arg(10)->Arg(1000)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_FreeplayOpenDistinct(benchmark::State& state) {
  MenuGame g;
  if (!g.ready) return state.SkipWithError("the generated asset tree is not built");
  g.distinctSongList(state.range(0));
  std::shared_ptr<game::FreeplayState> screen;
  for (auto _ : state) {
    game::FreeplayState::curSelected = 0;
    screen = std::make_shared<game::FreeplayState>();
    state.SetIterationTime(g.open(screen) / 1e6);
  }
  state.counters["listed"] = static_cast<double>(game::FreeplayState::songs.size());
  state.counters["songs_read"] = static_cast<double>(game::FreeplayState::songData.size());
}
BENCHMARK(BM_FreeplayOpenDistinct)->Arg(10)->Arg(1000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_FreeplayMoveThroughList(benchmark::State& state) {
  MenuGame g;
  if (!g.ready) return state.SkipWithError("the generated asset tree is not built");
  g.songList(state.range(0));
  game::FreeplayState::curSelected = 0;
  auto screen = std::make_shared<game::FreeplayState>();
  g.open(screen);
  std::vector<double> frames;
  int32_t rowsMax = 0;
  for (auto _ : state) {
    for (int64_t i = 0; i <= state.range(0); ++i) {
      const auto start = Clock::now();
      screen->changeSelection(1);
      g.frame();
      frames.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
      rowsMax = std::max(rowsMax, screen->grpSongs->length);
    }
  }
  double sum = 0;
  for (double f : frames) sum += f;
  state.counters["mean_us"] = sum / static_cast<double>(frames.size());
  std::sort(frames.begin(), frames.end());
  auto at = [&](double share) { return frames[static_cast<size_t>(share * static_cast<double>(frames.size() - 1))]; };
  state.counters["p50_us"] = at(0.5);
  state.counters["p99_us"] = at(0.99);
  state.counters["max_us"] = frames.back();
  state.counters["rows_made_max"] = rowsMax;
}
BENCHMARK(BM_FreeplayMoveThroughList)->Arg(10)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ReplayMenuOpen(benchmark::State& state) {
  MenuGame g;
  if (!g.ready) return state.SkipWithError("the generated asset tree is not built");
  g.replays(state.range(0));
  std::shared_ptr<game::LoadReplayState> screen;
  for (auto _ : state) {
    screen = std::make_shared<game::LoadReplayState>();
    state.SetIterationTime(g.open(screen) / 1e6);
  }
  state.counters["rows_listed"] = static_cast<double>(screen->controlsStrings.size());
  state.counters["rows_made"] = screen->grpControls->length;
  state.counters["letters"] = static_cast<double>(letters(*screen->grpControls));
}
BENCHMARK(BM_ReplayMenuOpen)->Arg(500)->Arg(10000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
