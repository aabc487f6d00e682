#pragma once

#include <memory>
#include <vector>

#include "platform/core/Value.h"

namespace pxe {

// Shortening, clearing and comparing arrays in place (the array object
// itself is kept, so everyone sharing it sees the change).
class PxArrayUtil {
 public:
  PxArrayUtil() = delete;

  // Removes elements from the end until at most newLength remain; never
  // lengthens; a negative length changes nothing.
  template <class T>
  static std::vector<T>& setLength(std::vector<T>& array, int newLength) {
    if (newLength < 0) return array;
    while (array.size() > static_cast<size_t>(newLength)) array.pop_back();
    return array;
  }

  // Removes every element from the end. With `recursive`, a removed element
  // that is itself an array shared with others (a shared vector or an array
  // Value) is emptied as well.
  template <class T>
  static std::vector<T>& clearArray(std::vector<T>& array, bool recursive = false) {
    while (!array.empty()) {
      T element = std::move(array.back());
      array.pop_back();
      if (recursive) clearNested(element);
    }
    return array;
  }
  template <class T>
  static std::vector<T>* clearArray(std::vector<T>* array, bool recursive = false) {
    if (array) clearArray(*array, recursive);
    return array;
  }
  template <class T>
  static std::shared_ptr<std::vector<T>> clearArray(const std::shared_ptr<std::vector<T>>& array,
                                                    bool recursive = false) {
    if (array) clearArray(*array, recursive);
    return array;
  }

  // Equal lengths and equal elements in order; two nulls are equal, one null
  // is not.
  template <class T>
  static bool equals(const std::vector<T>* a, const std::vector<T>* b) {
    if (!a || !b) return a == b;
    return equals(*a, *b);
  }
  template <class T>
  static bool equals(const std::vector<T>& a, const std::vector<T>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (!(a[i] == b[i])) return false;
    return true;
  }

 private:
  template <class T>
  static void clearNested(T&) {}
  template <class U>
  static void clearNested(std::vector<U>& nested) {
    clearArray(nested, true);
  }
  template <class U>
  static void clearNested(std::shared_ptr<std::vector<U>>& nested) {
    if (nested) clearArray(*nested, true);
  }
  static void clearNested(kit::Value& nested) {
    if (auto a = nested.asArray()) clearArray(*a, true);
  }
};

}  // namespace pxe
