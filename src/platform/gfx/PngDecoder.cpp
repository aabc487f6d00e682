#include "platform/gfx/PngDecoder.h"

// The implementation lives in this file alone (static functions), so it can
// never clash with the system library's copy that tools and tests link.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb_image.h>

#include <climits>

namespace kit::png {
namespace {

std::string reason() {
  const char* why = stbi_failure_reason();
  return why ? why : "unknown error";
}

}  // namespace

bool readSize(const uint8_t* bytes, size_t size, int& width, int& height, std::string& failure) {
  int channels = 0;
  if (size > size_t(INT_MAX) || !stbi_info_from_memory(bytes, int(size), &width, &height, &channels)) {
    failure = size > size_t(INT_MAX) ? "too large" : reason();
    return false;
  }
  return true;
}

bool decode(const uint8_t* bytes, size_t size, int width, int height, uint32_t* out, std::string& failure) {
  int w = 0, h = 0, channels = 0;
  stbi_uc* decoded = size > size_t(INT_MAX) ? nullptr : stbi_load_from_memory(bytes, int(size), &w, &h, &channels, 4);
  if (!decoded) {
    failure = reason();
    return false;
  }
  if (w != width || h != height) {
    stbi_image_free(decoded);
    failure = "the size changed while decoding";
    return false;
  }
  const stbi_uc* in = decoded;
  for (size_t i = 0, n = size_t(w) * size_t(h); i < n; ++i, in += 4)
    out[i] = uint32_t(in[3]) << 24 | uint32_t(in[0]) << 16 | uint32_t(in[1]) << 8 | uint32_t(in[2]);
  stbi_image_free(decoded);
  return true;
}

}  // namespace kit::png
