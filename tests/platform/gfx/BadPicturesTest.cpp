// Pictures found by fuzzing the reader: each is refused or decoded with one
// clear line, and none makes the reader take more than a little memory,
// whatever its header or chunk lengths claim.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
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
      EXPECT_EQ(bitmap, nullptr);
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_NE(lines[0].find(c.said), std::string::npos) << lines[0];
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
      EXPECT_EQ(bitmap, nullptr);
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_NE(lines[0].find("over 4 MB of text or other data besides the pixels"), std::string::npos) << lines[0];
    }
  }
  kit::setLogSink(old);
}

}  // namespace
