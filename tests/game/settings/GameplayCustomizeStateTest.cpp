/*
 * Drives the screen where the player places the rating and sets the HUD zoom, and checks what it
 * shows against what it saves. Each test may first store values in the slot, then opens the screen
 * and sends keys or mouse events, with updates in between for the screen to react. The saved
 * position counts as the player's own only while changedHit is true; otherwise the default place
 * is used and written back. Two mouse tests need the generated assets and are skipped without
 * them.
 */
#include <gtest/gtest.h>

#include "ScreenHarness.h"
#include "game/settings/GameplayCustomizeState.h"
#include "game/settings/OptionsMenu.h"
#include "game/settings/SaveSlotData.h"
#include "platform/input/InputEvent.h"
#include "platform/input/Mouse.h"
#include "pxe/PxCamera.h"
#include "pxe/PxSprite.h"
#include "pxe/input/PxMouse.h"

namespace game::test {
namespace {

using kit::Value;
using pxe::PxKey;

struct GameplayCustomizeTest : ::testing::Test {
  ScreenHarness h;
  std::shared_ptr<GameplayCustomizeState> screen;
  void open() { screen = h.open(std::make_shared<GameplayCustomizeState>()); }
  double zoom() { return SaveSlotData::readFloat("zoom"); }
  // The event takes its coordinates from the shared mouse position, so a test must call
  // setPosition before it.
  void mouse(const char* type) {
    kit::MouseEvent e(type);
    e.stageX = kit::Mouse::stageX();
    e.stageY = kit::Mouse::stageY();
    h.input.stage->dispatchEvent(e);
  }
  // The mouse position is static and outlives the fixture, so it is put back for whichever test
  // runs next.
  ~GameplayCustomizeTest() override { kit::Mouse::setPosition(0, 0); }
};

TEST_F(GameplayCustomizeTest, FirstOpeningPlacesTheRatingAtTheDefault) {
  open();
  EXPECT_DOUBLE_EQ(screen->defaultX, 569);
  EXPECT_DOUBLE_EQ(screen->defaultY, 310);
  // Opening the screen already writes the default place to the slot, before the player has moved
  // anything.
  EXPECT_TRUE(SaveSlotData::get("changedHitX") == Value(569));
  EXPECT_TRUE(SaveSlotData::get("changedHitY") == Value(310));
  EXPECT_DOUBLE_EQ(screen->sick->x(), 569);
  EXPECT_DOUBLE_EQ(screen->sick->y(), 310);
  EXPECT_EQ(screen->strumLineNotes->members->size(), 8u);
  EXPECT_EQ(screen->playerStrums->members->size(), 4u);
  EXPECT_TRUE(pxe::PxG::mouse()->visible());
}

TEST_F(GameplayCustomizeTest, AChosenPositionIsKept) {
  SaveSlotData::set("changedHit", true);
  SaveSlotData::set("changedHitX", 100);
  SaveSlotData::set("changedHitY", 40);
  open();
  EXPECT_DOUBLE_EQ(screen->sick->x(), 100);
  EXPECT_DOUBLE_EQ(screen->sick->y(), 40);
}

TEST_F(GameplayCustomizeTest, ZoomKeysStayWithinTheRange) {
  open();
  // The slot never holds a step past the edge, not even for one frame.
  for (int i = 0; i < 11; ++i) h.tap(PxKey::Q);
  // Q raises the zoom and stops at 1.2; the E presses below then cross the whole range down to
  // 0.8.
  EXPECT_DOUBLE_EQ(zoom(), 1.2);
  h.update();
  EXPECT_DOUBLE_EQ(zoom(), 1.2);
  for (int i = 0; i < 25; ++i) h.tap(PxKey::E);
  h.update();
  EXPECT_DOUBLE_EQ(zoom(), 0.8);
  // The HUD eases towards the saved zoom.
  h.updates(200);
  EXPECT_NEAR(screen->camHUD->zoom(), 0.8, 1e-3);
}

TEST_F(GameplayCustomizeTest, ResetRestoresPositionAndZoom) {
  SaveSlotData::set("changedHit", true);
  SaveSlotData::set("changedHitX", 100);
  SaveSlotData::set("changedHitY", 40);
  SaveSlotData::set("zoom", 1.1);
  open();
  h.tap(PxKey::R);
  EXPECT_DOUBLE_EQ(screen->sick->x(), 569);
  EXPECT_DOUBLE_EQ(screen->sick->y(), 310);
  EXPECT_TRUE(SaveSlotData::get("zoom") == Value(1));
  // Reset sets the HUD's zoom at once; easing from 1.1 would not reach exactly 1 in one tap.
  EXPECT_DOUBLE_EQ(screen->camHUD->zoom(), 1);
  EXPECT_TRUE(SaveSlotData::get("changedHitX") == Value(569));
  EXPECT_TRUE(SaveSlotData::get("changedHit") == Value(false));
}

TEST_F(GameplayCustomizeTest, DownscrollPutsTheStrumLineLow) {
  SaveSlotData::set("downscroll", true);
  open();
  h.update();
  EXPECT_DOUBLE_EQ(screen->strumLine->y(), 555);
  // The receptors have to follow the line, not just the line itself move.
  for (const auto& arrow : *screen->strumLineNotes->members) EXPECT_DOUBLE_EQ(arrow->y(), 555);
}

TEST_F(GameplayCustomizeTest, ReleaseOverTheRatingStoresItsPosition) {
  open();
  if (!h.haveAssets) GTEST_SKIP() << "needs the generated asset tree";
  // Pressed beside the sprite: nothing moves.
  kit::Mouse::setPosition(10, 10);
  mouse(kit::MouseEvent::MOUSE_DOWN);
  h.update();
  EXPECT_DOUBLE_EQ(screen->sick->x(), 569);
  // Moved over it and let go in one update: the position is stored as
  // chosen (held over it for an update, it would be dragged away first).
  kit::Mouse::setPosition(600, 330);
  mouse(kit::MouseEvent::MOUSE_UP);
  h.update();
  EXPECT_TRUE(SaveSlotData::get("changedHit") == Value(true));
  // Still the default coordinate, but changedHit is now true, so it counts as chosen.
  EXPECT_TRUE(SaveSlotData::get("changedHitX") == Value(569));
}

TEST_F(GameplayCustomizeTest, HeldButtonOverTheRatingDragsIt) {
  open();
  if (!h.haveAssets) GTEST_SKIP() << "needs the generated asset tree";
  kit::Mouse::setPosition(600, 330);
  // Lets the screen see the pointer over the rating before the button goes down.
  h.update();
  mouse(kit::MouseEvent::MOUSE_DOWN);
  h.update();
  auto& pointer = *pxe::PxG::mouse();
  // Measured from the engine's pointer, not from 600 and 330. The rating's bottom edge ends 60
  // above the pointer, so after one held update the pointer is no longer over it.
  EXPECT_DOUBLE_EQ(screen->sick->x(), pointer.x - screen->sick->width() / 2 - 60);
  EXPECT_DOUBLE_EQ(screen->sick->y(), pointer.y - screen->sick->height() - 60);
  mouse(kit::MouseEvent::MOUSE_UP);
  h.update();
}

TEST_F(GameplayCustomizeTest, BeatsBumpBothCameras) {
  open();
  // Read before the beat, so the test checks the size of the bump and not a fixed starting zoom.
  const double main = pxe::PxG::camera->zoom(), hud = screen->camHUD->zoom();
  screen->beatHit();
  EXPECT_NEAR(pxe::PxG::camera->zoom(), main + 0.015, 1e-12);
  EXPECT_NEAR(screen->camHUD->zoom(), hud + 0.01, 1e-12);
}

TEST_F(GameplayCustomizeTest, BackGoesToTheOptions) {
  open();
  h.tap(PxKey::ESCAPE);
  // One more update after the key, for the change of state to take place.
  h.update();
  EXPECT_TRUE(std::dynamic_pointer_cast<OptionsMenu>(pxe::PxG::state()));
  EXPECT_FALSE(pxe::PxG::mouse()->visible());
}

TEST_F(GameplayCustomizeTest, RegisteredForCreationByName) {
  // The text must match the registered name exactly; the cast then proves that it creates this
  // very type.
  auto made = kit::ClassRegistry::create("game.settings.GameplayCustomizeState");
  EXPECT_TRUE(std::dynamic_pointer_cast<GameplayCustomizeState>(made));
}

}  // namespace
}  // namespace game::test
