#pragma once

// PNG files for tests: one of every layout the format has (each colour type
// at each bit depth, with and without transparency keys or palette alpha,
// plain and interlaced), written with libspng's encoder from random
// samples, with the pixels a reader must give for them; and files with a
// chunk of any size added.

#include <spng.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace pngFixtures {

struct Layout {
  uint8_t colourType;
  uint8_t depth;
  bool transparency;  // a tRNS chunk: a colour key, or alpha for part of the palette
  bool interlaced;
};

inline std::string nameOf(const Layout& l) {
  static const char* kTypes[] = {"grey", "?", "colour", "palette", "grey+alpha", "?", "colour+alpha"};
  return std::string(kTypes[l.colourType]) + " " + std::to_string(l.depth) + "-bit" +
         (l.transparency ? " with tRNS" : "") + (l.interlaced ? " interlaced" : "");
}

inline std::vector<Layout> allLayouts() {
  std::vector<Layout> out;
  for (bool interlaced : {false, true}) {
    for (uint8_t d : {1, 2, 4, 8, 16}) {
      out.push_back({SPNG_COLOR_TYPE_GRAYSCALE, d, false, interlaced});
      out.push_back({SPNG_COLOR_TYPE_GRAYSCALE, d, true, interlaced});
    }
    for (uint8_t d : {1, 2, 4, 8}) {
      out.push_back({SPNG_COLOR_TYPE_INDEXED, d, false, interlaced});
      out.push_back({SPNG_COLOR_TYPE_INDEXED, d, true, interlaced});
    }
    for (uint8_t d : {8, 16}) {
      out.push_back({SPNG_COLOR_TYPE_TRUECOLOR, d, false, interlaced});
      out.push_back({SPNG_COLOR_TYPE_TRUECOLOR, d, true, interlaced});
      out.push_back({SPNG_COLOR_TYPE_GRAYSCALE_ALPHA, d, false, interlaced});
      out.push_back({SPNG_COLOR_TYPE_TRUECOLOR_ALPHA, d, false, interlaced});
    }
  }
  return out;
}

// A picture of one layout: its file and the 0xAARRGGBB pixels it holds
// (16-bit samples give their high byte, low depths are scaled to 0..255).
struct Picture {
  std::vector<uint8_t> file;
  std::vector<uint32_t> pixels;
};

inline int channelsOf(uint8_t colourType) {
  switch (colourType) {
    case SPNG_COLOR_TYPE_GRAYSCALE_ALPHA: return 2;
    case SPNG_COLOR_TYPE_TRUECOLOR: return 3;
    case SPNG_COLOR_TYPE_TRUECOLOR_ALPHA: return 4;
    default: return 1;
  }
}

inline Picture make(const Layout& l, int w, int h, uint32_t seed) {
  const int channels = channelsOf(l.colourType);
  const size_t rowBytes = (size_t(w) * channels * l.depth + 7) / 8;
  std::vector<uint8_t> raw(rowBytes * h);
  for (auto& b : raw) {
    seed = seed * 1664525u + 1013904223u;
    b = uint8_t(seed >> 24);
  }
  // Sample i of row y, at the file's depth.
  auto sample = [&](int y, size_t i) -> uint32_t {
    const uint8_t* row = &raw[rowBytes * y];
    if (l.depth == 16) return uint32_t(row[2 * i]) << 8 | row[2 * i + 1];
    if (l.depth == 8) return row[i];
    const size_t bit = i * l.depth;
    return (row[bit / 8] >> (8 - l.depth - bit % 8)) & ((1u << l.depth) - 1);
  };
  auto to8 = [&](uint32_t v) { return l.depth == 16 ? v >> 8 : v * (255 / ((1u << l.depth) - 1)); };

  spng_plte plte{};
  spng_trns trns{};
  if (l.colourType == SPNG_COLOR_TYPE_INDEXED) {
    plte.n_entries = 1u << l.depth;
    for (uint32_t i = 0; i < plte.n_entries; ++i) plte.entries[i] = {uint8_t(i * 37), uint8_t(255 - i), uint8_t(i * 11 + 5), 0};
    // Alpha for the first half of the palette only: the rest is opaque.
    trns.n_type3_entries = l.transparency ? (plte.n_entries + 1) / 2 : 0;
    for (uint32_t i = 0; i < trns.n_type3_entries; ++i) trns.type3_alpha[i] = uint8_t(i * 97 + 3);
  } else if (l.transparency) {
    // The key is the first pixel's colour, so that some pixels match it.
    trns.gray = uint16_t(sample(0, 0));
    if (channels == 3) trns = {0, uint16_t(sample(0, 0)), uint16_t(sample(0, 1)), uint16_t(sample(0, 2)), 0, {}};
  }

  Picture p;
  p.pixels.reserve(size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const size_t i = size_t(x) * channels;
      uint32_t a = 255, r, g, b;
      if (l.colourType == SPNG_COLOR_TYPE_INDEXED) {
        const uint32_t index = sample(y, i);
        r = plte.entries[index].red, g = plte.entries[index].green, b = plte.entries[index].blue;
        if (index < trns.n_type3_entries) a = trns.type3_alpha[index];
      } else if (channels <= 2) {
        r = g = b = to8(sample(y, i));
        if (channels == 2) a = to8(sample(y, i + 1));
        if (l.transparency && sample(y, i) == trns.gray) a = 0;
      } else {
        r = to8(sample(y, i)), g = to8(sample(y, i + 1)), b = to8(sample(y, i + 2));
        if (channels == 4) a = to8(sample(y, i + 3));
        if (l.transparency && sample(y, i) == trns.red && sample(y, i + 1) == trns.green &&
            sample(y, i + 2) == trns.blue)
          a = 0;
      }
      p.pixels.push_back(a << 24 | r << 16 | g << 8 | b);
    }

  spng_ctx* enc = spng_ctx_new(SPNG_CTX_ENCODER);
  spng_set_option(enc, SPNG_ENCODE_TO_BUFFER, 1);
  spng_ihdr ihdr{uint32_t(w), uint32_t(h), l.depth, l.colourType, 0, 0, uint8_t(l.interlaced ? 1 : 0)};
  spng_set_ihdr(enc, &ihdr);
  if (l.colourType == SPNG_COLOR_TYPE_INDEXED) spng_set_plte(enc, &plte);
  if (l.transparency) spng_set_trns(enc, &trns);
  if (spng_encode_image(enc, raw.data(), raw.size(), SPNG_FMT_RAW, SPNG_ENCODE_FINALIZE) == 0) {
    size_t size = 0;
    int error = 0;
    auto* bytes = static_cast<uint8_t*>(spng_get_png_buffer(enc, &size, &error));
    if (bytes) p.file.assign(bytes, bytes + size);
    std::free(bytes);
  }
  spng_ctx_free(enc);
  return p;
}

// The PNG checksum of a chunk's type and data.
inline uint32_t chunkCrc(const std::vector<uint8_t>& typeAndData) {
  uint32_t crc = 0xFFFFFFFFu;
  for (uint8_t byte : typeAndData) {
    crc ^= byte;
    for (int k = 0; k < 8; ++k) crc = crc & 1 ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
  }
  return ~crc;
}

// `png` with a chunk of `type` and `size` bytes of text put after its header.
inline std::vector<uint8_t> withChunk(const std::vector<uint8_t>& png, const std::string& type, size_t size) {
  std::vector<uint8_t> typeAndData(type.begin(), type.end());
  typeAndData.push_back('a');
  typeAndData.push_back(0);
  typeAndData.resize(4 + size, 'x');
  auto bigEndian = [](std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
  };
  std::vector<uint8_t> out(png.begin(), png.begin() + 33);  // signature and header
  bigEndian(out, uint32_t(size));
  out.insert(out.end(), typeAndData.begin(), typeAndData.end());
  bigEndian(out, chunkCrc(typeAndData));
  out.insert(out.end(), png.begin() + 33, png.end());
  return out;
}

}  // namespace pngFixtures
