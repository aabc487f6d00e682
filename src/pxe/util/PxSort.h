#pragma once

#include <memory>

namespace pxe {

// Comparators for sorting members of groups.
class PxSort {
 public:
  PxSort() = delete;

  static constexpr int ASCENDING = -1;
  static constexpr int DESCENDING = 1;

  // `order` when a is above b (smaller y), -order when below, 0 otherwise
  // (also when either y is not a number). Works with objects whose y is a
  // field or a getter.
  template <class A, class B>
  static int byY(int order, const A& a, const B& b) {
    double ay = yOf(a), by = yOf(b);
    if (ay < by) return order;
    if (ay > by) return -order;
    return 0;
  }
  template <class A, class B>
  static int byY(int order, const std::shared_ptr<A>& a, const std::shared_ptr<B>& b) {
    return byY(order, *a, *b);
  }

 private:
  template <class T>
  static double yOf(const T& obj) {
    if constexpr (requires { obj.y(); })
      return static_cast<double>(obj.y());
    else
      return static_cast<double>(obj.y);
  }
};

}  // namespace pxe
