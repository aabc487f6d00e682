/*
 * Checks the game-over overlay: the fall and loop animations, the camera pan, the accept and back
 * keys, and a question about scroll direction. Each test starts a song with play, lets dieIn run
 * it until the overlay appears as the song's subState, then steps frames with tick and press.
 * PlayState's statics and the saved settings outlive a song, so the tests set them up before the
 * death and compare them afterwards.
 */
#include <gtest/gtest.h>

#include "OverlayFixture.h"
#include "game/menus/GameOverSubstate.h"
#include "game/play/Character.h"
#include "game/settings/SaveSlotData.h"
#include "pxe/PxCamera.h"
#include "pxe/animation/PxAnimation.h"
#include "pxe/animation/PxAnimationController.h"

namespace game::test {
namespace {

using pxe::PxKey;

class GameOverTest : public OverlayTest {
 protected:
  // Plays until the first note passes unhit with the health nearly gone.
  std::shared_ptr<GameOverSubstate> dieIn(const std::shared_ptr<FlowState>& s) {
    s->health = 0.01;
    // Stops at the first substate of whatever type; the cast then tells the overlay from another
    // one. It yields null when 100 frames pass without one, so callers assert the result before
    // using it.
    for (int i = 0; i < 100 && !s->subState; ++i) tick(frameMs);
    auto over = std::dynamic_pointer_cast<GameOverSubstate>(s->subState);
    EXPECT_TRUE(over) << "running out of health opens the game-over overlay";
    return over;
  }
  std::shared_ptr<pxe::PxAnimation> anim(const GameOverSubstate& over) { return over.bf->animation->curAnim(); }
  // No frame runs after the release, so what a test reads next is what the key's own frame left.
  void press(int keyCode) {
    keyDown(keyCode);
    tick(frameMs);
    keyUp(keyCode);
  }
};

TEST_F(GameOverTest, TheBodyFallsThenTheCameraPansAndTheLoopPlays) {
  SKIP_WITHOUT_GENERATED_TREE();
  auto s = play({{500, 0}, {3000, 1}});
  auto over = dieIn(s);
  ASSERT_TRUE(over);
  EXPECT_EQ(over->bf->curCharacter, "bf-dead");
  ASSERT_EQ(anim(*over)->name, "firstDeath");
  auto& camera = *pxe::PxG::camera;
  bool panned = false;
  for (int i = 0; i < 500 && anim(*over)->name == "firstDeath" && !anim(*over)->finished; ++i) {
    // Read before the tick, so that this and the later value bracket the one frame in which the
    // pan began.
    const int before = anim(*over)->curFrame();
    tick(frameMs);
    if (camera.target == over->camFollow && !panned) {
      panned = true;
      // The pan starts on the fall's own twelfth frame, not before.
      EXPECT_LT(before, 12);
      EXPECT_EQ(anim(*over)->curFrame(), 12);
    }
  }
  EXPECT_TRUE(panned);
  EXPECT_TRUE(over->startVibin);
  ASSERT_TRUE(pxe::PxG::sound->music);
  EXPECT_TRUE(pxe::PxG::sound->music->playing()) << "the game-over loop";
  EXPECT_TRUE(pxe::PxG::sound->music->looped);
  // The loop can stop with firstDeath finished but still current; one more frame lets the overlay
  // switch to deathLoop.
  tick(frameMs);
  EXPECT_EQ(anim(*over)->name, "deathLoop");
  EXPECT_FALSE(over->isEnding);
}

TEST_F(GameOverTest, AcceptConfirmsOnceThenFadesIntoANewSongFromItsStart) {
  SKIP_WITHOUT_GENERATED_TREE();
  // Not zero, so that the 0 expected after the accept shows a reset.
  PlayState::startTime = 2500;
  auto s = play({{500, 0}, {3000, 1}});
  auto over = dieIn(s);
  ASSERT_TRUE(over);
  press(PxKey::ENTER);
  ASSERT_TRUE(over->isEnding);
  EXPECT_EQ(anim(*over)->name, "deathConfirm");
  EXPECT_EQ(PlayState::startTime, 0);
  const int frameAfterConfirm = anim(*over)->curFrame();
  press(PxKey::ENTER);
  EXPECT_GE(anim(*over)->curFrame(), frameAfterConfirm) << "a second accept does not start again";
  // 1.5 s of waiting, then a 2 s fade to black; only then the new song.
  for (int t = 0; t < 3400; t += frameMs) tick(frameMs);
  // About 100 ms short of the 3500 ms, the old song is still the requested state; the next 300 ms
  // pass that point.
  EXPECT_EQ(requested(), s);
  for (int t = 0; t < 300; t += frameMs) tick(frameMs);
  EXPECT_TRUE(restartsTheSong(s));
}

TEST_F(GameOverTest, BackLeavesForTheMenuEvenWhileEnding) {
  SKIP_WITHOUT_GENERATED_TREE();
  for (bool ending : {false, true}) {
    SCOPED_TRACE(ending ? "ending" : "dying");
    // Starts true so that the false below proves that leaving cleared it.
    PlayState::loadRep = true;
    auto s = play({{500, 0}, {3000, 1}});
    auto over = dieIn(s);
    ASSERT_TRUE(over);
    if (ending) press(PxKey::ENTER);
    press(PxKey::ESCAPE);
    EXPECT_TRUE(goesToMainMenu());
    EXPECT_FALSE(PlayState::loadRep);
    harness->game->_requestedState = s;
  }
}

TEST_F(GameOverTest, TheScrollQuestionIsAskedOnceAgainstItsOpponent) {
  SKIP_WITHOUT_GENERATED_TREE();
  struct Case {
    const char* opponent;
    bool alreadyAsked;
    int answerKey;  // 0: the first accept is the only press
    bool asks;
    bool disabledAfter;
  };
  const Case cases[] = {
      {"mirelokH", false, PxKey::ENTER, true, true},
      {"mirelokH", false, PxKey::ESCAPE, true, false},
      {"mirelokH", true, 0, false, false},
      {"dad", false, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.opponent << " asked " << c.alreadyAsked << " key " << c.answerKey);
    setSetting("schrollwarnin", c.alreadyAsked);
    // Starts as the opposite of the expected answer, so an answer that stored nothing would fail:
    // the first case expects true and begins with false.
    setSetting("disablescrolldirectionchanges", !c.disabledAfter);
    auto s = play({{500, 0}, {3000, 1}});
    PlayState::dad = std::make_shared<Character>(0, 0, "dad");
    // Only the name changes; the character is still built as "dad". It must be in place before
    // dieIn opens the overlay.
    PlayState::dad->curCharacter = c.opponent;
    auto over = dieIn(s);
    ASSERT_TRUE(over);
    press(PxKey::ENTER);
    EXPECT_EQ(over->checktext, c.asks);
    EXPECT_EQ(over->isEnding, !c.asks);
    // When the question is put, it is stored as asked at once, before any answer; the other cases
    // pass whatever is stored.
    EXPECT_TRUE(SaveSlotData::readBool("schrollwarnin") || !c.asks);
    if (c.answerKey) {
      press(c.answerKey);
      EXPECT_TRUE(over->isEnding);
      EXPECT_EQ(SaveSlotData::readBool("disablescrolldirectionchanges"), c.disabledAfter);
      EXPECT_FALSE(goesToMainMenu()) << "an answer never leaves for the menu";
    }
    harness->game->_requestedState = s;
    // The static would otherwise carry this opponent into later songs.
    PlayState::dad.reset();
  }
}

}  // namespace
}  // namespace game::test
