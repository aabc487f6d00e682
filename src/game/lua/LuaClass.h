#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <lua.hpp>

#include "platform/core/Value.h"

namespace game {

class LuaCamera;

// What reading a member gives the script: a game value (plain: no game
// object crosses to the script), or a C function (an operation). An array
// with `fromZero` is keyed from 0.
struct LuaRead {
  kit::Value value;
  lua_CFunction function = nullptr;
  bool fromZero = false;
};

// What the script wrote to a member: the key, the Lua type of the value
// and the value as a number (0 when it is not one).
struct LuaWrite {
  std::string key;
  int type = LUA_TNIL;
  const char* typeName = "nil";
  double number = 0;
};

// One member of a script object. Both functions run on the game's thread
// (the script's own runs apart, see ScriptThread) and see game values
// only. `getter` gives the member's value from `data`, the value stored
// for it in the object's metatable. `setter` applies a write and says
// whether the value written is kept as the stored value too; it refuses by
// throwing LuaError. A property without a default value does not exist for
// scripts.
struct LuaProperty {
  std::function<LuaRead(const kit::Value& data)> getter;
  kit::Value defaultValue;
  std::function<bool(const LuaWrite& write)> setter;
};

// What the script's side of an object is made from: plain data, copied on
// the game's thread, so that building the object's table in the script's
// state needs nothing of the game's.
struct LuaShape {
  std::string className;
  bool addToGlobal = true;
  std::vector<std::pair<std::string, lua_CFunction>> methods;
  std::vector<std::pair<std::string, kit::Value>> defaults;
};

using LuaProperties = std::map<std::string, LuaProperty>;

// A game object shown to a song's script as a global table named
// `className`. The table holds only `methods`; every property read and
// write goes through the metatable's __index and __newindex, which find the
// property by the class name in LuaStorage and run its getter or setter.
// The metatable keeps each property's stored value under "<name>PropertyData"
// and is locked against scripts.
class LuaClass {
 public:
  LuaClass() = default;
  virtual ~LuaClass() = default;

  // On the game's thread: the object's properties put where the metatable
  // functions find them (LuaStorage), and what its table is built from.
  void store() const;
  LuaShape shape() const;
  // Builds the object's table and metatable in L and, with `addToGlobal`,
  // makes the table the global `className`. The stack is as it was on entry
  // when the table went into a global; otherwise the table is left on top.
  static int Register(lua_State* L, const LuaShape& shape);

  // Keeps the value at 3 as the stored value of `key` in the metatable at 4
  // (a new-index call's table, key, value, metatable), then drops the key
  // and value's copies.
  static int DefaultSetter(lua_State* L);

  LuaProperties properties;
  std::map<std::string, lua_CFunction> methods;
  std::string className = "BaseClass";
  bool addToGlobal = true;
};

// What the metatable functions consult, and the camera objects that the
// camera operations look up by name. Cleared when a song's script closes.
// Game state: read and written on the game's thread only.
class LuaStorage {
 public:
  LuaStorage() = delete;

  static inline std::vector<std::shared_ptr<LuaCamera>> ListOfCameras;
  // The properties of the newest object registered under each class name.
  static inline std::map<std::string, std::shared_ptr<const LuaProperties>> objectProperties;

  static void clear();
};

}  // namespace game
