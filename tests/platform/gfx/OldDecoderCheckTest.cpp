// Migration check (not kept): stb_image, as the game decoded before, against
// the new reader, over the generated tree and every layout.
#include <gtest/gtest.h>

#include <stb/stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "PngLayouts.h"
#include "platform/gfx/BitmapData.h"

namespace {

// What the game's stb_image decoding gave: RGBA bytes to 0xAARRGGBB.
std::vector<uint32_t> oldDecode(const std::vector<uint8_t>& bytes, int& w, int& h) {
  int channels = 0;
  // Asks for four channels whatever the file holds, so grey and palette pictures come out as RGBA
  // too; channels receives the file's own count and is not used further.
  stbi_uc* d = stbi_load_from_memory(bytes.data(), int(bytes.size()), &w, &h, &channels, 4);
  std::vector<uint32_t> out;
  // A picture stb_image cannot read gives an empty vector, which GeneratedTree reports as a
  // difference.
  if (!d) return out;
  for (size_t i = 0, n = size_t(w) * h; i < n; ++i)
    out.push_back(uint32_t(d[4 * i + 3]) << 24 | uint32_t(d[4 * i]) << 16 | uint32_t(d[4 * i + 1]) << 8 | d[4 * i + 2]);
  stbi_image_free(d);
  return out;
}

std::vector<uint32_t> newDecode(const std::vector<uint8_t>& bytes, int& w, int& h) {
  auto b = kit::BitmapData::fromBytes(bytes.data(), bytes.size(), "check");
  // On failure w and h keep what the caller put there, 0 in both tests.
  if (!b) return {};
  w = b->width(), h = b->height();
  return std::vector<uint32_t>(b->pixels(), b->pixels() + size_t(w) * h);
}

TEST(OldDecoderCheck, GeneratedTree) {
  const std::filesystem::path root = std::filesystem::path(std::getenv("PXE_SOURCE_DIR")) / "gen";
  long pictures = 0, pixels = 0, differ = 0;
  for (auto& e : std::filesystem::recursive_directory_iterator(root)) {
    if (e.path().extension() != ".png") continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int ow = 0, oh = 0, nw = 0, nh = 0;
    auto o = oldDecode(bytes, ow, oh);
    auto n = newDecode(bytes, nw, nh);
    ++pictures;
    pixels += long(o.size());
    // The empty check comes first because two failed decodes would otherwise compare equal and
    // pass.
    if (o.empty() || ow != nw || oh != nh || o != n) {
      ++differ;
      ADD_FAILURE() << e.path() << " differs";
    }
  }
  std::printf("generated tree: %ld pictures, %ld pixels, %ld differ\n", pictures, pixels, differ);
  // A wrong or nearly empty folder would give no differences, so the test also asks for more than
  // 100 pictures.
  EXPECT_GT(pictures, 100);
}

TEST(OldDecoderCheck, EveryLayout) {
  int n = 0;
  for (const auto& l : pngLayouts::allLayouts()) {
    SCOPED_TRACE(pngLayouts::nameOf(l));
    // A width of 37 leaves part of the last byte of a row unused at low depths: 37 one-bit samples
    // take 5 bytes with 3 bits over.
    auto p = pngLayouts::make(l, 37, 23, 99);
    ASSERT_FALSE(p.file.empty());
    int ow = 0, oh = 0, nw = 0, nh = 0;
    auto o = oldDecode(p.file, ow, oh);
    auto d = newDecode(p.file, nw, nh);
    EXPECT_EQ(o, d) << "old vs new";
    // Compared with the expected pixels as well, so an error shared by both readers still shows.
    EXPECT_EQ(o, p.pixels) << "old vs expected";
    ++n;
  }
  std::printf("%d layouts compared\n", n);
}

}  // namespace
