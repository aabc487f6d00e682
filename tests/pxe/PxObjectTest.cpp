/*
 * Checks PxObject by itself: one motion step, overlap tests, screen position, centring, and writes
 * by property name. The motion tests need no game, as update(elapsed) works on the object alone,
 * while tests that involve the camera or the screen size build a GameHarness first. Objects on the
 * stack are ended with an explicit destroy().
 */
#include <gtest/gtest.h>

#include "GameHarness.h"
#include "pxe/PxCamera.h"
#include "pxe/PxObject.h"

namespace pxe::test {
namespace {

TEST(Motion, OneStepTable) {
  struct Case {
    const char* what;
    double velocity, acceleration, drag, maxVelocity, elapsed;
    double expectVelocity, expectMove;
  };
  // The move uses the mean of the old and new velocity. From rest at 100 for 0.5 s the speed
  // becomes 50, and the move is 25 * 0.5 = 12.5. With the speed limit the mean is taken after the
  // cut, (0 + 10000) / 2 = 5000.
  const Case cases[] = {
      {"acceleration from rest", 0, 100, 0, 10000, 0.5, 50, 12.5},
      {"drag slows", 100, 0, 50, 10000, 1, 50, 75},
      {"drag never reverses", 10, 0, 50, 10000, 1, 0, 5},
      {"speed limit", 0, 1000000, 0, 10000, 1, 10000, 5000},
      {"zero limit means none", 0, 1000000, 0, 0, 1, 1000000, 500000},
      {"at rest stays", 0, 0, 0, 10000, 1, 0, 0},
      {"negative drag pushes a body at rest", 0, 0, -50, 10000, 1, 50, 25},
  };
  for (const Case& c : cases) {
    PxObject o;
    o.velocity->set(c.velocity, c.velocity);
    o.acceleration->set(c.acceleration, c.acceleration);
    o.drag->set(c.drag, c.drag);
    o.maxVelocity->set(c.maxVelocity, c.maxVelocity);
    o.update(c.elapsed);
    EXPECT_NEAR(o.velocity->x(), c.expectVelocity, 1e-9) << c.what;
    EXPECT_NEAR(o.x(), c.expectMove, 1e-9) << c.what;
    EXPECT_NEAR(o.y(), c.expectMove, 1e-9) << c.what;
    o.destroy();
  }
}

TEST(Motion, AngularAndMovesOff) {
  PxObject o;
  o.angularVelocity = 90;
  o.update(0.5);
  EXPECT_NEAR(o.angle(), 45, 1e-9);

  PxObject still(3, 4);
  // With moves off, update() leaves position and velocity alone but still records `last` and
  // shifts `touching` into `wasTouching`.
  still.set_moves(false);
  still.velocity->set(100, 100);
  still.touching = PX_LEFT;
  still.set_x(5);
  still.update(1);
  EXPECT_EQ(still.x(), 5);
  EXPECT_EQ(still.velocity->x(), 100);
  EXPECT_EQ(still.last->x(), 5);
  EXPECT_EQ(still.wasTouching, PX_LEFT);
  EXPECT_EQ(still.touching, PX_NONE);
  o.destroy();
  still.destroy();
}

TEST(Overlap, BoxesPointsAndScreen) {
  GameHarness h;
  // Boxes that merely share an edge do not overlap: a ends at 10, where b begins, while c reaches
  // in by 0.1. Likewise a point on the left edge counts as inside and one on the right edge does
  // not.
  PxObject a(0, 0, 10, 10), b(10, 0, 10, 10), c(9.9, 0, 10, 10);
  EXPECT_FALSE(a.overlaps(&b));
  EXPECT_TRUE(a.overlaps(&c));
  EXPECT_TRUE(a.overlapsPoint(PxPoint::weak(0, 0)));
  EXPECT_FALSE(a.overlapsPoint(PxPoint::weak(10, 0)));

  PxTypedGroup<PxBasic> group;
  auto member = std::make_shared<PxObject>(5, 5, 2, 2);
  group.add(member);
  EXPECT_TRUE(a.overlaps(&group));
  member->set_x(50);
  EXPECT_FALSE(a.overlaps(&group));

  PxObject pixel(10.7, 0, 1, 1);
  pixel.pixelPerfectPosition = true;
  PxG::camera->scroll->set(0.5, 0);
  // The position is rounded down before scrolling is taken off: 10 - 0.5 = 9.5. Rounding
  // afterwards would give 10.
  EXPECT_NEAR(pixel.getScreenPosition(nullptr)->x(), 9.5, 1e-9);
  pixel.scrollFactor->set(0, 0);
  EXPECT_NEAR(pixel.getScreenPosition(nullptr)->x(), 10, 1e-9);
  PxG::camera->scroll->set(0, 0);

  PxObject edge(-10, 0, 10, 10);  // right edge on the view's left edge
  EXPECT_FALSE(edge.isOnScreen());
  edge.set_x(-9.5);
  EXPECT_TRUE(edge.isOnScreen());

  for (PxObject* o : {&a, &b, &c, &pixel, &edge}) o->destroy();
}

TEST(Positioned, CentringSolidAndText) {
  GameHarness h;
  PxObject o(0, 0, 100, 50);
  o.screenCenter(PxAxes::X);
  // (1280 - 100) / 2 = 590 and (720 - 50) / 2 = 335, for the harness's 1280 x 720 game.
  EXPECT_EQ(o.x(), 590);
  EXPECT_EQ(o.y(), 0);
  o.screenCenter();
  EXPECT_EQ(o.y(), 335);
  o.set_solid(false);
  EXPECT_EQ(o.allowCollisions, 0);
  o.set_solid(true);
  EXPECT_EQ(o.allowCollisions, 0x1111);
  // rfind with position 0 tests for a prefix, so the text after "velocity: " is left open.
  EXPECT_EQ(o.toString().rfind("(x: 590 | y: 335 | w: 100 | h: 50 | visible: true | velocity: ", 0), 0u)
      << o.toString();
  // Writes by name run the setters.
  EXPECT_TRUE(o.setProperty("x", 12.5));
  EXPECT_EQ(o.x(), 12.5);
  o.destroy();
}

}  // namespace
}  // namespace pxe::test
