#include "game/lua/LuaClass.h"

#include <utility>

#include "game/lua/LuaCamera.h"
#include "game/lua/LuaSandbox.h"
#include "game/lua/LuaValue.h"

namespace game {

namespace {

const char* const kClassNameKey = "_CLASSNAME";

// The stored value and the property of `key` for the object whose metatable
// is at `meta`, or null when the key names no property of the class. Leaves
// the stack as it found it.
// `holder` keeps the class's properties alive while a getter or setter runs.
const LuaProperty* findProperty(lua_State* L, int meta, const std::string& key, kit::Value& data,
                                std::shared_ptr<const LuaProperties>& holder) {
  std::string storedKey = key + "PropertyData";
  lua_pushlstring(L, storedKey.data(), storedKey.size());
  lua_rawget(L, meta);
  data = luaToValue(L, -1);
  lua_pop(L, 1);
  if (data.isNull()) return nullptr;

  lua_pushstring(L, kClassNameKey);
  lua_rawget(L, meta);
  std::string className = luaText(L, -1);
  lua_pop(L, 1);
  auto entry = LuaStorage::objectProperties.find(className);
  if (entry == LuaStorage::objectProperties.end()) return nullptr;
  holder = entry->second;
  auto property = entry->second->find(key);
  return property == entry->second->end() ? nullptr : &property->second;
}

// The property that the key at 2 names for the object at 1, with its
// stored value; null (and the stack as it was) for any other key. Only
// strings and numbers name properties.
const LuaProperty* propertyOfKey(lua_State* L, kit::Value& data, std::shared_ptr<const LuaProperties>& holder) {
  if (!luaHasText(L, 2) || !lua_getmetatable(L, 1)) return nullptr;
  const LuaProperty* property = findProperty(L, lua_gettop(L), luaText(L, 2), data, holder);
  lua_pop(L, 1);
  return property;
}

int indexObject(lua_State* L) {
  return luaCall(L, [L]() -> int {
    kit::Value data;
    std::shared_ptr<const LuaProperties> holder;
    const LuaProperty* property = propertyOfKey(L, data, holder);
    return property && property->getter ? property->getter(L, data) : 0;
  });
}

int newIndexObject(lua_State* L) {
  return luaCall(L, [L]() -> int {
    kit::Value data;
    std::shared_ptr<const LuaProperties> holder;
    const LuaProperty* property = propertyOfKey(L, data, holder);
    if (!property || !property->setter) return 0;
    // The setter sees (table, key, value, metatable).
    lua_settop(L, 3);
    lua_getmetatable(L, 1);
    return property->setter(L);
  });
}

}  // namespace

int LuaClass::Register(lua_State* L) {
  lua_checkstack(L, 8);
  lua_createtable(L, 0, 0);
  const int table = lua_gettop(L);
  LuaStorage::objectProperties[className] = std::make_shared<const LuaProperties>(properties);

  // Raw: a script's metamethods on its globals do not run here.
  if (addToGlobal) {
    lua_pushvalue(L, table);
    setRawGlobal(L, className);
  }
  for (const auto& [name, function] : methods) {
    lua_pushcfunction(L, function);
    lua_setfield(L, table, name.c_str());
  }

  const std::string metaName = className + "Metatable";
  luaL_newmetatable(L, metaName.c_str());
  const int meta = lua_gettop(L);
  lua_pushstring(L, "__index");
  lua_pushcfunction(L, indexObject);
  lua_settable(L, meta);
  lua_pushstring(L, "__newindex");
  lua_pushcfunction(L, newIndexObject);
  lua_settable(L, meta);
  for (const auto& [name, property] : properties) {
    std::string storedKey = name + "PropertyData";
    lua_pushlstring(L, storedKey.data(), storedKey.size());
    if (pushValue(L, property.defaultValue) == 1)
      lua_settable(L, meta);
    else
      lua_pop(L, 1);
  }
  lua_pushstring(L, kClassNameKey);
  lua_pushlstring(L, className.data(), className.size());
  lua_settable(L, meta);
  lua_pushstring(L, "__metatable");
  lua_pushstring(L, "This metatable is locked.");
  lua_settable(L, meta);

  const int result = lua_setmetatable(L, table);
  if (addToGlobal) lua_pop(L, 1);
  return result;
}

int LuaClass::DefaultSetter(lua_State* L) {
  std::string storedKey = luaText(L, 2) + "PropertyData";
  lua_pushlstring(L, storedKey.data(), storedKey.size());
  lua_pushvalue(L, 3);
  lua_settable(L, 4);
  lua_settop(L, -3);
  return 0;
}

void LuaStorage::clear() {
  // Emptied before their contents go: what the objects' destruction sets
  // off (a play screen going, closing its script) finds the lists empty.
  auto cameras = std::exchange(ListOfCameras, {});
  auto properties = std::exchange(objectProperties, {});
}

}  // namespace game
