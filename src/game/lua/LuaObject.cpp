/*
 * Builds the getters and setters behind a script object's properties, and checks the numbers a
 * script writes or tweens to. The add functions fill `properties`; a setter then runs when the
 * script writes, and throws LuaError to refuse. Setters that write share one Target with the
 * object, so a target or hook set later applies to them as well, while value getters hold on to
 * the first object. tweenFields checks its input, then starts the tween and hands it to the
 * current script budget, if there is one.
 */
#include "game/lua/LuaObject.h"

#include <cmath>

#include "game/lua/LuaValue.h"
#include "game/lua/ScriptBudget.h"
#include "platform/core/Parse.h"
#include "pxe/tweens/PxTween.h"
#include "pxe/tweens/misc/VarTween.h"

namespace game {

namespace {

// The number at 3 in the form the member keeps: a Bool member takes the
// number cut to a whole number, not 0 meaning true.
kit::Value numberFor(const kit::Object& object, const std::string& member, double number) {
  // 0.9 is cut to 0 and gives false; -1.5 is cut to -1 and gives true.
  if (object.getProperty(member).isBool()) return kit::Value(std::trunc(number) != 0);
  return kit::Value(number);
}

// "invalid argument #3 (number expected, got <type>)" unless a number was
// written.
void requireNumber(const LuaWrite& write) {
  // Goes by the Lua type, so the text "5" is refused even though write.number is 5 for it.
  if (write.type != LUA_TNUMBER)
    throw LuaError(std::string("invalid argument #3 (number expected, got ") + write.typeName + ")");
}

// Notes and receptors mark themselves first, so the mark stays even when
// the write is then refused.
bool writeNumber(const LuaWrite& write, const LuaObject::Target& target) {
  auto object = target.object;
  if (object && target.beforeWrite) target.beforeWrite(*object);
  requireNumber(write);
  if (!object) return false;
  const std::string& key = write.key;
  const double number = write.number;
  // Must come before the range test: NaN compares false with both ends and would pass it.
  LuaObject::requireFinite(key, number);
  // Both ends are allowed: with the window's width limited to 1 and 16384, 1 is taken and 0.5
  // refused.
  if (auto range = target.ranges.find(key); range != target.ranges.end())
    if (number < range->second.first || number > range->second.second)
      throw LuaError(key + " takes numbers from " + kit::numberText(range->second.first) + " to " +
                     kit::numberText(range->second.second));
  if (!object->hasProperty(key) || !object->setProperty(key, numberFor(*object, key, number)))
    throw LuaError("Invalid field:" + key);
  return false;
}

std::function<bool(const LuaWrite&)> setterFor(const std::shared_ptr<LuaObject::Target>& target,
                                               LuaObject::Write write, const std::string& angleField) {
  switch (write) {
    case LuaObject::Write::Number: return [target](const LuaWrite& w) { return writeNumber(w, *target); };
    case LuaObject::Write::Angle:
      // Angle writes skip the beforeWrite hook and the ranges. Returning true has newIndexObject
      // keep the number as the stored value too.
      return [target, angleField](const LuaWrite& w) {
        requireNumber(w);
        LuaObject::requireFinite(w.key, w.number);
        if (target->object) target->object->setProperty(angleField, w.number);
        return true;
      };
    case LuaObject::Write::Ignored: break;
  }
  return [](const LuaWrite&) { return false; };
}

}  // namespace

LuaObject::LuaObject(std::shared_ptr<kit::Object> object, std::string name)
    : target_(std::make_shared<Target>(Target{std::move(object), nullptr, {}})) {
  className = std::move(name);
}

void LuaObject::addValue(const std::string& name, const std::string& field, kit::Value defaultValue, Write write,
                         const std::string& angleField) {
  std::shared_ptr<kit::Object> made = target_->object;
  properties[name] = LuaProperty{
      [made, field](const kit::Value&) { return LuaRead{made ? made->getProperty(field) : kit::Value()}; },
      std::move(defaultValue), setterFor(target_, write, angleField)};
}

void LuaObject::addFixed(const std::string& name, kit::Value value, Write write) {
  properties[name] =
      LuaProperty{[value](const kit::Value&) { return LuaRead{value}; }, value, setterFor(target_, write, "angle")};
}

void LuaObject::addReadOnly(const std::string& name, std::function<LuaRead()> read, const std::string& message) {
  const std::string refusal = (message.empty() ? name : message) + " is read-only.";
  // The getter ignores the default of 1, but it must not be null: propertyKey treats a property
  // with a null stored value as absent.
  properties[name] = LuaProperty{[read = std::move(read)](const kit::Value&) { return read(); }, 1,
                                 [refusal](const LuaWrite&) -> bool { throw LuaError(refusal); }};
}

void LuaObject::addOperation(const std::string& name, lua_CFunction function) {
  const std::string refusal = name + " is read-only.";
  properties[name] = LuaProperty{[function](const kit::Value&) { return LuaRead{{}, function}; }, 0,
                                 [refusal](const LuaWrite&) -> bool { throw LuaError(refusal); }};
}

void LuaObject::addId() {
  const std::string id = className;
  properties["id"] = LuaProperty{[id](const kit::Value&) { return LuaRead{id}; }, id,
                                 setterFor(target_, Write::Number, "angle")};
}

std::string LuaObject::idOf(lua_State* L, int index) {
  // The lookup can run __index, which itself goes to the game's thread, so the operations read the
  // id before they enter onGame.
  lua_getfield(L, index, "id");
  std::string id;
  if (lua_type(L, -1) == LUA_TSTRING && lua_objlen(L, -1) > ScriptBudget::nameBytesHere()) {
    // Measured before the pop, which takes the string off the stack; popping before the throw
    // leaves the stack as it was.
    const size_t size = lua_objlen(L, -1);
    lua_pop(L, 1);
    throw LuaError("the object's id is " + std::to_string(size) + " bytes long; at most " +
                   std::to_string(ScriptBudget::nameBytesHere()) + " are taken");
  }
  id = luaText(L, -1);
  lua_pop(L, 1);
  return id;
}

void LuaObject::requireFinite(const std::string& what, double number) {
  if (!std::isfinite(number) || std::abs(number) > kLargestNumber)
    throw LuaError(what + " must be a finite number within " + kit::numberText(kLargestNumber) + " either way, not " +
                   kit::numberText(number));
}

void LuaObject::tweenFields(const std::shared_ptr<kit::Object>& object,
                            std::vector<std::pair<std::string, double>> values, double seconds) {
  if (!std::isfinite(seconds) || seconds < 0)
    throw LuaError("a tween's time must be a finite number of seconds, not " + kit::numberText(seconds));
  // Every field is checked before the tween is made, so with x good and y infinite neither moves.
  for (const auto& [field, target] : values) {
    requireFinite("a tween's " + field, target);
    const kit::Value now = object ? object->getProperty(field) : kit::Value();
    if (!object || !object->hasProperty(field) || !now.isNumber() || !std::isfinite(now.asFloat()))
      throw LuaError("cannot tween " + field + ": it is not a finite number now");
  }
  ScriptBudget* budget = ScriptBudget::current();
  // Reserved first: when this throws for lack of room, no tween has been started. Without a
  // current budget the tween runs uncounted.
  if (budget) budget->reserveTween();
  auto tween = pxe::PxTween::tween(object, pxe::PxTweenValues(std::move(values)), seconds);
  if (budget) budget->addTween(tween);
}

}  // namespace game
