#pragma once

// From what the soak reads off the process after a song, each figure in the
// unit its source gives it (bytes from the heap counters, kB from /proc,
// stacks from the sanitizer's depot), to the figures a song's line prints
// and the reading the verdict judges (kB and objects). Nothing is read from
// the process here: soak/main.cpp reads, this converts, Verdict.h judges.
//
// Where the heap lies in the anonymous memory depends on the allocator, so
// the memory outside the heap is worked out in one of two forms:
//
// - the sanitizer's: its allocator's space and shadow, read apart, hold the
//   heap but for the large blocks, which are mappings of their own; the
//   stack depot is the sanitizer's own too. Outside the heap is the
//   anonymous memory less the sanitizer's space, the large blocks and the
//   depot.
// - the C library's (every build without the sanitizer): the heap lies
//   among the rest of the anonymous memory, the driver's blocks and the
//   large ones with it. Outside the heap is the anonymous memory less the
//   driver's blocks and less the game's heap.
//
// Either form can be worked out in any build, so that each is tested in both.

#include <cstddef>
#include <cstdint>

#include "Verdict.h"

namespace soak {

// What a song leaves behind, in the units it is read in.
struct RawReading {
  // /proc/self/status, kB: the resident set, its anonymous part, and of
  // that the sanitizer allocator's space and shadow (from smaps).
  long totalKb = 0;
  long anonymousKb = 0;
  long sanitizerKb = 0;
  int threads = 0;
  // The heap counters, bytes: the live heap; of it the graphics driver's
  // own blocks, and the blocks mapped one by one (the game's and the
  // driver's, counted in the sanitizer build only).
  int64_t heapBytes = 0;
  int64_t driverBytes = 0;
  int64_t largeBytes = 0;
  // The sanitizer's stack depot: the stacks it holds, and its size in the
  // whole MB the sanitizer reports.
  long depotStacks = 0;
  long depotMb = 0;
  // Bytes the game holds in pictures' pixels, in textures and in GL buffers.
  int64_t pixelBytes = 0;
  int64_t textureBytes = 0;
  int64_t glBufferBytes = 0;
  // Objects alive.
  size_t soundSources = 0;
  size_t soundBuffers = 0;
  // Of them, one for each short sound the run has played, kept for good.
  size_t cachedSoundBuffers = 0;
  int glTextures = 0;
  int glPrograms = 0;
  size_t graphics = 0;  // records of the graphic cache
};

// Where the heap lies in the anonymous memory (see above).
enum class HeapForm { Sanitizer, CLibrary };

// The figures worked out of a raw reading, in the units the soak prints them.
struct Figures {
  double heapMb = 0;
  double driverMb = 0;
  double largeMb = 0;
  // The heap and the anonymous memory without the driver's blocks, which
  // are resident as soon as it fills them.
  double gameHeapMb = 0;
  double gameAnonymousKb = 0;
  // The stack depot by the stacks it holds, which its whole MB would blur
  // from one song to the next.
  double depotKb = 0;
  // The anonymous memory outside the heap: thread stacks, the libraries'
  // data and arenas of their own (the script engine's among them), mappings
  // of the game's own.
  double outsideKb = 0;
  double pixelsMb = 0;
  double textureMb = 0;
  double glBufferMb = 0;
  // What the game holds, counted as the same wherever the sanitizer's
  // allocator or the driver put it: its heap, its textures and the memory
  // outside the heap.
  double heldKb = 0;
};

Figures figures(const RawReading& raw, HeapForm form);

// The reading the verdict takes; its place in the plan (launch, song, play)
// is left for the caller.
Reading reading(const RawReading& raw, HeapForm form);

}  // namespace soak
