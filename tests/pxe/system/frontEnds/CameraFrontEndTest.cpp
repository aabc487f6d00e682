/*
 * Checks the camera list of a running game through PxG::cameras: which cameras it holds, which are
 * defaults, how they are numbered and where their flashSprite sits among the game's children. Each
 * test builds a GameHarness first, since the PxG globals that the assertions read belong to the
 * game it runs. Cameras mostly enter through add; the test then calls the front end directly or
 * runs a frame, and looks at what the cameras changed, signalled or recorded as drawing commands.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/gfx/Graphics.h"
#include "pxe/GameHarness.h"
#include "pxe/PxCamera.h"
#include "pxe/graphics/tile/PxDrawBaseItem.h"
#include "pxe/system/frontEnds/CameraFrontEnd.h"
#include "pxe/system/scaleModes/BaseScaleMode.h"

namespace pxe::test {
namespace {

bool contains(const PxCameraList& list, const std::shared_ptr<PxCamera>& c) {
  return std::find(list.begin(), list.end(), c) != list.end();
}

// The small camera is added first so that the reset has two cameras to drop; the single one left
// must be new, 1280 x 720, and both the main and the only default camera.
TEST(CameraFrontEnd, ResetLeavesOneFullSizeMainCamera) {
  GameHarness h;
  PxG::cameras->add(std::make_shared<PxCamera>(0, 0, 10, 10, 1));
  PxG::cameras->reset();
  ASSERT_EQ(PxG::cameras->list->size(), 1u);
  auto main = PxG::cameras->list->front();
  EXPECT_EQ(main, PxG::camera);
  EXPECT_EQ(main->ID, 0);
  EXPECT_EQ(main->width(), 1280);
  EXPECT_EQ(main->height(), 720);
  EXPECT_EQ(*PxG::cameras->defaults, PxCameraList{main});
  EXPECT_EQ(PxCamera::_defaultCameras, PxG::cameras->defaults);
  // Compares addresses, not contents: both names must refer to one object, so that a write through
  // either is seen through the other.
  EXPECT_EQ(&PxCamera::defaultCameras, &PxCamera::_defaultCameras);
}

TEST(CameraFrontEnd, AddPlacesTheDisplayBelowTheInputAndOptionallyAsDefault) {
  GameHarness h;
  int added = 0;
  PxG::cameras->cameraAdded.add([&](std::shared_ptr<PxCamera>) { ++added; });
  auto hud = PxG::cameras->add(std::make_shared<PxCamera>(), false);
  EXPECT_EQ(added, 1);
  EXPECT_EQ(hud->ID, 1);
  EXPECT_TRUE(contains(*PxG::cameras->list, hud));
  EXPECT_FALSE(contains(*PxG::cameras->defaults, hud));
  // The input container stays above the camera displays. With two cameras the main one sits at
  // input - 2 and the newer one at input - 1, so later cameras cover earlier ones.
  int input = h.game->getChildIndex(h.game->_inputContainer.get());
  EXPECT_EQ(h.game->getChildIndex(hud->flashSprite.get()), input - 1);
  EXPECT_EQ(h.game->getChildIndex(PxG::camera->flashSprite.get()), input - 2);
}

TEST(CameraFrontEnd, RemoveRenumbersOnlyInTileMode) {
  for (const char* context : {"opengl", "software"}) {
    std::shared_ptr<PxCamera> removed;  // outlives the game, whose shutdown removes cameras too
    GameHarness h(nullptr, 120, 120, context);
    auto a = PxG::camera;
    auto b = PxG::cameras->add(std::make_shared<PxCamera>(0, 0, 10, 10, 1));
    auto c = PxG::cameras->add(std::make_shared<PxCamera>(0, 0, 10, 10, 1));
    PxG::cameras->cameraRemoved.add([&](std::shared_ptr<PxCamera> cam) { removed = cam; });
    PxG::cameras->remove(b);
    EXPECT_EQ(removed, b) << context;
    EXPECT_FALSE(b->exists()) << context;
    EXPECT_EQ(a->ID, 0) << context;
    // The IDs were 0, 1 and 2. Taking out the middle camera closes the gap in tile mode, where c
    // moves down to 1; in the other mode c keeps 2.
    EXPECT_EQ(c->ID, PxG::renderTile ? 1 : 2) << context;
    EXPECT_FALSE(contains(*PxG::cameras->defaults, b)) << context;
    EXPECT_EQ(b->flashSprite, nullptr) << context;

    // Kept alive and usable when not destroyed; unknown cameras are ignored.
    PxG::cameras->remove(c, false);
    EXPECT_EQ(removed, c) << context;
    EXPECT_TRUE(c->exists()) << context;
    EXPECT_EQ(c->flashSprite->parent(), nullptr) << context;
    // Cleared so that a further signal would show. By now c has left the list, so neither it nor
    // null may dispatch cameraRemoved again.
    removed = nullptr;
    PxG::cameras->remove(c);
    PxG::cameras->remove(nullptr);
    EXPECT_EQ(removed, nullptr) << context;
    // Removal without destruction leaves the camera to its holder, so the test has to destroy it.
    c->destroy();
  }
}

TEST(CameraFrontEnd, BackgroundColourOfAllCameras) {
  GameHarness h;
  auto hud = PxG::cameras->add(std::make_shared<PxCamera>(), false);
  PxG::cameras->set_bgColor(0xFF123456);
  EXPECT_EQ(hud->bgColor, 0xFF123456u);
  hud->bgColor = 0xFF000001;
  // The setter writes to both cameras, while the getter still answers 0xFF123456 after hud alone
  // has changed: it does not follow hud.
  EXPECT_EQ(PxG::cameras->get_bgColor(), 0xFF123456u);
  // A new camera starts with the main camera's colour.
  auto extra = std::make_shared<PxCamera>();
  EXPECT_EQ(extra->bgColor, 0xFF123456u);
  extra->destroy();
  PxG::cameras->reset(nullptr, false);
  // The colour set before does not survive the reset; the front end reports opaque black again.
  EXPECT_EQ(PxG::cameras->get_bgColor(), 0xFF000000u);
}

TEST(CameraFrontEnd, InvisibleCamerasAreNotDrawnInactiveOnesNotUpdated) {
  GameHarness h;
  h.frame(10);
  auto hidden = PxG::cameras->add(std::make_shared<PxCamera>());
  auto idle = PxG::cameras->add(std::make_shared<PxCamera>());
  hidden->set_visible(false);
  idle->set_active(false);
  hidden->flash();
  idle->flash();
  h.frame(10);
  EXPECT_TRUE(hidden->canvas->graphics().empty());
  EXPECT_FALSE(hidden->flashSprite->visible);
  EXPECT_DOUBLE_EQ(idle->_fxFlashAlpha, 1);  // not updated
  EXPECT_LT(hidden->_fxFlashAlpha, 1);       // updated though hidden
  // The idle camera is drawn: background first, its flash last.
  std::vector<uint32_t> fills;
  // Collects just the solid fill colours, in recording order, so the position in the list tells
  // what was painted first. The fills carry no alpha byte: 0x000000 is the background and 0xFFFFFF
  // the flash.
  for (const auto& command : idle->canvas->graphics().commands())
    if (auto* set = std::get_if<kit::gfx::SetFill>(&command))
      if (auto* solid = std::get_if<kit::gfx::SolidFill>(&set->fill)) fills.push_back(solid->color);
  EXPECT_EQ(fills, (std::vector<uint32_t>{0x000000, 0xFFFFFF}));
}

TEST(CameraFrontEnd, ResizeReachesEveryCamera) {
  GameHarness h;
  auto other = PxG::cameras->add(std::make_shared<PxCamera>(0, 0, 100, 100, 1));
  PxG::scaleMode->scale->set(2, 2);
  PxG::cameras->resize();
  EXPECT_DOUBLE_EQ(other->totalScaleX, 2);
  EXPECT_DOUBLE_EQ(PxG::camera->totalScaleX, 2);
  // Half the camera's width of 100 is 50, and the scale of 2 makes it 100.
  EXPECT_DOUBLE_EQ(other->_flashOffset->x(), 100);
}

}  // namespace
}  // namespace pxe::test
