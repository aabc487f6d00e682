#pragma once

// The bytes the whole program holds on the heap at this moment, on every
// thread: the sanitizer allocator's count in a sanitizer build, the C
// library's otherwise. What waits in the sanitizer's quarantine is not held.

#include <malloc.h>

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's interface header does not come with every compiler.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace heapCount {

inline long liveBytes() {
#if defined(__SANITIZE_ADDRESS__)
  return static_cast<long>(__sanitizer_get_current_allocated_bytes());
#else
  const struct mallinfo2 info = mallinfo2();
  return static_cast<long>(info.uordblks + info.hblkhd);
#endif
}

}  // namespace heapCount
