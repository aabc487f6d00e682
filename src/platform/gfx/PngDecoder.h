#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

struct spng_ctx;

namespace kit::png {

// One PNG, held in memory or read from a file as it decodes, with libspng:
// the header first, then the pixels straight into memory the caller owns.
// Nothing the decoder takes depends on a number the file gives before that
// number is checked: chunk lengths are checked against the bytes there are,
// ancillary chunks are capped, and a header whose pixels the file's bytes
// cannot hold is refused before any pixel memory is taken. Damaged data is
// refused, whether a chunk's checksum or the compressed stream's own finds
// it, and so is a pixel that names a colour its palette does not have. What
// libspng takes from the heap goes through operator new, so heap counting
// sees it.
class Reader {
 public:
  enum class Header { Read, TooLarge, Failed };

  // `maxSide`, `maxPixels`: the largest picture read.
  Reader(const uint8_t* bytes, size_t size, int maxSide, int64_t maxPixels);
  // The first `size` bytes of an open file, from where it stands, read in
  // pieces as the decoder asks for them; the file stays the caller's.
  Reader(std::FILE* file, size_t size, int maxSide, int64_t maxPixels);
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
  // The file behind a reader that streams, and how far it was read.
  struct Stream {
    std::FILE* file = nullptr;
    size_t left = 0;
    uint8_t* head = nullptr;  // the reader's first bytes, kept as they pass
    size_t headRead = 0;
  };
  static int readStream(spng_ctx* ctx, void* user, void* to, size_t length);

  void limit(int maxSide);
  bool decodePalette(uint32_t* out, std::string& failure);

  // The signature, the header chunk's length and type, then the width and
  // height (bytes 16 to 23).
  uint8_t head_[24] = {};
  size_t size_;
  int64_t maxPixels_;
  Stream stream_;
  std::unique_ptr<spng_ctx, Free> ctx_;
  int width_ = 0, height_ = 0;
  bool interlaced_ = false, palette_ = false;
  int depth_ = 8;
};

}  // namespace kit::png
