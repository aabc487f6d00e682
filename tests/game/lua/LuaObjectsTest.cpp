/*
 * Runs small Lua snippets against the objects a script sees (game, window, characters, cameras,
 * receptors, sprites, wiggles, notes) and checks both the error text and the C++ state behind
 * them. The order is the same throughout: prepare statics, limits or files the script state must
 * find, call start(), then use run() for statements and eval() for expressions. run() gives an
 * empty string on success and the error message otherwise. Tweens move only when advanceTweens()
 * is called, so expected positions follow from the seconds passed to it. State is shared through
 * the static members of PlayState and ModchartState and the fixture's screen and host, so the
 * steps within a test build on each other.
 */
#include <gtest/gtest.h>

#include <stb_image_write.h>

#include <functional>
#include <string>
#include <vector>

#include "ScriptFixture.h"
#include "game/lua/LuaNote.h"
#include "game/lua/LuaReceptor.h"
#include "game/play/Stage.h"
#include "game/play/WiggleEffect.h"
#include "platform/app/Application.h"
#include "platform/app/Window.h"
#include "platform/gfx/BitmapData.h"
#include "platform/gfx/ShaderFilter.h"

namespace game::test {
namespace {

using LuaObjectsTest = ScriptTest;

// A picture file of the song's folder, every pixel opaque red.
void writePicture(const std::filesystem::path& file, int width, int height) {
  // Widening the first factor makes the whole product a size_t. The vector starts zeroed, so green
  // and blue need no writing.
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
  for (size_t i = 0; i < rgba.size(); i += 4) rgba[i] = rgba[i + 3] = 255;
  // The last argument is the row stride in bytes. A failed ASSERT returns from this helper only;
  // the calling test is marked failed but runs on.
  ASSERT_NE(stbi_write_png(file.string().c_str(), width, height, 4, rgba.data(), width * 4), 0);
}

TEST_F(LuaObjectsTest, MetatablesAreLockedAndUnknownNamesAreInert) {
  start();
  lua_State* L = ModchartState::lua;
  // Registering an object must leave the Lua stack as it found it, since values left behind would
  // pile up with each object made.
  const int before = lua_gettop(L);
  auto extra = std::make_shared<LuaSprite>(nullptr, "extra");
  host->registerObject(extra);
  EXPECT_EQ(lua_gettop(L), before);

  struct Case {
    const char* lua;
    const char* error;  // empty: runs through
  };
  const Case cases[] = {
      {"assert(getmetatable(Game) == 'This metatable is locked.')", ""},
      {"setmetatable(Game, {})", "cannot change a protected metatable"},
      {"Game.nothing = 5 assert(Game.nothing == nil and rawget(Game, 'nothing') == nil)", ""},
      {"assert(Game[true] == nil and Game[{}] == nil)", ""},
      {"Game[{}] = 1 Game[true] = 2", ""},
      // Properties read correctly from inside a coroutine.
      {"assert(coroutine.wrap(function() return receptor_2.x end)() == 324)", ""},
      {"assert(receptor_1.id == 'receptor_1' and type(Game.changeStage) == 'function')", ""},
  };
  // The whole message is compared. A false Lua assert also comes back as an error text, so it
  // fails a row that expects an empty one.
  for (const auto& c : cases) EXPECT_EQ(run(c.lua), c.error) << c.lua;
}

TEST_F(LuaObjectsTest, TheGameObjectReadsAndWritesThePlayScreen) {
  // Set before start(), so the first two reads show that the script sees the screen's existing
  // values rather than defaults.
  screen->health = 1.5;
  screen->accuracy = 87.5;
  start();
  EXPECT_EQ(eval("Game.health").asFloat(), 1.5);
  EXPECT_EQ(eval("Game.accuracy").asFloat(), 87.5);
  // The rows are cumulative: health and accuracy are the values after this row and all before it,
  // so their order matters. Health turns a non-numeric string into 0 and reads '0.25' as a number,
  // while accuracy refuses even the numeric string '60' and keeps its 50.
  struct Case {
    const char* lua;
    const char* error;
    double health, accuracy;
  };
  const Case cases[] = {
      {"Game.health = 3", "", 3, 87.5},
      {"Game.health = 'abc'", "", 0, 87.5},
      {"Game.health = '0.25'", "", 0.25, 87.5},
      {"Game.accuracy = 50", "", 0.25, 50},
      {"Game.accuracy = '60'", "invalid argument #3 (number expected, got string)", 0.25, 50},
      {"Game.changeStage = 1", "changeStage is read-only.", 0.25, 50},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run(c.lua), c.error) << c.lua;
    EXPECT_EQ(screen->health, c.health) << c.lua;
    EXPECT_EQ(screen->accuracy, c.accuracy) << c.lua;
  }
}

TEST_F(LuaObjectsTest, ChangeStageSwapsOnlyTheOldStagesScenery) {
  // The stage's scenery is put on the screen by hand, so that changeStage has old members to take
  // away.
  PlayState::Stage = std::make_shared<Stage>(std::string("stage"));
  for (const auto& sprite : PlayState::Stage->toAdd) screen->add(sprite);
  // A copy, because changeStage replaces the stage. It also keeps the old sprites alive, so a new
  // sprite cannot reuse an old one's address and compare equal to it.
  auto oldScenery = PlayState::Stage->toAdd;
  ASSERT_FALSE(oldScenery.empty());
  start();
  ASSERT_EQ(run("Game:changeStage('stage')"), "");
  ASSERT_NE(PlayState::Stage->toAdd.front(), oldScenery.front());
  for (const auto& sprite : oldScenery) EXPECT_EQ(screen->members->end(), std::find(screen->members->begin(), screen->members->end(), sprite));
  // The new scenery comes after the characters.
  auto at = [&](const std::shared_ptr<pxe::PxBasic>& m) {
    // A position in the member list, which is also the drawing order: a higher index is drawn
    // later, in front.
    return std::find(screen->members->begin(), screen->members->end(), m) - screen->members->begin();
  };
  EXPECT_GT(at(PlayState::Stage->toAdd.front()), at(PlayState::boyfriend));
  // rfind with position 0 can match only at the very start, so this is a "starts with" test; the
  // rest of the message is left open.
  EXPECT_EQ(run("Game:changeStage()").rfind("bad argument #1 to 'changeStage'", 0), 0u) << host->lastError();
}

TEST_F(LuaObjectsTest, TheWindowMovesResizesAndSlides) {
  // The Lua window object works on the application's main window, so the application has to be up
  // before the script touches it.
  ASSERT_TRUE(kit::Application::init({.title = "script window", .width = 640, .height = 360, .hidden = true,
                                      .forceSoftware = true}));
  start();
  EXPECT_EQ(eval("Window.width").asFloat(), 640);
  EXPECT_EQ(eval("Window.height").asFloat(), 360);
  // The fraction is dropped, not rounded: 100.7 becomes 100, where rounding would give 101.
  ASSERT_EQ(run("Window.x = 100.7 Window.y = 40 Window.width = 800"), "");
  EXPECT_EQ(kit::Window::main()->x(), 100);
  EXPECT_EQ(kit::Window::main()->y(), 40);
  EXPECT_EQ(eval("Window.width").asFloat(), 800);
  // Numbers that are not finite, or a window of absurd size, are refused.
  EXPECT_EQ(run("Window.x = 0/0"), "x must be a finite number within 1000000000 either way, not NaN");
  EXPECT_EQ(run("Window.width = 1e6"), "width takes numbers from 1 to 16384");
  EXPECT_EQ(run("Window:tweenPos(1/0, 0, 1)"), "a tween's x must be a finite number within 1000000000 either way, not Infinity");
  // The refused writes above must leave the earlier position and width untouched.
  EXPECT_EQ(kit::Window::main()->x(), 100);
  EXPECT_EQ(eval("Window.width").asFloat(), 800);
  EXPECT_EQ(run("Window.x = 'left'"), "invalid argument #3 (number expected, got string)");
  EXPECT_EQ(run("Window.tweenPos = 1"), "tweenPos is read-only.");

  // Halfway through the two seconds the window should have gone from (200, 100) to (100, 50). The
  // tolerance of 1 allows for window positions being whole pixels.
  ASSERT_EQ(run("Window.x = 200 Window.y = 100 Window:tweenPos(0, 0, 2)"), "");
  advanceTweens(1);
  EXPECT_NEAR(kit::Window::main()->x(), 100, 1);
  EXPECT_NEAR(kit::Window::main()->y(), 50, 1);
  // This makes 2.01 seconds in total, just past the end, so the final position can be compared
  // exactly.
  advanceTweens(1.01);
  EXPECT_EQ(kit::Window::main()->x(), 0);
  EXPECT_EQ(kit::Window::main()->y(), 0);
  kit::Application::shutdown();
}

TEST_F(LuaObjectsTest, CharacterPropertiesAndTheirRefusals) {
  start();
  struct Case {
    const char* lua;
    const char* error;
  };
  // A dot call passes no self. In dad.tweenPos(100, 200, 2) the 100 takes the object's place, the
  // others move up by one, and the fourth argument is missing. dad.tweenAlpha(1, 2, 3) does have
  // its three arguments, so it gets further and fails only when something is indexed.
  const Case cases[] = {
      {"gf.alpha = 0.5", ""},
      {"gf.alpha = '0.5'", "invalid argument #3 (number expected, got string)"},
      {"dad.playAnim = 1", "playAnim is read-only."},
      {"dad.notAProperty = 1", ""},
      {"dad.id = 1", "Invalid field:id"},
      {"boyfriend.angle = 30", ""},
      {"dad.x = 12 dad.y = 34", ""},
      {"dad.tweenPos(100, 200, 2)", "bad argument #4"},
      // Lua's own error from deep inside the operation, past C++ frames.
      {"dad.tweenAlpha(1, 2, 3)", "attempt to index"},
      {"assert(dad.id == 'dad' and boyfriend.x == 770 and gf.alpha == 0.5 and boyfriend.angle == 30)", ""},
  };
  // Only the start of each message is compared, since the table gives just the opening words of
  // some. The accepted writes are confirmed on the C++ objects below.
  for (const auto& c : cases) EXPECT_EQ(run(c.lua).rfind(c.error, 0), 0u) << c.lua << ": " << host->lastError();
  EXPECT_EQ(PlayState::gf->alpha(), 0.5);
  EXPECT_EQ(PlayState::boyfriend->angle(), 30);
  EXPECT_EQ(PlayState::dad->x(), 12);
  EXPECT_EQ(PlayState::dad->y(), 34);
}

TEST_F(LuaObjectsTest, TweensFromLuaMoveEachKindOfObjectLinearly) {
  start();
  // The adjacent literals join without a space, giving "tweenAngle(90, 1)camHUD:tweenZoom". Lua
  // accepts this because the closing bracket ends the statement's last token.
  ASSERT_EQ(run("dad:tweenPos(100, 200, 2) gf:tweenAlpha(0, 1) boyfriend:tweenAngle(90, 1)"
                "camHUD:tweenZoom(1.5, 1) camGame:tweenAngle(10, 1) camNotes:tweenAlpha(0.5, 1) camChains:tweenPos(40, 20, 1)"
                "receptor_4:tweenPos(300, 50, 1) receptor_0:tweenAngle(45, 1) receptor_1:tweenAlpha(0, 1)"),
            "");
  // A quarter of dad's two seconds and half of the one-second tweens. Dad's y goes from 100
  // towards 200, so 100 + 100 * 0.5 / 2 = 125; the zoom goes from 1 towards 1.5 and stands at
  // 1.25.
  advanceTweens(0.5);
  EXPECT_NEAR(PlayState::dad->x(), 100, 1e-9);  // from 100: stays
  EXPECT_NEAR(PlayState::dad->y(), 125, 1e-9);
  EXPECT_NEAR(PlayState::gf->alpha(), 0.5, 0.01);
  EXPECT_NEAR(screen->camHUD->zoom(), 1.25, 0.01);
  // At 1.01 seconds the one-second tweens have ended and hold their exact targets, while dad's is
  // still under way and is checked after the last advance.
  advanceTweens(0.51);
  EXPECT_EQ(PlayState::gf->alpha(), 0);
  EXPECT_EQ(PlayState::boyfriend->angle(), 90);
  EXPECT_EQ(screen->camHUD->zoom(), 1.5);
  EXPECT_EQ(screen->camGame->angle(), 10);
  EXPECT_EQ(eval("camGame.angle").asFloat(), 10);
  EXPECT_EQ(screen->camNotes->alpha(), 0.5);
  EXPECT_EQ(screen->camChains->x(), 40);
  EXPECT_EQ(screen->camChains->y(), 20);
  EXPECT_EQ(receptor(4)->x(), 300);
  EXPECT_EQ(receptor(4)->y(), 50);
  // A receptor's angle tween ends up in modAngle, the script's share of the turn, and not directly
  // in angle().
  EXPECT_EQ(receptor(0)->modAngle, 45);
  EXPECT_EQ(receptor(1)->alpha(), 0);
  // The receptor's start stays its default.
  EXPECT_EQ(eval("receptor_4.defaultX").asFloat(), 548);
  advanceTweens(1);
  EXPECT_EQ(PlayState::dad->y(), 200);
}

TEST_F(LuaObjectsTest, CamerasBoundTheirValuesAsTheirSettersDo) {
  start();
  // Two values are out of range on purpose: the alpha of 2 is held at 1, and the zoom tween ends
  // on 0, which the camera takes as its default zoom.
  ASSERT_EQ(run("camHUD.alpha = 2 camHUD.angle = 15 camHUD.x = 7 camHUD:tweenZoom(0, 0.5)"), "");
  advanceTweens(0.6);
  EXPECT_EQ(screen->camHUD->alpha(), 1);
  EXPECT_EQ(eval("camHUD.angle").asFloat(), 15);
  EXPECT_EQ(screen->camHUD->x(), 7);
  EXPECT_EQ(screen->camHUD->zoom(), pxe::PxCamera::defaultZoom);
  EXPECT_EQ(run("camHUD.tweenZoom = 1"), "tweenZoom is read-only.");
}

TEST_F(LuaObjectsTest, ReceptorsMarkThemselvesMovedByNumbersButNotByTheirAngle) {
  start();
  struct Case {
    const char* lua;
    const char* error;
  };
  const Case cases[] = {
      {"receptor_0.angle = 45", ""},
      {"receptor_1.x = 100", ""},
      {"receptor_2.defaultY = 1", ""},
      {"receptor_3.defaultX = 1", "Invalid field:defaultX"},
      {"receptor_5.alpha = 'x'", "invalid argument #3 (number expected, got string)"},
  };
  for (const auto& c : cases) EXPECT_EQ(run(c.lua), c.error) << c.lua;
  EXPECT_EQ(receptor(0)->modAngle, 45);
  // An angle write goes to modAngle and does not mark the receptor, unlike the writes to x,
  // defaultX and alpha checked below.
  EXPECT_FALSE(receptor(0)->modifiedByLua);
  EXPECT_EQ(eval("receptor_0.angle").asFloat(), 0);  // shown from its next update on
  // No time needs to pass for the angle to be worked out again: the 45 from the script plus the
  // receptor's own 5 gives 50.
  receptor(0)->update(0);
  EXPECT_EQ(receptor(0)->angle(), 50);  // with its own local turn
  EXPECT_TRUE(receptor(1)->modifiedByLua);
  EXPECT_EQ(receptor(1)->x(), 100);
  // The write of 1 to defaultY raised no error but had no effect; the default is still 50. Writing
  // defaultX, by contrast, is an error.
  EXPECT_EQ(eval("receptor_2.defaultY").asFloat(), 50);
  EXPECT_TRUE(receptor(3)->modifiedByLua);  // set before the write failed
  EXPECT_TRUE(receptor(5)->modifiedByLua);  // a refused write still marks it
}

TEST_F(LuaObjectsTest, AReceptorTweenFindsItsReceptorByTheIndexInItsName) {
  start();
  for (const char* name : {"receptor_9", "receptor_x"}) {
    // The object is made with no receptor behind it, so a tween can only find its target through
    // the number in the name.
    auto odd = std::make_shared<LuaReceptor>(nullptr, name);
    host->registerObject(odd);
  }
  PlayState::strumLineNotes->remove(receptor(0), true);
  EXPECT_EQ(run("receptor_9:tweenAlpha(0, 1)"), "Failure to tween (couldn't find receptor 9)");
  // No number in the name reads as member 0; the text shows none was read.
  EXPECT_EQ(run("receptor_x:tweenAlpha(0, 1)"), "");
  // In a colon call Lua leaves self out of the numbering, so the duration, third on the stack, is
  // reported as argument 2.
  EXPECT_EQ(run("receptor_7:tweenAlpha(0, 'soon')").rfind("bad argument #2", 0), 0u) << host->lastError();
}

TEST_F(LuaObjectsTest, ChangeCharacterReplacesTheCharacterAskedFor) {
  start();
  // Both pointers are kept from before the change: the old player must stay alive to be read
  // later, and the opponent must prove to be untouched.
  auto oldPlayer = PlayState::boyfriend;
  auto opponent = PlayState::dad;
  // Kept as an index rather than an iterator, so it can be used again after the list's entry has
  // been replaced.
  auto slot = std::find(screen->members->begin(), screen->members->end(), oldPlayer) - screen->members->begin();
  ASSERT_EQ(run("boyfriend:changeCharacter('bf', 700, 400)"), "");
  ASSERT_NE(PlayState::boyfriend, oldPlayer);
  EXPECT_EQ(PlayState::dad, opponent);
  EXPECT_EQ((*screen->members)[slot], PlayState::boyfriend);  // drawn where the old one was
  EXPECT_EQ(PlayState::boyfriend->x(), 700);
  // Values still read the character the object was made for; operations
  // act on the new one.
  oldPlayer->set_x(1);
  EXPECT_EQ(eval("boyfriend.x").asFloat(), 1);
  // Reading and writing part ways after a change of character: boyfriend.x above came from the old
  // object, while this y and the alpha tween land on the new one. The old player's alpha therefore
  // stays 1.
  ASSERT_EQ(run("boyfriend.y = 5 boyfriend:tweenAlpha(0.25, 0.1)"), "");
  advanceTweens(0.2);
  EXPECT_EQ(PlayState::boyfriend->y(), 5);
  EXPECT_EQ(PlayState::boyfriend->alpha(), 0.25);
  EXPECT_EQ(oldPlayer->alpha(), 1);
  ASSERT_EQ(run("gf:changeCharacter('gf', 1, 2)"), "");
  EXPECT_EQ(PlayState::dad, opponent);
  EXPECT_EQ(PlayState::gf->y(), 2);
}

TEST_F(LuaObjectsTest, CharactersPlayNamedAnimations) {
  SKIP_WITHOUT_GENERATED_TREE();
  // The scene is set up by hand here because the asset root has to change between steps: the
  // scratch folder while the song folder is created, the generated tree while dad loads his
  // frames, and the scratch folder again before start().
  resetScriptStatics();
  screen = makeScreen();
  kit::Assets::setRoot(root.path);
  std::filesystem::create_directories(songFolder());
  kit::Assets::setRoot(*generatedTree());
  // The characters come from the generated tree, the script from the scratch folder.
  PlayState::dad = std::make_shared<Character>(100, 100, "dad");
  // Without frames the animation check below would say nothing about real characters.
  ASSERT_TRUE(PlayState::dad->frames());
  kit::Assets::setRoot(root.path);
  start();
  ASSERT_EQ(run("dad:playAnim('singUP')"), "");
  EXPECT_EQ(PlayState::dad->currentAnimation(), "singUP");
  // A character that cannot be found is no script error. Dad is still replaced, by a character
  // without frames.
  ASSERT_EQ(run("dad:changeCharacter('nobody', 0, 0) gf:playAnim('sad')"), "");
  EXPECT_FALSE(PlayState::dad->frames());
}

TEST_F(LuaObjectsTest, SpritesAreMadeFromPictureFilesScaledToTheGameArea) {
  unhurried();
  start();
  struct Case {
    int width, height;
    int spriteWidth, spriteHeight;
  };
  // Large pictures shrink to fit 1280 by 720 with their proportions kept, and small ones are not
  // enlarged. 2560x1440 is halved; 640x2000 is scaled by 720 / 2000 = 0.36, and 230.4 becomes 230.
  // For 1x2000 the width would come to 0.36 and is held at 1.
  const Case cases[] = {{2560, 1440, 1280, 720}, {640, 2000, 230, 720}, {100, 50, 100, 50}, {1, 2000, 1, 720}};
  int n = 0;
  for (const auto& c : cases) {
    const std::string name = "pic" + std::to_string(n++);
    writePicture(songFolder() / (name + ".png"), c.width, c.height);
    ASSERT_EQ(run("made = makeSprite('" + name + "', '" + name + "', false)"), "") << name;
    EXPECT_EQ(host->getVar("made", "").asString(), name);
    auto sprite = ModchartState::luaSprites[name];
    ASSERT_TRUE(sprite) << name;
    EXPECT_EQ(sprite->pixels()->width(), c.spriteWidth) << name;
    EXPECT_EQ(sprite->pixels()->height(), c.spriteHeight) << name;
    // Alpha is the top byte, then red, so this is the opaque red of writePicture. The
    // one-pixel-wide result is left out of the colour check.
    if (c.spriteWidth > 1) { EXPECT_EQ(sprite->pixels()->getPixel32(0, 0), 0xFFFF0000u) << name; }
    // With false as the last argument the sprite goes to the end of the members, in front of
    // everything.
    EXPECT_EQ(screen->members->back(), sprite);
  }
  // A failed makeSprite must also leave no global behind, which the type check on m confirms.
  EXPECT_EQ(run("makeSprite('missing', 'm', false)").rfind("makeSprite: cannot read the picture", 0), 0u);
  EXPECT_EQ(eval("type(m)").asString(), "nil");
  // Outside the asset root nothing is read.
  EXPECT_NE(run("makeSprite('../../../../../../etc/passwd', 'p', false)"), "");
}

// What a script makes the game build: each kind is taken up to its limit
// and refused one past it, the script running on.
TEST_F(LuaObjectsTest, EachObjectLimitTakesItsLastOneAndRefusesTheNext) {
  unhurried();
  // The sizes are chosen for the limits below: 4, 16, 64 and 65 pixels.
  writePicture(songFolder() / "p.png", 2, 2);
  writePicture(songFolder() / "q.png", 4, 4);
  writePicture(songFolder() / "eight.png", 8, 8);
  writePicture(songFolder() / "wide.png", 65, 1);
  // The longest name allowed has a real file, so the case at the limit loads a picture instead of
  // failing for another reason.
  writePicture(songFolder() / (std::string(200, 'f') + ".png"), 2, 2);
  struct Case {
    const char* what;
    std::function<void(ScriptLimits&)> lower;  // a limit small enough to reach
    std::string atTheLimit, onePast, refusal;
  };
  // A null lower means the usual limit is small enough to reach. The lowered ones are met exactly:
  // three 4x4 sprites fill 3 * 16 = 48 pixels, and the 8x8 picture has just the 64 allowed, while
  // 65x1 has one too many.
  const std::vector<Case> cases = {
      {"sprites", nullptr, "for i = 1, 128 do makeSprite('p', 's' .. i, false) end", "makeSprite('p', 'more', false)",
       "at most 128 sprites"},
      {"the sprites' pixels", [](ScriptLimits& l) { l.spritePixels = 3 * 16; },
       "for i = 1, 3 do makeSprite('q', 'q' .. i, false) end", "makeSprite('q', 'more', false)", "would take more than"},
      {"a picture's pixels, by its area", [](ScriptLimits& l) { l.picturePixels = 64; },
       "makeSprite('eight', 'e', false)", "makeSprite('wide', 'w', false)", "more than a script may load (64 pixels)"},
      {"a sprite's name", nullptr, "makeSprite('p', string.rep('n', 200), false)",
       "makeSprite('p', string.rep('n', 201), false)", "the sprite's name is 201 bytes long; at most 200"},
      {"a picture's name", nullptr, "makeSprite(string.rep('f', 200), 'f', false)",
       "makeSprite(string.rep('f', 201), 'g', false)", "the picture's name is 201 bytes long; at most 200"},
      {"wiggle effects", nullptr, "for i = 1, 32 do createWiggle(1, 1, 1) end", "createWiggle(1, 1, 1)",
       "at most 32 wiggle effects"},
      {"live tweens", nullptr, "for i = 1, 1024 do receptor_0:tweenPos(i, 50, 600) end",
       "receptor_1:tweenPos(1, 50, 600)", "at most 1024 tweens at once"},
      {"characters loaded", nullptr, "for i = 1, 32 do dad:changeCharacter('nobody', 0, 0) end",
       "dad:changeCharacter('nobody', 0, 0)", "may load at most 32 characters and stages"},
      {"a character's name", nullptr, "dad:changeCharacter(string.rep('c', 200), 0, 0)",
       "dad:changeCharacter(string.rep('c', 201), 0, 0)", "the name is 201 bytes long; at most 200"},
  };
  const ScriptLimits saved = ScriptBudget::limits;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.lower) c.lower(ScriptBudget::limits);
    // The limits are lowered before start() and put back straight after it, yet still hold for the
    // calls below: the script keeps the limits it was started with.
    start("function ok() okCalls = (okCalls or 0) + 1 end");
    ScriptBudget::limits = saved;
    EXPECT_EQ(run(c.atTheLimit), "");
    const std::string refused = run(c.onePast);
    EXPECT_NE(refused.find(c.refusal), std::string::npos) << refused;
    // A refusal is an ordinary error. The script's hook can still be called, with 0 for a call
    // that went through, and the host has not stopped it.
    EXPECT_EQ(host->callLua("ok", {}).asInt(-1), 0) << host->lastError();
    EXPECT_FALSE(host->stopped());
    host->die();
    // The tween manager is global and outlives the script. Without this, the 1024 tweens of 600
    // seconds would still be live in the cases that follow.
    pxe::PxTween::globalManager->clear();
  }
}

TEST_F(LuaObjectsTest, ASpriteDrawnBehindGoesJustBeforeTheCharacters) {
  writePicture(songFolder() / "logo.png", 8, 8);
  start();
  ASSERT_EQ(run("makeSprite('logo', 'logo', true)"), "");
  const auto& m = *screen->members;
  const size_t n = m.size();
  // Also guards the subtractions below, as n is unsigned and n - 4 would wrap round for a shorter
  // list.
  ASSERT_GE(n, 4u);
  EXPECT_EQ(m[n - 4], ModchartState::luaSprites["logo"]);
  EXPECT_EQ(m[n - 3], PlayState::gf);
  EXPECT_EQ(m[n - 2], PlayState::boyfriend);
  EXPECT_EQ(m[n - 1], PlayState::dad);
}

TEST_F(LuaObjectsTest, SpriteObjectsTweenAndDestroySafely) {
  writePicture(songFolder() / "logo.png", 8, 8);
  start();
  ASSERT_EQ(run("makeSprite('logo', 'logo', false) logo:tweenAlpha(0, 1.5) logo.x = 300"), "");
  auto sprite = ModchartState::luaSprites["logo"];
  EXPECT_EQ(sprite->x(), 300);
  // Half of the 1.5 seconds, so the alpha is halfway from 1 to 0.
  advanceTweens(0.75);
  EXPECT_NEAR(sprite->alpha(), 0.5, 0.01);
  // After destroy() the Lua object stays usable: a second destroy, reads, writes and new tweens
  // raise no error, and x still reads 300. The next advance runs past the 0.1 seconds, so the
  // tween on the removed sprite is carried to its end.
  ASSERT_EQ(run("logo:destroy() logo:destroy() seen = logo.x logo.alpha = 1 logo:tweenPos(1, 2, 0.1)"), "");
  advanceTweens(0.2);
  EXPECT_EQ(host->getVar("seen", "").asFloat(), 300);
  EXPECT_EQ(std::find(screen->members->begin(), screen->members->end(), sprite), screen->members->end());
  EXPECT_EQ(run("logo.destroy = 1"), "destroy is read-only.");
  // Two sprites of one name: the later one answers.
  ASSERT_EQ(run("makeSprite('logo', 'logo', false) logo.x = 5"), "");
  EXPECT_EQ(ModchartState::luaSprites["logo"]->x(), 5);
  EXPECT_NE(sprite->x(), 5);
}

TEST_F(LuaObjectsTest, WiggleEffectsGoOnTheNoteCameras) {
  start();
  // Effects get the ids "1" and "2" in the order they are made. The calls take an id as the
  // returned value, as a number or as a string.
  ASSERT_EQ(run("a = createWiggle(10, 0.02, 1) b = createWiggle(5, 0.01, 2) setNoteWiggle(a) setSustainWiggle(2)"
                "setWiggleTime(1, 3) setWiggleAmplitude('2', 0.5)"),
            "");
  EXPECT_EQ(host->getVar("a", "").asString(), "1");
  EXPECT_EQ(host->getVar("b", "").asString(), "2");
  ASSERT_EQ(host->luaWiggles.size(), 2u);
  auto& first = *host->luaWiggles["1"];
  EXPECT_EQ(first.waveFrequency(), 10);
  EXPECT_EQ(first.waveAmplitude(), 0.02);
  EXPECT_EQ(first.waveSpeed(), 1);
  EXPECT_EQ(host->luaWiggles["2"]->waveAmplitude(), 0.5);
  // The script set this effect's time to 3, and half a second more makes 3.5.
  host->updateWiggles(0.5);
  EXPECT_EQ(first.shader->uTime->value, std::vector<double>{3.5});

  // The filters reach the cameras' display objects when they draw.
  for (const auto& [camera, effect] : {std::pair{screen->camNotes, host->luaWiggles["1"]},
                                       std::pair{screen->camSustains, host->luaWiggles["2"]}}) {
    camera->update(0);
    camera->render();
    ASSERT_EQ(camera->flashSprite->filters.size(), 1u);
    auto filter = std::dynamic_pointer_cast<kit::ShaderFilter>(camera->flashSprite->filters[0]);
    ASSERT_TRUE(filter);
    // The filter must hold the very same shader object as the effect, so that later changes to
    // time or amplitude show on the camera.
    EXPECT_EQ(filter->shader, effect->shader);
  }
  EXPECT_EQ(run("setNoteWiggle('9')"), "No wiggle effect with the id 9");
}

TEST_F(LuaObjectsTest, StrumLineAndNoteCount) {
  start();
  for (int i = 0; i < 3; ++i) screen->notes->add(std::make_shared<Note>(i * 100.0, i));
  // Removing without the second argument leaves an empty slot in place of closing the gap, so the
  // list keeps its length of 3.
  screen->notes->remove(screen->notes->at(1));
  ASSERT_EQ(run("setStrumlineY(555) count = getNumberOfNotes('ignored')"), "");
  EXPECT_EQ(screen->strumLine->y(), 555);
  EXPECT_EQ(host->getVar("count", "").asFloat(), 3);  // empty slots count
}

TEST_F(LuaObjectsTest, NoteObjectsDescribeTheirNoteAndFindItInPlay) {
  start();
  auto head = std::make_shared<Note>(1000, 2);
  head->luaID = 10;
  head->isParent = true;
  head->mustPress = true;
  head->rawNoteData = 6;
  head->beat = 4;
  std::shared_ptr<Note> previous = head;
  // Builds a hold of three pieces with ids 11 to 13, at 1050, 1100 and 1150, in spots 0 to 2. Each
  // is chained to the one before it and has the head as its parent.
  for (int i = 0; i < 3; ++i) {
    auto piece = std::make_shared<Note>(1000 + 50 * (i + 1), 2, previous, true);
    piece->luaID = 11 + i;
    piece->parent = head;
    piece->spotInLine = i;
    head->children.push_back(piece);
    previous = piece;
  }
  screen->notes->add(head);
  host->registerObject(std::make_shared<LuaNote>(head, 10));
  // Only the head and the middle piece become Lua objects. The other two can still be named
  // through getChildren, which needs no object for them.
  host->registerObject(std::make_shared<LuaNote>(head->children[1], 12));
  // The play screen numbers its notes but publishes none.
  EXPECT_EQ(eval("type(note_0)").asString(), "nil");

  struct Case {
    const char* expression;
    kit::Value expected;
  };
  // Some answers are not what the names suggest: isSustain gives the raw note data, 6 here, and
  // getChildren counts from 0, so index 3 is past the last of three pieces and reads as nil. A
  // head has no parent and reads nil as well.
  const Case cases[] = {
      {"note_10.strumTime", 1000.0},
      {"note_10.data", 2},
      {"note_10.mustPress", true},
      {"note_10.isSustain", 6},
      {"note_10.beat", 4.0},
      {"note_10.isParent", true},
      {"note_10.getParent", kit::Value()},
      {"note_12.getParent", "note_10"},
      {"note_12.getSpotInline", 1},
      {"note_10.getChildren[0] .. note_10.getChildren[2]", "note_11note_13"},
      {"note_10.getChildren[3]", kit::Value()},
  };
  for (const auto& c : cases) {
    kit::Value v = eval(c.expression);
    EXPECT_TRUE(v == c.expected) << c.expression << " = " << v.asString();
  }
  struct Write {
    const char* lua;
    const char* error;
  };
  // The write to strumTime is accepted but ignored, as the 1000 checked below shows. Writing 0.5
  // to mustPress turns it from true to false, and angle goes to modAngle.
  const Write writes[] = {
      {"note_10.strumTime = 5000", ""},
      {"note_10.data = 1", "Invalid field:data"},
      {"note_10.isParent = 1", "isParent is read-only."},
      {"note_10.getSpotInline = 1", "spot in line is read-only."},
      {"note_10.mustPress = 0.5", ""},
      {"note_10.angle = 30", ""},
  };
  for (const auto& w : writes) EXPECT_EQ(run(w.lua), w.error) << w.lua;
  EXPECT_EQ(head->strumTime, 1000);
  EXPECT_TRUE(head->modifiedByLua);
  EXPECT_FALSE(head->mustPress);
  EXPECT_EQ(head->modAngle, 30);

  ASSERT_EQ(run("note_10:tweenAlpha(0, 0.5)"), "");
  advanceTweens(0.51);
  EXPECT_EQ(head->alpha(), 0);
  // Once the note has left play no tween finds it.
  screen->notes->remove(head, true);
  // The message names the note by its strum time, 1000, and not by its id of 10.
  EXPECT_EQ(run("note_10:tweenPos(1, 2, 1)"), "Failure to tween (couldn't find note 1000)");
}

}  // namespace
}  // namespace game::test
