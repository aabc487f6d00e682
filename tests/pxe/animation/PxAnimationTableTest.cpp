/*
 * Checks that a table of animations shared between sprites gives each sprite what adding by hand
 * would. One helper fills a table from five named frames, and another flattens a controller into a
 * string for whole comparisons. The tests follow the frame lists by value and by pointer as they
 * are lent, appended to, copied, replaced, cleared and trimmed. The last test covers the atlas's
 * prefix lookup.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AnimationTestSupport.h"
#include "pxe/animation/PxAnimation.h"
#include "pxe/animation/PxAnimationTable.h"

namespace pxe::test {
namespace {

using Table = AnimationTest;

// Frame indices follow this order, not name order: the prefix idle gives {1, 0}, sing {2, 3} and
// walk {4}. A name inserted here shifts the numbers expected below.
const std::vector<std::string> kNames = {"idle0002", "idle0001", "sing0000", "sing0001", "walk0000"};

// What the sprite's controller shows by name: each animation's name, frames,
// rate, loop and flips, in the order the set lists them.
std::string describe(const PxAnimationController& c) {
  std::string out;
  for (const auto& name : c.getNameList()) {
    auto a = c.getByName(name);
    out += name + ":";
    for (int f : *a->frames) out += std::to_string(f) + ",";
    out += " " + std::to_string(a->frameRate()) + (a->looped ? " loop" : "") + (a->flipX ? " fx" : "") +
           (a->flipY ? " fy" : "") + "; ";
  }
  return out;
}

// Must make the same calls as the by-hand half of the first test, which compares the two results.
std::shared_ptr<PxAnimationTable> tableFor(const std::shared_ptr<PxFramesCollection>& frames) {
  auto table = std::make_shared<PxAnimationTable>(frames);
  table->addByPrefix("idle", "idle", 24);
  table->addByPrefix("sing", "sing", 30, false, true, false);
  // Five frames end at index 4, so 99 is out of range: still lives on index 4 alone, and gone,
  // left with nothing, gives the sprite no animation.
  table->add("still", {4, 99}, 0);
  table->addByPrefix("none", "nothing");
  table->add("gone", {99});
  return table;
}

TEST_F(Table, ASpriteTakingTheTableHasWhatAddingByHandGives) {
  makeSprite(kNames);
  anim().addByPrefix("idle", "idle", 24);
  anim().addByPrefix("sing", "sing", 30, false, true, false);
  anim().add("still", {4, 99}, 0);
  anim().addByPrefix("none", "nothing");
  anim().add("gone", {99});
  const std::string byHand = describe(anim());

  auto shared = std::make_shared<PxSprite>();
  shared->set_frames(sprite->frames());
  shared->animation->addTable(tableFor(sprite->frames()));
  EXPECT_TRUE(shared->animation->exists("sing"));
  EXPECT_FALSE(shared->animation->exists("none"));
  EXPECT_FALSE(shared->animation->exists("gone"));
  EXPECT_EQ(describe(*shared->animation), byHand);
  EXPECT_EQ(shared->animation->animations().size(), 3u);

  shared->animation->play("idle");
  EXPECT_EQ(shared->animation->name(), "idle");
  EXPECT_EQ(shared->frame(), shared->frames()->frames[1]) << "idle0001 comes first";
  shared->destroy();
}

TEST_F(Table, EverySpriteGetsItsOwnAnimationsAndLists) {
  makeSprite(kNames);
  auto table = tableFor(sprite->frames());
  anim().addTable(table);
  auto other = std::make_shared<PxSprite>();
  other->set_frames(sprite->frames());
  other->animation->addTable(table);

  // The prefix walk matches index 4 alone. Written into the lent list, it would show in the table
  // and the other sprite as well.
  anim().appendByPrefix("idle", "walk");
  EXPECT_EQ(*anim().getByName("idle")->frames, (std::vector<int>{1, 0, 4}));
  EXPECT_EQ(*other->animation->getByName("idle")->frames, (std::vector<int>{1, 0}));
  EXPECT_EQ(*table->find("idle")->frames, (std::vector<int>{1, 0}));
  EXPECT_NE(anim().getByName("sing"), other->animation->getByName("sing"));
  EXPECT_EQ(anim().getByName("sing"), anim().getByName("sing")) << "made once, then kept";
  EXPECT_EQ(anim().getByName("sing")->parent, &anim());
  other->destroy();
}

TEST_F(Table, ALentListIsCopiedOnlyWhereItChangesOrIsShared) {
  makeSprite(kNames);
  auto table = tableFor(sprite->frames());
  anim().addTable(table);
  EXPECT_EQ(anim().getByName("idle")->frames.get(), table->find("idle")->frames.get())
      << "a sprite that only plays the table's animations copies no list";

  // A copy shares the original's lists, as it would lists added by hand: an
  // append to either shows in both, never in the table or a third sprite.
  auto copy = std::make_shared<PxSprite>();
  copy->set_frames(sprite->frames());
  // This call, before any append, parts the source from the table: its idle list is the table's
  // own above and a different object in the checks below.
  copy->animation->copyFrom(anim());
  auto third = std::make_shared<PxSprite>();
  third->set_frames(sprite->frames());
  third->animation->addTable(table);
  EXPECT_NE(anim().getByName("idle")->frames.get(), table->find("idle")->frames.get());
  EXPECT_EQ(copy->animation->getByName("idle")->frames, anim().getByName("idle")->frames);

  struct Case {
    PxAnimationController* appendTo;
    std::vector<int> mine, copies, table, third;
  };
  // The rows run in order on the same sprites and add up. Each append adds index 4: the first
  // gives the pair {1, 0, 4}, the second, through the copy, {1, 0, 4, 4}, and the last reaches
  // only the third sprite. Reordering rows would change what they must expect.
  const std::vector<Case> cases = {
      {&anim(), {1, 0, 4}, {1, 0, 4}, {1, 0}, {1, 0}},
      {copy->animation.get(), {1, 0, 4, 4}, {1, 0, 4, 4}, {1, 0}, {1, 0}},
      {third->animation.get(), {1, 0, 4, 4}, {1, 0, 4, 4}, {1, 0}, {1, 0, 4}},
  };
  for (const auto& c : cases) {
    c.appendTo->appendByPrefix("idle", "walk");
    EXPECT_EQ(*anim().getByName("idle")->frames, c.mine);
    EXPECT_EQ(*copy->animation->getByName("idle")->frames, c.copies);
    EXPECT_EQ(*table->find("idle")->frames, c.table);
    EXPECT_EQ(*third->animation->getByName("idle")->frames, c.third);
  }
  copy->destroy();
  third->destroy();
}

TEST_F(Table, LaterAdditionsReplaceAndClearingForgetsTheTable) {
  makeSprite(kNames);
  anim().addTable(tableFor(sprite->frames()));
  // A replaced name keeps its place at the front of the list.
  anim().add("idle", {3});
  EXPECT_EQ(*anim().getByName("idle")->frames, std::vector<int>{3});
  EXPECT_EQ(anim().getNameList(), (std::vector<std::string>{"idle", "sing", "still"}));

  anim().play("sing");
  // Kept across the clearing to check that a dropped animation no longer points at its controller.
  auto sing = anim().curAnim();
  anim().clearAnimations();
  EXPECT_FALSE(anim().exists("sing"));
  EXPECT_EQ(anim().getByName("still"), nullptr);
  EXPECT_EQ(sing->parent, nullptr);

  // Over animations already there, the table's are added at once and win.
  anim().add("idle", {3});
  anim().add("mine", {2});
  anim().addTable(tableFor(sprite->frames()));
  EXPECT_EQ(*anim().getByName("idle")->frames, (std::vector<int>{1, 0}));
  EXPECT_TRUE(anim().exists("mine"));
}

TEST_F(Table, ATableOfOtherFramesIsAddedAtOnceAndTrimmed) {
  makeSprite(kNames);
  auto table = tableFor(sprite->frames());
  auto small = std::make_shared<PxSprite>();
  // 16 by 8 pixels in 8 by 8 cells make frames 0 and 1, which covers idle but not sing's 2 and 3.
  small->loadGraphic(PxG::bitmap->create(16, 8, 0xFFFFFFFF, true), true, 8, 8);
  small->animation->addTable(table);
  EXPECT_EQ(small->animation->getNameList(), std::vector<std::string>{"idle"})
      << "sing's and still's frames are beyond the two frames";
  EXPECT_EQ(*small->animation->getByName("idle")->frames, (std::vector<int>{1, 0}));

  // The copy of a controller that shares a table has every animation.
  auto copy = std::make_shared<PxSprite>();
  copy->set_frames(sprite->frames());
  anim().addTable(table);
  anim().play("still");
  copy->animation->copyFrom(anim());
  EXPECT_EQ(describe(*copy->animation), describe(anim()));
  EXPECT_EQ(copy->animation->name(), "still");
  small->destroy();
  copy->destroy();
}

TEST_F(Table, PrefixAnswersFollowFramesAddedLater) {
  makeSprite(kNames);
  // The cast checks nothing at run time, so the fixture must have given the sprite atlas frames.
  auto atlas = std::static_pointer_cast<PxAtlasFrames>(sprite->frames());
  EXPECT_EQ(*atlas->indicesByPrefix("sing"), (std::vector<int>{2, 3}));
  EXPECT_EQ(atlas->indicesByPrefix("sing"), atlas->indicesByPrefix("sing")) << "worked out once";
  // The new frames become indices 5 and 6. The answer for sing was already worked out, so adding
  // must make it be worked out again: sing-1 (6), sing0000 (2), sing0000b (5), sing0001 (3).
  atlas->addAtlasFrame(PxRect::get(0, 64, 8, 8), PxPoint::get(8, 8), PxPoint::get(0, 0), "sing0000b");
  atlas->addAtlasFrame(PxRect::get(8, 64, 8, 8), PxPoint::get(8, 8), PxPoint::get(0, 0), "sing-1");
  EXPECT_EQ(*atlas->indicesByPrefix("sing"), (std::vector<int>{6, 2, 5, 3}));
  anim().addByPrefix("sing", "sing");
  EXPECT_EQ(*anim().getByName("sing")->frames, (std::vector<int>{6, 2, 5, 3}));
}

}  // namespace
}  // namespace pxe::test
