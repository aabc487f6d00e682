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

// Whether a sanitizer's allocator stands in for the C library's (clang
// tells through __has_feature alone).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define PXE_SANITIZER_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define PXE_SANITIZER_HEAP 1
#endif
#endif

#if defined(PXE_SANITIZER_HEAP)
// The sanitizer's interface header does not come with every compiler.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace heapCount {

#if defined(PXE_SANITIZER_HEAP)
inline long liveBytes() { return static_cast<long>(__sanitizer_get_current_allocated_bytes()); }
#else
long liveBytes();

// Told of every block the wrappers hand out, with its usable size and the
// address the request came from (the caller of malloc, or of a replaced
// operator new), and of every block given back; on every thread, so they
// must not allocate. The soak tells the graphics driver's blocks apart from
// the game's this way. Null hooks stop the telling.
using BlockGiven = void (*)(void* block, std::size_t size, const void* caller);
using BlockTaken = void (*)(void* block);
void setHooks(BlockGiven given, BlockTaken taken);
// A block, counted as malloc's are, asked for by the code at `caller`.
void* allocateFor(std::size_t size, const void* caller);
void* allocateAlignedFor(std::size_t alignment, std::size_t size, const void* caller);
#endif

}  // namespace heapCount
