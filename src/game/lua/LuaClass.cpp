#include "game/lua/LuaClass.h"

#include <utility>

#include "game/lua/LuaCamera.h"
#include "game/lua/LuaSandbox.h"
#include "game/lua/LuaValue.h"
#include "game/lua/ScriptBudget.h"
#include "game/lua/ScriptThread.h"

namespace game {

namespace {

const char* const kClassNameKey = "_CLASSNAME";
const char* const kStoredSuffix = "PropertyData";

// Only game values of plain kinds reach the script.
kit::Value plain(kit::Value value) {
  switch (value.type()) {
    case kit::Value::Type::Object:
    case kit::Value::Type::Function: return {};
    default: return value;
  }
}

// The property `key` of the class `className`, on the game's thread; null
// when there is none. `holder` keeps the class's properties alive while a
// getter or setter runs.
const LuaProperty* findProperty(const std::string& className, const std::string& key,
                                std::shared_ptr<const LuaProperties>& holder) {
  auto entry = LuaStorage::objectProperties.find(className);
  if (entry == LuaStorage::objectProperties.end()) return nullptr;
  holder = entry->second;
  auto property = entry->second->find(key);
  return property == entry->second->end() ? nullptr : &property->second;
}

// On the script's thread: the class, the key and the stored value of the
// property that the key at 2 names for the object at 1; false (and the
// stack as it was) for any other key. Only strings and numbers name
// properties, and none is longer than a name: a longer key is measured,
// never copied.
bool propertyKey(lua_State* L, std::string& className, std::string& key, kit::Value& data) {
  if (!luaHasText(L, 2) || !lua_getmetatable(L, 1)) return false;
  const int meta = lua_gettop(L);
  const bool named = lua_type(L, 2) == LUA_TNUMBER || lua_objlen(L, 2) <= ScriptBudget::nameBytesHere();
  if (named) {
    key = luaText(L, 2);
    const std::string storedKey = key + kStoredSuffix;
    lua_pushlstring(L, storedKey.data(), storedKey.size());
    lua_rawget(L, meta);
    const int type = lua_type(L, -1);
    if (type == LUA_TNUMBER || type == LUA_TBOOLEAN || type == LUA_TSTRING) data = luaToValue(L, -1);
    lua_pop(L, 1);
  }
  if (!data.isNull()) {
    lua_pushstring(L, kClassNameKey);
    lua_rawget(L, meta);
    className = luaText(L, -1);
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  return !data.isNull();
}

int pushRead(lua_State* L, const LuaRead& read) {
  if (read.function) {
    lua_pushcfunction(L, read.function);
    return 1;
  }
  if (read.fromZero && read.value.isArray()) {
    const auto& items = *read.value.asArray();
    lua_createtable(L, static_cast<int>(items.size()), 0);
    for (size_t i = 0; i < items.size(); ++i)
      if (pushValue(L, items[i]) == 1) lua_rawseti(L, -2, static_cast<int>(i));
    return 1;
  }
  return read.value.isNull() ? 0 : pushValue(L, read.value);
}

int indexObject(lua_State* L) {
  return luaCall(L, [L]() -> int {
    std::string className, key;
    kit::Value data;
    if (!propertyKey(L, className, key, data)) return 0;
    LuaRead read;
    ScriptThread::onGame([&] {
      std::shared_ptr<const LuaProperties> holder;
      const LuaProperty* property = findProperty(className, key, holder);
      if (!property || !property->getter) return;
      read = property->getter(data);
      read.value = plain(std::move(read.value));
    });
    return pushRead(L, read);
  });
}

int newIndexObject(lua_State* L) {
  return luaCall(L, [L]() -> int {
    std::string className, key;
    kit::Value data;
    if (!propertyKey(L, className, key, data)) return 0;
    const int type = lua_type(L, 3);
    LuaWrite write{key, type, lua_typename(L, type), type == LUA_TNUMBER ? double(lua_tonumber(L, 3)) : 0.0};
    // Read as the game always read it: a text that reads as a number is one.
    if (type == LUA_TSTRING) write.number = lua_tonumber(L, 3);
    bool keep = false;
    ScriptThread::onGame([&] {
      std::shared_ptr<const LuaProperties> holder;
      const LuaProperty* property = findProperty(className, key, holder);
      if (property && property->setter) keep = property->setter(write);
    });
    if (!keep) return 0;
    // The stored value sits beside the others, in the metatable.
    lua_settop(L, 3);
    lua_getmetatable(L, 1);
    return LuaClass::DefaultSetter(L);
  });
}

}  // namespace

void LuaClass::store() const {
  LuaStorage::objectProperties[className] = std::make_shared<const LuaProperties>(properties);
}

LuaShape LuaClass::shape() const {
  LuaShape shape{className, addToGlobal, {}, {}};
  for (const auto& [name, function] : methods) shape.methods.emplace_back(name, function);
  for (const auto& [name, property] : properties) shape.defaults.emplace_back(name, plain(property.defaultValue));
  return shape;
}

int LuaClass::Register(lua_State* L, const LuaShape& shape) {
  lua_checkstack(L, 8);
  lua_createtable(L, 0, 0);
  const int table = lua_gettop(L);

  // Raw: a script's metamethods on its globals do not run here.
  if (shape.addToGlobal) {
    lua_pushvalue(L, table);
    setRawGlobal(L, shape.className);
  }
  for (const auto& [name, function] : shape.methods) {
    lua_pushcfunction(L, function);
    lua_setfield(L, table, name.c_str());
  }

  const std::string metaName = shape.className + "Metatable";
  luaL_newmetatable(L, metaName.c_str());
  const int meta = lua_gettop(L);
  lua_pushstring(L, "__index");
  lua_pushcfunction(L, indexObject);
  lua_settable(L, meta);
  lua_pushstring(L, "__newindex");
  lua_pushcfunction(L, newIndexObject);
  lua_settable(L, meta);
  for (const auto& [name, value] : shape.defaults) {
    std::string storedKey = name + kStoredSuffix;
    lua_pushlstring(L, storedKey.data(), storedKey.size());
    if (pushValue(L, value) == 1)
      lua_settable(L, meta);
    else
      lua_pop(L, 1);
  }
  lua_pushstring(L, kClassNameKey);
  lua_pushlstring(L, shape.className.data(), shape.className.size());
  lua_settable(L, meta);
  lua_pushstring(L, "__metatable");
  lua_pushstring(L, "This metatable is locked.");
  lua_settable(L, meta);

  const int result = lua_setmetatable(L, table);
  if (shape.addToGlobal) lua_pop(L, 1);
  return result;
}

int LuaClass::DefaultSetter(lua_State* L) {
  std::string storedKey = luaText(L, 2, ScriptBudget::nameBytesHere()) + kStoredSuffix;
  lua_pushlstring(L, storedKey.data(), storedKey.size());
  lua_pushvalue(L, 3);
  lua_rawset(L, 4);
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
