#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "game/chart/ChartFixture.h"
#include "LongOperation.h"
#include "game/lua/LuaCharacter.h"
#include "game/lua/LuaClass.h"
#include "game/lua/LuaSprite.h"
#include "game/lua/ModchartState.h"
#include "game/lua/ScriptBudget.h"
#include "game/play/Character.h"
#include "game/play/Note.h"
#include "game/play/PlayFixture.h"
#include "game/play/PlayState.h"
#include "game/play/StaticArrow.h"
#include "game/settings/SaveSlotData.h"
#include "platform/app/Alert.h"
#include "platform/assets/Assets.h"
#include "pxe/PxCamera.h"
#include "pxe/PxG.h"
#include "pxe/PxSprite.h"
#include "pxe/tweens/PxTween.h"
#include "pxe/tweens/PxTweenManager.h"

namespace game::test {

// The last song's script objects and statics back at their start.
inline void resetScriptStatics() {
  if (PlayState::luaModchart) PlayState::luaModchart->die();
  PlayState::luaModchart = nullptr;
  PlayState::strumLineNotes = PlayState::playerStrums = PlayState::cpuStrums = nullptr;
  PlayState::gf = nullptr;
  PlayState::boyfriend = nullptr;
  PlayState::Stage = nullptr;
  PlayState::isSM = false;
  PlayState::storyDifficulty = 2;
}

// A play screen made by hand, never created: six cameras, eight receptors
// in a row, a note group, three characters and the strum-line marker, with
// the song's data folder in a scratch asset root. The script is written
// there and run as the play screen runs it: the host, then "start", then the
// cameras and characters.
class ScriptTest : public PlayTest {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    savedLimits_ = ScriptBudget::limits;
    resetScriptStatics();
    previousAlert_ = kit::setAlertHandler(
        [this](const std::string& title, const std::string& message) { alerts.push_back({title, message}); });
    kit::Assets::setRoot(root.path);
    std::filesystem::create_directories(songFolder());
    PlayState::SONG = SongData(kit::Value(kit::ValueMap{{"song", "Test Song"}, {"speed", 2.5}}));
    screen = makeScreen();
  }
  void TearDown() override {
    resetScriptStatics();
    // A script abandoned on a slow build ends before the next test's.
    waitForAbandonedScripts();
    ScriptBudget::limits = savedLimits_;
    kit::setAlertHandler(previousAlert_);
    screen.reset();
    PlayTest::TearDown();
  }

  // Scripts opened from now on have all the time they want: for tests of
  // what the script's calls do, not of how long they may take (a picture
  // decoded in a sanitizer build takes many times its time in a release).
  static void unhurried() {
    auto& limits = ScriptBudget::limits;
    limits.callSeconds = limits.frameSeconds = limits.stallSeconds = 60;
    limits.windowShare = 1000;
  }

  static std::shared_ptr<PlayState> makeScreen() {
    auto s = std::make_shared<PlayState>();
    PlayState::instance = s;
    for (auto* camera : {&s->camGame, &s->camChains, &s->camHUD, &s->camHUD2, &s->camSustains, &s->camNotes})
      *camera = std::make_shared<pxe::PxCamera>();
    PlayState::strumLineNotes = std::make_shared<StrumGroup>();
    PlayState::cpuStrums = std::make_shared<StrumGroup>();
    PlayState::playerStrums = std::make_shared<StrumGroup>();
    for (int i = 0; i < 8; ++i) {
      auto receptor = std::make_shared<StaticArrow>(100 + 112 * i, 50);
      receptor->localAngle = 5;
      PlayState::strumLineNotes->add(receptor);
      (i < 4 ? PlayState::cpuStrums : PlayState::playerStrums)->add(receptor);
    }
    s->add(PlayState::strumLineNotes);
    s->notes = std::make_shared<NoteGroup>();
    s->add(s->notes);
    s->strumLine = std::make_shared<pxe::PxSprite>(0, 50);
    PlayState::gf = std::make_shared<Character>(400, 130, "gf");
    PlayState::dad = std::make_shared<Character>(100, 100, "dad");
    PlayState::boyfriend = std::make_shared<Boyfriend>(770, 450, "bf");
    for (const auto& c : {std::shared_ptr<pxe::PxBasic>(PlayState::gf), std::shared_ptr<pxe::PxBasic>(PlayState::dad),
                          std::shared_ptr<pxe::PxBasic>(PlayState::boyfriend)})
      s->add(c);
    return s;
  }

  std::filesystem::path songFolder() const { return root.path / "assets/data/test-song"; }

  void writeFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }

  // The script plus a hook `run(code)` that runs a chunk of Lua inside a
  // hook, as the play screen's calls do.
  std::shared_ptr<ModchartState> start(const std::string& script = "") {
    writeFile(songFolder() / "modchart.lua",
              script + "\nfunction run(code) local f, e = loadstring(code) if not f then error(e, 0) end f() end\n");
    host = ModchartState::createModchartState(false);
    PlayState::luaModchart = host;
    host->executeState("start", {kit::Value("test-song")});
    host->registerScreenObjects(*screen);
    return host;
  }

  // Runs `code` in a hook, in a frame of its own: the error text without Lua's place prefix
  // ([string "..."]:1:), empty when it ran through.
  std::string run(const std::string& code) {
    // Each chunk is a frame of its own, with the frame's time.
    host->endFrame();
    kit::Value status = host->callLua("run", {kit::Value(code)});
    if (status.asInt(-1) == 0) return {};
    std::string error = host->lastError();
    const std::string place = "[string \"";
    if (error.rfind(place, 0) == 0) {
      const size_t end = error.find("\"]:");
      const size_t colon = end == std::string::npos ? end : error.find(": ", end + 3);
      if (colon != std::string::npos) error = error.substr(colon + 2);
    }
    return error;
  }
  // The global `name` after running `code`.
  kit::Value eval(const std::string& expression) {
    EXPECT_EQ(run("result = " + expression), "") << expression;
    return host->getVar("result", "");
  }

  static void advanceTweens(double seconds, double step = 1.0 / 120) {
    for (double t = 0; t < seconds - 1e-9; t += step) pxe::PxTween::globalManager->update(step);
  }

  std::shared_ptr<StaticArrow> receptor(int i) const { return PlayState::strumLineNotes->at(i); }

  struct Alert {
    std::string title, message;
  };
  std::vector<Alert> alerts;
  ScratchFolder root;
  std::shared_ptr<PlayState> screen;
  std::shared_ptr<ModchartState> host;

 private:
  kit::AlertHandler previousAlert_;
  ScriptLimits savedLimits_;
};

}  // namespace game::test
