#pragma once

#include <cstdint>

namespace kit {

// Kinds of memory that the platform holds for the program.
enum class Held {
  Pixels,     // decoded and drawn pictures kept on the CPU (bitmaps)
  Textures,   // GL textures of bitmaps and render targets
  GLBuffers,  // GL vertex and index buffers
  Sounds,     // decoded sound samples
  Fonts,      // font files held open by the text engine
  Count
};

// Bytes held now, per kind: the code that takes the memory adds, the code
// that gives it back subtracts. For memory reports and benchmarks; any
// thread.
class HeldBytes {
 public:
  static void add(Held kind, int64_t bytes);
  static int64_t get(Held kind);
};

}  // namespace kit
