/*
 * Converts a chart event to and from its object form; both directions must use the same four keys.
 */
#include "game/chart/Event.h"

namespace game {

namespace {
// Null is caught first so that it never reaches asString.
std::string textOf(const kit::Value& v) {
  if (v.isNull()) return {};
  return v.asString();
}
}  // namespace

Event Event::fromValue(const kit::Value& v) {
  return Event(textOf(v.get("name")), v.get("position").asFloat(), v.get("value").asFloat(), textOf(v.get("type")));
}

kit::Value Event::toValue() const {
  kit::Value v = kit::Value::map();
  v.set("name", name);
  v.set("position", position);
  v.set("value", value);
  v.set("type", type);
  return v;
}

}  // namespace game
