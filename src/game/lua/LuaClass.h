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

// One member of a script object. `getter` pushes the member's value (or a
// function for an operation) and returns how many values it pushed; `data`
// is the value stored for it in the object's metatable. `setter` applies the
// value at stack index 3 of a new-index call (table, key, value, metatable);
// it refuses by throwing LuaError. A property without a default value does
// not exist for scripts.
struct LuaProperty {
  std::function<int(lua_State* L, const kit::Value& data)> getter;
  kit::Value defaultValue;
  std::function<int(lua_State* L)> setter;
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

  // Builds the object's table and metatable in L and, with `addToGlobal`,
  // makes the table the global `className`. The stack is as it was on entry
  // when the table went into a global; otherwise the table is left on top.
  virtual int Register(lua_State* L);

  // Stores the value at 3 as the stored value of the key at 2 in the
  // metatable at 4, then drops the key and value's copies.
  static int DefaultSetter(lua_State* L);

  LuaProperties properties;
  std::map<std::string, lua_CFunction> methods;
  std::string className = "BaseClass";
  bool addToGlobal = true;
};

// What the metatable functions consult, and the camera objects that the
// camera operations look up by name. Cleared when a song's script closes.
class LuaStorage {
 public:
  LuaStorage() = delete;

  static inline std::vector<std::shared_ptr<LuaCamera>> ListOfCameras;
  // The properties of the newest object registered under each class name.
  static inline std::map<std::string, std::shared_ptr<const LuaProperties>> objectProperties;

  static void clear();
};

}  // namespace game
