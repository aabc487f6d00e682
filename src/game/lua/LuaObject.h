#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/lua/LuaClass.h"
#include "game/lua/LuaValue.h"
#include "game/lua/ScriptThread.h"
#include "platform/core/Object.h"

namespace game {

// Whom an operation acts on, as the script's side reads it from the
// object's table (its id; a note's time and lane), for the game's side to
// find the game object by.
struct LuaTarget {
  std::string id;
  double time = 0;
  double lane = 0;
};

// The shape shared by the script objects that wrap one game object
// (characters, sprites, cameras, notes, receptors, the game and the window).
// Every property is read and written through the wrapped object's by-name
// members, so the script reaches exactly what tweens and the rest of the
// engine reach.
class LuaObject : public LuaClass {
 public:
  // The object the setters and operations act on; an operation may replace
  // it (a character swapped for another), while value properties keep
  // reading the object the script object was made for.
  // Shared with the property functions, which may outlive this object in
  // LuaStorage until the script closes.
  struct Target {
    std::shared_ptr<kit::Object> object;
    // Runs before a number is written to the object (notes and receptors
    // mark themselves as moved by the script).
    std::function<void(kit::Object&)> beforeWrite;
    // The numbers each member takes, where narrower than kLargestNumber.
    std::map<std::string, std::pair<double, double>> ranges;
  };

  // Numbers written to game objects or tweened to are finite and at most
  // this large either way: past it, integer members overflow and drawing
  // breaks down.
  static constexpr double kLargestNumber = 1e9;

  LuaObject(std::shared_ptr<kit::Object> object, std::string name);

  const std::shared_ptr<kit::Object>& target() const { return target_->object; }
  void setTarget(std::shared_ptr<kit::Object> object) { target_->object = std::move(object); }

  // How a number written to a property is applied.
  enum class Write {
    Number,    // the wrapped object's member of the key's name
    Angle,     // the member `angleField` (see addValue), then kept as the stored value
    Ignored,   // accepted and dropped
  };

  // A property read from the member `field` of the object given at
  // construction (its value at read time).
  void addValue(const std::string& name, const std::string& field, kit::Value defaultValue, Write write,
                const std::string& angleField = "angle");
  // A property whose value is fixed now.
  void addFixed(const std::string& name, kit::Value value, Write write);
  // A property read by `read` (on the game's thread), refused on write
  // with "<message> is read-only.".
  void addReadOnly(const std::string& name, std::function<LuaRead()> read, const std::string& message = "");
  // An operation: reading gives the function, writing is refused.
  void addOperation(const std::string& name, lua_CFunction function);
  // `id`: the object's name.
  void addId();

  void setBeforeWrite(std::function<void(kit::Object&)> hook) { target_->beforeWrite = std::move(hook); }
  // Numbers written to `member` must lie in [lowest, highest].
  void limit(const std::string& member, double lowest, double highest) {
    target_->ranges[member] = {lowest, highest};
  }
  // Raises LuaError unless `number` is finite and within kLargestNumber.
  static void requireFinite(const std::string& what, double number);

  // The name of the object whose table is at `index` (its `id`), read
  // through its metatable as scripts read it; an id longer than a name is
  // refused before it is copied.
  static std::string idOf(lua_State* L, int index = 1);
  // The target of an operation called on the table at 1: its id.
  static LuaTarget readId(lua_State* L) { return LuaTarget{idOf(L)}; }

  // The newest object named `id` in `list`, or null.
  template <class T>
  static std::shared_ptr<T> newestNamed(const std::vector<std::shared_ptr<T>>& list, const std::string& id) {
    std::shared_ptr<T> found;
    for (const auto& item : list)
      if (item && item->className == id) found = item;
    return found;
  }
  // The game object of the newest object in `list` named `id`;
  // "Failure to tween (couldn't find <kind> <name>)" when there is none.
  template <class T>
  static std::shared_ptr<kit::Object> targetNamed(const std::vector<std::shared_ptr<T>>& list, const std::string& id,
                                                  const char* kind) {
    auto object = newestNamed(list, id);
    if (!object || !object->target()) throw LuaError(std::string("Failure to tween (couldn't find ") + kind + " " + id + ")");
    return object->target();
  }

  // A linear tween of the wrapped object's members, for the given number of
  // seconds, started now. A tween that could not run (a target or a time
  // that is no finite number, a member that is not a finite number now, no
  // room among the script's tweens) is a LuaError here, at the call.
  static void tweenFields(const std::shared_ptr<kit::Object>& object, std::vector<std::pair<std::string, double>> values,
                          double seconds);

  // Reads an operation's target on the script's thread; finds its game
  // object on the game's thread (or throws LuaError).
  using TargetReader = LuaTarget (*)(lua_State*);
  using Finder = std::shared_ptr<kit::Object> (*)(const LuaTarget&);

  // The body of a tween operation called as obj:tweenX(v1, ..., seconds):
  // the numbers are read first (Lua's own argument errors), then `read(L)`
  // names the object, and on the game's thread `find` gives it (or throws
  // LuaError) and `fields` are tweened to the numbers.
  template <size_t N>
  static int tweenOperation(lua_State* L, const std::array<const char*, N>& fields, TargetReader read, Finder find) {
    std::array<double, N> values{};
    for (size_t i = 0; i < N; ++i) values[i] = luaL_checknumber(L, static_cast<int>(i) + 2);
    const double seconds = luaL_checknumber(L, static_cast<int>(N) + 2);
    return luaCall(L, [&] {
      const LuaTarget target = read(L);
      ScriptThread::onGame([&] {
        std::vector<std::pair<std::string, double>> targets;
        for (size_t i = 0; i < N; ++i) targets.emplace_back(fields[i], values[i]);
        tweenFields(find(target), std::move(targets), seconds);
      });
      return 0;
    });
  }

  // The three tweens most objects offer, on the object `Find` gives; the
  // angle tween drives `modAngle` for objects turned by scripts apart from
  // their own turn.
  template <Finder Find, bool ScriptAngle = false, TargetReader Read = readId>
  struct Tweens {
    static int pos(lua_State* L) { return tweenOperation<2>(L, {"x", "y"}, Read, Find); }
    static int alpha(lua_State* L) { return tweenOperation<1>(L, {"alpha"}, Read, Find); }
    static int angle(lua_State* L) {
      return tweenOperation<1>(L, {ScriptAngle ? "modAngle" : "angle"}, Read, Find);
    }
  };
  // What every sprite-like object offers: alpha, angle, x and y (read from
  // the object given at construction, x and y defaulting to (x, y)), its
  // id, and the three tweens.
  template <Finder Find>
  void addSpriteMembers(double x, double y) {
    addValue("alpha", "alpha", 1, Write::Number);
    addValue("angle", "angle", 1, Write::Angle);
    addValue("x", "x", x, Write::Number);
    addValue("y", "y", y, Write::Number);
    addId();
    addTweens<Find>();
  }
  // Adds tweenPos, tweenAlpha and tweenAngle.
  template <Finder Find, bool ScriptAngle = false, TargetReader Read = readId>
  void addTweens() {
    addOperation("tweenPos", Tweens<Find, ScriptAngle, Read>::pos);
    addOperation("tweenAlpha", Tweens<Find, ScriptAngle, Read>::alpha);
    addOperation("tweenAngle", Tweens<Find, ScriptAngle, Read>::angle);
  }

 private:
  std::shared_ptr<Target> target_;
};

}  // namespace game
