/*
 * Gives three sprites the atlas of one picture, each through its own read, and follows the
 * picture's use count as they are destroyed one by one. The last release removes the picture from
 * the cache.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "AtlasReaderTestSupport.h"
#include "pxe/PxSprite.h"
#include "pxe/graphics/frames/PxAtlasFrames.h"

namespace pxe::test {
namespace {

// ---- sharing through the cache ---------------------------------------------------------

TEST_F(AtlasReaders, EverySpriteOfOneImageSharesOneAtlasAndCountsOneUse) {
  const std::string xml = sparrow(R"(<SubTexture name="idle0000" x="0" y="0" width="16" height="16"/>
<SubTexture name="idle0001" x="16" y="0" width="16" height="16"/>)");
  std::vector<std::shared_ptr<PxSprite>> sprites;
  for (int i = 0; i < 3; ++i) {
    auto sprite = std::make_shared<PxSprite>();
    // Only the first pass builds an atlas; the later ones find it on the cached picture. Setting
    // the frames is what adds one use per sprite.
    sprite->set_frames(PxAtlasFrames::fromSparrow(kImage, xml));
    sprites.push_back(sprite);
  }
  auto graphic = sheet();
  ASSERT_NE(graphic, nullptr);
  EXPECT_EQ(graphic->useCount(), 3);
  EXPECT_EQ(cache().size(), 1u);
  for (const auto& sprite : sprites) {
    EXPECT_EQ(sprite->frames(), sprites[0]->frames());
    EXPECT_EQ(sprite->frame(), sprites[0]->frames()->frames[0]) << "the very same frame object";
  }

  sprites[0]->destroy();
  EXPECT_EQ(graphic->useCount(), 2);
  EXPECT_EQ(sprites[1]->frames()->numFrames(), 2) << "the others keep their frames";
  sprites[1]->destroy();
  sprites[2]->destroy();
  // The PNG is still on disk, so null also shows that get does not load.
  EXPECT_EQ(cache().get(kImage), nullptr) << "nobody uses the picture any more";
}

}  // namespace
}  // namespace pxe::test
