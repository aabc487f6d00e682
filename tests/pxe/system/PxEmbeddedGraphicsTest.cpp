/*
 * Loads the virtual pad's picture and region list from the asset root, cuts one by the other and
 * compares the frames with the expected layout; a second test covers a root without these files.
 * The asset root is global state, so a guard object switches it for the length of a test and puts
 * it back.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/assets/Assets.h"
#include "platform/gfx/BitmapData.h"
#include "pxe/GameHarness.h"
#include "pxe/graphics/frames/PxAtlasFrames.h"
#include "pxe/graphics/frames/PxFrame.h"
#include "pxe/math/PxRect.h"
#include "pxe/system/PxEmbeddedGraphics.h"
#include "support/TempFolder.h"

namespace pxe::test {
namespace {

namespace fs = std::filesystem;

// The asset root switched to another folder for one test.
struct AssetRoot {
  // Initialised before the constructor body runs, so it holds the previous root and not the new
  // one.
  fs::path old = kit::Assets::root();
  explicit AssetRoot(const fs::path& root) { kit::Assets::setRoot(root); }
  // Runs on early exits too, such as a failed ASSERT, so later tests find the root unchanged.
  ~AssetRoot() { kit::Assets::setRoot(old); }
};

struct Region {
  const char* name;
  double x, y, width, height;
};

// The pad's picture cut by its own region list gives every button and the
// stick where the layout puts them.
TEST(VirtualPad, RegionsCutThePictureAsLaidOut) {
  // Without the variable or the generated picture the test is skipped, not failed.
  const char* source = std::getenv("PXE_SOURCE_DIR");
  if (!source || !fs::exists(fs::path(source) / "gen/pxe/images/ui/virtualInput.png"))
    GTEST_SKIP() << "the generated asset tree is not built";
  // Declared before the harness, so the harness is torn down first, while the root still points
  // here.
  AssetRoot root(fs::path(source) / "gen");
  GameHarness h;

  const auto bytes = VirtualInputData::create();
  const std::string text(bytes.begin(), bytes.end());
  EXPECT_EQ(text.size(), 206u);
  EXPECT_EQ(text.substr(0, text.find('\n')), "base = 266 46 84 84");
  const auto picture = GraphicVirtualInput::create(10, 10);
  // The picture's own size wins over the 10 by 10 passed to create.
  ASSERT_EQ(picture->width(), 399);
  ASSERT_EQ(picture->height(), 183);

  auto atlas = PxAtlasFrames::fromSpriteSheetPacker(picture, text);
  ASSERT_TRUE(atlas);
  // Neighbours are one pixel apart: "c" ends at y 92 + 45 = 137 and "down" starts at 138. The
  // thumb ends at 131 + 52 = 183, the full picture height.
  const Region regions[] = {
      {"base", 266, 46, 84, 84},  {"thumb", 266, 131, 52, 52}, {"a", 0, 0, 132, 45},
      {"b", 0, 46, 132, 45},      {"c", 0, 92, 132, 45},       {"down", 0, 138, 132, 45},
      {"left", 133, 0, 132, 45},  {"right", 133, 46, 132, 45}, {"up", 133, 92, 132, 45},
      {"x", 266, 0, 132, 45},     {"y", 133, 138, 132, 45},
  };
  // Lookups by name would not notice surplus regions, so the count is compared as well.
  EXPECT_EQ(atlas->frames.size(), std::size(regions));
  for (const auto& r : regions) {
    auto frame = atlas->getByName(r.name);
    ASSERT_TRUE(frame) << r.name;
    EXPECT_EQ(frame->frame()->x, r.x) << r.name;
    EXPECT_EQ(frame->frame()->y, r.y) << r.name;
    EXPECT_EQ(frame->frame()->width, r.width) << r.name;
    EXPECT_EQ(frame->frame()->height, r.height) << r.name;
    // Every region holds some of the pad's drawing.
    bool drawn = false;
    // The top byte is alpha. The search stops at the first pixel that is not fully transparent.
    for (int y = int(r.y); y < int(r.y + r.height) && !drawn; ++y)
      for (int x = int(r.x); x < int(r.x + r.width) && !drawn; ++x) drawn = (picture->getPixel32(x, y) >> 24) != 0;
    EXPECT_TRUE(drawn) << r.name;
  }
}

TEST(VirtualPad, MissingFilesReadAsNothing) {
  const support::TempFolder empty("pxe-no-virtual-pad");
  AssetRoot root(empty.path());
  EXPECT_TRUE(VirtualInputData::create().empty());
  const auto picture = GraphicVirtualInput::create();
  ASSERT_TRUE(picture);
  // A missing picture gives one transparent pixel and not a null pointer, so the caller still has
  // a bitmap to work with.
  EXPECT_EQ(picture->width(), 1);
  EXPECT_EQ(picture->getPixel32(0, 0), 0u);
}

}  // namespace
}  // namespace pxe::test
