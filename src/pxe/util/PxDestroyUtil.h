#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace pxe {

// Null-safe release helpers. Each returns null so that an owner clears its
// field in the same statement:  _point = PxDestroyUtil::put(_point);
class PxDestroyUtil {
 public:
  PxDestroyUtil() = delete;

  // Calls destroy() when the object is present.
  template <class T>
  static std::nullptr_t destroy(const std::shared_ptr<T>& object) {
    if (object) object->destroy();
    return nullptr;
  }
  template <class T>
  static std::nullptr_t destroy(T* object) {
    if (object) object->destroy();
    return nullptr;
  }

  // destroy() on every present element in index order, then empties the
  // array. An element's destroy may shrink the array; none is visited twice.
  template <class T>
  static void destroyArray(std::vector<std::shared_ptr<T>>& array) {
    forEachThenClear(array, [](T& element) { element.destroy(); });
  }
  template <class T>
  static std::nullptr_t destroyArray(const std::shared_ptr<std::vector<std::shared_ptr<T>>>& array) {
    if (array) destroyArray(*array);
    return nullptr;
  }

  // Gives a pooled object back (its put()) when it is present.
  template <class T>
  static std::nullptr_t put(const std::shared_ptr<T>& object) {
    if (object) object->put();
    return nullptr;
  }

  // put() on every present element in index order, then empties the array.
  template <class T>
  static void putArray(std::vector<std::shared_ptr<T>>& array) {
    forEachThenClear(array, [](T& element) { element.put(); });
  }

  // Disposes a platform bitmap when it is present.
  template <class B>
  static std::nullptr_t dispose(const std::shared_ptr<B>& bitmap) {
    if (bitmap) bitmap->dispose();
    return nullptr;
  }

  // Keeps a bitmap of exactly width x height; disposes any other (a smaller
  // one too) and returns null.
  template <class B>
  static std::shared_ptr<B> disposeIfNotEqual(const std::shared_ptr<B>& bitmap, double width, double height) {
    if (bitmap && bitmap->width() == width && bitmap->height() == height) return bitmap;
    dispose(bitmap);
    return nullptr;
  }

  // Takes a display child out of its parent when both are present and the
  // child is the parent's own.
  template <class P, class C>
  static std::nullptr_t removeChild(const std::shared_ptr<P>& parent, const std::shared_ptr<C>& child) {
    if (parent && child && parent->getChildIndex(child.get()) >= 0) parent->removeChild(child.get());
    return nullptr;
  }

 private:
  template <class T, class F>
  static void forEachThenClear(std::vector<std::shared_ptr<T>>& array, F action) {
    for (size_t i = 0; i < array.size(); ++i) {
      std::shared_ptr<T> element = array[i];  // kept alive while its action runs
      if (element) action(*element);
    }
    array.clear();
  }
};

}  // namespace pxe
