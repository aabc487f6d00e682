#include "game/lua/LuaSprite.h"

#include "game/lua/LuaValue.h"
#include "game/play/PlayState.h"
#include "pxe/PxSprite.h"

namespace game {

namespace {

std::shared_ptr<kit::Object> spriteOf(const LuaTarget& target) {
  return LuaObject::targetNamed(LuaSprite::ListOfSprites, target.id, "sprite");
}

// The sprite leaves the screen and gives up its graphic; the object keeps
// it allocated, so later reads and calls on the same object stay harmless.
int destroy(lua_State* L) {
  return luaCall(L, [&] {
    const LuaTarget target = LuaObject::readId(L);
    ScriptThread::onGame([&] {
      auto sprite = std::dynamic_pointer_cast<pxe::PxSprite>(spriteOf(target));
      if (!sprite) return;
      if (auto screen = PlayState::instance.lock()) screen->remove(sprite);
      sprite->destroy();
    });
    return 0;
  });
}

}  // namespace

LuaSprite::LuaSprite(const std::shared_ptr<pxe::PxSprite>& sprite, const std::string& name) : LuaObject(sprite, name) {
  const double x = sprite ? sprite->x() : 0, y = sprite ? sprite->y() : 0;
  addSpriteMembers<spriteOf>(x, y);
  addOperation("destroy", destroy);
}

std::shared_ptr<LuaSprite> LuaSprite::create(const std::shared_ptr<pxe::PxSprite>& sprite, const std::string& name) {
  auto object = std::make_shared<LuaSprite>(sprite, name);
  ListOfSprites.push_back(object);
  return object;
}

std::shared_ptr<pxe::PxSprite> LuaSprite::sprite() const { return std::dynamic_pointer_cast<pxe::PxSprite>(target()); }

}  // namespace game
