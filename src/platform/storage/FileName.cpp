/*
 * Joins three pieces into one file name, shortening only the middle and marking the cut with a
 * hash of `whole`.
 */
#include "platform/storage/FileName.h"

#include <cstdint>
#include <cstdio>

namespace kit {

namespace {

// 32-bit FNV-1a: short, and stable from one run and one build to the next.
std::string fingerprint(std::string_view text) {
  uint32_t hash = 2166136261u;
  for (unsigned char c : text) hash = (hash ^ c) * 16777619u;
  char digits[9];
  std::snprintf(digits, sizeof digits, "%08x", hash);
  return digits;
}

}  // namespace

std::string fitFileName(std::string_view head, std::string_view middle, std::string_view tail, std::string_view whole,
                        size_t maxBytes) {
  std::string name(head);
  if (head.size() + middle.size() + tail.size() <= maxBytes) {
    name += middle;
    name += tail;
    return name;
  }
  const std::string mark = "~" + fingerprint(whole);
  const size_t fixed = head.size() + mark.size() + tail.size();
  // With a 2-byte head, a 5-byte tail, the 9-byte mark and maxBytes 20, fixed is 16 and keep is 4.
  // A nonzero keep is below middle.size() here, so stepping back off UTF-8 continuation bytes
  // indexes within it.
  size_t keep = fixed < maxBytes ? maxBytes - fixed : 0;
  while (keep > 0 && (static_cast<unsigned char>(middle[keep]) & 0xC0) == 0x80) --keep;
  name += middle.substr(0, keep);
  name += mark;
  name += tail;
  return name;
}

}  // namespace kit
