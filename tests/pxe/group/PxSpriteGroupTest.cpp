/*
 * Checks how a sprite group passes its own state on to the sprites it holds, and what it answers
 * on their behalf. Adding a sprite folds the group's position, alpha, scroll factor and cameras
 * into it, later setters forward changes, and size, overlap and screen queries are worked out from
 * the members. Other tests cover recursive walks, sorting with empty slots, and groups that lose
 * their last owner in the middle of an update or draw. The cases run in a game without a window,
 * so they read object state and not pixels.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "EndingMember.h"
#include "pxe/GameHarness.h"
#include "pxe/PxCamera.h"
#include "pxe/PxSprite.h"
#include "pxe/PxState.h"
#include "pxe/group/PxSpriteGroup.h"
#include "pxe/util/PxSort.h"

namespace pxe::test {
namespace {

// Sprite groups of plain sprites in a game without a window.
struct PxSpriteGroupTest : ::testing::Test {
  // A fixture member, so the game is set up before each test body and outlives the groups and
  // sprites made in it. Tests that need a camera take PxG::camera from it.
  GameHarness h;

  // The size has to come from makeGraphic, because the width, height and overlap tests rely on
  // real bounds.
  static std::shared_ptr<PxSprite> sprite(double x, double y, int w = 10, int hgt = 10) {
    auto s = std::make_shared<PxSprite>(x, y);
    s->makeGraphic(w, hgt, 0xFFFFFFFF);
    return s;
  }
};

TEST_F(PxSpriteGroupTest, AddingPlacesTheSpriteInTheGroupAndRemovingTakesItBack) {
  auto g = std::make_shared<PxSpriteGroup>(100, 50);
  // The list is shared by pointer, and the test compares pointers: the member must hold this very
  // list, not an equal copy.
  auto cams = std::make_shared<PxCameraList>(PxCameraList{PxG::camera});
  g->set_cameras(cams);
  g->set_alpha(0.5);
  g->scrollFactor->set(0.5, 0.25);
  auto s = sprite(10, 10);
  EXPECT_EQ(g->add(s), s);
  // Member coordinates are in world space: the group's position is added on entry, 100 + 10 = 110
  // and 50 + 10 = 60.
  EXPECT_EQ(s->x(), 110);
  EXPECT_EQ(s->y(), 60);
  EXPECT_DOUBLE_EQ(s->alpha(), 0.5);
  EXPECT_EQ(s->scrollFactor->x(), 0.5);
  EXPECT_EQ(s->scrollFactor->y(), 0.25);
  EXPECT_EQ(s->ownCameras(), cams);
  EXPECT_EQ(g->length(), 1);
  EXPECT_EQ(PxGroup::resolveGroup(g.get()), g->group.get());
  EXPECT_EQ(g->pxeType, PXE_SPRITEGROUP);

  EXPECT_EQ(g->remove(s), s);
  // Removing subtracts the group's position again, 110 - 100 = 10, so a sprite returns to the
  // place it had before it was added.
  EXPECT_EQ(s->x(), 10);
  EXPECT_EQ(s->y(), 10);
  EXPECT_EQ(s->ownCameras(), nullptr);
  EXPECT_FALSE(g->group->contains(s.get()));
  g->destroy();
}

TEST_F(PxSpriteGroupTest, ASpriteAddedTwiceOrRefusedIsStillPlaced) {
  // The third argument is the maximum size. With room for one sprite, the later add of another is
  // turned down by the member group.
  auto g = std::make_shared<PxSpriteGroup>(10, 0, 1);
  g->set_alpha(0.5);
  auto s = sprite(0, 0);
  g->add(s);
  g->add(s);
  // Placing happens on each add, without a check for membership: x is 0 + 10 + 10 = 20 and alpha
  // is 1 * 0.5 * 0.5 = 0.25. Callers must not add a sprite twice if its position matters.
  EXPECT_EQ(s->x(), 20);
  EXPECT_DOUBLE_EQ(s->alpha(), 0.25);
  auto refused = sprite(0, 0);
  g->add(refused);
  // A refused sprite has been shifted by the group's 10 although it is no member, so a later
  // remove cannot be counted on to undo it.
  EXPECT_EQ(refused->x(), 10);
  EXPECT_FALSE(g->group->contains(refused.get()));
  g->destroy();
}

TEST_F(PxSpriteGroupTest, SettersPassTheirChangeOnToEveryMember) {
  auto cams = std::make_shared<PxCameraList>(PxCameraList{PxG::camera});
  // One setter under test: change is applied to a group, and memberHasIt tells from a member alone
  // whether the change arrived.
  struct Case {
    const char* name;
    std::function<void(PxSpriteGroup&)> change;
    std::function<bool(const PxSprite&)> memberHasIt;
  };
  // The expected numbers follow from a group at (100, 40) with members added at (0, 0) and (50,
  // 10), hence at (100, 40) and (150, 50). Setting x to 130 moves them by 30, to 130 and 180. The
  // clip rectangle is shifted into each member's space: its x is 100 - 100 + 100 = 100 for the
  // first and 100 - 150 + 100 = 50 for the second.
  const Case cases[] = {
      {"x", [](PxSpriteGroup& g) { g.set_x(130); }, [](const PxSprite& s) { return s.x() == 130 || s.x() == 180; }},
      {"y", [](PxSpriteGroup& g) { g.set_y(45); }, [](const PxSprite& s) { return s.y() == 45 || s.y() == 55; }},
      {"angle", [](PxSpriteGroup& g) { g.set_angle(30); }, [](const PxSprite& s) { return s.angle() == 30; }},
      {"color", [](PxSpriteGroup& g) { g.set_color(0xFF00FF00); },
       [](const PxSprite& s) { return s.color() == 0xFF00FF00; }},
      {"blend", [](PxSpriteGroup& g) { g.set_blend(kit::BlendMode::Add); },
       [](const PxSprite& s) { return s.blend() == kit::BlendMode::Add; }},
      {"flipX", [](PxSpriteGroup& g) { g.set_flipX(true); }, [](const PxSprite& s) { return s.flipX(); }},
      {"flipY", [](PxSpriteGroup& g) { g.set_flipY(true); }, [](const PxSprite& s) { return s.flipY(); }},
      {"moves", [](PxSpriteGroup& g) { g.set_moves(false); }, [](const PxSprite& s) { return !s.moves(); }},
      {"immovable", [](PxSpriteGroup& g) { g.set_immovable(true); }, [](const PxSprite& s) { return s.immovable(); }},
      {"solid", [](PxSpriteGroup& g) { g.set_solid(false); }, [](const PxSprite& s) { return !s.solid(); }},
      {"visible", [](PxSpriteGroup& g) { g.set_visible(false); }, [](const PxSprite& s) { return !s.visible(); }},
      {"active", [](PxSpriteGroup& g) { g.set_active(false); }, [](const PxSprite& s) { return !s.active(); }},
      {"cameras", [&](PxSpriteGroup& g) { g.set_cameras(cams); },
       [&](const PxSprite& s) { return s.ownCameras() == cams; }},
      {"clipRect", [](PxSpriteGroup& g) { g.set_clipRect(PxRect::get(100, 40, 20, 20)); },
       [](const PxSprite& s) { return s.clipRect() && s.clipRect()->x == 100 - s.x() + 100; }},
      {"offset", [](PxSpriteGroup& g) { g.offset->set(3, 4); },
       [](const PxSprite& s) { return s.offset->x() == 3 && s.offset->y() == 4; }},
      {"origin", [](PxSpriteGroup& g) { g.origin->set_y(7); }, [](const PxSprite& s) { return s.origin->y() == 7; }},
      {"scrollFactor", [](PxSpriteGroup& g) { g.scrollFactor->set(0, 0); },
       [](const PxSprite& s) { return s.scrollFactor->x() == 0 && s.scrollFactor->y() == 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh objects for each case, so that one setter's effect cannot make a later case pass.
    auto g = std::make_shared<PxSpriteGroup>(100, 40);
    auto a = sprite(0, 0), b = sprite(50, 10);
    g->add(a);
    g->add(b);
    b->kill();  // a member that does not exist hears the change too
    c.change(*g);
    EXPECT_TRUE(c.memberHasIt(*a));
    EXPECT_TRUE(c.memberHasIt(*b));

    // A group that does not exist keeps its changes to itself.
    auto hidden = std::make_shared<PxSpriteGroup>(100, 40);
    auto m = sprite(0, 0);
    hidden->add(m);
    hidden->set_exists(false);
    // The member is made to exist again, so that only the group's own flag can be what holds the
    // change back.
    m->set_exists(true);
    c.change(*hidden);
    // The callback points and the camera list pass their changes on regardless.
    const std::string name = c.name;
    bool regardless = name == "offset" || name == "origin" || name == "scrollFactor" || name == "cameras";
    // Comparing with the flag checks both directions: most setters must leave the member untouched
    // here, while the four named ones must still reach it.
    EXPECT_EQ(c.memberHasIt(*m), regardless) << "while the group does not exist";
    g->destroy();
    hidden->destroy();
  }
}

TEST_F(PxSpriteGroupTest, AssigningXMovesEveryMemberButSetPositionOnlyExistingOnes) {
  auto g = std::make_shared<PxSpriteGroup>(0, 0);
  auto alive = sprite(10, 10), dead = sprite(20, 20);
  g->add(alive);
  g->add(dead);
  dead->kill();
  g->set_x(5);
  EXPECT_EQ(alive->x(), 15);
  EXPECT_EQ(dead->x(), 25);
  // The group moves by 100 and 50, which takes the living member from (15, 10) to (115, 60). The
  // dead one is left at (25, 20), so its place relative to the group has changed if it is revived
  // later.
  g->setPosition(105, 50);
  EXPECT_EQ(g->x(), 105);
  EXPECT_EQ(g->y(), 50);
  EXPECT_EQ(alive->x(), 115);
  EXPECT_EQ(alive->y(), 60);
  EXPECT_EQ(dead->x(), 25);
  EXPECT_EQ(dead->y(), 20);
  // Unchanged values move nothing.
  g->set_x(105);
  EXPECT_EQ(alive->x(), 115);
  g->destroy();
}

TEST_F(PxSpriteGroupTest, AlphaScalesMembersAndATransparentOneTakesTheInverseFactor) {
  auto g = std::make_shared<PxSpriteGroup>();
  auto clear = sprite(0, 0), faint = sprite(0, 0);
  g->add(clear);
  g->add(faint);
  g->set_alpha(0.5);
  clear->set_alpha(0);
  faint->set_alpha(0.4);
  // The factor is 1 / 0.5 = 2, which takes faint from 0.4 to 0.8. A factor cannot lift an alpha of
  // 0, so clear is set to 1 / 2 = 0.5 instead.
  g->set_alpha(1);
  EXPECT_DOUBLE_EQ(clear->alpha(), 0.5);
  EXPECT_DOUBLE_EQ(faint->alpha(), 0.8);
  g->set_alpha(7);  // clamped
  EXPECT_EQ(g->alpha(), 1);

  // Fading to 0 and back sets every member to the group's alpha.
  g->set_alpha(0);
  EXPECT_EQ(faint->alpha(), 0);
  // No factor leads away from 0, so the members' own proportions are lost: they were 0.5 and 0.8
  // before the fade and both return as 0.3.
  g->set_alpha(0.3);
  EXPECT_DOUBLE_EQ(clear->alpha(), 0.3);
  EXPECT_DOUBLE_EQ(faint->alpha(), 0.3);

  // With directAlpha the group's value is assigned, not multiplied in. Scaling would have used 0.6
  // / 0.3 = 2 and taken faint from 0.9 to beyond 1.
  g->directAlpha = true;
  faint->set_alpha(0.9);
  g->set_alpha(0.6);
  EXPECT_DOUBLE_EQ(clear->alpha(), 0.6);
  EXPECT_DOUBLE_EQ(faint->alpha(), 0.6);
  g->destroy();
}

TEST_F(PxSpriteGroupTest, ScaleIsCopiedAsItIsNotMultiplied) {
  auto g = std::make_shared<PxSpriteGroup>();
  auto one = sprite(0, 0), three = sprite(0, 0);
  three->scale->set(3, 3);
  g->add(one);
  g->add(three);
  // Only x is written, yet the whole scale point is copied: the member with scale (3, 3) ends at
  // (2, 1), taking the group's y of 1 as well.
  g->scale->set_x(2);
  EXPECT_EQ(one->scale->x(), 2);
  EXPECT_EQ(one->scale->y(), 1);
  EXPECT_EQ(three->scale->x(), 2);
  EXPECT_EQ(three->scale->y(), 1);
  g->destroy();
}

TEST_F(PxSpriteGroupTest, KillAndReviveSetTheFlagsOfEveryMember) {
  // Counts calls of the virtual kill, to tell a call on the member from a plain change of its
  // flags.
  struct Probe : PxSprite {
    int kills = 0;
    void kill() override {
      kills++;
      PxSprite::kill();
    }
  };
  auto g = std::make_shared<PxSpriteGroup>();
  auto p = std::make_shared<Probe>();
  auto s = sprite(0, 0);
  g->add(p);
  g->add(s);
  g->kill();
  for (PxSprite* m : {static_cast<PxSprite*>(p.get()), s.get()}) {
    EXPECT_FALSE(m->alive());
    EXPECT_FALSE(m->exists());
  }
  // The group writes alive and exists directly and does not call kill on its members, so an
  // override of kill in a member does not run when its group is killed.
  EXPECT_EQ(p->kills, 0);
  EXPECT_FALSE(g->group->alive());
  g->revive();
  for (PxSprite* m : {static_cast<PxSprite*>(p.get()), s.get()}) {
    EXPECT_TRUE(m->alive());
    EXPECT_TRUE(m->exists());
  }
  EXPECT_TRUE(g->group->exists());
  g->destroy();
}

TEST_F(PxSpriteGroupTest, SizeIsTheSpanOfThePresentMembers) {
  auto g = std::make_shared<PxSpriteGroup>();
  EXPECT_EQ(g->width(), 0);
  EXPECT_EQ(g->height(), 0);
  auto a = sprite(10, 0, 20, 5), b = sprite(50, 30, 5, 10);
  g->add(a);
  g->add(b);
  b->kill();  // dead members count too
  // The span runs from the smallest left edge to the largest right edge: 10 to 50 + 5 gives 45.
  // Vertically it is 0 to 30 + 10, which gives 40.
  EXPECT_EQ(g->width(), 45);
  EXPECT_EQ(g->height(), 40);
  // The size is computed from the members, so assigning it has no effect.
  g->set_width(500);
  g->set_height(500);
  EXPECT_EQ(g->width(), 45);
  // A slot emptied by a remove without splicing is skipped.
  g->remove(a);
  // Only b is left, from 50 to 55. The empty slot must not be read as a member.
  EXPECT_EQ(g->width(), 5);
  g->remove(b);
  EXPECT_EQ(g->width(), 0);
  EXPECT_EQ(g->height(), 0);
  g->destroy();
}

TEST_F(PxSpriteGroupTest, CloneHoldsTheMembersClonesAtTheGroupsPosition) {
  auto g = std::make_shared<PxSpriteGroup>(100, 0, 5);
  auto s = sprite(10, 0);
  g->add(s);
  auto copy = std::dynamic_pointer_cast<PxSpriteGroup>(g->clone());
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->x(), 100);
  EXPECT_EQ(copy->group->maxSize(), 5);
  ASSERT_EQ(copy->length(), 1);
  auto twin = copy->group->at(0);
  EXPECT_NE(twin, s);
  // The original stands at 10 + 100 = 110, but a member's clone does not take over its position:
  // it starts at 0 and gets only the group's 100.
  EXPECT_EQ(twin->x(), 100);
  EXPECT_EQ(twin->graphic(), s->graphic());
  copy->destroy();
  g->destroy();
}

TEST_F(PxSpriteGroupTest, AGroupHasNoPictureOfItsOwn) {
  auto g = std::make_shared<PxSpriteGroup>();
  // Both picture loaders return the group itself, so chained calls keep working, but they leave
  // graphic null.
  EXPECT_EQ(&g->makeGraphic(10, 10), g.get());
  EXPECT_EQ(g->graphic(), nullptr);
  EXPECT_EQ(g->pixels(), nullptr);
  // Code that handles a group as a plain PxSprite must allow for a null animation.
  EXPECT_EQ(g->animation, nullptr);
  EXPECT_EQ(&g->loadGraphic(PxSprite::DEFAULT_GRAPHIC), g.get());
  EXPECT_EQ(g->graphic(), nullptr);
  g->destroy();
}

TEST_F(PxSpriteGroupTest, MotionMovesAndTurnsTheMembers) {
  auto g = std::make_shared<PxSpriteGroup>();
  auto s = sprite(0, 0);
  g->add(s);
  g->velocity->set(10, 0);
  g->angularVelocity = 90;
  // Half a second at 10 a second moves the group by 5, and at 90 degrees a second turns it by 45.
  // The member has no motion of its own and changes only through the group's setters.
  g->update(0.5);
  EXPECT_DOUBLE_EQ(g->x(), 5);
  EXPECT_DOUBLE_EQ(s->x(), 5);
  EXPECT_DOUBLE_EQ(s->angle(), 45);
  g->destroy();
}

TEST_F(PxSpriteGroupTest, PointAndScreenQueriesAskTheVisibleMembers) {
  auto g = std::make_shared<PxSpriteGroup>();
  // Without members there is nothing that could be on screen, so the answer is false.
  EXPECT_FALSE(g->isOnScreen());
  auto s = sprite(10, 10);
  g->add(s);
  EXPECT_TRUE(g->isOnScreen());
  EXPECT_TRUE(g->overlapsPoint(PxPoint::weak(15, 15)));
  EXPECT_FALSE(g->overlapsPoint(PxPoint::weak(50, 50)));
  s->set_visible(false);
  EXPECT_FALSE(g->overlapsPoint(PxPoint::weak(15, 15)));
  EXPECT_FALSE(g->isOnScreen());

  // Overlap tests of other objects reach the members through the group.
  s->set_visible(true);
  // The probe covers 12 to 14 on both axes, inside the member's 10 to 20. At x 200 it is clear of
  // it.
  auto probe = sprite(12, 12, 2, 2);
  EXPECT_TRUE(probe->overlaps(g.get()));
  probe->set_x(200);
  EXPECT_FALSE(probe->overlaps(g.get()));
  g->destroy();
}

TEST_F(PxSpriteGroupTest, NestedGroupsAndWritesByNamePassChangesOn) {
  auto outer = std::make_shared<PxSpriteGroup>();
  auto inner = std::make_shared<PxSpriteGroup>();
  auto s = sprite(1, 2);
  inner->add(s);
  outer->add(inner);
  // A write by name must run the same setter as set_x. The change then travels two levels: inner
  // goes from 0 to 10, and its setter moves the sprite from 1 to 11.
  EXPECT_TRUE(outer->setProperty("x", kit::Value(10.0)));
  EXPECT_EQ(inner->x(), 10);
  EXPECT_EQ(s->x(), 11);
  EXPECT_TRUE(outer->setProperty("alpha", kit::Value(0.5)));
  EXPECT_DOUBLE_EQ(s->alpha(), 0.5);
  EXPECT_TRUE(outer->setProperty("visible", kit::Value(false)));
  EXPECT_FALSE(s->visible());
  outer->destroy();
  // Destroying the outer group reaches through the inner one to the sprite, which the test still
  // holds and can therefore inspect.
  EXPECT_FALSE(s->exists());
}


// A recursive walk from a state reaches the sprites of every member group,
// whatever the member type of that group, and only the members that pass
// the walk's filter.
TEST_F(PxSpriteGroupTest, RecursiveWalksFromAStateReachMembersOfGroupsOfAnyType) {
  PxState state;
  auto spriteGroup = std::make_shared<PxSpriteGroup>();
  auto typed = std::make_shared<PxTypedGroup<PxSprite>>();
  auto a = sprite(0, 0), b = sprite(0, 0), c = sprite(0, 0), dead = sprite(0, 0), loose = sprite(0, 0);
  spriteGroup->add(a);
  spriteGroup->add(b);
  typed->add(c);
  typed->add(dead);
  dead->kill();
  state.add(spriteGroup);
  state.add(typed);
  state.add(loose);

  std::vector<PxBasic*> all, alive, existing;
  state.forEach([&](const std::shared_ptr<PxBasic>& m) { all.push_back(m.get()); }, true);
  state.forEachAlive([&](const std::shared_ptr<PxBasic>& m) { alive.push_back(m.get()); }, true);
  state.forEachExists([&](const std::shared_ptr<PxBasic>& m) { existing.push_back(m.get()); }, true);
  // The order is part of the check: a group's members are visited before the group itself, and
  // siblings in the order they were added.
  EXPECT_EQ(all, (std::vector<PxBasic*>{a.get(), b.get(), spriteGroup.get(), c.get(), dead.get(), typed.get(),
                                        loose.get()}));
  const std::vector<PxBasic*> living{a.get(), b.get(), spriteGroup.get(), c.get(), typed.get(), loose.get()};
  EXPECT_EQ(alive, living);
  EXPECT_EQ(existing, living);

  // A walk of sprites skips the members of an inner group that are not sprites.
  PxTypedGroup<PxSprite> sprites;
  auto mixed = std::make_shared<PxSpriteGroup>();
  mixed->add(a);
  // The sprite a now sits in two groups at once; membership is not exclusive.
  sprites.add(mixed);
  std::vector<PxBasic*> seen;
  sprites.forEach([&](const std::shared_ptr<PxSprite>& m) { seen.push_back(m.get()); }, true);
  EXPECT_EQ(seen, (std::vector<PxBasic*>{a.get(), mixed.get()}));
}

TEST_F(PxSpriteGroupTest, SortByYKeepsTiesInPlaceAndPutsEmptySlotsLast) {
  PxTypedGroup<PxSprite> g;
  auto low = sprite(0, 300), tie1 = sprite(1, 100), tie2 = sprite(2, 100), gap = sprite(0, 0), high = sprite(0, 50);
  for (const auto& s : {low, tie1, gap, tie2, high}) g.add(s);
  // Removing without the splice argument leaves a null in the middle of the list, which the sort
  // has to cope with.
  g.remove(gap);
  const auto byY = [](int order, const auto& a, const auto& b) { return PxSort::byY(order, a, b); };
  g.sort(byY, PxSort::ASCENDING);
  EXPECT_EQ(*g.members, (std::vector<std::shared_ptr<PxSprite>>{high, tie1, tie2, low, nullptr}));
  g.sort(byY, PxSort::DESCENDING);
  // Descending is not the ascending list reversed: tie1 stays ahead of tie2, and the null stays
  // last in both directions.
  EXPECT_EQ(*g.members, (std::vector<std::shared_ptr<PxSprite>>{low, tie1, tie2, high, nullptr}));
  PxTypedGroup<PxSprite> empty;
  empty.sort(byY, PxSort::ASCENDING);
  EXPECT_TRUE(empty.members->empty());
}

using EndingSprite = EndingMember<PxSprite>;

// The group is destroyed, cleared or emptied, and the only reference to it
// dropped: the walk ends without reading anything freed, and the group and
// its member group go once it is over.
TEST_F(PxSpriteGroupTest, AGroupEndedByItsOwnMemberGoesOnceTheWalkIsOver) {
  struct Way {
    const char* name;
    std::function<void(PxSpriteGroup&)> end;
  };
  // What the member does to its group before the last outside reference goes. The final entry does
  // nothing, so there the dropped reference alone ends the group.
  const Way ways[] = {
      {"destroyed", [](PxSpriteGroup& g) { g.destroy(); }},
      {"cleared", [](PxSpriteGroup& g) { g.group->clear(); }},
      {"emptied", [](PxSpriteGroup& g) {
         // Runs from the back because a splicing remove shifts the later members down; counting up
         // would skip some.
         for (int32_t i = g.length() - 1; i >= 0; --i)
           if (auto m = g.group->at(i)) g.remove(m, true);
       }},
      {"only let go", [](PxSpriteGroup&) {}},
  };
  struct Walk {
    const char* name;
    std::function<void(PxSpriteGroup&)> walk;
  };
  const Walk walks[] = {
      {"update", [](PxSpriteGroup& g) { g.update(0.1); }},
      {"draw", [](PxSpriteGroup& g) { g.draw(); }},
  };
  for (const Walk& w : walks)
    for (const Way& way : ways) {
      SCOPED_TRACE(std::string(w.name) + ", " + way.name);
      auto owner = std::make_shared<PxSpriteGroup>();
      // Weak pointers, so that watching the group and its member group does not keep them alive.
      const std::weak_ptr<PxSpriteGroup> watched = owner;
      const std::weak_ptr<PxTypedGroup<PxSprite>> members = owner->group;
      auto ender = std::make_shared<EndingSprite>();
      ender->makeGraphic(4, 4, 0xFFFFFFFF);
      // The ending member sits between two others, so the walk still has a member ahead of it when
      // the group is ended.
      owner->add(sprite(0, 0));
      owner->add(ender);
      owner->add(sprite(5, 5));
      // A raw pointer on purpose: a second shared pointer here would keep the group alive and
      // defeat the check.
      PxSpriteGroup* group = owner.get();
      // The owner is captured by reference so that the reset drops the test's own pointer. A copy
      // would form a cycle from group to member to callback and back to the group.
      ender->end = [&owner, &way, group] {
        way.end(*group);
        owner.reset();
      };
      // Once this returns, the group pointer dangles and must not be used again.
      w.walk(*group);
      // The test's own pointer keeps the ending member alive, so its count can be read after the
      // group is gone.
      EXPECT_EQ(ender->after, 1) << "the member that ended the group runs on";
      EXPECT_TRUE(watched.expired()) << "the group outlived its walk";
      EXPECT_TRUE(members.expired()) << "the member group outlived its walk";
    }
}

}  // namespace
}  // namespace pxe::test
