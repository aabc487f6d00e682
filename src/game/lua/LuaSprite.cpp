#include "game/lua/LuaSprite.h"

#include "game/lua/LuaValue.h"
#include "game/play/PlayState.h"
#include "pxe/PxSprite.h"

namespace game {

namespace {

std::shared_ptr<pxe::PxSprite> findSprite(const std::string& id) {
  auto object = LuaObject::newestNamed(LuaSprite::ListOfSprites, id);
  auto sprite = object ? object->sprite() : nullptr;
  if (!sprite) throw LuaError("Failure to tween (couldn't find sprite " + id + ")");
  return sprite;
}

std::shared_ptr<kit::Object> spriteOf(lua_State* L) { return findSprite(LuaObject::idOf(L)); }

int tweenPos(lua_State* L) { return LuaObject::tweenOperation<2>(L, {"x", "y"}, spriteOf); }
int tweenAlpha(lua_State* L) { return LuaObject::tweenOperation<1>(L, {"alpha"}, spriteOf); }
int tweenAngle(lua_State* L) { return LuaObject::tweenOperation<1>(L, {"angle"}, spriteOf); }

// The sprite leaves the screen and gives up its graphic; the object keeps
// it allocated, so later reads and calls on the same object stay harmless.
int destroy(lua_State* L) {
  return luaCall(L, [&] {
    auto sprite = findSprite(LuaObject::idOf(L));
    if (auto screen = PlayState::instance.lock()) screen->remove(sprite);
    sprite->destroy();
    return 0;
  });
}

}  // namespace

LuaSprite::LuaSprite(const std::shared_ptr<pxe::PxSprite>& sprite, const std::string& name) : LuaObject(sprite, name) {
  const double x = sprite ? sprite->x() : 0, y = sprite ? sprite->y() : 0;
  addValue("alpha", "alpha", 1, Write::Number);
  addValue("angle", "angle", 1, Write::Angle);
  addValue("x", "x", x, Write::Number);
  addOperation("tweenPos", tweenPos);
  addId();
  addOperation("tweenAlpha", tweenAlpha);
  addOperation("tweenAngle", tweenAngle);
  addOperation("destroy", destroy);
  addValue("y", "y", y, Write::Number);
}

std::shared_ptr<LuaSprite> LuaSprite::create(const std::shared_ptr<pxe::PxSprite>& sprite, const std::string& name) {
  auto object = std::make_shared<LuaSprite>(sprite, name);
  ListOfSprites.push_back(object);
  return object;
}

std::shared_ptr<pxe::PxSprite> LuaSprite::sprite() const { return std::dynamic_pointer_cast<pxe::PxSprite>(target()); }

}  // namespace game
