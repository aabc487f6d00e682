/*
 * Copies values between the Lua stack and the game's own kit::Value tree, and reads texts and
 * names off the stack. From Lua, luaToValue makes one FromLua, whose convert, table and items call
 * each other down the nesting and share running totals and the path of open tables. Whatever
 * breaks a limit ends the whole conversion with a LuaError. Towards Lua, pushValueAt recurses over
 * the tree and reports by its result whether it pushed a value, which its callers must check
 * before storing it.
 */
#include "game/lua/LuaValue.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/Parse.h"

namespace game {

namespace {

// Game values pushed into Lua nest at most this deep.
constexpr int kMaxTableDepth = 64;

// One conversion from Lua: the tables on the path from the root (a table
// met again on it holds itself) and what has been taken so far.
class FromLua {
 public:
  FromLua(lua_State* L, const LuaValueLimits& limits) : L_(L), limits_(limits) {}

  // The depth passed in counts the tables already entered, so a plain value at the root stays at 0
  // and a root table becomes 1. Nil, functions, userdata and threads come back as a null value
  // instead of failing.
  kit::Value convert(int index, int depth) {
    switch (lua_type(L_, index)) {
      case LUA_TBOOLEAN: return kit::Value(lua_toboolean(L_, index) != 0);
      case LUA_TNUMBER: return kit::Value(static_cast<double>(lua_tonumber(L_, index)));
      case LUA_TSTRING: {
        size_t size = 0;
        const char* text = lua_tolstring(L_, index, &size);
        // Measured before anything is copied.
        take(0, int64_t(size));
        return kit::Value(std::string(text, size));
      }
      case LUA_TTABLE: return table(index, depth + 1);
      default: return {};
    }
  }

 private:
  // The totals run over the whole conversion, not per table: with a limit of 100 entries, 60 in
  // the outer table and 41 in a nested one fail. Reaching a limit exactly is allowed.
  void take(int64_t entries, int64_t bytes) {
    entries_ += entries;
    bytes_ += bytes;
    if (entries_ > limits_.entries)
      throw LuaError("the table is too large for the game (more than " + std::to_string(limits_.entries) +
                     " entries)");
    if (bytes_ > limits_.bytes)
      throw LuaError("the value is too large for the game (more than " + std::to_string(limits_.bytes) +
                     " bytes of text)");
  }

  // Whether the table's keys are exactly 1..n. The walk counts as it goes
  // and stops past the entries the conversion may still take: a table's
  // keys may cost far more to walk than their number says.
  bool isSequence(int index, size_t& count) {
    // Keys in a table are distinct, so whole numbers from 1 up fill 1..n just when the largest
    // equals their count. Keys 1, 2, 4 give count 3 and largest 4, so they go to a map; so does an
    // empty table.
    count = 0;
    double largest = 0;
    lua_pushnil(L_);
    while (lua_next(L_, index) != 0) {
      // The value goes and the key stays, since lua_next continues from the key on top.
      lua_pop(L_, 1);
      if (entries_ + int64_t(count) >= limits_.entries) {
        lua_pop(L_, 1);
        // This call throws: the count so far plus one is past the limit. With a limit of 3 and
        // nothing taken yet, the fourth key gets here.
        take(int64_t(count) + 1, 0);
      }
      if (lua_type(L_, -1) != LUA_TNUMBER) {
        lua_pop(L_, 1);
        return false;
      }
      double key = lua_tonumber(L_, -1);
      if (key < 1 || key != std::floor(key)) {
        lua_pop(L_, 1);
        return false;
      }
      largest = std::max(largest, key);
      ++count;
    }
    return count > 0 && largest == static_cast<double>(count);
  }

  kit::Value table(int index, int depth) {
    // Made absolute, because the pushes below would shift what a negative index points at: with 5
    // slots in use, -1 becomes 5.
    if (index < 0) index = lua_gettop(L_) + index + 1;
    if (depth > limits_.depth)
      throw LuaError("the table is nested too deeply for the game (more than " + std::to_string(limits_.depth) +
                     " levels)");
    const void* self = lua_topointer(L_, index);
    // The path holds just the tables now open, so one table reached through two siblings is
    // accepted, copied twice and charged twice.
    if (std::find(path_.begin(), path_.end(), self) != path_.end())
      throw LuaError("a table that holds itself cannot be given to the game");
    // Each level keeps its key and value on the stack while the next one runs, so room is asked
    // for again at every level.
    if (!lua_checkstack(L_, 4)) throw LuaError("the table is nested too deeply for the game");
    path_.push_back(self);
    kit::Value result = items(index, depth);
    path_.pop_back();
    return result;
  }

  kit::Value items(int index, int depth) {
    size_t count = 0;
    if (isSequence(index, count)) {
      // Charged before the array is allocated, so its size is within the limit.
      take(int64_t(count), 0);
      kit::ValueArray items(count);
      for (size_t i = 1; i <= count; ++i) {
        // A raw read, so no metamethod of the script runs. An item that cannot be converted stays
        // as null and the later ones keep their positions.
        lua_rawgeti(L_, index, static_cast<int>(i));
        items[i - 1] = convert(-1, depth);
        lua_pop(L_, 1);
      }
      return kit::Value(std::move(items));
    }
    kit::ValueMap fields;
    lua_pushnil(L_);
    while (lua_next(L_, index) != 0) {
      std::string key;
      if (lua_type(L_, -2) == LUA_TSTRING) {
        // Measured before it is copied.
        take(1, int64_t(lua_objlen(L_, -2)));
        key = luaText(L_, -2);
      } else if (lua_type(L_, -2) == LUA_TNUMBER) {
        // The key's text is made apart from the stack: lua_tolstring would turn the number into a
        // string in place and confuse lua_next. If it equals another key's text, the one visited
        // later wins.
        key = kit::numberText(lua_tonumber(L_, -2));
        take(1, int64_t(key.size()));
      } else {
        // Keys of other types, such as booleans or tables, are skipped with their values and cost
        // nothing.
        lua_pop(L_, 1);
        continue;
      }
      fields[key] = convert(-1, depth);
      lua_pop(L_, 1);
    }
    return kit::Value(std::move(fields));
  }

  lua_State* L_;
  const LuaValueLimits& limits_;
  std::vector<const void*> path_;
  int64_t entries_ = 0;
  int64_t bytes_ = 0;
};

// Returns how many values it left on the stack, 1 or 0. The three slots cover a table, a key and
// the item being pushed.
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
      // Indices shift from 0-based to 1-based. A null item is stored as nil and so leaves a gap at
      // its index. A table at the depth limit is pushed empty.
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

// On a LuaError the keys and values of the unfinished walk are still on the Lua stack.
kit::Value luaToValue(lua_State* L, int index, const LuaValueLimits& limits) {
  return FromLua(L, limits).convert(index, 0);
}

int pushValue(lua_State* L, const kit::Value& value) { return pushValueAt(L, value, 0); }

bool luaHasText(lua_State* L, int index) {
  int type = lua_type(L, index);
  return type == LUA_TSTRING || type == LUA_TNUMBER;
}

// The limit cuts strings by bytes, so it can split a multi-byte character; the text of a number is
// not cut. Other types give an empty text.
std::string luaText(lua_State* L, int index, size_t maxBytes) {
  if (lua_type(L, index) == LUA_TSTRING) {
    size_t size = 0;
    const char* text = lua_tolstring(L, index, &size);
    return std::string(text, std::min(size, maxBytes));
  }
  if (lua_type(L, index) == LUA_TNUMBER) return kit::numberText(lua_tonumber(L, index));
  return {};
}

// Stricter than luaText: a wrong type or an overlong string throws instead of being emptied or
// cut. Exactly maxBytes is accepted, and the length is checked before the copy.
std::string luaName(lua_State* L, int index, const std::string& what, size_t maxBytes) {
  const int type = lua_type(L, index);
  if (type == LUA_TNUMBER) return kit::numberText(lua_tonumber(L, index));
  if (type != LUA_TSTRING) throw LuaError(what + " must be a text, not " + lua_typename(L, type));
  size_t size = 0;
  const char* text = lua_tolstring(L, index, &size);
  if (size > maxBytes)
    throw LuaError(what + " is " + std::to_string(size) + " bytes long; at most " + std::to_string(maxBytes) +
                   " are taken");
  return std::string(text, size);
}

void raiseLuaError(lua_State* L, const std::string& text) {
  // Lua takes its own copy here, so the message survives the unwinding.
  lua_pushlstring(L, text.data(), text.size());
  lua_error(L);
  std::abort();  // lua_error does not return
}

void requireNumberArgument(lua_State* L) {
  // Tests the actual type, so a numeric string such as "5" is refused, though lua_isnumber would
  // accept it.
  if (lua_type(L, 3) != LUA_TNUMBER)
    throw LuaError(std::string("invalid argument #3 (number expected, got ") + lua_typename(L, lua_type(L, 3)) + ")");
}

}  // namespace game
