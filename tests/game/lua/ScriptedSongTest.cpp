/*
 * Plays songs on the real play screen and checks what a Lua modchart sees and changes on the way.
 * The longer test puts its own script and picture into the scratch root before open(), because the
 * script is loaded there. That script records its hook calls in globals, and the test reads them
 * back at chosen song positions, next to the objects the script moved. The checks build on that
 * order, from the countdown to a following song without a script.
 */
#include <gtest/gtest.h>

#include <stb_image_write.h>

#include <filesystem>
#include <fstream>

#include "ScriptedSongFixture.h"
#include "game/chart/ChartFixture.h"
#include "game/chart/Song.h"
#include "game/chart/TimingStruct.h"
#include "game/lua/ModchartState.h"
#include "game/play/PlayFixture.h"
#include "game/play/Character.h"
#include "game/play/PlayState.h"
#include "game/play/StaticArrow.h"
#include "pxe/PxSprite.h"
#include "pxe/text/PxText.h"
#include "pxe/ui/PxBar.h"
#include "game/play/WiggleEffect.h"
#include "game/settings/BrelEngineData.h"
#include "game/settings/KeyBinds.h"
#include "game/settings/PlayerSettings.h"
#include "platform/app/Application.h"
#include "platform/app/Window.h"
#include "platform/assets/AssetLibraries.h"
#include "platform/audio/Audio.h"
#include "platform/core/MainThread.h"
#include "platform/gfx/ShaderFilter.h"
#include "platform/input/InputEvent.h"
#include "pxe/PxCamera.h"
#include "pxe/PxG.h"
#include "pxe/PxState.h"
#include "pxe/input/keyboard/PxKey.h"

namespace game::test {
namespace {

using ScriptedSongTest = ScriptedSongFixture;

// A script that answers every hook and touches every kind of object, in
// the scripted song of the generated tree.
const char* const kScript = R"(
calls = {}
local function count(name) calls[name] = (calls[name] or 0) + 1 end
function start(song)
  count("start")
  startArgs = song .. ":" .. type(dad) .. ":" .. type(receptor_4)
end
function songStart(...)
  count("songStart")
  songStartArgs = select("#", ...) .. ":" .. tostring((...))
end
function update(elapsed)
  count("update")
  lastElapsed, lastSongPos, lastCurBeat = elapsed, songPos, curBeat
  if calls.update == 1 then
    firstDadX = dad.x
    dad.x = dad.x + 10
    gf.alpha = 0.5
    boyfriend:tweenAngle(20, 0.5)
    receptor_4:tweenPos(300, 50, 0.5)
    camGame.x = 3
    local w = createWiggle(10, 0.02, 1)
    setNoteWiggle(w)
    setSustainWiggle(w)
    makeSprite("logo", "logo", true)
    logo.alpha = 0.75
    Window.x = 100
    Window:tweenPos(0, 0, 0.5)
    Game.health = 1.5
    cameraAngle = 5
    camHudAngle = 3
    showOnlyStrums = true
  end
end
function stepHit(step)
  count("stepHit")
  if step ~= curStep then stepMismatch = true end
  lastStep = step
end
function beatHit(beat)
  count("beatHit")
  lastBeat = beat
end
function playerOneTurn(...) count("playerOneTurn") turnArgs = select("#", ...) end
function playerTwoTurn() count("playerTwoTurn") end
local function lane(kind, l, pos)
  count(kind)
  if type(l) ~= "number" or l < 0 or l > 3 or type(pos) ~= "number" then badArgs = kind end
end
function playerOneSing(l, pos) lane("playerOneSing", l, pos) end
function playerTwoSing(l, pos) lane("playerTwoSing", l, pos) end
function playerOneMiss(l, pos) lane("playerOneMiss", l, pos) missLane = l end
function keyPressed(k) count("keyPressed") pressed = (pressed or "") .. k end
function keyReleased(k) count("keyReleased") released = (released or "") .. k end
)";

TEST_F(ScriptedSongTest, TheTreesScriptedSongRunsItsScript) {
  auto screen = open("tovel");
  ASSERT_TRUE(screen->executeModchart);
  ASSERT_TRUE(PlayState::luaModchart);
  runTo(screen, Conductor::stepCrochet * 20);
  // Its script makes a sprite at step 16.
  EXPECT_TRUE(ModchartState::luaSprites.count("placeholderSprite"));
}

TEST_F(ScriptedSongTest, EveryHookRunsThroughASongAndTheScriptLeavesWithIt) {
  const auto folder = root.path / "assets/data/tovel";
  // The temporary stream closes at the end of this statement, so the whole script is on disk
  // before open() reads it.
  std::ofstream(folder / "modchart.lua") << kScript;
  std::vector<uint8_t> rgba(16 * 16 * 4, 255);
  ASSERT_NE(stbi_write_png((folder / "logo.png").string().c_str(), 16, 16, 4, rgba.data(), 16 * 4), 0);

  auto screen = open("tovel");
  ASSERT_TRUE(PlayState::luaModchart);
  // A second owner keeps the state alive after the screen has dropped it, so the last check can
  // still ask it for a variable.
  const std::shared_ptr<ModchartState> host = PlayState::luaModchart;
  // start has already run inside open(): at that time the global dad is still nil, while
  // receptor_4 is a table.
  EXPECT_EQ(var("startArgs").asString(), "tovel:nil:table");
  EXPECT_EQ(calls("update"), 0);

  // Through the countdown into the song: no update before the music starts.
  runTo(screen, 0);
  // select("#") counts a nil argument too, so 1:nil means the hook got one argument, a nil; a call
  // without arguments would give 0:nil.
  EXPECT_EQ(var("songStartArgs").asString(), "1:nil");
  const double updatesAtStart = calls("update");
  runTo(screen, 600);
  // The script changes things in its first update only, so by 600 ms its half-second tweens have
  // finished and their end values can be compared exactly. dad.x was 100 when the script read it,
  // and adding 10 once gives 110.
  EXPECT_EQ(var("firstDadX").asFloat(), 100);
  EXPECT_EQ(PlayState::dad->x(), 110);
  EXPECT_EQ(PlayState::gf->alpha(), 0.5);
  EXPECT_EQ(screen->health, 1.5);
  ASSERT_TRUE(ModchartState::luaSprites.count("logo"));
  EXPECT_EQ(ModchartState::luaSprites["logo"]->alpha(), 0.75);
  EXPECT_EQ(PlayState::boyfriend->angle(), 20);
  EXPECT_EQ(PlayState::strumLineNotes->at(4)->x(), 300);
  EXPECT_EQ(kit::Window::main()->x(), 0);
  EXPECT_EQ(kit::Window::main()->y(), 0);
  // Read back every frame.
  EXPECT_EQ(pxe::PxG::camera->angle(), 5);
  EXPECT_EQ(screen->camHUD->angle(), 3);
  EXPECT_EQ(screen->camNotes->angle(), 3);
  EXPECT_FALSE(screen->scoreTxt->visible());
  EXPECT_FALSE(screen->healthBar->visible());
  // The frame hands the script the position it starts from.
  const double before = Conductor::songPosition;
  tick(20);
  EXPECT_EQ(var("lastSongPos").asFloat(), before);
  EXPECT_DOUBLE_EQ(var("lastElapsed").asFloat(), 0.02);
  EXPECT_GT(calls("update"), updatesAtStart);
  ASSERT_EQ(host->luaWiggles.size(), 1u);
  auto filter = std::dynamic_pointer_cast<kit::ShaderFilter>(
      screen->camNotes->flashSprite->filters.empty() ? nullptr : screen->camNotes->flashSprite->filters[0]);
  ASSERT_TRUE(filter);
  // The filter must hold the same shader object as the wiggle, or the wiggle's uTime would not
  // reach the screen. About 0.6 s of song have run by now, hence the bound of 0.5.
  EXPECT_EQ(filter->shader, host->luaWiggles["1"]->shader);
  EXPECT_GT(host->luaWiggles["1"]->shader->uTime->value.at(0), 0.5);

  // A lane pressed with no note near it: heard as a key, judged a miss.
  PlayStateChangeables::botPlay = false;
  key(kit::KeyboardEvent::KEY_DOWN, pxe::PxKey::LEFT);
  tick(20);
  // Each key hook on its own edge: the release is not heard before it comes.
  EXPECT_EQ(var("pressed").asString(), "left");
  EXPECT_TRUE(var("released").isNull()) << var("released").asString();
  key(kit::KeyboardEvent::KEY_UP, pxe::PxKey::LEFT);
  tick(20);
  // The bot takes over again for the rest of the song: missed notes could end the play, and
  // runTo() gives up at zero health.
  PlayStateChangeables::botPlay = true;
  // The script appends each key name to the string, so a hook called twice for one press would
  // read leftleft.
  EXPECT_EQ(var("pressed").asString(), "left");
  EXPECT_EQ(var("released").asString(), "left");
  EXPECT_EQ(calls("playerOneMiss"), 1);
  EXPECT_EQ(var("missLane").asFloat(), 0);

  runTo(screen, 8000);
  EXPECT_GT(calls("playerOneSing"), 0);
  EXPECT_GT(calls("playerTwoSing"), 0);
  EXPECT_GT(calls("playerOneTurn"), 0);
  EXPECT_GT(calls("playerTwoTurn"), 0);
  EXPECT_EQ(var("turnArgs").asFloat(), 0);
  EXPECT_TRUE(var("badArgs").isNull()) << var("badArgs").asString();
  EXPECT_TRUE(var("stepMismatch").isNull());
  EXPECT_EQ(var("lastStep").asFloat(), screen->curStep);
  EXPECT_EQ(var("lastBeat").asFloat(), screen->curBeat);
  // Every step once, in order, each fourth one a beat.
  EXPECT_EQ(calls("stepHit"), screen->curStep);
  EXPECT_EQ(calls("beatHit"), std::floor(screen->curStep / 4));
  EXPECT_EQ(host->lastError(), "");

  // The song plays to its end (in longer frames: what is checked per frame
  // is checked above); the script goes with the screen.
  runTo(screen, 1e9, 50);
  // The target of 1e9 lies far past the song, so runTo() came back because the song ended or
  // because it gave up; this tells which.
  ASSERT_TRUE(ended());
  harness->game->step();
  EXPECT_EQ(PlayState::luaModchart, nullptr);
  EXPECT_EQ(ModchartState::lua, nullptr);
  screen.reset();

  // A plain song next calls no hook of the last one.
  auto plain = open("quarryclash");
  EXPECT_FALSE(plain->executeModchart);
  EXPECT_EQ(PlayState::luaModchart, nullptr);
  runTo(plain, 2000);
  EXPECT_EQ(ModchartState::lua, nullptr);
  // calls was a table while the song ran; null now shows that the script's globals are gone
  // although host still holds the state.
  EXPECT_TRUE(host->getVar("calls", "").isNull());
}

}  // namespace
}  // namespace game::test
