// What the chart editor holds with its section grid on and off: the editor
// opened on a song of about two and a half minutes (some 2,150 section
// backgrounds) in a hidden 1280 x 720 window drawn by GL, with the saved
// "editorBG" setting off (flat backgrounds) or on (checkered ones).
//
// Counters (MB unless named otherwise):
// - rss_MB: how much the resident set grew from just before the editor was
//   opened to after its first drawn frames;
// - pixels_MB and textures_MB: the pictures held on the CPU and as GL
//   textures at that point (all pictures of the process);
// - sections: the section backgrounds of the strip.
// With a software GL (llvmpipe under the offscreen driver) textures sit in
// the process's own memory and count in the resident set as well.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "game/chart/Song.h"
#include "game/editor/ChartingState.h"
#include "game/play/PlayState.h"
#include "game/settings/BrelEngineData.h"
#include "game/settings/PlayerSettings.h"
#include "game/settings/SaveSlotData.h"
#include "game/shell/ManifestResources.h"
#include "game/shell/Paths.h"
#include "platform/app/Application.h"
#include "platform/assets/AssetLibraries.h"
#include "platform/assets/Assets.h"
#include "platform/core/HeldBytes.h"
#include "platform/storage/SharedObject.h"
#include "pxe/PxG.h"
#include "pxe/PxGame.h"
#include "pxe/util/PxSave.h"

namespace {

namespace fs = std::filesystem;
constexpr double MB = 1024.0 * 1024.0;

double residentBytes() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) * 1024.0;
  return 0;
}

// A game in a hidden window on the generated asset tree, with the libraries
// the play screen leaves loaded when it opens the editor.
struct EditorWindow {
  fs::path saves = fs::temp_directory_path() / ("bench-chart-editor-" + std::to_string(::getpid()));
  std::shared_ptr<pxe::PxGame> game;
  int32_t now = 0;
  bool ok = false;

  EditorWindow() {
    kit::SharedObject::setDataFolder(saves.string());
    kit::Assets::setRoot(fs::path(PXE_SOURCE_DIR) / "gen");
    if (!fs::exists(kit::Assets::root() / "manifest/default.json")) return;
    game::ManifestResources::init(kit::Value());
    for (const auto& name : game::ManifestResources::preloadLibraryNames) kit::AssetLibraries::loadLibrary(name);
    for (const char* name : {"songs", "shared", "week1"}) {
      kit::AssetLibraries::setLibraryPath(name, std::string("manifest/") + name + ".json");
      kit::AssetLibraries::loadLibrary(name);
    }
    game::Paths::setCurrentLevel("week1");
    kit::WindowConfig config;
    config.hidden = true;
    if (!kit::Application::init(config) || kit::Application::renderContextType() != "opengl") return;
    pxe::PxG::renderContextType = [] { return kit::Application::renderContextType(); };
    game = std::make_shared<pxe::PxGame>(1280, 720, nullptr, 1.0, 120, 120, true);
    game->getTimer = [this] { return now; };
    pxe::PxG::save->bind("plovik", "zelvorin99");
    game::PlayerSettings::init();
    game::BrelEngineData::initSave();
    kit::Application::stage().addChild(game);
    ok = true;
  }
  ~EditorWindow() {
    game::PlayState::SONG = game::SongData();
    game::ChartingState::_song = game::SongData();
    if (game) {
      kit::Application::stage().removeChildren();
      game.reset();
      pxe::PxG::shutdown();
    }
    kit::Application::shutdown();
    kit::AssetLibraries::clear();
    kit::SharedObject::closeAll();
    kit::SharedObject::setDataFolder("");
    std::error_code ec;
    fs::remove_all(saves, ec);
  }
  void frame() {
    now += 1;
    kit::Application::frame();
  }
};

void editorGrid(benchmark::State& state) {
  const bool grid = state.range(0) != 0;
  for (auto _ : state) {
    EditorWindow w;
    if (!w.ok) {
      state.SkipWithError("no OpenGL window or no generated asset tree");
      return;
    }
    game::SaveSlotData::set("editorBG", grid);
    game::SongData chart = game::Song::loadFromJson("drellwinter-hard", "drellwinter");
    if (!chart) {
      state.SkipWithError("the chart drellwinter-hard cannot be read");
      return;
    }
    w.frame();
    malloc_trim(0);
    const double before = residentBytes();
    game::PlayState::SONG = chart;
    auto editor = std::make_shared<game::ChartingState>();
    pxe::PxG::switchState(editor);
    for (int i = 0; i < 8; ++i) w.game->step();
    for (int i = 0; i < 3; ++i) w.frame();
    state.counters["rss_MB"] = (residentBytes() - before) / MB;
    state.counters["pixels_MB"] = double(kit::HeldBytes::get(kit::Held::Pixels)) / MB;
    state.counters["textures_MB"] = double(kit::HeldBytes::get(kit::Held::Textures)) / MB;
    state.counters["sections"] = editor->sectionRenderes ? editor->sectionRenderes->length : 0;
  }
}
BENCHMARK(editorGrid)->ArgName("grid")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
