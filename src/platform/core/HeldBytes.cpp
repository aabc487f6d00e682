/*
 * Keeps one running byte total per kind; relaxed atomics keep each total exact but order no other
 * memory.
 */
#include "platform/core/HeldBytes.h"

#include <atomic>

namespace kit {
namespace {

std::atomic<int64_t> held[static_cast<int>(Held::Count)];

}  // namespace

void HeldBytes::add(Held kind, int64_t bytes) {
  held[static_cast<int>(kind)].fetch_add(bytes, std::memory_order_relaxed);
}

int64_t HeldBytes::get(Held kind) { return held[static_cast<int>(kind)].load(std::memory_order_relaxed); }

}  // namespace kit
