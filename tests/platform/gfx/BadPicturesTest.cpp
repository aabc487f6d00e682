// Pictures found by fuzzing the reader: each is refused or decoded with one
// clear line, and none makes the reader take more than a little memory,
// whatever its header or chunk lengths claim.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "PngFixtures.h"
#include "platform/core/Log.h"
#include "platform/gfx/BitmapData.h"
#include "support/HeapCount.h"

namespace {

std::string reproducer(const std::string& name) {
  const char* source = std::getenv("PXE_SOURCE_DIR");
  return (std::filesystem::path(source ? source : ".") / "tests/fixtures/bad-inputs" / name).string();
}

// No picture, and one line that says why.
void expectRefused(const std::shared_ptr<kit::BitmapData>& bitmap, const std::vector<std::string>& lines,
                   const std::string& said) {
  EXPECT_EQ(bitmap, nullptr);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(said), std::string::npos) << lines[0];
}

TEST(BadPictures, AreRefusedOrDecodedInLittleMemory) {
  struct Case {
    std::string file;
    std::string said;  // in the one line logged; empty when the picture decodes
  };
  const std::vector<Case> cases = {
      // A valid 1 x 1 picture whose first data chunk is empty.
      {"picture-empty-idat-chunk.png", ""},
      // A data chunk claiming 2 GB in a 49-byte file.
      {"picture-idat-length-reserves-2GB.png", "cut short"},
      // A header claiming 16384 x 4096 pixels in a 68-byte file.
      {"picture-header-allocates-256MB.png", "its 68 bytes cannot hold 16384 x 4096 pixels"},
      // Another format's header that would decode to 2.5 GB.
      {"picture-23-bytes-decodes-to-2-5-GB.png", "not a PNG picture"},
      // One byte of the compressed pixels changed, the chunk's checksum
      // made again to match.
      {"picture-damaged-data-checksum-recomputed.png", "damaged: the compressed pixel data"},
      // Indices up to 255 with a palette of 40 colours.
      {"picture-palette-index-out-of-range.png", "of a palette of 40"},
  };
  std::vector<std::string> lines;
  auto old = kit::setLogSink([&](kit::LogLevel, std::string_view m) { lines.emplace_back(m); });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    lines.clear();
    const long before = heapCount::bytes;
    std::shared_ptr<kit::BitmapData> bitmap;
    {
      heapCount::Scope counting;
      bitmap = kit::BitmapData::fromFile(reproducer(c.file));
    }
    // Everything taken counts, freed or not: the peak is below it.
    EXPECT_LT(heapCount::bytes - before, 1L << 20);
    if (c.said.empty()) {
      ASSERT_NE(bitmap, nullptr) << (lines.empty() ? "" : lines[0]);
      EXPECT_EQ(bitmap->width(), 1);
      EXPECT_EQ(bitmap->height(), 1);
      EXPECT_EQ(bitmap->getPixel32(0, 0), 0u);
      EXPECT_TRUE(lines.empty());
    } else {
      expectRefused(bitmap, lines, c.said);
    }
  }
  kit::setLogSink(old);
}

// The position of the first chunk of `type` in `png` (at its length).
size_t chunkAt(const std::vector<uint8_t>& png, const std::string& type) {
  for (size_t at = 8; at + 12 <= png.size();) {
    const size_t length = size_t(png[at]) << 24 | size_t(png[at + 1]) << 16 | size_t(png[at + 2]) << 8 | png[at + 3];
    if (std::string(png.begin() + long(at) + 4, png.begin() + long(at) + 8) == type) return at;
    at += 12 + length;
  }
  return png.size();
}

// `png` with the data of its chunk of `type` changed by `change`, and the
// chunk's length and checksum made to match, as a careful forger would.
std::vector<uint8_t> withChunkChanged(const std::vector<uint8_t>& png, const std::string& type,
                                      const std::function<void(std::vector<uint8_t>&)>& change) {
  const size_t at = chunkAt(png, type);
  const size_t length = size_t(png[at]) << 24 | size_t(png[at + 1]) << 16 | size_t(png[at + 2]) << 8 | png[at + 3];
  std::vector<uint8_t> data(png.begin() + long(at) + 8, png.begin() + long(at + 8 + length));
  change(data);
  std::vector<uint8_t> typeAndData(type.begin(), type.end());
  typeAndData.insert(typeAndData.end(), data.begin(), data.end());
  std::vector<uint8_t> out(png.begin(), png.begin() + long(at));
  for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(data.size() >> s));
  out.insert(out.end(), typeAndData.begin(), typeAndData.end());
  const uint32_t crc = pngFixtures::chunkCrc(typeAndData);
  for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(crc >> s));
  out.insert(out.end(), png.begin() + long(at + 12 + length), png.end());
  return out;
}

// Damage that no chunk checksum can see: the compressed stream's own
// checksum finds it, and a pixel naming a colour past its palette is no
// picture either. Whatever the layout, plain or interlaced.
TEST(BadPictures, DamageBehindAValidChunkChecksumIsRefusedWithOneLine) {
  using pngFixtures::Layout;
  auto palette = [](uint8_t depth, bool interlaced) { return Layout{SPNG_COLOR_TYPE_INDEXED, depth, false, interlaced}; };
  auto shortPalette = [](size_t colours) {
    return [colours](std::vector<uint8_t>& plte) { plte.resize(3 * colours); };
  };
  // The stream ends with its checksum; a bit of it flipped leaves every
  // pixel as it was.
  auto streamChecksum = [](std::vector<uint8_t>& idat) { idat.back() ^= 0x01; };
  struct Case {
    std::string name;
    Layout layout;
    std::string chunk;
    std::function<void(std::vector<uint8_t>&)> change;
    std::string said;  // empty: the picture still decodes to its pixels
  };
  const std::vector<Case> cases = {
      {"colour, the stream's checksum", {SPNG_COLOR_TYPE_TRUECOLOR_ALPHA, 8, false, false}, "IDAT", streamChecksum,
       "damaged: the compressed pixel data does not decode or fails its check"},
      {"colour interlaced, the stream's checksum", {SPNG_COLOR_TYPE_TRUECOLOR, 16, false, true}, "IDAT",
       streamChecksum, "damaged: the compressed pixel data"},
      {"palette, the stream's checksum", palette(8, false), "IDAT", streamChecksum, "damaged: the compressed pixel data"},
      {"8-bit indices, 3 colours", palette(8, false), "PLTE", shortPalette(3), "of a palette of 3"},
      {"4-bit indices, 3 colours, interlaced", palette(4, true), "PLTE", shortPalette(3), "of a palette of 3"},
      {"1-bit indices, 1 colour", palette(1, false), "PLTE", shortPalette(1), "names colour 1 of a palette of 1"},
      {"4-bit indices, every colour there", palette(4, true), "PLTE", shortPalette(16), ""},
  };
  std::vector<std::string> lines;
  auto old = kit::setLogSink([&](kit::LogLevel, std::string_view m) { lines.emplace_back(m); });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    lines.clear();
    const auto picture = pngFixtures::make(c.layout, 37, 23, 11);
    const auto png = withChunkChanged(picture.file, c.chunk, c.change);
    auto bitmap = kit::BitmapData::fromBytes(png.data(), png.size(), c.name);
    if (c.said.empty()) {
      ASSERT_NE(bitmap, nullptr) << (lines.empty() ? "" : lines[0]);
      EXPECT_EQ(std::vector<uint32_t>(bitmap->pixels(), bitmap->pixels() + 37 * 23), picture.pixels);
      EXPECT_TRUE(lines.empty());
    } else {
      expectRefused(bitmap, lines, c.said);
    }
  }
  kit::setLogSink(old);
}

// Text, profiles and private data are of no use to the game: what the
// decoder keeps of them is capped (4 MB); a picture with more is refused
// before the chunk is copied.
TEST(BadPictures, AncillaryChunksTakeBoundedMemory) {
  const auto picture = pngFixtures::make({SPNG_COLOR_TYPE_TRUECOLOR_ALPHA, 8, false, false}, 3, 2, 5);
  struct Case {
    const char* type;
    size_t size;
    bool decodes;
  };
  const std::vector<Case> cases = {
      {"tEXt", size_t(3) << 20, true},   {"zTXt", size_t(3) << 20, true}, {"iTXt", size_t(3) << 20, true},
      {"iCCP", size_t(3) << 20, true},   {"eXIf", size_t(3) << 20, true}, {"prIv", size_t(3) << 20, true},
      {"tEXt", size_t(12) << 20, false}, {"eXIf", size_t(12) << 20, false},
  };
  std::vector<std::string> lines;
  auto old = kit::setLogSink([&](kit::LogLevel, std::string_view m) { lines.emplace_back(m); });
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " of " + std::to_string(c.size >> 20) + " MB");
    lines.clear();
    const auto png = pngFixtures::withChunk(picture.file, c.type, c.size);
    const long before = heapCount::bytes;
    std::shared_ptr<kit::BitmapData> bitmap;
    {
      heapCount::Scope counting;
      bitmap = kit::BitmapData::fromBytes(png.data(), png.size(), c.type);
    }
    EXPECT_LT(heapCount::bytes - before, 5L << 20);
    if (c.decodes) {
      ASSERT_NE(bitmap, nullptr) << (lines.empty() ? "" : lines[0]);
      EXPECT_EQ(std::vector<uint32_t>(bitmap->pixels(), bitmap->pixels() + 6), picture.pixels);
    } else {
      expectRefused(bitmap, lines, "over 4 MB of text or other data besides the pixels");
    }
  }
  kit::setLogSink(old);
}

// A picture read from a file is decoded as its bytes come: the file is never
// held beside the pixels, however large. A file that is no plain file (a
// device that never ends, say) is not read at all.
TEST(BadPictures, AFileIsDecodedAsItIsReadAndOnlyAPlainFileIsRead) {
  const int w = 512, h = 512;
  const auto picture = pngFixtures::make({SPNG_COLOR_TYPE_TRUECOLOR_ALPHA, 8, false, false}, w, h, 3);
  const long pixelBytes = long(w) * h * 4;
  ASSERT_GT(long(picture.file.size()), pixelBytes / 2);  // noise hardly compresses
  const auto path = std::filesystem::path(::testing::TempDir()) / ("noise-" + std::to_string(::getpid()) + ".png");
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(picture.file.data()), std::streamsize(picture.file.size()));
  std::shared_ptr<kit::BitmapData> bitmap;
  const long before = heapCount::bytes;
  {
    heapCount::Scope counting;
    bitmap = kit::BitmapData::fromFile(path.string());
  }
  std::filesystem::remove(path);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(std::vector<uint32_t>(bitmap->pixels(), bitmap->pixels() + w * h), picture.pixels);
  EXPECT_LT(heapCount::bytes - before, pixelBytes + (256 << 10));

  std::vector<std::string> lines;
  auto old = kit::setLogSink([&](kit::LogLevel, std::string_view m) { lines.emplace_back(m); });
  auto device = kit::BitmapData::fromFile("/dev/zero");
  kit::setLogSink(old);
  expectRefused(device, lines, "\"/dev/zero\": not a plain file");
}

}  // namespace
