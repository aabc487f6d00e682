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
  if (object.getProperty(member).isBool()) return kit::Value(std::trunc(number) != 0);
  return kit::Value(number);
}

// Notes and receptors mark themselves first, so the mark stays even when
// the write is then refused.
int writeNumber(lua_State* L, const LuaObject::Target& target) {
  auto object = target.object;
  if (object && target.beforeWrite) target.beforeWrite(*object);
  requireNumberArgument(L);
  if (!object) return 0;
  const std::string key = luaText(L, 2);
  const double number = lua_tonumber(L, 3);
  LuaObject::requireFinite(key, number);
  if (auto range = target.ranges.find(key); range != target.ranges.end())
    if (number < range->second.first || number > range->second.second)
      throw LuaError(key + " takes numbers from " + kit::numberText(range->second.first) + " to " +
                     kit::numberText(range->second.second));
  if (!object->hasProperty(key) || !object->setProperty(key, numberFor(*object, key, number)))
    throw LuaError("Invalid field:" + key);
  return 0;
}

std::function<int(lua_State*)> setterFor(const std::shared_ptr<LuaObject::Target>& target, LuaObject::Write write,
                                         const std::string& angleField) {
  switch (write) {
    case LuaObject::Write::Number: return [target](lua_State* L) { return writeNumber(L, *target); };
    case LuaObject::Write::Angle:
      return [target, angleField](lua_State* L) {
        requireNumberArgument(L);
        LuaObject::requireFinite(luaText(L, 2), lua_tonumber(L, 3));
        if (target->object) target->object->setProperty(angleField, lua_tonumber(L, 3));
        return LuaClass::DefaultSetter(L);
      };
    case LuaObject::Write::Ignored: break;
  }
  return [](lua_State*) { return 0; };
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
      [made, field](lua_State* L, const kit::Value&) { return made ? pushValue(L, made->getProperty(field)) : 0; },
      std::move(defaultValue), setterFor(target_, write, angleField)};
}

void LuaObject::addFixed(const std::string& name, kit::Value value, Write write) {
  properties[name] = LuaProperty{[value](lua_State* L, const kit::Value&) { return pushValue(L, value); }, value,
                                 setterFor(target_, write, "angle")};
}

void LuaObject::addReadOnly(const std::string& name, std::function<int(lua_State*)> read, const std::string& message) {
  const std::string refusal = (message.empty() ? name : message) + " is read-only.";
  properties[name] = LuaProperty{[read = std::move(read)](lua_State* L, const kit::Value&) { return read(L); }, 1,
                                 [refusal](lua_State*) -> int { throw LuaError(refusal); }};
}

void LuaObject::addOperation(const std::string& name, lua_CFunction function) {
  const std::string refusal = name + " is read-only.";
  properties[name] = LuaProperty{[function](lua_State* L, const kit::Value&) {
                                   lua_pushcfunction(L, function);
                                   return 1;
                                 },
                                 0, [refusal](lua_State*) -> int { throw LuaError(refusal); }};
}

void LuaObject::addId() {
  const std::string id = className;
  properties["id"] = LuaProperty{[id](lua_State* L, const kit::Value&) {
                                   lua_pushlstring(L, id.data(), id.size());
                                   return 1;
                                 },
                                 id, setterFor(target_, Write::Number, "angle")};
}

std::string LuaObject::idOf(lua_State* L, int index) {
  lua_getfield(L, index, "id");
  std::string id = luaText(L, -1);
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
  for (const auto& [field, target] : values) {
    requireFinite("a tween's " + field, target);
    const kit::Value now = object ? object->getProperty(field) : kit::Value();
    if (!object || !object->hasProperty(field) || !now.isNumber() || !std::isfinite(now.asFloat()))
      throw LuaError("cannot tween " + field + ": it is not a finite number now");
  }
  ScriptBudget* budget = ScriptBudget::current();
  if (budget) budget->reserveTween();
  auto tween = pxe::PxTween::tween(object, pxe::PxTweenValues(std::move(values)), seconds);
  if (budget) budget->addTween(tween);
}

}  // namespace game
