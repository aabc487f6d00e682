/*
 * Checks PxTrail, a group of sprite copies that follow a target through its recorded past. Every
 * delay updates it records the target's position, angle, scale and animation, newest first, and
 * copy k shows record k. Copies stay hidden until a record exists for them. The trail only reads
 * the target, so tests move or update the target themselves and then update the trail.
 */
#include <gtest/gtest.h>

#include "EffectsTestSupport.h"
#include "pxe/addons/effects/PxTrail.h"
#include "pxe/animation/PxAnimationController.h"

namespace pxe::test {
namespace {

using TrailTest = EffectsTest;

// The vector is a snapshot, but its pointers are the trail's own sprites, so later updates show
// through it.
std::vector<std::shared_ptr<PxSprite>> copies(PxTrail& t) { return *t.members(); }

TEST_F(TrailTest, CopiesFadeByTheDifferenceAndTheLastIsKilled) {
  auto target = stripSprite(1);
  auto trail = std::make_shared<PxTrail>(target);
  auto list = copies(*trail);
  ASSERT_EQ(list.size(), 10u);
  // By default there are ten copies, starting at 0.4 and losing 0.05 each. The tenth would fall to
  // -0.05, so it stays at 0 and is killed.
  for (int k = 0; k < 8; ++k) EXPECT_NEAR(list[k]->alpha(), 0.4 - k * 0.05, 1e-12) << k;
  EXPECT_NEAR(list[8]->alpha(), 0, 1e-12);
  EXPECT_TRUE(list[8]->alive()) << "rounding leaves the ninth a hair above 0";
  EXPECT_EQ(list[9]->alpha(), 0);
  EXPECT_FALSE(list[9]->alive());
  for (auto& c : list) {
    EXPECT_FALSE(c->exists()) << "nothing shows before the first record";
    EXPECT_FALSE(c->solid());
  }
}

TEST_F(TrailTest, RecordsEveryDelayUpdatesNewestOnTheFirstCopy) {
  auto target = stripSprite(1, 10, 20);
  target->offset->set(1, 2);
  auto trail = std::make_shared<PxTrail>(target, PxGraphicAsset(), 3, 3);
  auto list = copies(*trail);
  trail->update(0.01);
  trail->update(0.01);
  EXPECT_FALSE(list[0]->exists());
  trail->update(0.01);  // the third update records
  EXPECT_TRUE(list[0]->exists());
  EXPECT_FALSE(list[1]->exists());
  // The target's offset is taken off the recorded position: 10 - 1 and 20 - 2.
  EXPECT_EQ(list[0]->x(), 9);
  EXPECT_EQ(list[0]->y(), 18);
  // Records fall at x 25 and 40, so less the offset the copies stand at 39, 24 and 9.
  for (int i = 0; i < 6; ++i) {
    target->set_x(target->x() + 5);
    trail->update(0.01);
  }
  // Two more records while the target moves right: newer copies stand further right.
  EXPECT_TRUE(list[2]->exists());
  EXPECT_GT(list[0]->x(), list[1]->x());
  EXPECT_GT(list[1]->x(), list[2]->x());
  // Full: the oldest point is reused for the newest entry.
  auto oldest = trail->_recentPositions.back();
  for (int i = 0; i < 3; ++i) trail->update(0.01);
  // The pointers are compared, not the coordinates: a full history recycles its last point instead
  // of growing.
  EXPECT_EQ(trail->_recentPositions.front(), oldest);
  EXPECT_EQ(trail->_recentPositions.size(), 3u);
}

TEST_F(TrailTest, AngleScaleAndFramesFollowUnlessSwitchedOff) {
  auto target = stripSprite(3);
  target->animation->add("run", {0, 1, 2}, 10);
  target->animation->play("run");
  target->set_angle(30);
  target->scale->set(2, 3);
  target->set_flipX(true);
  auto trail = std::make_shared<PxTrail>(target, PxGraphicAsset(), 2, 1);
  trail->update(0.01);
  auto first = copies(*trail)[0];
  EXPECT_EQ(first->angle(), 30);
  EXPECT_EQ(first->scale->x(), 2);
  EXPECT_EQ(first->scale->y(), 3);
  EXPECT_TRUE(first->flipX());
  ASSERT_TRUE(first->animation->curAnim());
  EXPECT_EQ(first->animation->curAnim()->name, "run");
  EXPECT_NE(first->animation->curAnim(), target->animation->curAnim()) << "the copy plays its own animation";

  trail->rotationsEnabled = false;
  trail->scalesEnabled = false;
  // These values differ from the target's 30 and (2, 3), so a record that still copied them would
  // be noticed.
  first->set_angle(5);
  first->scale->set(1, 1);
  trail->update(0.01);
  EXPECT_EQ(first->angle(), 5);
  EXPECT_EQ(first->scale->x(), 1);
}

TEST_F(TrailTest, CopiesDoNotDriveTheTargetsAnimation) {
  auto target = stripSprite(4);
  target->animation->add("run", {0, 1, 2, 3}, 10);
  target->animation->play("run");
  // An identical sprite without a trail serves as the reference. If updating the copies also
  // advanced the target, the two frame indices would drift apart after 0.25 s.
  auto alone = stripSprite(4);
  alone->animation->add("run", {0, 1, 2, 3}, 10);
  alone->animation->play("run");
  auto trail = std::make_shared<PxTrail>(target, PxGraphicAsset(), 5, 1);
  for (int i = 0; i < 25; ++i) {
    target->update(0.01);
    alone->update(0.01);
    trail->update(0.01);
  }
  EXPECT_EQ(target->animation->frameIndex(), alone->animation->frameIndex());
}

TEST_F(TrailTest, ACustomGraphicKeepsFramesOut) {
  auto target = stripSprite(2, 7, 0);
  auto picture = std::make_shared<kit::BitmapData>(3, 3, true, 0xFFFF0000);
  auto trail = std::make_shared<PxTrail>(target, picture, 2, 1);
  trail->update(0.01);
  // With its own picture the copy has no use for the target's frames, so only the position is
  // followed, and the frame width is 3 rather than 4.
  EXPECT_TRUE(trail->_recentFrames.empty());
  EXPECT_TRUE(trail->_recentAnimations.empty());
  EXPECT_EQ(copies(*trail)[0]->x(), 7);
  EXPECT_EQ(copies(*trail)[0]->frameWidth, 3);
}

TEST_F(TrailTest, ALengthOfNothingRecordsNothing) {
  auto trail = std::make_shared<PxTrail>(stripSprite(1), PxGraphicAsset(), 0, 1);
  // Shrinking below nothing leaves the length at 0, not -2, and the five updates that follow would
  // each record if a length were left.
  trail->increaseLength(-2);
  for (int i = 0; i < 5; ++i) trail->update(0.01);
  EXPECT_EQ(trail->_trailLength, 0);
  EXPECT_TRUE(trail->_recentPositions.empty());
  EXPECT_EQ(trail->length(), 0);
  trail->destroy();
}

}  // namespace
}  // namespace pxe::test
