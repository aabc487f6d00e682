#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "game/chart/Event.h"

namespace game {

// The "Scroll Speed Change" events of a chart, sorted once by beat, passed
// by a cursor as the song moves on: each frame costs only the changes it
// passes, however many the chart holds. A change repeated exactly (same
// name, beat, value and type) counts once; one whose beat or value is not
// a finite number is never passed.
class ScrollChanges {
 public:
  ScrollChanges() = default;
  explicit ScrollChanges(const std::vector<Event>& events);

  // Passes every change at or before `beat` not passed yet. The value of the
  // one of them that comes last in the chart's list, or none when nothing
  // new was passed. The cursor never moves back: a beat earlier than one
  // already reached passes nothing.
  std::optional<double> passTo(double beat);

  size_t count() const { return changes_.size(); }
  size_t passed() const { return next_; }

 private:
  struct Change {
    double beat;
    double value;
    size_t listIndex;  // where the chart lists it
  };
  std::vector<Change> changes_;  // by beat, then by list order
  size_t next_ = 0;
};

}  // namespace game
