#pragma once

#include <string>

#include "platform/core/Value.h"

namespace game {

// One timed event of a chart. "BPM Change" starts a tempo segment at
// `position` (beats) with the tempo `value`; "Scroll Speed Change" is acted on
// by the play screen; events of any other type are kept and written back.
struct Event {
  std::string name;
  double position = 0;  // beats
  double value = 0;
  std::string type;

  Event() = default;
  Event(std::string name, double position, double value, std::string type)
      : name(std::move(name)), position(position), value(value), type(std::move(type)) {}

  // Reads the four keys of a chart's event object: absent numbers read 0,
  // texts are taken as texts (a missing one is empty).
  static Event fromValue(const kit::Value& v);
  // The chart form: an object with "name", "position", "value" and "type".
  kit::Value toValue() const;

  bool operator==(const Event&) const = default;
};

}  // namespace game
