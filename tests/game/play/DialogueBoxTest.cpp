/*
 * Runs a DialogueBox inside the game on a hand-set clock and checks its lines, portraits, colours,
 * music, backdrop and ending. The song is set before the box is built, because the box takes its
 * look from it. After that, time and key presses reach the box only through stepped frames, except
 * where a test calls its parsing or line start directly. A press counts only once the box has
 * opened, so the tests that end a box wait at least 0.3 s first.
 */
#include <gtest/gtest.h>

#include "PlayFixture.h"
#include "game/play/DialogueBox.h"
#include "platform/input/InputEvent.h"
#include "pxe/PxGame.h"
#include "pxe/PxState.h"
#include "pxe/addons/text/PxTypeText.h"
#include "pxe/animation/PxAnimationController.h"
#include "pxe/input/keyboard/PxKey.h"
#include "pxe/system/PxSound.h"
#include "pxe/text/PxText.h"

namespace game::test {
namespace {

// The search may match only at position 0, so an empty prefix passes too, as when the shadow text
// has nothing yet.
bool startsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

// Each frame of the hand-set clock is one engine update of 10 ms.
class DialogueBoxTest : public PlayTest {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    // A skip here returns from SetUp at once, and googletest then leaves out the test body.
    if (!useGeneratedTree()) GTEST_SKIP() << "the generated asset tree is not built";
    PlayerSettings::init();
    pxe::PxG::fixedTimestep = false;
    harness->frame(10);
  }

  std::shared_ptr<DialogueBox> open(const std::string& song, std::vector<std::string> lines) {
    PlayState::SONG = SongData(kit::Value(kit::ValueMap{{"song", song}}));
    auto box = std::make_shared<DialogueBox>(false, std::move(lines));
    // Counting the calls, rather than setting a flag, lets the tests see a callback that runs
    // twice.
    box->finishThing = [this] { ++finished; };
    pxe::PxG::state()->add(box);
    return box;
  }
  void wait(double seconds) {
    // Steps whole 10 ms frames: 0.3 s gives ms = 0 to 290, which is 30 frames. The 0.5 taken off
    // keeps a product rounded slightly above a multiple of ten from adding a frame.
    for (int ms = 0; ms < seconds * 1000 - 0.5; ms += 10) harness->frame(10);
  }
  void key(const char* type) {
    kit::KeyboardEvent e(type);
    e.keyCode = pxe::PxKey::ENTER;
    harness->stage->dispatchEvent(e);
    harness->frame(10);
  }
  void accept() {
    // The release lets the next call count as a new press. Each call takes two frames, so 20 ms of
    // every timing below belongs to it.
    key(kit::KeyboardEvent::KEY_DOWN);
    key(kit::KeyboardEvent::KEY_UP);
  }

  int finished = 0;
};

TEST_F(DialogueBoxTest, LinesAdvanceOnAcceptAndTheBoxFadesOut) {
  auto box = open("Kovrin", {":dad:Hello there", ":bf:  Beep: boop  ", ":dad:Bye"});
  EXPECT_EQ(box->box->animation->curAnim()->name, "normalOpen");
  // Before the box has opened a press does nothing.
  accept();
  EXPECT_FALSE(box->dialogueStarted);
  EXPECT_EQ(box->dialogueList.size(), 3u);

  wait(0.3);
  ASSERT_TRUE(box->dialogueOpened);
  ASSERT_TRUE(box->dialogueStarted);
  EXPECT_EQ(box->box->animation->curAnim()->name, "normal");
  EXPECT_EQ(box->curCharacter, "dad");
  EXPECT_EQ(box->dialogueList[0], "Hello there");
  EXPECT_TRUE(box->portraitLeft->visible());
  EXPECT_FALSE(box->portraitRight->visible());
  EXPECT_EQ(box->portraitLeft->animation->curAnim()->name, "enter");

  // 0.04 s per letter; the shadow repeats what is typed.
  wait(0.2);
  const std::string typed = box->swagDialogue->text();
  // In 0.2 s at 0.04 s per letter about five letters appear. The bounds are loose, but stay under
  // the 11 letters of the full line, so the next press lands in mid-typing.
  EXPECT_GE(typed.size(), 3u);
  EXPECT_LT(typed.size(), 11u);
  EXPECT_TRUE(startsWith("Hello there", typed));
  EXPECT_TRUE(startsWith(typed, box->dropText->text()));

  // A press moves on at once, typing or not.
  accept();
  EXPECT_EQ(box->curCharacter, "bf");
  EXPECT_EQ(box->dialogueList[0], "Beep: boop");
  EXPECT_FALSE(box->portraitLeft->visible());
  EXPECT_TRUE(box->portraitRight->visible());
  accept();
  EXPECT_EQ(box->dialogueList[0], "Bye");
  EXPECT_EQ(box->dialogueList.size(), 1u);

  accept();
  EXPECT_TRUE(box->isEnding);
  wait(0.5);
  EXPECT_LT(box->box->alpha(), 1);
  EXPECT_FALSE(box->portraitLeft->visible());
  // During the ending presses only click.
  accept();
  // The last line stays in the list while the box ends, so the size is still 1 and not 0.
  EXPECT_EQ(box->dialogueList.size(), 1u);
  EXPECT_EQ(finished, 0);
  wait(0.8);
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(box->alive());
  EXPECT_NEAR(box->box->alpha(), 0, 1e-9);
}

TEST_F(DialogueBoxTest, MusicFadesInAndOut) {
  auto box = open("kovrin", {":dad:Only line"});
  ASSERT_TRUE(box->sound);
  EXPECT_TRUE(box->sound->looped);
  wait(1.1);
  EXPECT_NEAR(box->sound->volume(), 0.8, 1e-9);
  accept();
  wait(2.3);
  EXPECT_NEAR(box->sound->volume(), 0, 1e-9);
  EXPECT_EQ(finished, 1);
}

TEST_F(DialogueBoxTest, BackdropFadesInOverFiveTicks) {
  auto box = open("kovrin", {":dad:hi"});
  EXPECT_EQ(box->bgFade->alpha(), 0);
  wait(0.85);
  // One tick adds 0.7 / 5 = 0.14. The two waits make 4.25 s, or five times 0.85 s, by which the
  // last tick must have come.
  EXPECT_NEAR(box->bgFade->alpha(), 0.14, 1e-9);
  wait(3.4);
  EXPECT_EQ(box->bgFade->alpha(), 0.7);
  EXPECT_EQ(box->bgFade->width(), static_cast<int>(pxe::PxG::width * 1.3));
}

TEST_F(DialogueBoxTest, LinesSplitAtTheirFirstTwoColons) {
  struct Case {
    const char* line;
    const char* speaker;
    const char* text;
  };
  // The speaker is the piece after the first colon, and the text starts at the speaker's length
  // plus 2, then is trimmed. So "name:rest" gives "rest" and drops 6 characters, leaving "est";
  // "noColon" has no speaker and drops 2.
  const Case cases[] = {{":bf:  two blanks  ", "bf", "two blanks"},
                        {":dad:a:b:c", "dad", "a:b:c"},
                        {"name:rest", "rest", "est"},
                        {"noColon", "", "Colon"},
                        {":gf:", "gf", ""},
                        {"", "", ""}};
  auto box = open("kovrin", {});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    box->dialogueList = {c.line};
    box->cleanDialog();
    EXPECT_EQ(box->curCharacter, c.speaker);
    EXPECT_EQ(box->dialogueList[0], c.text);
  }
}

TEST_F(DialogueBoxTest, AngrySongsHideTheLeftPortraitEveryFrame) {
  for (const char* song : {"pomidel", "gastrel"}) {
    SCOPED_TRACE(song);
    auto box = open(song, {":dad:Grr"});
    EXPECT_EQ(box->sound != nullptr, std::string(song) == "gastrel");
    wait(0.6);
    ASSERT_TRUE(box->dialogueStarted);
    // Starting a line strips its speaker prefix in place, so the raw line is put back before
    // starting it again.
    box->dialogueList = {":dad:Grr"};
    box->startDialogue();
    EXPECT_TRUE(box->portraitLeft->visible());
    harness->frame(10);
    EXPECT_FALSE(box->portraitLeft->visible());
    box->kill();
  }
}

TEST_F(DialogueBoxTest, EvilSongShowsAFaceAndLightText) {
  auto kovrin = open("kovrin", {":dad:hi"});
  harness->frame(10);
  EXPECT_EQ(kovrin->swagDialogue->color(), 0xFF3F2021u);
  EXPECT_EQ(kovrin->dropText->color(), 0xFFD89494u);
  const int members = kovrin->length();
  kovrin->kill();

  auto gastrel = open("gastrel", {":dad:hi"});
  // One member more: the face, right after the backdrop.
  EXPECT_EQ(gastrel->length(), members + 1);
  harness->frame(10);
  EXPECT_EQ(gastrel->swagDialogue->color(), 0xFFFFFFFFu);
  EXPECT_EQ(gastrel->dropText->color(), 0xFF000000u);
}

// Songs without a look (the play screen also reads the files of "ravev" and
// "zaviza"): the box never opens and never finishes.
TEST_F(DialogueBoxTest, OtherSongsGiveAnInertBox) {
  auto box = open("ravev", {":dad:hi", ":bf:yo"});
  EXPECT_FALSE(box->portraitLeft);
  EXPECT_FALSE(box->swagDialogue);
  wait(0.5);
  accept();
  // About two seconds in all, longer than a box with a look needs to open, take a press and
  // finish.
  wait(1.5);
  EXPECT_FALSE(box->dialogueOpened);
  EXPECT_EQ(box->dialogueList.size(), 2u);
  EXPECT_EQ(finished, 0);
  EXPECT_TRUE(box->alive());
}

// An owner that set no callback still sees its box go.
TEST_F(DialogueBoxTest, EndingWithoutCallbackStillKillsTheBox) {
  auto box = open("kovrin", {":bf:one"});
  box->finishThing = nullptr;
  wait(0.3);
  accept();
  wait(1.3);
  EXPECT_FALSE(box->alive());
}

}  // namespace
}  // namespace game::test
