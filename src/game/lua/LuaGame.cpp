#include "game/lua/LuaGame.h"

#include <cmath>

#include "game/lua/ModchartState.h"
#include "game/play/PlayState.h"
#include "game/play/Stage.h"
#include "platform/app/Window.h"
#include "platform/core/Parse.h"
#include "pxe/PxSprite.h"

namespace game {

namespace {

int changeStage(lua_State* L) {
  ScriptBudget::checkNow(L);
  size_t length = 0;
  const char* text = luaL_checklstring(L, 2, &length);
  return luaCall(L, [&] {
    ModchartState::checkLoadName("changeStage", length);
    std::string name(text, length);
    ScriptThread::onGame([&] {
      ModchartState::chargeLoad("changeStage", name);
      ModchartState::GameCall call;
      auto screen = PlayState::instance.lock();
      if (screen && PlayState::Stage)
        for (const auto& sprite : PlayState::Stage->toAdd) screen->remove(sprite, true);
      PlayState::Stage = std::make_shared<Stage>(std::move(name));
      if (screen)
        for (const auto& sprite : PlayState::Stage->toAdd) screen->add(sprite);
    });
    return 0;
  });
}

constexpr double kLargestWindow = 16384;

LuaTarget noTarget(lua_State*) { return {}; }

std::shared_ptr<kit::Object> windowOf(const LuaTarget&) { return kit::Window::main(); }

int tweenPos(lua_State* L) { return LuaObject::tweenOperation<2>(L, {"x", "y"}, noTarget, windowOf); }

}  // namespace

// The game object reaches the play screen through PlayState::instance on
// each use: holding the screen would keep it alive, with its cameras and
// sprites, for as long as the script's registry does.
LuaGame::LuaGame() : LuaObject(nullptr, "Game") {
  auto screen = PlayState::instance.lock();
  // Health takes any value as a number: what is not one becomes 0.
  properties["health"] = LuaProperty{
      [](const kit::Value&) {
        auto now = PlayState::instance.lock();
        return LuaRead{now ? now->health : 0.0};
      },
      screen ? screen->health : 0.0,
      [](const LuaWrite& write) {
        // Not a number is 0; a number that is not finite would leave the
        // player unable to lose.
        const double health = write.number;
        if (!std::isfinite(health)) throw LuaError("health must be a finite number, not " + kit::numberText(health));
        if (auto now = PlayState::instance.lock()) now->health = health;
        return false;
      }};
  properties["accuracy"] = LuaProperty{
      [](const kit::Value&) {
        auto now = PlayState::instance.lock();
        return LuaRead{now ? now->accuracy : 0.0};
      },
      screen ? screen->accuracy : 0.0,
      [](const LuaWrite& write) {
        if (write.type != LUA_TNUMBER)
          throw LuaError(std::string("invalid argument #3 (number expected, got ") + write.typeName + ")");
        requireFinite("accuracy", write.number);
        if (auto now = PlayState::instance.lock()) now->accuracy = write.number;
        return false;
      }};
  addOperation("changeStage", changeStage);
}

LuaWindow::LuaWindow() : LuaObject(kit::Window::main(), "Window") {
  const auto& window = *kit::Window::main();
  addValue("x", "x", window.x(), Write::Number);
  addValue("y", "y", window.y(), Write::Number);
  addValue("width", "width", window.width(), Write::Number);
  addValue("height", "height", window.height(), Write::Number);
  // A window the size of a city would take the graphics memory with it.
  limit("width", 1, kLargestWindow);
  limit("height", 1, kLargestWindow);
  addOperation("tweenPos", tweenPos);
}

}  // namespace game
