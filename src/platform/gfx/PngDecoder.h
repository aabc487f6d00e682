#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct spng_ctx;

namespace kit::png {

// One PNG held in memory, read with libspng: the header first, then the
// pixels straight into memory the caller owns. Nothing the decoder takes
// depends on a number the file gives before that number is checked: chunk
// lengths are checked against the bytes there are, ancillary chunks are
// capped, and a header whose pixels the file's bytes cannot hold is refused
// before any pixel memory is taken. What libspng takes from the heap goes
// through operator new, so heap counting sees it.
class Reader {
 public:
  enum class Header { Read, TooLarge, Failed };

  // `maxSide`, `maxPixels`: the largest picture read.
  Reader(const uint8_t* bytes, size_t size, int maxSide, int64_t maxPixels);
  ~Reader();
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  // Reads and checks the header. TooLarge when the picture is over the
  // limits (width and height are still given); Failed with the reason when
  // the header is damaged or the file too short for the pixels it claims.
  Header readHeader(int& width, int& height, std::string& failure);

  // Decodes into `out`, width x height unpremultiplied 0xAARRGGBB pixels,
  // row by row from the top, after readHeader gave Read. False with the
  // reason when the data does not decode (`out` is then partly written).
  bool decode(uint32_t* out, std::string& failure);

 private:
  struct Free {
    void operator()(spng_ctx* ctx) const;
  };
  const uint8_t* bytes_;
  size_t size_;
  int64_t maxPixels_;
  std::unique_ptr<spng_ctx, Free> ctx_;
  int width_ = 0, height_ = 0;
  bool interlaced_ = false;
};

}  // namespace kit::png
