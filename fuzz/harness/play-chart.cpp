// A downloaded song's chart played: the text read as a chart (JSON) or as a
// StepMania file (when it holds "#NOTES"), as free play reads them, and the
// record played by the real play screen, headless, by the bot, for some
// seconds of game time. Whatever the chart says, the countdown ends within
// its longest time (five beats at the slowest tempo the charts may have),
// and the song neither stalls nor takes unbounded memory.
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../FuzzSupport.h"
#include "game/chart/ChartLimits.h"
#include "game/chart/Conductor.h"
#include "game/chart/Replay.h"
#include "game/chart/Song.h"
#include "game/chart/TimingStruct.h"
#include "game/chart/smTools/SMFile.h"
#include "game/play/PlayState.h"
#include "game/play/PlayStatics.h"
#include "game/settings/BrelEngineData.h"
#include "game/settings/KeyBinds.h"
#include "game/settings/PlayerSettings.h"
#include "game/shell/Paths.h"
#include "platform/assets/AssetLibraries.h"
#include "platform/assets/Assets.h"
#include "platform/audio/Audio.h"
#include "platform/core/MainThread.h"
#include "platform/storage/SharedObject.h"
#include "pxe/GameHarness.h"
#include "pxe/PxG.h"
#include "pxe/util/PxSave.h"

namespace {

bool haveTree = false;

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t i; (i = text.find('\n', start)) != std::string::npos; start = i + 1) out.push_back(text.substr(start, i - start));
  out.push_back(text.substr(start));
  return out;
}

// The record as the menus would hand it to the play screen, or null.
game::SongData readChart(const std::string& text) {
  using game::PlayState;
  if (text.find("#NOTES") == std::string::npos) return game::Song::loadFromJsonRAW(text);
  auto file = std::make_shared<game::SMFile>(lines(text));
  // As the file reader refuses it.
  if (!file->header || file->header->problem) return {};
  auto converted = file->convertToQVX((fuzz::scratch() / "converted.json").string());
  if (!converted) return {};
  PlayState::isSM = true;
  PlayState::sm = file;
  PlayState::pathToSm = "assets/sm/smsample";
  return game::Song::loadFromJsonRAW(*converted);
}

}  // namespace

PXE_FUZZ_INIT {
  fuzz::quiet();
  const std::filesystem::path tree = std::filesystem::path(PXE_SOURCE_DIR) / "gen";
  haveTree = std::filesystem::exists(tree / "manifest/shared.json");
  if (!haveTree) return 0;
  kit::Assets::setRoot(tree);
  for (const char* name : {"songs", "shared", "tutorial", "mirelok", "week1", "week2", "week3", "week4", "week5",
                           "week6", "sm", "default"}) {
    kit::AssetLibraries::setLibraryPath(name, std::string("manifest/") + name + ".json");
    kit::AssetLibraries::loadLibrary(name);
  }
  kit::SharedObject::setDataFolder((fuzz::scratch() / "slots").string());
  // A finished song records a replay: into the scratch folder, not the tree.
  std::filesystem::create_directories(fuzz::scratch() / "replays");
  game::Replay::setFolder(fuzz::scratch() / "replays");
  kit::Audio::useManualTime(true);
  return 0;
}

PXE_FUZZ_TARGET {
  using game::PlayState;
  // Without the generated tree there is no play screen to fill.
  if (!haveTree || size > (size_t(1) << 20)) return 0;
  PlayState::isSM = false;
  PlayState::sm.reset();
  PlayState::pathToSm.clear();
  game::SongData song = readChart(fuzz::text(data, size));
  if (song) {
    auto harness = std::make_unique<pxe::test::GameHarness>();
    pxe::PxG::save->bind("fuzz", "play-chart");
    game::PlayerSettings::init();
    game::BrelEngineData::initSave();
    game::KeyBinds::gamepad = false;
    pxe::PxG::save->data.set("botplay", true);
    pxe::PxG::save->data.set("missSounds", false);
    game::Paths::setCurrentLevel("week1");
    // A song of no folder: no music (it plays on the game's clock) and no
    // offset file written into the tree.
    song.set("song", "fuzz-song");
    PlayState::SONG = game::Song::conversionChecks(song);
    PlayState::storyDifficulty = 2;
    auto screen = std::make_shared<PlayState>();
    pxe::PxG::switchState(screen);
    harness->frame(1);
    // Ten seconds of frames past the longest countdown.
    constexpr int kFrameMs = 50;
    const double countdownMs = 5 * 60000 / game::chartlimits::kTempo.low;
    for (int ms = 0; ms < countdownMs + 10000 && pxe::PxG::state() == screen; ms += kFrameMs) {
      kit::Audio::advanceTime(kFrameMs);
      kit::runMainThreadTasks();
      harness->frame(kFrameMs);
      // The countdown of a song that reached its screen always ends.
      if (ms > countdownMs + 1000 && pxe::PxG::state() == screen && screen->startedCountdown && !screen->songStarted)
        std::abort();
    }
    screen.reset();
    harness.reset();
    kit::runMainThreadTasks();
    game::PlayerSettings::reset();
    kit::SharedObject::closeAll();
  }
  // What a song leaves in the play screen's statics goes with it.
  game::test::resetPlayStatics();
  game::TimingStruct::clearTimings();
  return 0;
}
