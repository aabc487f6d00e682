#pragma once

namespace pxe {

// A start-end pair; built from one value, both ends are that value.
template <class T>
struct PxRange {
  explicit PxRange(T start) : start(start), end(start) {}
  PxRange(T start, T end) : start(start), end(end) {}

  T start;
  T end;
};

}  // namespace pxe
