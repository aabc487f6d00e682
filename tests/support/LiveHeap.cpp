// Outside the sanitizers the C library's allocator is replaced by thin
// wrappers that count each block's usable size as it is handed out and
// given back, on every thread. The allocator's own statistics cannot stand
// in for this: they report the blocks each thread keeps cached for reuse,
// and the blocks waiting in its free lists, as in use, so the same program
// state reads hundreds of bytes apart depending on which sizes were freed
// last and on which thread. The sanitizers count live blocks themselves and
// keep their allocator, so the wrappers are left out there.
#include "support/LiveHeap.h"

#if !defined(PXE_SANITIZER_HEAP)

#include <malloc.h>

#include <atomic>
#include <cerrno>
#include <cstddef>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void* __libc_valloc(size_t size);
void* __libc_pvalloc(size_t size);
void __libc_free(void* block);
}

namespace {

// Constant-initialised: the loader allocates before any constructor runs.
constinit std::atomic<long> liveBlockBytes{0};
constinit std::atomic<heapCount::BlockGiven> givenHook{nullptr};
constinit std::atomic<heapCount::BlockTaken> takenHook{nullptr};

void* counted(void* block, const void* caller) {
  if (!block) return block;
  const size_t size = malloc_usable_size(block);
  liveBlockBytes.fetch_add(long(size), std::memory_order_relaxed);
  if (auto hook = givenHook.load(std::memory_order_acquire)) hook(block, size, caller);
  return block;
}

void uncount(void* block) {
  if (!block) return;
  if (auto hook = takenHook.load(std::memory_order_acquire)) hook(block);
  liveBlockBytes.fetch_sub(long(malloc_usable_size(block)), std::memory_order_relaxed);
}

}  // namespace

namespace heapCount {

long liveBytes() { return liveBlockBytes.load(std::memory_order_relaxed); }

void setHooks(BlockGiven given, BlockTaken taken) {
  takenHook.store(taken, std::memory_order_release);
  givenHook.store(given, std::memory_order_release);
}

void* allocateFor(size_t size, const void* caller) { return counted(__libc_malloc(size), caller); }

void* allocateAlignedFor(size_t alignment, size_t size, const void* caller) {
  return counted(__libc_memalign(alignment, size), caller);
}

}  // namespace heapCount

#define CALLER __builtin_return_address(0)

extern "C" {

void* malloc(size_t size) { return counted(__libc_malloc(size), CALLER); }

void* calloc(size_t count, size_t size) { return counted(__libc_calloc(count, size), CALLER); }

void* realloc(void* block, size_t size) {
  if (!block) return counted(__libc_realloc(block, size), CALLER);
  const long before = long(malloc_usable_size(block));
  // Told as given back before the C library may hand the address to
  // another thread; told again if it stays.
  if (auto hook = takenHook.load(std::memory_order_acquire)) hook(block);
  void* moved = __libc_realloc(block, size);
  if (moved) {
    const size_t after = malloc_usable_size(moved);
    liveBlockBytes.fetch_add(long(after) - before, std::memory_order_relaxed);
    if (auto hook = givenHook.load(std::memory_order_acquire)) hook(moved, after, CALLER);
  } else if (size == 0) {  // freed, as this C library does for size 0
    liveBlockBytes.fetch_sub(before, std::memory_order_relaxed);
  } else if (auto hook = givenHook.load(std::memory_order_acquire)) {  // refused: the block stays
    hook(block, size_t(before), CALLER);
  }
  return moved;
}

void free(void* block) {
  uncount(block);
  __libc_free(block);
}

void* memalign(size_t alignment, size_t size) { return counted(__libc_memalign(alignment, size), CALLER); }

void* aligned_alloc(size_t alignment, size_t size) { return counted(__libc_memalign(alignment, size), CALLER); }

int posix_memalign(void** out, size_t alignment, size_t size) {
  if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
  void* block = __libc_memalign(alignment, size);
  if (!block) return ENOMEM;
  *out = counted(block, CALLER);
  return 0;
}

void* valloc(size_t size) { return counted(__libc_valloc(size), CALLER); }

void* pvalloc(size_t size) { return counted(__libc_pvalloc(size), CALLER); }

}  // extern "C"

#undef CALLER

#endif
