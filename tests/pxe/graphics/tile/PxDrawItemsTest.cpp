#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "pxe/GameHarness.h"
#include "platform/gfx/Graphics.h"
#include "pxe/PxCamera.h"
#include "pxe/graphics/PxGraphic.h"
#include "pxe/graphics/frames/PxFrame.h"
#include "pxe/graphics/frames/PxImageFrame.h"
#include "pxe/graphics/tile/PxDrawQuadsItem.h"
#include "pxe/graphics/tile/PxDrawTrianglesItem.h"
#include "pxe/graphics/tile/PxGraphicsShader.h"
#include "pxe/math/PxRect.h"

namespace pxe::test {
namespace {

// Draw requests straight to a camera in tile mode, without a window: what
// lands on the draw stack and what the canvas records.
struct Batches : ::testing::Test {
  GameHarness h;
  std::shared_ptr<PxCamera> cam = std::make_shared<PxCamera>(0, 0, 100, 100, 1);
  std::shared_ptr<PxGraphic> graphicA = PxGraphic::fromRectangle(4, 4, 0xFFFF0000);
  std::shared_ptr<PxGraphic> graphicB = PxGraphic::fromRectangle(8, 8, 0xFF0000FF);
  std::shared_ptr<PxFrame> a = graphicA->imageFrame()->frame();
  std::shared_ptr<PxFrame> b = graphicB->imageFrame()->frame();
  kit::Matrix at{1, 0, 0, 1, 10, 20};

  void TearDown() override { cam->destroy(); }

  std::vector<PxDrawQuadsItem*> stack() const {
    std::vector<PxDrawQuadsItem*> items;
    for (PxDrawBaseItem* i = cam->headOfDrawStack(); i; i = i->next) items.push_back(static_cast<PxDrawQuadsItem*>(i));
    return items;
  }
  void draw(const std::shared_ptr<PxFrame>& f, const kit::ColorTransform* t = nullptr,
            std::optional<kit::BlendMode> blend = std::nullopt, bool smooth = false,
            const std::shared_ptr<PxGraphicsShader>& shader = nullptr) {
    cam->drawPixels(f.get(), nullptr, at, t, blend, smooth, shader);
  }
  // The shader fills recorded on the canvas, in order.
  std::vector<const kit::ShaderSnapshot*> shaderFills() const {
    std::vector<const kit::ShaderSnapshot*> fills;
    for (const auto& c : cam->canvas->graphics().commands())
      if (auto* set = std::get_if<kit::gfx::SetFill>(&c))
        if (auto* s = std::get_if<kit::gfx::ShaderFill>(&set->fill)) fills.push_back(s->shader.get());
    return fills;
  }
  // The quad lists recorded on the canvas, in order.
  std::vector<const kit::gfx::Quads*> quadLists() const {
    std::vector<const kit::gfx::Quads*> lists;
    for (const auto& c : cam->canvas->graphics().commands())
      if (auto* q = std::get_if<kit::gfx::Quads>(&c)) lists.push_back(q);
    return lists;
  }
};

TEST_F(Batches, SameGraphicTwiceIsOneBatchOfTwoQuads) {
  draw(a);
  draw(a);
  auto items = stack();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0]->numQuads(), 2);
  EXPECT_EQ(items[0]->graphics, graphicA);
  EXPECT_EQ(items[0]->rects(), (std::vector<double>{0, 0, 4, 4, 0, 0, 4, 4}));
  EXPECT_EQ(items[0]->transforms(), (std::vector<double>{1, 0, 0, 1, 10, 20, 1, 0, 0, 1, 10, 20}));
  EXPECT_EQ(items[0]->alphas(), std::vector<double>(8, 1.0));
  PxDrawBaseItem::drawCalls = 0;
  cam->render();
  EXPECT_EQ(PxDrawBaseItem::drawCalls, 1);
  EXPECT_EQ(shaderFills().size(), 1u);
}

TEST_F(Batches, AlternatingGraphicsStartABatchEach) {
  draw(a);
  draw(b);
  draw(a);
  auto items = stack();
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0]->graphics, graphicA);
  EXPECT_EQ(items[1]->graphics, graphicB);
  EXPECT_EQ(items[2]->graphics, graphicA);
  PxDrawBaseItem::drawCalls = 0;
  cam->render();
  EXPECT_EQ(PxDrawBaseItem::drawCalls, 3);
  // Each fill keeps the texture it was recorded with, though the two
  // graphics' batches were rendered one after the other.
  auto fills = shaderFills();
  ASSERT_EQ(fills.size(), 3u);
  EXPECT_EQ(fills[0]->bitmapInput().bitmap, graphicA->bitmap());
  EXPECT_EQ(fills[1]->bitmapInput().bitmap, graphicB->bitmap());
  EXPECT_EQ(fills[2]->bitmapInput().bitmap, graphicA->bitmap());
}

TEST_F(Batches, TintStartsAColouredBatchAlphaAloneDoesNot) {
  kit::ColorTransform halfAlpha;
  halfAlpha.alphaMultiplier = 0.5;
  kit::ColorTransform halfRed;
  halfRed.redMultiplier = 0.5;
  draw(a);
  draw(a, &halfAlpha);
  draw(a, &halfRed);
  auto items = stack();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_FALSE(items[0]->colored);
  EXPECT_EQ(items[0]->numQuads(), 2);
  EXPECT_EQ(items[0]->alphas(), (std::vector<double>{1, 1, 1, 1, 0.5, 0.5, 0.5, 0.5}));
  EXPECT_TRUE(items[0]->colorMultipliers().empty());
  EXPECT_TRUE(items[1]->colored);
  EXPECT_FALSE(items[1]->hasColorOffsets);
  ASSERT_EQ(items[1]->colorMultipliers().size(), 16u);
  for (size_t i = 0; i < 16; i += 4) {
    EXPECT_EQ(items[1]->colorMultipliers()[i], 0.5);
    EXPECT_EQ(items[1]->colorMultipliers()[i + 3], 1.0);
  }
  cam->render();
  auto fills = shaderFills();
  ASSERT_EQ(fills.size(), 2u);
  EXPECT_EQ(fills[0]->value("hasColorTransform"), std::vector<double>{0});
  EXPECT_EQ(fills[1]->value("hasColorTransform"), std::vector<double>{1});
  EXPECT_EQ(fills[1]->value("hasTransform"), std::vector<double>{1});
  // The quads reach the platform with their own alphas and colours.
  auto lists = quadLists();
  ASSERT_EQ(lists.size(), 2u);
  ASSERT_EQ(lists[0]->quads.size(), 2u);
  EXPECT_EQ(lists[0]->quads[0].alpha, 1.0f);
  EXPECT_EQ(lists[0]->quads[1].alpha, 0.5f);
  ASSERT_EQ(lists[1]->quads.size(), 1u);
  EXPECT_EQ(lists[1]->quads[0].multiplier[0], 0.5f);
  EXPECT_EQ(lists[1]->quads[0].multiplier[1], 1.0f);
}

TEST_F(Batches, AnAlphaOffsetAloneSetsTheOffsetsFlag) {
  kit::ColorTransform offset;
  offset.alphaOffset = 10;
  offset.alphaMultiplier = 0.25;
  draw(a, &offset);
  auto items = stack();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_FALSE(items[0]->colored);
  EXPECT_TRUE(items[0]->hasColorOffsets);
  EXPECT_EQ(items[0]->colorMultipliers(), std::vector<double>(16, 1.0));
  EXPECT_EQ(items[0]->colorOffsets(), (std::vector<double>{0, 0, 0, 10, 0, 0, 0, 10, 0, 0, 0, 10, 0, 0, 0, 10}));
  EXPECT_EQ(items[0]->alphas(), std::vector<double>(4, 0.25));
  cam->render();
  auto fills = shaderFills();
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(fills[0]->value("hasColorTransform"), std::vector<double>{1});
  auto lists = quadLists();
  ASSERT_EQ(lists.size(), 1u);
  ASSERT_EQ(lists[0]->quads.size(), 1u);
  const float offsets[4] = {0, 0, 0, 10};
  EXPECT_TRUE(std::equal(offsets, offsets + 4, lists[0]->quads[0].offset));
}

TEST_F(Batches, EverySettingChangeStartsABatch) {
  auto shader = std::make_shared<PxGraphicsShader>();
  draw(a);
  draw(a, nullptr, kit::BlendMode::Add);
  draw(a, nullptr, kit::BlendMode::Add);
  draw(a, nullptr, kit::BlendMode::Multiply);
  draw(a, nullptr, std::nullopt, true);
  draw(a, nullptr, std::nullopt, true);
  draw(a, nullptr, std::nullopt, false, shader);
  draw(a, nullptr, std::nullopt, false, shader);
  draw(a, nullptr, std::nullopt, false, std::make_shared<PxGraphicsShader>());
  auto items = stack();
  ASSERT_EQ(items.size(), 6u);
  std::vector<int> quads;
  for (auto* i : items) quads.push_back(i->numQuads());
  EXPECT_EQ(quads, (std::vector<int>{1, 2, 1, 2, 2, 1}));
  EXPECT_EQ(items[1]->blend, kit::BlendMode::Add);
  EXPECT_TRUE(items[3]->antialiasing);
  EXPECT_EQ(items[4]->shader, shader);
}

TEST_F(Batches, SmoothingFollowsTheBatchOrTheCamera) {
  draw(a);
  draw(a, nullptr, std::nullopt, true);
  cam->render();
  auto fills = shaderFills();
  ASSERT_EQ(fills.size(), 2u);
  EXPECT_EQ(fills[0]->bitmapInput().filter, kit::TextureFilter::Nearest);
  EXPECT_EQ(fills[1]->bitmapInput().filter, kit::TextureFilter::Linear);

  cam->canvas->graphics().clear();
  cam->antialiasing = true;
  cam->render();
  fills = shaderFills();
  ASSERT_EQ(fills.size(), 2u);
  EXPECT_EQ(fills[0]->bitmapInput().filter, kit::TextureFilter::Linear);
}

TEST_F(Batches, FreeListIsLastInFirstOut) {
  draw(a);
  draw(b);
  draw(a);
  auto items = stack();
  cam->clearDrawStack();
  EXPECT_EQ(cam->headOfDrawStack(), nullptr);
  // Released newest first, so the oldest batch went back last and comes out first.
  EXPECT_EQ(PxCamera::_storageTilesHead, items[0]);
  draw(b);
  EXPECT_EQ(stack().front(), items[0]);
  EXPECT_EQ(stack().front()->numQuads(), 1);
  EXPECT_EQ(stack().front()->graphics, graphicB);
  EXPECT_EQ(PxCamera::_storageTilesHead, items[1]);
  // Another camera shares the free list.
  auto other = std::make_shared<PxCamera>(0, 0, 10, 10, 1);
  other->drawPixels(a.get(), nullptr, at);
  EXPECT_EQ(other->headOfDrawStack(), items[1]);
  other->destroy();
  EXPECT_EQ(PxCamera::_storageTilesHead, items[1]);
}

TEST_F(Batches, AnEmptyCameraRendersNoBatchButItsBackground) {
  h.frame(10);
  auto& main = *PxG::camera;
  main.bgColor = 0xFF336699;
  PxDrawBaseItem::drawCalls = 7;
  h.frame(10);
  EXPECT_EQ(PxDrawBaseItem::drawCalls, 0);
  EXPECT_EQ(main.headOfDrawStack(), nullptr);
  const auto& commands = main.canvas->graphics().commands();
  ASSERT_FALSE(commands.empty());
  auto* fill = std::get_if<kit::gfx::SetFill>(&commands[0]);
  ASSERT_TRUE(fill);
  auto* solid = std::get_if<kit::gfx::SolidFill>(&fill->fill);
  ASSERT_TRUE(solid);
  EXPECT_EQ(solid->color, 0x336699u);
  EXPECT_DOUBLE_EQ(solid->alpha, 1);
  for (const auto& c : commands) EXPECT_FALSE(std::holds_alternative<kit::gfx::Quads>(c));

  // A transparent background records nothing at all.
  main.bgColor = 0x00336699;
  h.frame(10);
  EXPECT_TRUE(main.canvas->graphics().commands().empty());
}

TEST_F(Batches, CopyPixelsPlacesTheFrameAtThePointPlusItsOffset) {
  a->offset->set(2, 3);
  cam->copyPixels(a.get(), nullptr, nullptr, kit::Point{5, 6});
  auto items = stack();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0]->transforms(), (std::vector<double>{1, 0, 0, 1, 7, 9}));
}

TEST_F(Batches, TriangleBatchesDrawOnlyWholeTrianglesInTileMode) {
  PxDrawTrianglesItem* item = PxDrawTrianglesItem::take(PxCamera::_storageTrianglesHead);
  item->graphics = graphicA;
  item->vertices = {0, 0, 10, 0, 0, 10};
  item->uvtData = {0, 0, 1, 0, 0, 1};
  item->indices = {0, 1};
  PxDrawBaseItem::drawCalls = 0;
  item->render(*cam);
  EXPECT_EQ(PxDrawBaseItem::drawCalls, 0);
  EXPECT_TRUE(cam->canvas->graphics().empty());
  item->indices.push_back(2);
  EXPECT_EQ(item->numTriangles(), 1);
  item->render(*cam);
  EXPECT_EQ(PxDrawBaseItem::drawCalls, 1);
  bool drewTriangles = false;
  for (const auto& c : cam->canvas->graphics().commands())
    drewTriangles = drewTriangles || std::holds_alternative<kit::gfx::Triangles>(c);
  EXPECT_TRUE(drewTriangles);
  item->reset();
  EXPECT_TRUE(item->vertices.empty());
  EXPECT_EQ(item->graphics, nullptr);
  item->nextTyped = PxCamera::_storageTrianglesHead;
  PxCamera::_storageTrianglesHead = item;
}

// Batches of a free list of their own, made fresh: each use of a batch is
// counted from the first. The shared free list comes back as it was.
struct KeptRoom : Batches {
  PxDrawQuadsItem* shared = PxCamera::_storageTilesHead;
  std::shared_ptr<PxGraphic> graphicC = PxGraphic::fromRectangle(2, 2, 0xFF00FF00);
  std::shared_ptr<PxFrame> c = graphicC->imageFrame()->frame();

  KeptRoom() { PxCamera::_storageTilesHead = nullptr; }
  ~KeptRoom() override { PxCamera::_storageTilesHead = shared; }

  // One frame of the camera: `before` batches of one quad each, then one of
  // `quads` quads, given back at the end. The quads the batches of the free
  // list keep room for.
  size_t frame(int before, int quads) {
    for (int i = 0; i < before; ++i) draw(i % 2 ? b : a);
    for (int i = 0; i < quads; ++i) draw(c);
    EXPECT_EQ(stack().size(), static_cast<size_t>(before + 1));
    cam->clearDrawStack();
    size_t kept = 0;
    for (PxDrawQuadsItem* item = PxCamera::_storageTilesHead; item;
         item = static_cast<PxDrawQuadsItem*>(item->nextTyped))
      kept += item->quads.capacity();
    return kept;
  }
};

TEST_F(KeptRoom, ABatchGivesBackRoomNotNeededForAWholeRoundOfUses) {
  // A round is ten seconds of frames at sixty a second: room a scene no
  // longer needs goes back within some twenty seconds.
  constexpr int kRound = 600;
  ASSERT_EQ(PxDrawQuadsItem::kRoomUses, kRound);
  // One large draw, then small ones: its round of uses still holds the
  // large one, so the room stays for the round after it too.
  EXPECT_GE(frame(0, 200), 200u);
  for (int use = 1; use < 2 * kRound - 1; ++use) ASSERT_GE(frame(0, 1), 200u) << use;
  EXPECT_LE(frame(0, 1), 2u);
  // What is left is enough for what the batch draws now, and stays.
  for (int use = 0; use < 2 * PxDrawQuadsItem::kRoomUses; ++use) ASSERT_LE(frame(0, 1), 2u) << use;
}

// The room all batches keep is read as one figure, so that a reading of the
// program's heap can leave it out: it is the room of each batch, as it
// grows with a large draw and as it is given back.
TEST_F(KeptRoom, TheRoomOfEveryBatchIsReadAsOneFigure) {
  const size_t others = PxDrawBaseItem::roomBytes();
  const auto ownRoom = [&] { return PxDrawBaseItem::roomBytes() - others; };
  size_t kept = frame(0, 200);
  ASSERT_GE(kept, 200u);
  EXPECT_EQ(ownRoom(), kept * sizeof(kit::gfx::Quad));
  kept = frame(3, 1);
  EXPECT_GE(kept, 203u) << "three more batches";
  EXPECT_EQ(ownRoom(), kept * sizeof(kit::gfx::Quad));
  for (int use = 0; use < 2 * PxDrawQuadsItem::kRoomUses; ++use) kept = frame(3, 1);
  EXPECT_LT(kept, 200u) << "the large draw's room given back";
  EXPECT_EQ(ownRoom(), kept * sizeof(kit::gfx::Quad));
}

TEST_F(KeptRoom, ThePoolKeepsRoomForRecentDrawsNotForTheLargestEachBatchServed) {
  // The large draw lands on another batch each frame, as scenes with more
  // or fewer batches before it come and go: each of the nine has served it.
  size_t room = 0;
  for (int before = 0; before < 9; ++before) room = frame(before, 200);
  EXPECT_GE(room, 9 * 200u);
  // A steady scene, the large draw last: after two rounds of uses the
  // batches keep at most twice what the scene draws, and it stays so.
  for (int use = 0; use < 2 * PxDrawQuadsItem::kRoomUses; ++use) frame(8, 200);
  const size_t steady = frame(8, 200);
  EXPECT_LE(steady, 2 * (200u + 8));
  for (int use = 0; use < PxDrawQuadsItem::kRoomUses; ++use) ASSERT_EQ(frame(8, 200), steady) << use;
}

}  // namespace
}  // namespace pxe::test
