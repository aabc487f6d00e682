#include "DriverHeap.h"

#include <link.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator interface header does not come with every
// compiler.
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                              void (*free_hook)(const volatile void*));
size_t __asan_get_alloc_stack(void* addr, void** trace, size_t size, int* thread_id);
}
#endif

namespace driverHeap {

namespace {

std::atomic<long> missed{0};

// Blocks counted so far, by address, so that a block allocated before the
// count started is not taken off it when freed. A fixed table (the hooks
// must not allocate), open addressing, guarded by a spin lock: the driver
// allocates on its own threads too.
template <size_t kSlotBits>
class BlockTable {
 public:
  // False when the table is full: the count stays short rather than wrong.
  bool remember(uintptr_t block, size_t size) {
    Guard guard(lock_);
    if (used_ >= kSlots / 4 * 3) return false;
    size_t i = home(block);
    while (slots_[i].block) i = (i + 1) & (kSlots - 1);
    slots_[i] = {block, size};
    ++used_;
    bytes_.fetch_add(static_cast<long>(size), std::memory_order_relaxed);
    return true;
  }

  void forget(uintptr_t block) {
    Guard guard(lock_);
    size_t i = home(block);
    while (slots_[i].block && slots_[i].block != block) i = (i + 1) & (kSlots - 1);
    if (!slots_[i].block) return;
    bytes_.fetch_sub(static_cast<long>(slots_[i].size), std::memory_order_relaxed);
    --used_;
    // Backward-shift deletion keeps every later entry of the run reachable.
    size_t hole = i;
    for (size_t j = (i + 1) & (kSlots - 1); slots_[j].block; j = (j + 1) & (kSlots - 1)) {
      const size_t h = home(slots_[j].block);
      const bool movable = hole <= j ? (h <= hole || h > j) : (h <= hole && h > j);
      if (movable) {
        slots_[hole] = slots_[j];
        hole = j;
      }
    }
    slots_[hole] = {0, 0};
  }

  long bytes() const { return bytes_.load(std::memory_order_relaxed); }

 private:
  static constexpr size_t kSlots = size_t{1} << kSlotBits;
  struct Slot {
    uintptr_t block;
    size_t size;
  };
  struct Guard {
    explicit Guard(std::atomic_flag& lock) : lock(lock) {
      while (lock.test_and_set(std::memory_order_acquire)) {
      }
    }
    ~Guard() { lock.clear(std::memory_order_release); }
    std::atomic_flag& lock;
  };

  static size_t home(uintptr_t block) {
    return static_cast<size_t>((block >> 4) * 0x9E3779B97F4A7C15ull >> (64 - kSlotBits));
  }

  Slot slots_[kSlots] = {};
  size_t used_ = 0;
  std::atomic_flag lock_ = ATOMIC_FLAG_INIT;
  std::atomic<long> bytes_{0};
};

BlockTable<20> driverBlocks;
// Blocks too large for the allocator's size classes, which end at 128 kB,
// the block's red zone (2 kB at these sizes) included; each is mapped on
// its own. A few hundred live at a time.
constexpr size_t kLargestClassed = (size_t{1} << 17) - 2048;
BlockTable<14> largeBlocks;

#if defined(__SANITIZE_ADDRESS__)
// The address ranges of the driver's loaded code, written once before the
// hooks are installed and only read after.
struct Range {
  uintptr_t begin = 0, end = 0;
};
constexpr int kMaxRanges = 64;
Range ranges[kMaxRanges];
int rangeCount = 0;

bool isDriverLibrary(const char* path) {
  return std::strstr(path, "/dri/") || std::strstr(path, "libLLVM") || std::strstr(path, "libgallium") ||
         std::strstr(path, "libglapi") || std::strstr(path, "_mesa.so");
}

int addRanges(struct dl_phdr_info* info, size_t, void*) {
  if (!info->dlpi_name || !isDriverLibrary(info->dlpi_name)) return 0;
  for (int i = 0; i < info->dlpi_phnum && rangeCount < kMaxRanges; ++i) {
    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
    if (segment.p_type != PT_LOAD || !(segment.p_flags & PF_X)) continue;
    const uintptr_t begin = info->dlpi_addr + segment.p_vaddr;
    ranges[rangeCount++] = {begin, begin + segment.p_memsz};
  }
  return 0;
}

// Whether the block was allocated from within the driver: some frame of its
// allocation stack (past the allocator's own) lies in the driver's code.
bool fromDriver(const volatile void* block) {
  void* trace[24];
  int thread = 0;
  const size_t frames = __asan_get_alloc_stack(const_cast<void*>(block), trace, 24, &thread);
  for (size_t i = 1; i < frames; ++i) {
    const auto pc = reinterpret_cast<uintptr_t>(trace[i]);
    for (int r = 0; r < rangeCount; ++r)
      if (pc >= ranges[r].begin && pc < ranges[r].end) return true;
  }
  return false;
}


void onMalloc(const volatile void* block, size_t size) {
  if (!block) return;
  const auto address = reinterpret_cast<uintptr_t>(block);
  if (size > kLargestClassed && !largeBlocks.remember(address, size)) missed.fetch_add(1, std::memory_order_relaxed);
  if (rangeCount > 0 && fromDriver(block) && !driverBlocks.remember(address, size)) missed.fetch_add(1, std::memory_order_relaxed);
}

void onFree(const volatile void* block) {
  if (!block) return;
  const auto address = reinterpret_cast<uintptr_t>(block);
  largeBlocks.forget(address);
  driverBlocks.forget(address);
}
#endif

}  // namespace

void start() {
#if defined(__SANITIZE_ADDRESS__)
  static bool started = false;
  if (started) return;
  started = true;
  dl_iterate_phdr(addRanges, nullptr);
  __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree);
#endif
}

long liveBytes() { return driverBlocks.bytes(); }

long missedBlocks() { return missed.load(std::memory_order_relaxed); }

long largeBytes() { return largeBlocks.bytes(); }

}  // namespace driverHeap
