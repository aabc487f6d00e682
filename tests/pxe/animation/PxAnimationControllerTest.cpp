/*
 * Exercises a sprite's animation controller through the recording fixture, whose callbacks note
 * the frames shown and the finishes. The tests first build animations from index lists or frame
 * names, then play, step and replace them, and read back the current animation and frame. Time is
 * passed by hand to `update`, so at 10 frames per second 0.15 s means one step with 0.05 s left
 * over. Later tests change or destroy the controller from inside its own callbacks, copy it, and
 * look at baked rotations and at when a sprite creates its controller.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AnimationTestSupport.h"
#include "pxe/animation/PxAnimation.h"

namespace pxe::test {
namespace {

using Controller = AnimationTest;

// Returns a copy of the list. An unknown name also gives an empty list, so tests that care about
// the difference ask `exists`.
std::vector<int> framesOf(const PxAnimationController& c, const std::string& name) {
  auto a = c.getByName(name);
  return a ? *a->frames : std::vector<int>{};
}

// ---- builders ------------------------------------------------------------------

TEST_F(Controller, AddDropsIndicesBeyondTheFramesAndCopiesOnlyThen) {
  // Six frames make 0 to 5 valid, so 9 is dropped and the animation gets a list of its own.
  makeSprite(6);
  auto list = std::make_shared<std::vector<int>>(std::vector<int>{0, 5, 9});
  anim().add("trimmed", list);
  EXPECT_EQ(framesOf(anim(), "trimmed"), (std::vector<int>{0, 5}));
  EXPECT_EQ(*list, (std::vector<int>{0, 5, 9})) << "the caller's list is left alone";
  EXPECT_NE(anim().getByName("trimmed")->frames, list);

  // A negative index is not beyond the frames, so nothing is dropped here and caller and animation
  // share the list.
  auto whole = std::make_shared<std::vector<int>>(std::vector<int>{-1, 2});
  anim().add("whole", whole, 12, false, true, false);
  auto a = anim().getByName("whole");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->frames, whole) << "nothing dropped: the very list is kept";
  EXPECT_EQ(a->frameRate(), 12);
  EXPECT_FALSE(a->looped);
  EXPECT_TRUE(a->flipX);
  EXPECT_TRUE(a->finished && a->paused) << "new animations wait to be played";

  // Both indices are out of range. An add that ends up empty returns without touching an animation
  // of the same name.
  anim().add("trimmed", {7, 8});
  EXPECT_EQ(framesOf(anim(), "trimmed"), (std::vector<int>{0, 5})) << "nothing added, the old one stays";
  EXPECT_EQ(anim().getNameList(), (std::vector<std::string>{"trimmed", "whole"}));
}

TEST_F(Controller, NegativeEntryShowsTheFirstFrame) {
  makeSprite(6);
  anim().add("a", {-1, 2}, 10);
  anim().play("a");
  // The index is reported as given, while the picture falls back to the first frame.
  EXPECT_EQ(anim().frameIndex(), -1);
  EXPECT_EQ(sprite->frame(), sprite->frames()->frames[0]);
  // One step of 0.1 s fits into 0.15 s, which moves on to the second entry.
  anim().update(0.15);
  EXPECT_EQ(anim().frameIndex(), 2);
}

TEST_F(Controller, AddByPrefixOrdersByTheNumberAfterThePrefix) {
  // `frames` holds positions in the atlas, which follow the order of `names`, not the numbers in
  // them.
  struct Case {
    const char* what;
    std::vector<std::string> names;
    std::string prefix;
    std::vector<int> frames;
  };
  // In the trimming case the first match, walk0003.png, sets a postfix of 4 characters.
  // walk12345678 loses 5678 and counts as 1234, which sorts it between 3 and 5000 and gives {0, 2,
  // 1}.
  const std::vector<Case> cases = {
      {"numbers, not text", {"idle0002", "idle0010", "idle0001"}, "idle", {2, 0, 1}},
      {"no number counts 0 and equal numbers keep collection order", {"Idle0001", "Idle0000", "IdleX"}, "Idle",
       {1, 2, 0}},
      {"the first match's postfix applies to all", {"walk0001.png", "walk0010.png", "walk0002.png"}, "walk",
       {0, 2, 1}},
      {"and trims that many characters off every name", {"walk0003.png", "walk5000.png", "walk12345678"}, "walk",
       {0, 2, 1}},
      {"prefix is exact and case-sensitive", {"sing LEFT0", "sing left1", "sing LEFT1", "xsing LEFT2"}, "sing LEFT",
       {0, 2}},
      {"unnamed-looking names with spaces", {"BF idle dance0003", "BF idle dance0000", "BF hey0000"},
       "BF idle dance", {1, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    makeSprite(c.names);
    anim().addByPrefix("a", c.prefix, 24, false, false, true);
    auto a = anim().getByName("a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(*a->frames, c.frames);
    EXPECT_EQ(a->frameRate(), 24);
    EXPECT_FALSE(a->looped);
    EXPECT_TRUE(a->flipY);
    // makeSprite replaces the fixture's sprite without destroying it, and TearDown only sees the
    // last one.
    sprite->destroy();
  }
}

TEST_F(Controller, BuildersAddNothingWithoutAMatchOrWithoutFrames) {
  makeSprite({"idle0", "idle1"});
  // Each later builder call with the same name finds no frame, and the animation made here must
  // survive all of them.
  anim().addByPrefix("keep", "idle");
  anim().addByPrefix("keep", "nothing");
  anim().addByIndices("keep", "idle", {5, 6}, "");
  EXPECT_EQ(framesOf(anim(), "keep"), (std::vector<int>{0, 1}));
  anim().addByPrefix("none", "IDLE");
  EXPECT_FALSE(anim().exists("none"));

  // A sprite without frames has nothing to search, so even the empty prefix, which would match any
  // name, adds nothing.
  auto bare = std::make_shared<PxSprite>();
  bare->animation->addByPrefix("a", "");
  bare->animation->addByIndices("a", "", {0}, "");
  bare->animation->appendByPrefix("a", "");
  EXPECT_TRUE(bare->animation->animations().empty());
  EXPECT_EQ(bare->animation->set_frameIndex(3), -1) << "nothing to show without frames";
  bare->destroy();
}

TEST_F(Controller, AddByIndicesFollowsTheGivenNumbers) {
  struct Case {
    const char* what;
    std::vector<std::string> names;
    std::string prefix;
    std::vector<int> indices;
    std::string postfix;
    std::vector<int> frames;
  };
  // Matching compares numbers, so index 7 fits both sing007 and sing0007 and the earlier frame, 1,
  // is taken. A bare "n" has no number at all and does not count as 0, while "n-1" does match -1.
  // "ab" begins with "ab" and ends with "b", but those would overlap, so it is too short to match.
  const std::vector<Case> cases = {
      {"repeats repeat, missing are skipped", {"note0", "note1", "note2"}, "note", {2, 0, 2, 9}, "", {2, 0, 2}},
      {"leading zeros do not matter", {"sing005", "sing007", "sing0007"}, "sing", {7, 5}, "", {1, 0}},
      {"postfix must match", {"a1.png", "a2.png", "a3.jpg"}, "a", {1, 2, 3}, ".png", {0, 1}},
      {"a middle that is no number never matches", {"nX", "n", "n-1"}, "n", {0, -1}, "", {2}},
      {"names too short for both ends", {"ab", "ab1b"}, "ab", {1}, "b", {1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    makeSprite(c.names);
    anim().addByIndices("a", c.prefix, c.indices, c.postfix, 12);
    EXPECT_EQ(framesOf(anim(), "a"), c.frames);
    // When no frame matches no animation is made, and reading its rate would go through a null
    // pointer.
    if (!c.frames.empty()) { EXPECT_EQ(anim().getByName("a")->frameRate(), 12); }
    sprite->destroy();
  }
}

// Nothing is dropped from {0}, so x and y hold the same list. Appending writes into it in place,
// b1 at frame 2 before b2 at frame 1, and y grows along with x.
TEST_F(Controller, AppendByPrefixGrowsTheSharedList) {
  makeSprite({"a1", "b2", "b1", "a0"});
  auto shared = std::make_shared<std::vector<int>>(std::vector<int>{0});
  anim().add("x", shared);
  anim().add("y", shared);
  anim().appendByPrefix("x", "b");
  EXPECT_EQ(framesOf(anim(), "x"), (std::vector<int>{0, 2, 1}));
  EXPECT_EQ(framesOf(anim(), "y"), (std::vector<int>{0, 2, 1})) << "one list, two animations";
  anim().appendByPrefix("missing", "a");
  EXPECT_FALSE(anim().exists("missing"));
}

// ---- playing --------------------------------------------------------------------

TEST_F(Controller, PlayRules) {
  // Both animations have four frames at 10 per second and do not overlap, so a sprite frame index
  // tells which one is showing.
  makeSprite(8);
  anim().add("a", {0, 1, 2, 3}, 10);
  anim().add("b", {4, 5, 6, 7}, 10);

  anim().play("a");
  anim().update(0.15);
  auto a = anim().curAnim();
  ASSERT_EQ(a->curFrame(), 1);
  forget();

  // An unforced replay keeps the position and also the 0.05 s already gathered towards the next
  // frame; nothing is shown again.
  anim().play("a");
  EXPECT_EQ(a->curFrame(), 1) << "running, same direction: goes on";
  EXPECT_NEAR(a->_frameTimer, 0.05, 1e-12);
  EXPECT_TRUE(shown.empty());

  // The arguments after the name are force, reversed and the starting frame. Forcing clears the
  // timer as well.
  anim().play("a", true, false, 2);
  EXPECT_EQ(a->curFrame(), 2) << "forced: restarts at the frame";
  EXPECT_EQ(a->_frameTimer, 0);

  // A start frame counts from the end when playing reversed: frame 0 of four becomes 3.
  anim().update(0.15);
  anim().play("a", false, true, 0);
  EXPECT_EQ(a->curFrame(), 3) << "other direction: restarts from the end";
  EXPECT_TRUE(a->reversed);

  forget();
  anim().play("missing", true);
  EXPECT_EQ(anim().curAnim(), a) << "unknown names change nothing";
  EXPECT_TRUE(shown.empty());

  // Frame 1 of b is its second entry, sprite frame 5.
  anim().play("b", false, false, 1);
  EXPECT_TRUE(a->finished && a->paused) << "the old one is stopped";
  EXPECT_EQ(anim().name(), "b");
  EXPECT_EQ(anim().frameIndex(), 5);

  // Not forced, but stopping a marked it finished, so it restarts, and in the default forward
  // direction.
  anim().play("a");
  EXPECT_EQ(a->curFrame(), 0) << "a stopped animation starts over";
  EXPECT_FALSE(a->reversed);

  // Playing no name stops the current animation and leaves none; the sprite keeps the last frame
  // shown, here 0.
  anim().play(std::nullopt);
  EXPECT_EQ(anim().curAnim(), nullptr);
  EXPECT_EQ(anim().name(), std::nullopt);
  EXPECT_TRUE(anim().finished());
  EXPECT_TRUE(a->finished && a->paused);
  anim().update(1.0);
  EXPECT_EQ(anim().frameIndex(), 0) << "nothing current, nothing advances";
}

TEST_F(Controller, FinishedNonLoopedRestartsOnPlay) {
  makeSprite(4);
  anim().add("once", {0, 1, 2}, 10, false);
  anim().play("once");
  // One second is far more than the three frames need, and a non-looped animation stops at its
  // end.
  anim().update(1);
  ASSERT_TRUE(anim().finished());
  anim().play("once");
  EXPECT_FALSE(anim().finished());
  EXPECT_EQ(anim().curAnim()->curFrame(), 0);
}

TEST_F(Controller, ReplayingAFlippedAnimationMarksTheSpriteDirty) {
  // Showing a frame marks the sprite dirty by itself, so only a replay that
  // shows nothing (the running current animation, not forced) isolates the
  // flip rule: the remembered flips start false, so a flipped one differs.
  makeSprite(4);
  // Without flips it matches the remembered ones, so replaying it must leave the sprite clean.
  anim().add("plain", {0, 1});
  anim().add("mirrored", {2, 3}, 30, true, true, false);
  for (const char* name : {"plain", "mirrored"}) {
    SCOPED_TRACE(name);
    anim().play(name);
    // Cleared after the first play, which dirtied the sprite by showing a frame, so that only the
    // replay can set it again.
    sprite->dirty = false;
    anim().play(name);
    EXPECT_EQ(sprite->dirty, std::string(name) == "mirrored");
  }
}

TEST_F(Controller, FrameIndexWrapsKeepingTheSignAndReportsEveryShow) {
  makeSprite(5);
  // The index is taken modulo the frame count with the sign kept: 7 % 5 is 2 and -7 % 5 is -2.
  EXPECT_EQ(anim().set_frameIndex(7), 2);
  EXPECT_EQ(spriteFrameIndex(), 2);
  EXPECT_EQ(anim().set_frameIndex(-7), -2);
  EXPECT_EQ(sprite->frame(), sprite->frames()->frames[0]) << "negative shows the first frame";
  forget();
  anim().set_frameIndex(3);
  anim().set_frameIndex(3);
  EXPECT_EQ(shownIndices, (std::vector<int>{3, 3})) << "reported even when unchanged";

  std::vector<std::optional<std::string>> names;
  anim().callback = [&](const std::optional<std::string>& name, int number, int index) { names.push_back(name); };
  // No animation is current yet, so the frame is reported without a name; the play that follows
  // reports its own.
  anim().set_frameIndex(1);
  anim().add("a", {4, 3});
  anim().play("a");
  EXPECT_EQ(names, (std::vector<std::optional<std::string>>{std::nullopt, "a"}));
}

TEST_F(Controller, ByNameAccessRunsTheSetters) {
  makeSprite(6);
  anim().add("idle", {1, 2}, 10);
  // Setting the name by property plays that animation, whose first entry is sprite frame 1.
  ASSERT_TRUE(anim().setProperty("name", kit::Value("idle")));
  EXPECT_EQ(anim().name(), "idle");
  EXPECT_EQ(anim().getProperty("name").asString(), "idle");
  EXPECT_EQ(anim().frameIndex(), 1);
  // Moves the sprite to a frame outside the current animation without stopping it, so it is still
  // not finished below.
  anim().setProperty("frameIndex", kit::Value(4));
  EXPECT_EQ(spriteFrameIndex(), 4);
  EXPECT_EQ(anim().getProperty("frames").asInt(), 6);
  EXPECT_FALSE(anim().getProperty("finished").asBool());

  auto a = anim().getProperty("curAnim").as<PxAnimation>();
  ASSERT_EQ(a, anim().curAnim());
  // Setting the frame through the animation reaches the sprite as well: entry 1 of {1, 2} is
  // sprite frame 2.
  a->setProperty("curFrame", kit::Value(1));
  EXPECT_EQ(anim().frameIndex(), 2);

  anim().callMethod("addByPrefix", {kit::Value("run"), kit::Value("f"), kit::Value(12)});
  EXPECT_EQ(framesOf(anim(), "run"), (std::vector<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_TRUE(anim().getByName("run")->looped) << "missing arguments take their defaults";
  anim().callMethod("play", {kit::Value("run"), kit::Value(true), kit::Value(false), kit::Value(3)});
  EXPECT_EQ(anim().frameIndex(), 3);
  // A null value stands for no name, so this stops the current animation.
  anim().callMethod("play", {kit::Value()});
  EXPECT_TRUE(anim().getProperty("name").isNull());
}

TEST_F(Controller, AssigningCurAnimStopsTheOldAndPlaysTheNew) {
  makeSprite(4);
  anim().add("a", {0, 1});
  anim().add("b", {2, 3});
  anim().play("a");
  auto a = anim().curAnim();
  // Assigning follows the same path as a play by name: the old animation is stopped first and the
  // new one shows its first frame at once.
  anim().set_curAnim(anim().getByName("b"));
  EXPECT_TRUE(a->finished && a->paused);
  EXPECT_EQ(anim().name(), "b");
  EXPECT_EQ(anim().frameIndex(), 2);
  anim().set_curAnim(nullptr);
  EXPECT_EQ(anim().curAnim(), nullptr);
}

// ---- callbacks that change the controller mid-step ---------------------------------------

TEST_F(Controller, FinishCallbackMayPlayAnotherOrReplaceItself) {
  makeSprite(6);
  anim().add("hey", {0, 1}, 10, false);
  anim().add("idle", {4, 5}, 10);
  int calls = 0;
  // The callback empties the member it was called through and then starts another animation, all
  // inside `update`. The controller therefore may not run it straight from the member, nor go on
  // stepping as if "hey" were still current.
  anim().finishCallback = [&](const std::string& name) {
    ++calls;
    anim().finishCallback = nullptr;
    anim().play("idle");
  };
  anim().play("hey");
  // The time left after "hey" ends is not passed on to "idle", which is still at its first entry,
  // 4.
  anim().update(1.0);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(anim().name(), "idle");
  EXPECT_EQ(anim().frameIndex(), 4);
}

TEST_F(Controller, CallbacksMayTearTheSpriteDown) {
  makeSprite(6);
  anim().add("once", {0, 1, 2}, 10, false);
  // Destroying the sprite releases its controller while that controller's `update` is still on the
  // stack.
  anim().finishCallback = [&](const std::string&) { sprite->destroy(); };
  anim().play("once");
  anim().update(1.0);
  EXPECT_EQ(sprite->animation, nullptr);

  makeSprite(6);
  anim().add("loop", {0, 1, 2}, 100);
  anim().callback = [&](const std::optional<std::string>&, int, int index) {
    // At 100 frames per second the remaining time would allow many more steps. Clearing the
    // animations has to end the stepping there, so the index stays at 2.
    if (index == 2) anim().clearAnimations();
  };
  anim().play("loop");
  anim().update(1.0);
  EXPECT_EQ(anim().curAnim(), nullptr);
  EXPECT_EQ(anim().frameIndex(), 2);
}

TEST_F(Controller, AnAnimationReplacedWhilePlayingStaysCurrentUntilTheNextPlay) {
  makeSprite(6);
  anim().add("a", {0, 1}, 10);
  anim().play("a");
  auto old = anim().curAnim();
  // Replaces the entry stored under the name, not the object being played; the old one goes on
  // stepping through {0, 1}.
  anim().add("a", {4, 5}, 10);
  EXPECT_EQ(anim().curAnim(), old);
  anim().update(0.15);
  EXPECT_EQ(anim().frameIndex(), 1);
  // Looks the name up again and finds a different object from the current one, so it starts over
  // even though it is not forced.
  anim().play("a");
  EXPECT_NE(anim().curAnim(), old);
  EXPECT_EQ(anim().frameIndex(), 4);
  EXPECT_EQ(old->parent, nullptr) << "let go";
}

// ---- copy and teardown --------------------------------------------------------------------

TEST_F(Controller, CopyFromRebuildsSharesListsAndPlaysTheCurrent) {
  // The source is stepped to the second entry of "sing" first (0.05 s is longer than 1 / 24 s), so
  // the copy has to carry over a position and not just a name.
  makeSprite(6);
  anim().add("idle", {0, 1, 2}, 12, false, true);
  anim().add("sing", {3, 4}, 24);
  anim().play("sing");
  anim().update(0.05);
  auto source = sprite;

  auto other = std::make_shared<PxSprite>();
  other->loadGraphicFromSprite(*source);
  auto& copy = *other->animation;
  EXPECT_EQ(copy.getNameList(), (std::vector<std::string>{"idle", "sing"}));
  auto idle = copy.getByName("idle");
  EXPECT_EQ(idle->frames, source->animation->getByName("idle")->frames) << "lists are shared";
  EXPECT_EQ(idle->frameRate(), 12);
  EXPECT_FALSE(idle->looped);
  EXPECT_TRUE(idle->flipX);
  EXPECT_EQ(copy.name(), "sing");
  EXPECT_EQ(copy.frameIndex(), source->animation->frameIndex());
  // Copying normally clears the target's own animations first, so copying from itself needs to be
  // caught or the list would be lost.
  EXPECT_EQ(&copy.copyFrom(copy), &copy) << "copying itself keeps everything";
  EXPECT_EQ(copy.getNameList().size(), 2u);
  other->destroy();
}

TEST_F(Controller, CopyFromWithAPrerotatedAnimationLeavesNoRegularOnes) {
  makeSprite(8);
  anim().add("a", {0, 1});
  // The angle sets the count of rotations: 360 / 45 = 8, which is why eight frames are made.
  sprite->bakedRotationAngle = 45;
  anim().createPrerotated();
  ASSERT_NE(anim().prerotated(), nullptr);
  EXPECT_EQ(anim().prerotated()->rotations, 8);

  auto other = std::make_shared<PxSprite>();
  other->set_frames(sprite->frames());
  other->bakedRotationAngle = 45;
  // Must be gone after the copy: a prerotated source replaces the target's own animations and does
  // not bring its regular ones along.
  other->animation->add("mine", {0});
  other->animation->copyFrom(*sprite->animation);
  EXPECT_TRUE(other->animation->animations().empty());
  ASSERT_NE(other->animation->prerotated(), nullptr);

  // 100 / 45 is about 2.2, so the nearest baked rotation is index 2.
  other->set_angle(100);
  other->animation->update(0);
  EXPECT_EQ(other->animation->frameIndex(), 2) << "100 degrees is the third of eight rotations";
  other->destroy();
}

TEST_F(Controller, TurningTheSpriteShowsItsPrerotatedFrameAtOnce) {
  makeSprite(8);
  sprite->bakedRotationAngle = 45;
  anim().createPrerotated();
  struct Case {
    double angle;
    int frame;
  };
  // The angle is rounded to the nearest step and wrapped: -45 is the same as 315, index 7, and 359
  // / 45 is almost 8, which wraps to 0.
  for (const Case& c : {Case{100, 2}, Case{-45, 7}, Case{359, 0}, Case{180, 4}}) {
    sprite->set_angle(c.angle);
    EXPECT_EQ(anim().frameIndex(), c.frame) << c.angle << " degrees, before any update";
    EXPECT_EQ(sprite->frame(), sprite->frames()->frames[c.frame]) << c.angle;
  }
  // A regular animation playing over it is not turned.
  anim().add("a", {5, 6}, 10);
  anim().play("a");
  sprite->set_angle(90);
  EXPECT_EQ(anim().frameIndex(), 5);
}

TEST_F(Controller, ASpriteMakesItsControllerOnlyWhenItIsReached) {
  makeSprite(4);
  auto atlas = sprite->frames();
  struct Case {
    const char* what;
    bool withFrames;
    int frameIndex;  // what the controller reached afterwards reports
  };
  const std::vector<Case> cases = {
      {"frames never set", false, -1},
      {"frames set, updated, turned and clipped", true, 0},
  };
  for (const auto& c : cases) {
    // A twin whose controller is there from the start shows what the late
    // one must start from.
    auto late = std::make_shared<PxSprite>();
    auto early = std::make_shared<PxSprite>();
    // Any access through the arrow makes the controller, so this call is there for its side effect
    // alone.
    early->animation->frameIndex();
    for (const auto& s : {late, early}) {
      if (c.withFrames) s->set_frames(atlas);
      // Updating, turning and clipping go the same way for both sprites, and none of these steps
      // may create a controller for the late one.
      s->update(0.1);
      s->set_angle(45);
      if (c.withFrames) s->set_clipRect(PxRect::get(0, 0, 4, 4));
    }
    // `made` looks without creating. It has to be checked before the arrow access below, which
    // would make the controller.
    EXPECT_EQ(late->animation.made(), nullptr) << c.what;
    EXPECT_EQ(late->frame(), early->frame()) << c.what;
    EXPECT_EQ(late->animation->frameIndex(), c.frameIndex) << c.what;
    EXPECT_EQ(early->animation->frameIndex(), c.frameIndex) << c.what;
    EXPECT_EQ(late->animation->sprite(), late.get()) << c.what;
    late->destroy();
    early->destroy();
    EXPECT_EQ(late->animation, nullptr) << c.what << ": none is made after destroy";
  }
}

TEST_F(Controller, DestroyDetachesEveryAnimation) {
  makeSprite(4);
  anim().add("a", {0, 1});
  anim().play("a");
  auto a = anim().curAnim();
  // Holds the controller itself, so it can still be examined and called after it has been
  // destroyed.
  std::shared_ptr<PxAnimationController> controller = sprite->animation;
  controller->destroy();
  EXPECT_EQ(a->parent, nullptr);
  EXPECT_EQ(a->frames, nullptr);
  EXPECT_TRUE(controller->animations().empty());
  EXPECT_EQ(controller->sprite(), nullptr);
  EXPECT_FALSE(static_cast<bool>(controller->finishCallback));
  // Neither call may crash on a controller with no sprite and no animations; getting through them
  // is the check.
  controller->update(1);
  controller->play("a");
}

}  // namespace
}  // namespace pxe::test
