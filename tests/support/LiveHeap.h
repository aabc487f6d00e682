#pragma once

// The bytes the whole program holds on the heap at this moment, on every
// thread, in blocks it has been handed and not given back: the sanitizer
// allocator's count in a sanitizer build, the test support's allocation
// wrappers otherwise (LiveHeap.cpp). Neither counts what the allocator
// keeps for reuse (the sanitizer's quarantine, the C library's per-thread
// caches and free lists). The wrappers count each block's usable size
// (what was asked, rounded up to the allocator's step), where the sanitizer
// counts what was asked.

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizer's interface header does not come with every compiler.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace heapCount {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline long liveBytes() { return static_cast<long>(__sanitizer_get_current_allocated_bytes()); }
#else
long liveBytes();
#endif

}  // namespace heapCount
