/*
 * Gives a song's script its characters as objects it can move, tween, animate and replace. An
 * operation reads its arguments and the object's id on the script's thread, then does its game
 * work inside ScriptThread::onGame. There it looks the id up in ListOfCharacters on each call, so
 * it acts on whatever character the newest object of that name holds at that moment.
 */
#include "game/lua/LuaCharacter.h"

#include "game/lua/LuaValue.h"
#include "game/lua/ModchartState.h"
#include "game/play/Character.h"
#include "game/play/PlayState.h"

namespace game {

namespace {

std::shared_ptr<kit::Object> characterOf(const LuaTarget& target) {
  return LuaObject::targetNamed(LuaCharacter::ListOfCharacters, target.id, "character");
}

// The Lua argument checks come before luaCall, while no C++ object that needs destroying exists
// yet, because Lua's own errors may jump past destructors.
int changeCharacter(lua_State* L) {
  ScriptBudget::checkNow(L);
  size_t length = 0;
  const char* text = luaL_checklstring(L, 2, &length);
  const double x = luaL_checknumber(L, 3), y = luaL_checknumber(L, 4);
  return luaCall(L, [&] {
    LuaObject::requireFinite("x", x);
    LuaObject::requireFinite("y", y);
    const std::string id = LuaObject::idOf(L);
    ModchartState::checkLoadName("changeCharacter", length);
    const std::string name(text, length);
    ScriptThread::onGame([&] {
    auto object = LuaObject::newestNamed(LuaCharacter::ListOfCharacters, id);
    // characterOf throws when no object of this id holds a target, so `object` is not null further
    // down; the test below catches a target that is no Character.
    auto old = std::dynamic_pointer_cast<Character>(characterOf(LuaTarget{id}));
    if (!old) throw LuaError("Failure to tween (couldn't find character " + id + ")");
    ModchartState::chargeLoad("changeCharacter", name);
    ModchartState::GameCall call;
    auto screen = PlayState::instance.lock();
    if (screen) screen->remove(old);
    // The new character takes the place of the one asked for: the player
    // stays the player and the partner the partner.
    std::shared_ptr<Character> made;
    if (id == "boyfriend") {
      auto player = std::make_shared<Boyfriend>(x, y, name);
      PlayState::boyfriend = player;
      made = player;
    } else {
      // Keeps the old side. An id other than `boyfriend` and `gf` ends up as PlayState::dad.
      made = std::make_shared<Character>(x, y, name, old->isPlayer);
      if (id == "gf")
        PlayState::gf = made;
      else
        PlayState::dad = made;
    }
    // Tweens and playAnim find the new character from the next call on, since they go through the
    // object's target.
    object->setTarget(made);
    if (screen) screen->add(made);
    });
    return 0;
  });
}

int playAnim(lua_State* L) {
  size_t length = 0;
  const char* text = luaL_checklstring(L, 2, &length);
  return luaCall(L, [&] {
    // Measured before it is copied: a script may pass megabytes.
    if (length > ScriptBudget::nameBytesHere())
      throw LuaError("playAnim: the animation's name is " + std::to_string(length) + " bytes long; at most " +
                     std::to_string(ScriptBudget::nameBytesHere()) + " are taken");
    const std::string name(text, length);
    const LuaTarget target = LuaObject::readId(L);
    ScriptThread::onGame([&] {
      if (auto character = std::dynamic_pointer_cast<Character>(characterOf(target))) character->playAnim(name);
    });
    return 0;
  });
}

}  // namespace

LuaCharacter::LuaCharacter(const std::shared_ptr<Character>& character, const std::string& name)
    : LuaObject(character, name), isPlayer(character && character->isPlayer) {
  const double x = character ? character->x() : 0, y = character ? character->y() : 0;
  addSpriteMembers<characterOf>(x, y);
  addOperation("changeCharacter", changeCharacter);
  addOperation("playAnim", playAnim);
}

std::shared_ptr<LuaCharacter> LuaCharacter::create(const std::shared_ptr<Character>& character,
                                                   const std::string& name) {
  auto object = std::make_shared<LuaCharacter>(character, name);
  // Appended, so with two objects of one name newestNamed picks this later one.
  ListOfCharacters.push_back(object);
  return object;
}

std::shared_ptr<Character> LuaCharacter::character() const { return std::dynamic_pointer_cast<Character>(target()); }

}  // namespace game
