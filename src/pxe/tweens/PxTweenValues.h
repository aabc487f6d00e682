#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Value.h"

namespace pxe {

// The target values of a property tween, keyed by field path ("x",
// "scale.x"), in the order given.
//
//   {{"x", 100}, {"alpha", 0}}
//
// A dynamic map (from a script, say) gives its entries in key order, each
// taken as a number; any other dynamic value is not a values record, which
// the tween reports when it is made.
class PxTweenValues {
 public:
  using Entry = std::pair<std::string, double>;

  PxTweenValues(std::initializer_list<Entry> entries) : entries_(entries) {}
  PxTweenValues(std::vector<Entry> entries) : entries_(std::move(entries)) {}
  PxTweenValues(const kit::Value& values) : isRecord_(values.isMap()) {
    if (!isRecord_) return;
    for (const auto& [path, value] : *values.asMap()) entries_.emplace_back(path, value.asFloat(0));
  }

  bool isRecord() const { return isRecord_; }
  const std::vector<Entry>& entries() const { return entries_; }

 private:
  std::vector<Entry> entries_;
  bool isRecord_ = true;
};

}  // namespace pxe
