/*
 * Checks how a receptor centres frames of different sizes and how its drawn angle is built from
 * localAngle, modAngle and the modifiedByLua switch. The receptors are made in code and the tests
 * call their update by hand. A key press goes through the stage and one game step first, so the
 * receptor's next update can see it.
 */
#include <gtest/gtest.h>

#include "PlayFixture.h"
#include "game/play/StaticArrow.h"
#include "platform/gfx/BitmapData.h"
#include "platform/input/InputEvent.h"
#include "pxe/PxGame.h"
#include "pxe/animation/PxAnimationController.h"
#include "pxe/graphics/frames/PxAtlasFrames.h"
#include "pxe/input/keyboard/PxKey.h"

namespace game::test {
namespace {

// A receptor with two animations of different frame sizes, made in code.
std::shared_ptr<StaticArrow> makeArrow(double x, double y) {
  auto arrow = std::make_shared<StaticArrow>(x, y);
  auto sheet = std::make_shared<kit::BitmapData>(320, 200);
  // Each name is an animation prefix followed by a four-digit frame number, so "dirCon00000" is
  // frame 0000 of "dirCon0".
  const char* xml = R"(<TextureAtlas imagePath="sheet.png">
    <SubTexture name="static0000" x="0" y="0" width="120" height="110"/>
    <SubTexture name="confirm0000" x="120" y="0" width="200" height="200"/>
    <SubTexture name="dirCon00000" x="120" y="0" width="200" height="200"/>
  </TextureAtlas>)";
  arrow->set_frames(pxe::PxAtlasFrames::fromSparrow(sheet, std::string(xml)));
  arrow->animation->addByPrefix("static", "static");
  arrow->animation->addByPrefix("confirm", "confirm");
  arrow->animation->addByPrefix("dirCon0", "dirCon0");
  return arrow;
}

class StaticArrowTest : public PlayTest {
 protected:
  void key(const char* type) {
    kit::KeyboardEvent e(type);
    e.keyCode = pxe::PxKey::THREE;
    e.charCode = '3';
    harness->stage->dispatchEvent(e);
    harness->game->step();
  }
};

TEST_F(StaticArrowTest, EveryFrameIsCentredOnTheSamePoint) {
  auto arrow = makeArrow(100, 50);
  struct Case {
    const char* anim;
    int w, h;
  };
  for (const Case& c : {Case{"static", 120, 110}, Case{"confirm", 200, 200}}) {
    SCOPED_TRACE(c.anim);
    arrow->playAnim(c.anim);
    EXPECT_EQ(arrow->frameWidth, c.w);
    // The offset grows with the frame: 120x110 gives (6, -1) and 200x200 gives (46, 44). Both put
    // the centre at (154, 106), for example 100 - 46 + 100 = 154.
    EXPECT_EQ(arrow->offset->x(), c.w * 0.5 - 54);
    EXPECT_EQ(arrow->offset->y(), c.h * 0.5 - 56);
    // The frame's centre, as drawn.
    EXPECT_EQ(arrow->x() - arrow->offset->x() + c.w * 0.5, 154);
    EXPECT_EQ(arrow->y() - arrow->offset->y() + c.h * 0.5, 106);
  }
}

TEST_F(StaticArrowTest, KeyThreeTurnsEveryReceptorFromTheNextFrame) {
  harness->frame(10);
  auto arrow = makeArrow(0, 0);
  for (int i = 0; i < 4; ++i) {
    key(kit::KeyboardEvent::KEY_DOWN);
    arrow->update(0.01);
    key(kit::KeyboardEvent::KEY_UP);
  }
  // Four presses add 10 each to localAngle, but update writes the angle before it reads the key,
  // so the drawn angle is one press behind.
  EXPECT_EQ(arrow->localAngle, 40);
  EXPECT_EQ(arrow->angle(), 30);
  arrow->update(0.01);
  EXPECT_EQ(arrow->angle(), 40);

  // Only "dirCon" animations keep the turn.
  arrow->playAnim("dirCon0");
  EXPECT_EQ(arrow->localAngle, 40);
  arrow->playAnim("confirm");
  EXPECT_EQ(arrow->localAngle, 0);
  EXPECT_EQ(arrow->angle(), 0);
}

TEST_F(StaticArrowTest, ScriptedReceptorShowsOnlyTheScriptAngle) {
  auto arrow = makeArrow(0, 0);
  arrow->localAngle = 30;
  arrow->modAngle = 5;
  arrow->modifiedByLua = true;
  arrow->update(0);
  EXPECT_EQ(arrow->angle(), 5);
  // playAnim does not ask whether a script owns the receptor.
  arrow->playAnim("dirCon0");
  // playAnim writes localAngle + modAngle, 30 + 5, and the next update puts the script's 5 back.
  EXPECT_EQ(arrow->angle(), 35);
  arrow->update(0);
  EXPECT_EQ(arrow->angle(), 5);
}

TEST_F(StaticArrowTest, FieldsAreReachableByName) {
  auto arrow = makeArrow(0, 0);
  EXPECT_TRUE(arrow->setProperty("modAngle", 90.0));
  EXPECT_TRUE(arrow->setProperty("modifiedByLua", true));
  arrow->update(0);
  EXPECT_EQ(arrow->angle(), 90);
  EXPECT_EQ(arrow->getProperty("localAngle").asFloat(), 0);
}

}  // namespace
}  // namespace game::test
