#include "DriverHeap.h"

#include <execinfo.h>
#include <link.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

#include "support/LiveHeap.h"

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

// The address ranges of loaded code, written once before the hooks are
// installed and only read after: the driver's libraries, and those that
// allocate on behalf of whoever calls them (the C and C++ runtimes).
struct Range {
  uintptr_t begin = 0, end = 0;
};
constexpr int kMaxRanges = 64;
Range driverRanges[kMaxRanges];
int driverRangeCount = 0;
[[maybe_unused]] Range runtimeRanges[kMaxRanges];
[[maybe_unused]] int runtimeRangeCount = 0;

bool isDriverLibrary(const char* path) {
  return std::strstr(path, "/dri/") || std::strstr(path, "libLLVM") || std::strstr(path, "libgallium") ||
         std::strstr(path, "libglapi") || std::strstr(path, "_mesa.so");
}

bool isRuntimeLibrary(const char* path) {
  const char* name = std::strrchr(path, '/');
  name = name ? name + 1 : path;
  return std::strncmp(name, "libc.so", 7) == 0 || std::strncmp(name, "libstdc++.so", 12) == 0 ||
         std::strncmp(name, "libgcc_s.so", 11) == 0;
}

int addRanges(struct dl_phdr_info* info, size_t, void*) {
  if (!info->dlpi_name) return 0;
  const bool driver = isDriverLibrary(info->dlpi_name);
  if (!driver && !isRuntimeLibrary(info->dlpi_name)) return 0;
  Range* ranges = driver ? driverRanges : runtimeRanges;
  int& count = driver ? driverRangeCount : runtimeRangeCount;
  for (int i = 0; i < info->dlpi_phnum && count < kMaxRanges; ++i) {
    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
    if (segment.p_type != PT_LOAD || !(segment.p_flags & PF_X)) continue;
    const uintptr_t begin = info->dlpi_addr + segment.p_vaddr;
    ranges[count++] = {begin, begin + segment.p_memsz};
  }
  return 0;
}

[[maybe_unused]] bool within(const Range* ranges, int count, uintptr_t pc) {
  for (int r = 0; r < count; ++r)
    if (pc >= ranges[r].begin && pc < ranges[r].end) return true;
  return false;
}

[[maybe_unused]] bool inDriver(uintptr_t pc) { return within(driverRanges, driverRangeCount, pc); }

#if defined(__SANITIZE_ADDRESS__)
// Whether the block was allocated from within the driver: some frame of its
// allocation stack (past the allocator's own) lies in the driver's code.
bool fromDriver(const volatile void* block) {
  void* trace[24];
  int thread = 0;
  const size_t frames = __asan_get_alloc_stack(const_cast<void*>(block), trace, 24, &thread);
  for (size_t i = 1; i < frames; ++i)
    if (inDriver(reinterpret_cast<uintptr_t>(trace[i]))) return true;
  return false;
}

void onMalloc(const volatile void* block, size_t size) {
  if (!block) return;
  const auto address = reinterpret_cast<uintptr_t>(block);
  if (size > kLargestClassed && !largeBlocks.remember(address, size)) missed.fetch_add(1, std::memory_order_relaxed);
  if (driverRangeCount > 0 && fromDriver(block) && !driverBlocks.remember(address, size))
    missed.fetch_add(1, std::memory_order_relaxed);
}

void onFree(const volatile void* block) {
  if (!block) return;
  const auto address = reinterpret_cast<uintptr_t>(block);
  largeBlocks.forget(address);
  driverBlocks.forget(address);
}
#elif !defined(PXE_SANITIZER_HEAP)
// Outside the sanitizer build the test support's allocation wrappers tell
// of each block with the address it was asked for from: the driver's own
// code, or the C and C++ runtimes, which allocate for whoever calls them
// (strdup, the string and stream members built into the C++ library). For
// those the stack says whose the block is: the first frame past the
// runtimes. Unwinding costs a few microseconds, so only those calls pay it.
thread_local bool unwinding = false;

bool fromDriver(const void* caller) {
  const auto pc = reinterpret_cast<uintptr_t>(caller);
  if (inDriver(pc)) return true;
  if (!within(runtimeRanges, runtimeRangeCount, pc) || unwinding) return false;
  unwinding = true;  // the unwinder may allocate
  void* trace[16];
  const int frames = backtrace(trace, 16);
  unwinding = false;
  int i = 0;
  while (i < frames && trace[i] != caller) ++i;
  for (++i; i < frames; ++i) {
    const auto frame = reinterpret_cast<uintptr_t>(trace[i]);
    if (!within(runtimeRanges, runtimeRangeCount, frame)) return inDriver(frame);
  }
  return false;
}

void onGiven(void* block, size_t size, const void* caller) {
  if (fromDriver(caller) && !driverBlocks.remember(reinterpret_cast<uintptr_t>(block), size))
    missed.fetch_add(1, std::memory_order_relaxed);
}

void onTaken(void* block) { driverBlocks.forget(reinterpret_cast<uintptr_t>(block)); }
#endif

}  // namespace

void start() {
  static bool started = false;
  if (started) return;
  started = true;
  dl_iterate_phdr(addRanges, nullptr);
#if defined(__SANITIZE_ADDRESS__)
  __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree);
#elif !defined(PXE_SANITIZER_HEAP)
  // The unwinder's library loads at its first use, not inside a hook.
  void* trace[2];
  backtrace(trace, 2);
  heapCount::setHooks(onGiven, onTaken);
#endif
}

long liveBytes() { return driverBlocks.bytes(); }

long missedBlocks() { return missed.load(std::memory_order_relaxed); }

long largeBytes() { return largeBlocks.bytes(); }

}  // namespace driverHeap

#if !defined(PXE_SANITIZER_HEAP)
// Replaced so that a block the driver's C++ code asks for is told with the
// driver's own address rather than the C++ library's; given back through
// free(), as the library's own operator delete does.
namespace {

void* newBlock(std::size_t size, std::size_t alignment, const void* caller) {
  if (size == 0) size = 1;
  for (;;) {
    void* block = alignment > alignof(std::max_align_t) ? heapCount::allocateAlignedFor(alignment, size, caller)
                                                        : heapCount::allocateFor(size, caller);
    if (block) return block;
    const std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}

}  // namespace

void* operator new(std::size_t size) { return newBlock(size, 0, __builtin_return_address(0)); }
void* operator new[](std::size_t size) { return newBlock(size, 0, __builtin_return_address(0)); }
void* operator new(std::size_t size, std::align_val_t alignment) {
  return newBlock(size, static_cast<std::size_t>(alignment), __builtin_return_address(0));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return newBlock(size, static_cast<std::size_t>(alignment), __builtin_return_address(0));
}
#endif
