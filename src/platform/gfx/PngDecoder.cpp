#include "platform/gfx/PngDecoder.h"

#include <spng.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

namespace kit::png {
namespace {

// Ancillary chunks (text, colour profiles, camera data) are of no use to the
// game, but libspng keeps some of them while it decodes: a picture with more
// of them than this is refused rather than copied.
constexpr size_t kChunkCacheLimit = size_t(4) << 20;

// DEFLATE gives at most 258 bytes for two bits (a longest match with one-bit
// codes): no compressed stream is larger than 1032 times its own size.
constexpr uint64_t kMostInflation = 1032;

// libspng's (and its zlib stream's) memory through operator new, each block
// headed by its size for realloc.
constexpr size_t kHead = alignof(std::max_align_t);

void* take(size_t size) {
  if (size > SIZE_MAX - kHead) return nullptr;
  auto* block = static_cast<unsigned char*>(::operator new(size + kHead, std::nothrow));
  if (!block) return nullptr;
  std::memcpy(block, &size, sizeof size);
  return block + kHead;
}

void giveBack(void* p) {
  if (p) ::operator delete(static_cast<unsigned char*>(p) - kHead);
}

void* takeAgain(void* p, size_t size) {
  if (!p) return take(size);
  size_t old = 0;
  std::memcpy(&old, static_cast<unsigned char*>(p) - kHead, sizeof old);
  void* grown = take(size);
  if (!grown) return nullptr;
  std::memcpy(grown, p, old < size ? old : size);
  giveBack(p);
  return grown;
}

void* takeCleared(size_t count, size_t size) {
  if (size != 0 && count > SIZE_MAX / size) return nullptr;
  void* p = take(count * size);
  if (p) std::memset(p, 0, count * size);
  return p;
}

spng_alloc kAllocator = {take, takeAgain, takeCleared, giveBack};

std::string reason(int error) {
  if (error == SPNG_IO_EOF) return "cut short: the file ends inside a chunk";
  if (error == SPNG_IO_ERROR) return "the file could not be read";
  if (error == SPNG_EZLIB || error == SPNG_EIDAT_STREAM)
    return "damaged: the compressed pixel data does not decode or fails its check";
  if (error == SPNG_ECHUNK_LIMITS)
    return "over " + std::to_string(kChunkCacheLimit >> 20) + " MB of text or other data besides the pixels";
  const char* why = spng_strerror(error);
  return why ? why : "unknown error";
}

int channelsOf(uint8_t colourType) {
  switch (colourType) {
    case SPNG_COLOR_TYPE_GRAYSCALE_ALPHA: return 2;
    case SPNG_COLOR_TYPE_TRUECOLOR: return 3;
    case SPNG_COLOR_TYPE_TRUECOLOR_ALPHA: return 4;
    default: return 1;  // grey, palette
  }
}

// Big-endian 32 bits at `p`.
uint32_t readU32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// libspng gives R, G, B, A bytes; the bitmap holds 0xAARRGGBB values.
void toArgb(uint32_t* pixels, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    uint32_t rgba;
    std::memcpy(&rgba, pixels + i, sizeof rgba);
    const uint32_t r = rgba & 0xFF, g = (rgba >> 8) & 0xFF, b = (rgba >> 16) & 0xFF, a = rgba >> 24;
    pixels[i] = a << 24 | r << 16 | g << 8 | b;
  }
}

}  // namespace

void Reader::Free::operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }

Reader::Reader(const uint8_t* bytes, size_t size, int maxSide, int64_t maxPixels)
    : size_(size), maxPixels_(maxPixels), ctx_(spng_ctx_new2(&kAllocator, 0)) {
  std::memcpy(head_, bytes, std::min(size, sizeof head_));
  if (!ctx_) return;
  limit(maxSide);
  spng_set_png_buffer(ctx_.get(), bytes, size);
}

Reader::Reader(std::FILE* file, size_t size, int maxSide, int64_t maxPixels)
    : size_(size), maxPixels_(maxPixels), stream_{file, size, head_, 0}, ctx_(spng_ctx_new2(&kAllocator, 0)) {
  if (!ctx_) return;
  limit(maxSide);
  spng_set_png_stream(ctx_.get(), &Reader::readStream, &stream_);
}

void Reader::limit(int maxSide) {
  spng_set_image_limits(ctx_.get(), uint32_t(maxSide), uint32_t(maxSide));
  spng_set_chunk_limits(ctx_.get(), kChunkCacheLimit, kChunkCacheLimit);
  // A damaged ancillary chunk is dropped; damaged pixel data is refused.
  spng_set_crc_action(ctx_.get(), SPNG_CRC_ERROR, SPNG_CRC_DISCARD);
}

int Reader::readStream(spng_ctx*, void* user, void* to, size_t length) {
  auto& s = *static_cast<Stream*>(user);
  // The size was taken when the file was opened: a file that grows while it
  // is read is not read further.
  if (length > s.left) return SPNG_IO_EOF;
  const size_t got = std::fread(to, 1, length, s.file);
  if (got != length) return std::ferror(s.file) ? SPNG_IO_ERROR : SPNG_IO_EOF;
  s.left -= length;
  if (s.headRead < sizeof head_) {
    const size_t kept = std::min(length, sizeof head_ - s.headRead);
    std::memcpy(s.head + s.headRead, to, kept);
    s.headRead += kept;
  }
  return 0;
}

Reader::~Reader() = default;

Reader::Header Reader::readHeader(int& width, int& height, std::string& failure) {
  if (!ctx_) {
    failure = "out of memory";
    return Header::Failed;
  }
  spng_ihdr ihdr{};
  if (int error = spng_get_ihdr(ctx_.get(), &ihdr)) {
    if (error == SPNG_EUSER_WIDTH || error == SPNG_EUSER_HEIGHT) {
      // The header is the first chunk, right after the signature: its
      // width and height are bytes 16 to 23 of every PNG.
      width = int(readU32(head_ + 16) & 0x7FFFFFFF);
      height = int(readU32(head_ + 20) & 0x7FFFFFFF);
      return Header::TooLarge;
    }
    failure = reason(error);
    return Header::Failed;
  }
  width_ = width = int(ihdr.width);
  height_ = height = int(ihdr.height);
  interlaced_ = ihdr.interlace_method != SPNG_INTERLACE_NONE;
  palette_ = ihdr.color_type == SPNG_COLOR_TYPE_INDEXED;
  depth_ = ihdr.bit_depth;
  if (int64_t(width) * height > maxPixels_) return Header::TooLarge;
  // Without this a few dozen bytes claiming a large picture would make the
  // caller take and clear its memory before the decoder finds the data
  // missing.
  const uint64_t leastBytes =
      (uint64_t(ihdr.width) * ihdr.height * channelsOf(ihdr.color_type) * ihdr.bit_depth + 7) / 8;
  if (leastBytes > uint64_t(size_) * kMostInflation) {
    failure = "its " + std::to_string(size_) + " bytes cannot hold " + std::to_string(width) + " x " +
              std::to_string(height) + " pixels";
    return Header::Failed;
  }
  return Header::Read;
}

bool Reader::decode(uint32_t* out, std::string& failure) {
  if (palette_) return decodePalette(out, failure);
  spng_ctx* ctx = ctx_.get();
  const size_t rowBytes = size_t(width_) * 4;
  size_t imageBytes = 0;
  int error = spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &imageBytes);
  if (!error && imageBytes != rowBytes * size_t(height_)) error = SPNG_EOVERFLOW;
  if (!error) error = spng_decode_image(ctx, nullptr, 0, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE);
  // Row by row straight into `out`; a plain picture's row is reordered
  // while it is still in the cache, an interlaced one's once all its passes
  // are in.
  while (!error) {
    spng_row_info row{};
    error = spng_get_row_info(ctx, &row);
    if (error) break;
    uint32_t* at = out + size_t(row.row_num) * size_t(width_);
    error = spng_decode_row(ctx, at, rowBytes);
    if (!interlaced_ && (error == 0 || error == SPNG_EOI)) toArgb(at, size_t(width_));
  }
  // The chunks after the pixels: the last data chunk's checksum is checked
  // on the way.
  if (error == SPNG_EOI) error = spng_decode_chunks(ctx);
  if (error) {
    failure = reason(error);
    return false;
  }
  if (interlaced_) toArgb(out, size_t(width_) * size_t(height_));
  return true;
}

// libspng gives a pixel past the palette the colour opaque black, without a
// word: the indices are decoded as they are and looked up here. They take at
// most a byte a pixel, so they are decoded into the end of `out` and each
// row moved ahead of the colours that grow from the front.
bool Reader::decodePalette(uint32_t* out, std::string& failure) {
  spng_ctx* ctx = ctx_.get();
  auto failed = [&](int error) {
    failure = reason(error);
    return false;
  };
  spng_plte plte{};
  if (int error = spng_get_plte(ctx, &plte)) return failed(error == SPNG_ECHUNKAVAIL ? SPNG_ENOPLTE : error);
  spng_trns trns{};
  if (int error = spng_get_trns(ctx, &trns); error && error != SPNG_ECHUNKAVAIL) return failed(error);
  uint32_t colours[256] = {};
  for (uint32_t i = 0; i < plte.n_entries && i < 256; ++i) {
    const uint32_t alpha = i < trns.n_type3_entries ? trns.type3_alpha[i] : 255;
    colours[i] = alpha << 24 | uint32_t(plte.entries[i].red) << 16 | uint32_t(plte.entries[i].green) << 8 |
                 plte.entries[i].blue;
  }

  const size_t rowBytes = (size_t(width_) * size_t(depth_) + 7) / 8;
  const size_t pixelBytes = size_t(width_) * size_t(height_) * 4;
  size_t indexBytes = 0;
  int error = spng_decoded_image_size(ctx, SPNG_FMT_PNG, &indexBytes);
  if (!error && indexBytes != rowBytes * size_t(height_)) error = SPNG_EOVERFLOW;
  auto* indices = reinterpret_cast<uint8_t*>(out) + pixelBytes - indexBytes;
  if (!error) error = spng_decode_image(ctx, indices, indexBytes, SPNG_FMT_PNG, 0);
  if (!error) error = spng_decode_chunks(ctx);
  if (error) return failed(error);

  // A row's colours reach no further than the start of the next row's
  // indices; they do overwrite its own, hence the copy.
  std::vector<uint8_t> row(rowBytes);
  const unsigned mask = (1u << depth_) - 1;
  for (int y = 0; y < height_; ++y) {
    std::memcpy(row.data(), indices + size_t(y) * rowBytes, rowBytes);
    uint32_t* at = out + size_t(y) * size_t(width_);
    for (int x = 0; x < width_; ++x) {
      const size_t bit = size_t(x) * size_t(depth_);
      const unsigned index = (row[bit / 8] >> (8 - depth_ - int(bit % 8))) & mask;
      if (index >= plte.n_entries) {
        failure = "pixel " + std::to_string(x) + ", " + std::to_string(y) + " names colour " + std::to_string(index) +
                  " of a palette of " + std::to_string(plte.n_entries);
        return false;
      }
      at[x] = colours[index];
    }
  }
  return true;
}

}  // namespace kit::png
