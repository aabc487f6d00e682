#include "game/chart/ScrollChanges.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <tuple>

namespace game {

ScrollChanges::ScrollChanges(const std::vector<Event>& events) {
  // Exact repeats are known by their fields; the first in the list stands
  // for them all (they pass together, with one value).
  using Key = std::tuple<const std::string&, double, double>;
  std::set<Key> seen;
  for (size_t i = 0; i < events.size(); ++i) {
    const Event& e = events[i];
    if (e.type != "Scroll Speed Change" || !std::isfinite(e.position) || !std::isfinite(e.value)) continue;
    if (!seen.emplace(e.name, e.position, e.value).second) continue;
    changes_.push_back({e.position, e.value, i});
  }
  std::stable_sort(changes_.begin(), changes_.end(), [](const Change& a, const Change& b) { return a.beat < b.beat; });
}

std::optional<double> ScrollChanges::passTo(double beat) {
  std::optional<size_t> last;
  double value = 0;
  for (; next_ < changes_.size() && changes_[next_].beat <= beat; ++next_) {
    const Change& c = changes_[next_];
    if (!last || c.listIndex > *last) {
      last = c.listIndex;
      value = c.value;
    }
  }
  if (!last) return std::nullopt;
  return value;
}

}  // namespace game
