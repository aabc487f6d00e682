#pragma once

#include <cstddef>
#include <deque>
#include <iterator>
#include <vector>

namespace kit {

// A copy of a list to walk while the walk may change the list (listeners
// that remove listeners, managers that add managers). The copy goes into
// room kept from earlier walks, one list per thread and nesting depth, so
// that lists walked every frame take nothing from the heap once warm. The
// copy is emptied when the snapshot goes: it holds nothing afterwards.
template <class T>
class ListSnapshot {
 public:
  ListSnapshot() : items_(take()) {}
  template <class Range>
  explicit ListSnapshot(const Range& range) : items_(take()) {
    items_.assign(std::begin(range), std::end(range));
  }
  ~ListSnapshot() {
    items_.clear();
    --depth();
  }
  ListSnapshot(const ListSnapshot&) = delete;
  ListSnapshot& operator=(const ListSnapshot&) = delete;

  void push_back(const T& item) { items_.push_back(item); }
  auto begin() const { return items_.cbegin(); }
  auto end() const { return items_.cend(); }
  size_t size() const { return items_.size(); }

 private:
  // A deque: lists of outer walks stay where they are when it grows.
  static std::deque<std::vector<T>>& lists() {
    thread_local std::deque<std::vector<T>> kept;
    return kept;
  }
  static size_t& depth() {
    thread_local size_t d = 0;
    return d;
  }
  static std::vector<T>& take() {
    auto& kept = lists();
    if (kept.size() <= depth()) kept.emplace_back();
    return kept[depth()++];
  }

  std::vector<T>& items_;
};

}  // namespace kit
