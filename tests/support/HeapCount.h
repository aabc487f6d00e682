#pragma once

// Counts what the program takes from the heap through operator new, on the
// thread that asks, while counting is on. Including this header replaces the
// global operator new and delete: include it in one file of a program only.

#include <cstddef>
#include <cstdlib>
#include <new>

namespace heapCount {

inline thread_local bool on = false;
inline thread_local long allocations = 0, bytes = 0;

inline void* allocate(std::size_t size, std::size_t alignment = 0) {
  if (on) ++allocations, bytes += long(size);
  if (size == 0) size = 1;
  if (alignment <= alignof(std::max_align_t)) return std::malloc(size);
  void* p = nullptr;
  return posix_memalign(&p, alignment, size) == 0 ? p : nullptr;
}

inline void* allocateOrThrow(std::size_t size, std::size_t alignment = 0) {
  if (void* p = allocate(size, alignment)) return p;
  throw std::bad_alloc();
}

// Counting while alive (or not counting, with on = false).
class Scope {
 public:
  explicit Scope(bool count = true) : was_(on) { on = count; }
  ~Scope() { on = was_; }
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;

 private:
  bool was_;
};

}  // namespace heapCount

// Not inlined: the compiler would take free() of what operator new gave for
// a mismatch.
[[gnu::noinline]] void* operator new(std::size_t size) { return heapCount::allocateOrThrow(size); }
[[gnu::noinline]] void* operator new[](std::size_t size) { return heapCount::allocateOrThrow(size); }
[[gnu::noinline]] void* operator new(std::size_t size, std::align_val_t a) {
  return heapCount::allocateOrThrow(size, std::size_t(a));
}
[[gnu::noinline]] void* operator new[](std::size_t size, std::align_val_t a) {
  return heapCount::allocateOrThrow(size, std::size_t(a));
}
[[gnu::noinline]] void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return heapCount::allocate(size);
}
[[gnu::noinline]] void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return heapCount::allocate(size);
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
