/*
 * Checks the mouse from raw stage events up to game coordinates, buttons, wheel, cursor picture
 * and swipes. The pointer's place is global to the platform: a test sets it with
 * kit::Mouse::setPosition, and the next update reads it and converts it to game pixels. Tests that
 * move it put it back to 0, 0, because it outlives the harness. Buttons and the wheel come from
 * events and are read after an update, and a button's release also yields a swipe for that update.
 */
#include <gtest/gtest.h>
#include <stb_image_write.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "InputHarness.h"
#include "platform/assets/Assets.h"
#include "platform/display/Bitmap.h"
#include "platform/gfx/BitmapData.h"
#include "platform/input/Mouse.h"
#include "pxe/PxCamera.h"
#include "pxe/PxObject.h"
#include "pxe/graphics/PxGraphic.h"
#include "pxe/group/PxTypedGroup.h"
#include "pxe/input/PxMouse.h"
#include "pxe/input/PxSwipe.h"
#include "pxe/input/mouse/GraphicCursor.h"
#include "pxe/system/frontEnds/BitmapFrontEnd.h"
#include "pxe/system/scaleModes/BaseScaleMode.h"
#include "support/TempFolder.h"

namespace pxe::test {
namespace {

// Stamps the event with the current platform position, so that the event and the position read by
// the update agree. Set the position before calling this. The delta matters for wheel events only.
void mouseEvent(InputHarness& h, const char* type, int delta = 0) {
  kit::MouseEvent e(type);
  e.stageX = kit::Mouse::stageX();
  e.stageY = kit::Mouse::stageY();
  e.delta = delta;
  h.stage->dispatchEvent(e);
}

// Looks the mouse up at every call, so it follows the current harness. A harness must exist first,
// since the result is dereferenced unchecked.
PxMouse& mouse() { return *PxG::mouse(); }

TEST(PxMouse, GamePixelsUnderScaling) {
  struct Case {
    double scale, stageX, stageY;
    int globalX, globalY;
  };
  // The stage position is divided by the scale: 151 / 1.5 is 100.67 and becomes 100. The negative
  // row tells cutting from rounding down: -3 / 2 is -1.5 and must give -1, not -2.
  const Case cases[] = {
      {2, 201, 101, 100, 50},  // cut toward zero
      {1.5, 300, 151, 200, 100},
      {2, -3, -1, -1, 0},  // outside the window, still toward zero
      {1, 640, 360, 640, 360},
  };
  InputHarness h;
  for (const auto& c : cases) {
    PxG::scaleMode->scale->set(c.scale, c.scale);
    kit::Mouse::setPosition(c.stageX, c.stageY);
    h.update();
    EXPECT_EQ(mouse()._globalScreenX, c.globalX) << c.scale << " " << c.stageX;
    EXPECT_EQ(mouse()._globalScreenY, c.globalY) << c.scale << " " << c.stageY;
    // The cursor picture follows the pointer in unscaled pixels.
    EXPECT_EQ(mouse().cursorContainer->x, c.stageX);
    EXPECT_EQ(mouse().cursorContainer->y, c.stageY);
  }
  kit::Mouse::setPosition(0, 0);
}

TEST(PxMouse, ScreenAndWorldPositionsOnACamera) {
  InputHarness h;
  struct Case {
    int camX, camY, width;
    double zoom, initialZoom, scrollX, scrollY;
    int globalX, globalY;
    double screenX, screenY, worldX, worldY;
  };
  // The screen position is taken from the camera's corner and the world position adds the scroll.
  // In the third row 10 + 100 gives 110 and 10 + 50 gives 60; in the last, 150 - 100 gives 50 and
  // 30 - 20 gives 10.
  const Case cases[] = {
      {0, 0, 1280, 1, 1, 0, 0, 300, 200, 300, 200, 300, 200},
      {0, 0, 1280, 2, 1, 0, 0, 640, 360, 640, 360, 640, 360},  // the view's centre stays put when zooming
      {0, 0, 1280, 1, 1, 100, 50, 10, 10, 10, 10, 110, 60},
      {100, 20, 1280, 1, 1, 0, 0, 150, 30, 50, 10, 50, 10},
  };
  for (const auto& c : cases) {
    // The initial zoom goes to the constructor and the current zoom is set afterwards, so the two
    // can differ. The second row relies on this: the view shrinks around its centre at 640, 360.
    auto camera = std::make_shared<PxCamera>(c.camX, c.camY, c.width, 720, c.initialZoom);
    camera->set_zoom(c.zoom);
    camera->scroll->set(c.scrollX, c.scrollY);
    PxPointer pointer;
    // The global position is written straight into a fresh pointer, so only the camera arithmetic
    // is tested and neither the mouse nor the scale plays a part.
    pointer._globalScreenX = c.globalX;
    pointer._globalScreenY = c.globalY;
    auto screen = pointer.getScreenPosition(camera);
    auto world = pointer.getWorldPosition(camera);
    EXPECT_DOUBLE_EQ(screen->x(), c.screenX);
    EXPECT_DOUBLE_EQ(screen->y(), c.screenY);
    EXPECT_DOUBLE_EQ(world->x(), c.worldX);
    EXPECT_DOUBLE_EQ(world->y(), c.worldY);
    // put() gives the point up, so its values are read before this.
    screen->put();
    world->put();
  }
  // Positions on the default camera are cut toward zero.
  PxG::camera->scroll->set(-0.5, -0.5);
  // A new pointer sits at 0, so with the scroll above its world position is -0.5. Rounding down
  // would give -1 here.
  PxPointer pointer;
  pointer.updatePositions();
  EXPECT_EQ(pointer.x, 0);
  EXPECT_EQ(pointer.y, 0);
}

TEST(PxMouse, WheelLastsOneUpdate) {
  InputHarness h;
  mouseEvent(h, kit::MouseEvent::MOUSE_WHEEL, 3);
  h.update();
  EXPECT_EQ(mouse().wheel, 3);
  h.update();
  EXPECT_EQ(mouse().wheel, 0);
  mouseEvent(h, kit::MouseEvent::MOUSE_WHEEL, 2);
  mouseEvent(h, kit::MouseEvent::MOUSE_WHEEL, -1);  // replaces, not summed
  h.update();
  EXPECT_EQ(mouse().wheel, -1);
  // A disabled mouse drops the wheel event, and the value left from the update before must not
  // linger either.
  mouse().enabled = false;
  mouseEvent(h, kit::MouseEvent::MOUSE_WHEEL, 5);
  h.update();
  EXPECT_EQ(mouse().wheel, 0);
}

TEST(PxMouse, ButtonsLeaveAndDisable) {
  InputHarness h;
  mouseEvent(h, kit::MouseEvent::MOUSE_DOWN);
  mouseEvent(h, kit::MouseEvent::MIDDLE_MOUSE_DOWN);
  mouseEvent(h, kit::MouseEvent::RIGHT_MOUSE_DOWN);
  h.update();
  EXPECT_TRUE(mouse()._leftButton->justPressed());
  // getByID finds the buttons of the game's current mouse and gives null for an id that belongs to
  // no button.
  EXPECT_EQ(PxMouseButton::getByID(PxMouseButtonID::RIGHT), mouse()._rightButton);
  EXPECT_EQ(PxMouseButton::getByID(0), nullptr);
  // Leaving the window releases the middle and right buttons but not the left, so a drag with the
  // left button survives a trip outside.
  mouseEvent(h, kit::MouseEvent::MOUSE_LEAVE);
  h.update();
  EXPECT_TRUE(mouse()._leftButton->pressed());
  EXPECT_TRUE(mouse()._middleButton->justReleased());
  EXPECT_TRUE(mouse()._rightButton->justReleased());
  // The release is dropped while the mouse is disabled, so the left button goes on reading as
  // pressed.
  mouse().enabled = false;
  mouseEvent(h, kit::MouseEvent::MOUSE_UP);
  h.update();
  EXPECT_TRUE(mouse()._leftButton->pressed());
}

TEST(PxMouse, CursorVisibility) {
  InputHarness h;
  // The game's mouse shows its picture once the game has started.
  EXPECT_NE(mouse()._cursor, nullptr);
  EXPECT_TRUE(mouse().cursorContainer->visible);
  EXPECT_FALSE(kit::Mouse::isVisible());

  // A second mouse with a container of its own, which has no picture until it is first shown. The
  // visibility of the system cursor is still shared with the game's mouse.
  PxMouse m(std::make_shared<kit::Sprite>());
  auto& container = *m.cursorContainer;
  EXPECT_EQ(m._cursor, nullptr);

  m.set_visible(true);
  ASSERT_NE(m._cursor, nullptr);
  auto first = m._cursor;
  EXPECT_EQ(container.getChildIndex(first.get()), 0);
  EXPECT_TRUE(container.visible);
  EXPECT_FALSE(kit::Mouse::isVisible());
  m.set_visible(false);
  EXPECT_FALSE(container.visible);
  m.set_visible(true);
  EXPECT_EQ(m._cursor, first);  // the default picture is made once
  // Hiding and showing again must not add a second picture to the container.
  EXPECT_EQ(container.numChildren(), 1);

  // Just one of the two cursors shows at a time. Switching to the system cursor hides the
  // container, and switching back restores it without another call to set_visible.
  m.set_useSystemCursor(true);
  m.set_visible(true);
  EXPECT_TRUE(kit::Mouse::isVisible());
  EXPECT_FALSE(container.visible);
  m.set_useSystemCursor(false);
  EXPECT_FALSE(kit::Mouse::isVisible());
  EXPECT_TRUE(container.visible);

  // Focus: the system cursor shows while away; the picture and released
  // buttons come back.
  mouseEvent(h, kit::MouseEvent::MOUSE_DOWN);
  h.update();
  // From here on the game's own mouse is tested, as it is the one that answers the stage's focus
  // events.
  h.stage->dispatchEvent(kit::Event::DEACTIVATE);
  EXPECT_TRUE(kit::Mouse::isVisible());
  EXPECT_FALSE(mouse().visible());
  EXPECT_FALSE(mouse().cursorContainer->visible);
  h.stage->dispatchEvent(kit::Event::ACTIVATE);
  EXPECT_TRUE(mouse().visible());
  EXPECT_TRUE(mouse().cursorContainer->visible);
  EXPECT_FALSE(kit::Mouse::isVisible());
  // The button goes straight to released, without passing through just released, so coming back to
  // the window does not look like the end of a click.
  EXPECT_EQ(mouse()._leftButton->current, PxInputState::RELEASED);
  // A cursor hidden before the focus went stays hidden.
  mouse().set_visible(false);
  h.stage->dispatchEvent(kit::Event::DEACTIVATE);
  h.stage->dispatchEvent(kit::Event::ACTIVATE);
  EXPECT_FALSE(mouse().visible());
  EXPECT_FALSE(mouse().cursorContainer->visible);
}

TEST(PxMouse, LoadPlacesAPicture) {
  InputHarness h;
  auto& m = mouse();
  auto picture = std::make_shared<kit::BitmapData>(5, 6);
  m.load(picture, 2, 3, 4);
  ASSERT_NE(m._cursor, nullptr);
  EXPECT_EQ(m._cursor->bitmapData, picture);
  EXPECT_EQ(m._cursor->scaleX, 2);
  EXPECT_EQ(m._cursor->x, 3);
  EXPECT_EQ(m._cursor->y, 4);
  // A missing asset still replaces the old picture: the cursor stays but has no bitmap, and the
  // container keeps a single child.
  m.loadAsset("no/such/cursor.png");
  EXPECT_EQ(m._cursor->bitmapData, nullptr);
  EXPECT_EQ(m.cursorContainer->numChildren(), 1);
}

// The default cursor is the engine's picture from the asset tree, held in the
// graphic cache for as long as the mouse shows it.
TEST(PxMouse, DefaultCursorIsTheEnginePictureKeptInTheGraphicCache) {
  const support::TempFolder folder("pxe-cursor");
  const auto& root = folder.path();
  // The picture is written where the cursor's asset id points below the temporary root, so the
  // engine's normal lookup finds it.
  const auto file = root / GraphicCursor::assetId;
  std::filesystem::create_directories(file.parent_path());
  // Zeros make every pixel transparent. Only the first one gets a colour, so the two pixel checks
  // below can tell a real load from a blank or filled picture.
  std::vector<uint8_t> rgba(24 * 32 * 4, 0);
  rgba[0] = 0x10, rgba[1] = 0x20, rgba[2] = 0x30, rgba[3] = 0xFF;  // the tip
  ASSERT_NE(stbi_write_png(file.string().c_str(), 24, 32, 4, rgba.data(), 24 * 4), 0);
  const auto oldRoot = kit::Assets::root();
  // The root has to change before the harness is built, because a started game already loads its
  // cursor. The inner block ends the harness before the old root returns.
  kit::Assets::setRoot(root);
  {
    InputHarness h;
    auto& m = mouse();
    m.load();
    ASSERT_NE(m._cursor, nullptr);
    ASSERT_NE(m._cursor->bitmapData, nullptr);
    EXPECT_EQ(m._cursor->bitmapData->width(), 24);
    EXPECT_EQ(m._cursor->bitmapData->height(), 32);
    // The file holds red, green, blue, alpha, while getPixel32 puts alpha on top: bytes 10 20 30
    // FF read as FF102030.
    EXPECT_EQ(m._cursor->bitmapData->getPixel32(0, 0), 0xFF102030u);
    EXPECT_EQ(m._cursor->bitmapData->getPixel32(23, 0) >> 24, 0u);
    const std::string key = GraphicCursor::bitmapClass()->name;
    auto record = PxG::bitmap->get(key);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->bitmap(), m._cursor->bitmapData);
    // Clearing drops graphics that nobody uses. The cursor's use is what keeps this record in the
    // cache.
    PxG::bitmap->clearCache();  // a state switch
    EXPECT_EQ(PxG::bitmap->get(key), record);
    // Loading again must give back the old use as it takes the new one. If the count rose to 2,
    // the record would stay in the cache after the picture is replaced.
    m.load();  // the same record again, still one use
    EXPECT_EQ(record->useCount(), 1);
    // A different picture gives up the last use, so the next clearing removes the record.
    m.load(std::make_shared<kit::BitmapData>(5, 6));
    PxG::bitmap->clearCache();
    EXPECT_EQ(PxG::bitmap->get(key), nullptr);
  }
  kit::Assets::setRoot(oldRoot);
}

TEST(PxMouse, OverlapsObjectsAndGroups) {
  InputHarness h;
  auto group = std::make_shared<PxTypedGroup<PxBasic>>();
  auto inner = std::make_shared<PxTypedGroup<PxObject>>();
  auto far = std::make_shared<PxObject>(500, 500, 10, 10);
  // Covers 95 to 105 across and 45 to 55 down, so it holds the point 100, 50 that is set below.
  // The other object lies well away from it.
  auto under = std::make_shared<PxObject>(95, 45, 10, 10);
  group->add(far);
  EXPECT_FALSE(mouse().overlaps(group.get()));
  kit::Mouse::setPosition(100, 50);
  h.update();
  EXPECT_TRUE(mouse().overlaps(under.get()));
  EXPECT_FALSE(mouse().overlaps(group.get()));
  EXPECT_FALSE(mouse().overlaps(inner.get()));  // empty
  // The object is reached through two levels, so the test on a group has to search the groups
  // inside it.
  inner->add(under);
  group->add(inner);
  EXPECT_TRUE(mouse().overlaps(group.get()));
  // An object that no longer exists is skipped, even though it still lies under the pointer and in
  // its group.
  under->set_exists(false);
  EXPECT_FALSE(mouse().overlaps(group.get()));
  kit::Mouse::setPosition(0, 0);
}

// A release makes one swipe, seen by the update that sees the release only:
// left before middle before right.
TEST(PxSwipe, OneSwipePerReleaseInButtonOrder) {
  // Declared before the harness, because its state writes into them and they must outlive it.
  std::vector<std::string> log;
  std::vector<std::vector<std::shared_ptr<PxSwipe>>> seen;
  InputHarness h([&] {
    auto s = std::make_shared<LogState>(&log, "s");
    // The list is copied during the state's update, since the next update no longer holds these
    // swipes.
    s->onUpdate = [&](LogState&) { seen.push_back(PxG::swipes); };
    return s;
  });
  h.frame(0);
  kit::Mouse::setPosition(10, 20);
  mouseEvent(h, kit::MouseEvent::RIGHT_MOUSE_DOWN);
  mouseEvent(h, kit::MouseEvent::MOUSE_DOWN);
  h.frame(10);  // ticks 10: both seen just pressed
  kit::Mouse::setPosition(40, 60);
  mouseEvent(h, kit::MouseEvent::MOUSE_UP);
  mouseEvent(h, kit::MouseEvent::RIGHT_MOUSE_UP);
  mouseEvent(h, kit::MouseEvent::MIDDLE_MOUSE_DOWN);
  mouseEvent(h, kit::MouseEvent::MIDDLE_MOUSE_UP);  // a tap never seen pressed
  h.frame(10);                                      // ticks 20
  h.frame(10);
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_TRUE(seen[1].empty());
  ASSERT_EQ(seen[2].size(), 3u);
  // The releases were sent left, right, middle, so this order comes from the buttons and not from
  // the events.
  EXPECT_EQ(seen[2][0]->ID, PxMouseButtonID::LEFT);
  EXPECT_EQ(seen[2][1]->ID, PxMouseButtonID::MIDDLE);
  EXPECT_EQ(seen[2][2]->ID, PxMouseButtonID::RIGHT);
  const PxSwipe& left = *seen[2][0];
  EXPECT_EQ(left._startTimeInTicks, 10);
  EXPECT_EQ(left._endTimeInTicks, 20);
  EXPECT_EQ(left.startPosition->x(), 10);
  EXPECT_EQ(left.endPosition->x(), 40);
  EXPECT_EQ(left.endPosition->y(), 60);
  // The swipe shares the button's point, so a later press that moves the point would also change
  // an old swipe that someone kept.
  EXPECT_EQ(left.startPosition, mouse()._leftButton->justPressedPosition);  // held, not copied
  EXPECT_EQ(seen[2][1]->_startTimeInTicks, -1);                             // the middle button was never seen down
  EXPECT_TRUE(seen[3].empty());
  EXPECT_TRUE(PxG::swipes.empty());
  kit::Mouse::setPosition(0, 0);
}

}  // namespace
}  // namespace pxe::test
