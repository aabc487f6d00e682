#include "game/lua/LuaValue.h"

#include <cmath>

#include "platform/core/Parse.h"

namespace game {

namespace {

// Tables nest as deep as a script likes, and may hold themselves; past this
// depth a table converts to null rather than exhausting the stack.
constexpr int kMaxTableDepth = 64;

kit::Value tableToValue(lua_State* L, int index, int depth);

kit::Value convert(lua_State* L, int index, int depth) {
  switch (lua_type(L, index)) {
    case LUA_TBOOLEAN: return kit::Value(lua_toboolean(L, index) != 0);
    case LUA_TNUMBER: return kit::Value(static_cast<double>(lua_tonumber(L, index)));
    case LUA_TSTRING: {
      size_t size = 0;
      const char* text = lua_tolstring(L, index, &size);
      return kit::Value(std::string(text, size));
    }
    case LUA_TTABLE: return depth < kMaxTableDepth ? tableToValue(L, index, depth + 1) : kit::Value();
    default: return {};
  }
}

// Whether the table's keys are exactly 1..n.
bool isSequence(lua_State* L, int index, size_t& count) {
  count = 0;
  double largest = 0;
  lua_pushnil(L);
  while (lua_next(L, index) != 0) {
    lua_pop(L, 1);
    if (lua_type(L, -1) != LUA_TNUMBER) {
      lua_pop(L, 1);
      return false;
    }
    double key = lua_tonumber(L, -1);
    if (key < 1 || key != std::floor(key)) {
      lua_pop(L, 1);
      return false;
    }
    largest = std::max(largest, key);
    ++count;
  }
  return count > 0 && largest == static_cast<double>(count);
}

kit::Value tableToValue(lua_State* L, int index, int depth) {
  if (index < 0) index = lua_gettop(L) + index + 1;
  if (!lua_checkstack(L, 4)) return {};
  size_t count = 0;
  if (isSequence(L, index, count)) {
    kit::ValueArray items(count);
    for (size_t i = 1; i <= count; ++i) {
      lua_rawgeti(L, index, static_cast<int>(i));
      items[i - 1] = convert(L, -1, depth);
      lua_pop(L, 1);
    }
    return kit::Value(std::move(items));
  }
  kit::ValueMap fields;
  lua_pushnil(L);
  while (lua_next(L, index) != 0) {
    std::string key;
    if (lua_type(L, -2) == LUA_TSTRING)
      key = luaText(L, -2);
    else if (lua_type(L, -2) == LUA_TNUMBER)
      key = kit::numberText(lua_tonumber(L, -2));
    else {
      lua_pop(L, 1);
      continue;
    }
    fields[key] = convert(L, -1, depth);
    lua_pop(L, 1);
  }
  return kit::Value(std::move(fields));
}

int pushValueAt(lua_State* L, const kit::Value& value, int depth) {
  if (!lua_checkstack(L, 3)) return 0;
  switch (value.type()) {
    case kit::Value::Type::Null: lua_pushnil(L); return 1;
    case kit::Value::Type::Bool: lua_pushboolean(L, value.asBool()); return 1;
    case kit::Value::Type::Int: lua_pushinteger(L, value.asInt()); return 1;
    case kit::Value::Type::Float: lua_pushnumber(L, value.asFloat()); return 1;
    case kit::Value::Type::String: {
      const std::string& s = value.stringRef();
      lua_pushlstring(L, s.data(), s.size());
      return 1;
    }
    case kit::Value::Type::Array: {
      const auto& items = *value.asArray();
      lua_createtable(L, static_cast<int>(items.size()), 0);
      for (size_t i = 0; i < items.size(); ++i)
        if (depth < kMaxTableDepth && pushValueAt(L, items[i], depth + 1) == 1)
          lua_rawseti(L, -2, static_cast<int>(i + 1));
      return 1;
    }
    case kit::Value::Type::Map: {
      const auto& fields = *value.asMap();
      lua_createtable(L, 0, static_cast<int>(fields.size()));
      for (const auto& [key, item] : fields) {
        if (depth >= kMaxTableDepth) break;
        lua_pushlstring(L, key.data(), key.size());
        if (pushValueAt(L, item, depth + 1) == 1)
          lua_rawset(L, -3);
        else
          lua_pop(L, 1);
      }
      return 1;
    }
    default: return 0;
  }
}

}  // namespace

kit::Value luaToValue(lua_State* L, int index) { return convert(L, index, 0); }

int pushValue(lua_State* L, const kit::Value& value) { return pushValueAt(L, value, 0); }

bool luaHasText(lua_State* L, int index) {
  int type = lua_type(L, index);
  return type == LUA_TSTRING || type == LUA_TNUMBER;
}

std::string luaText(lua_State* L, int index) {
  if (lua_type(L, index) == LUA_TSTRING) {
    size_t size = 0;
    const char* text = lua_tolstring(L, index, &size);
    return std::string(text, size);
  }
  if (lua_type(L, index) == LUA_TNUMBER) return kit::numberText(lua_tonumber(L, index));
  return {};
}

void raiseLuaError(lua_State* L, const std::string& text) {
  lua_pushlstring(L, text.data(), text.size());
  lua_error(L);
  std::abort();  // lua_error does not return
}

void requireNumberArgument(lua_State* L) {
  if (lua_type(L, 3) != LUA_TNUMBER)
    throw LuaError(std::string("invalid argument #3 (number expected, got ") + lua_typename(L, lua_type(L, 3)) + ")");
}

}  // namespace game
