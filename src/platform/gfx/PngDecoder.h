#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kit::png {

// stb_image's PNG reader, compiled with the game rather than taken from the
// system's stb library: built with full optimisation (debug builds too) its
// row filters run several times faster, and pictures are most of what the
// game waits for at start-up.

// The size a PNG's header gives, without decoding; false with stb's reason
// when the header cannot be read.
bool readSize(const uint8_t* bytes, size_t size, int& width, int& height, std::string& failure);

// Decodes the picture into `out`, width x height unpremultiplied 0xAARRGGBB
// pixels, row by row from the top; the size must be the one readSize gave.
// False with stb's reason when the data does not decode.
bool decode(const uint8_t* bytes, size_t size, int width, int height, uint32_t* out, std::string& failure);

}  // namespace kit::png
