#include "game/lua/LuaGame.h"

#include "game/play/PlayState.h"
#include "game/play/Stage.h"
#include "platform/app/Window.h"
#include "pxe/PxSprite.h"

namespace game {

namespace {

int changeStage(lua_State* L) {
  const char* name = luaL_checkstring(L, 2);
  return luaCall(L, [&] {
    auto screen = PlayState::instance.lock();
    if (screen && PlayState::Stage)
      for (const auto& sprite : PlayState::Stage->toAdd) screen->remove(sprite, true);
    PlayState::Stage = std::make_shared<Stage>(std::string(name));
    if (screen)
      for (const auto& sprite : PlayState::Stage->toAdd) screen->add(sprite);
    return 0;
  });
}

std::shared_ptr<kit::Object> windowOf(lua_State*) { return kit::Window::main(); }

int tweenPos(lua_State* L) { return LuaObject::tweenOperation<2>(L, {"x", "y"}, windowOf); }

}  // namespace

LuaGame::LuaGame() : LuaObject(PlayState::instance.lock(), "Game") {
  auto screen = PlayState::instance.lock();
  // Health takes any value as a number: what is not one becomes 0.
  properties["health"] = LuaProperty{
      [](lua_State* L, const kit::Value&) {
        auto now = PlayState::instance.lock();
        lua_pushnumber(L, now ? now->health : 0);
        return 1;
      },
      screen ? screen->health : 0.0,
      [](lua_State* L) {
        if (auto now = PlayState::instance.lock()) now->health = lua_tonumber(L, 3);
        return 0;
      }};
  addValue("accuracy", "accuracy", screen ? screen->accuracy : 0.0, Write::Number);
  addOperation("changeStage", changeStage);
}

LuaWindow::LuaWindow() : LuaObject(kit::Window::main(), "Window") {
  const auto& window = *kit::Window::main();
  addValue("x", "x", window.x(), Write::Number);
  addValue("y", "y", window.y(), Write::Number);
  addValue("width", "width", window.width(), Write::Number);
  addValue("height", "height", window.height(), Write::Number);
  addOperation("tweenPos", tweenPos);
}

}  // namespace game
