// A stand-in for the graphics driver's libraries in the tests of the soak's
// count of the driver's heap: its file name is one the count takes for a
// driver's (it ends in "_mesa.so"), so what it allocates is the driver's.
// Each allocation is followed by a write of the block, so that the call to
// the allocator is never the function's last: a tail call would leave no
// frame or return address of this library behind it.
#include <stddef.h>
#include <stdlib.h>
#include <string.h>

__attribute__((visibility("default"), noinline)) void* standInDriverAllocate(size_t size) {
  void* block = malloc(size);
  if (block) memset(block, 0xA5, size);
  return block;
}

__attribute__((visibility("default"), noinline)) void* standInDriverResize(void* block, size_t size) {
  void* moved = realloc(block, size);
  if (moved) memset(moved, 0xA5, size);
  return moved;
}

__attribute__((visibility("default"), noinline)) void standInDriverFree(void* block) { free(block); }
