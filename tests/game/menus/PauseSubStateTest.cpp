/*
 * Drives the pause menu through key presses: a test starts a one-note song with play, runs it to
 * 500 ms, opens the menu through pause() and reads what came of it from the menu's members and
 * from PlayState's statics. Those statics outlive a test case, so values that matter are written
 * at the start of a case, and loops that leave the song put the play state back as the requested
 * state before the next round. Each test needs the generated asset tree and is skipped without it.
 */
#include <gtest/gtest.h>

#include "OverlayFixture.h"
#include "game/menus/Alphabet.h"
#include "game/menus/OverlayKit.h"
#include "game/menus/PauseSubState.h"
#include "game/settings/SaveSlotData.h"
#include "game/shell/Main.h"
#include "pxe/text/PxText.h"

namespace game::test {
namespace {

using pxe::PxKey;

class PauseTest : public OverlayTest {
 protected:
  // Gives null when the key opened something else or nothing. EXPECT_TRUE only records that
  // failure and goes on, so each caller needs its own ASSERT_TRUE before using the pointer.
  std::shared_ptr<PauseSubState> pause(const std::shared_ptr<FlowState>& s) {
    holdOffOtherPauseScreen();
    tap(PxKey::ESCAPE);
    auto p = std::dynamic_pointer_cast<PauseSubState>(s->subState);
    EXPECT_TRUE(p) << "the pause key opens the pause menu";
    return p;
  }
  // Group order is item order, so the result can be compared with the menu from top to bottom.
  // Empty slots of the group are passed over.
  static std::vector<std::string> lines(const PauseSubState& p) {
    std::vector<std::string> out;
    for (const auto& line : *p.grpMenuShit->members)
      if (line) out.push_back(line->text);
    return out;
  }
  // Looks at direct members only and keeps those that are plain texts; lines held inside a group
  // are not searched.
  static std::vector<std::string> texts(const PauseSubState& p) {
    std::vector<std::string> out;
    for (const auto& m : *p.members)
      if (auto t = std::dynamic_pointer_cast<pxe::PxText>(m)) out.push_back(t->text());
    return out;
  }
};

TEST_F(PauseTest, UpAndDownWrapAroundTheThreeItems) {
  SKIP_WITHOUT_GENERATED_TREE();
  auto s = play({{3000, 0}});
  runTo(500);
  auto p = pause(s);
  ASSERT_TRUE(p);
  EXPECT_EQ(lines(*p), (std::vector<std::string>{"Resume", "Restart Song", "Exit to menu"}));
  struct Step {
    int key;
    int selected;
  };
  // The menu opens on item 0, so the first UP already wraps to 2 and the DOWN after it wraps back
  // to 0. The last two steps are plain moves.
  for (const Step step : {Step{PxKey::UP, 2}, Step{PxKey::DOWN, 0}, Step{PxKey::DOWN, 1}, Step{PxKey::DOWN, 2}}) {
    tap(step.key);
    EXPECT_EQ(p->curSelected, step.selected);
    int i = 0;
    for (const auto& line : *p->grpMenuShit->members) {
      // targetY is a line's distance from the selected one: with item 2 selected the three lines
      // get -2, -1 and 0.
      EXPECT_EQ(line->targetY, i - step.selected);
      EXPECT_DOUBLE_EQ(line->alpha(), i == step.selected ? 1 : 0.6);
      ++i;
    }
  }
}

TEST_F(PauseTest, RestartAndExitLeaveTheSongFromItsStart) {
  SKIP_WITHOUT_GENERATED_TREE();
  struct Case {
    const char* name;
    int downs;
    bool toMenu;
  };
  for (const Case c : {Case{"restart", 1, false}, Case{"exit", 2, true}}) {
    SCOPED_TRACE(c.name);
    // A start other than 0, so that the 0 expected below can only come from leaving the song.
    PlayState::startTime = 2500;
    auto s = play({{3000, 0}});
    runTo(500);
    auto p = pause(s);
    ASSERT_TRUE(p);
    // Counted from "Resume" at index 0: one step down is "Restart Song", two are "Exit to menu".
    for (int i = 0; i < c.downs; ++i) tap(PxKey::DOWN);
    keyDown(PxKey::ENTER);
    tick(frameMs);
    keyUp(PxKey::ENTER);
    EXPECT_EQ(PlayState::startTime, 0);
    if (c.toMenu)
      EXPECT_TRUE(goesToMainMenu());
    else
      EXPECT_TRUE(restartsTheSong(s));
    // Withdraws the state switch this case asked for, so the next case starts from the play state
    // again.
    harness->game->_requestedState = s;
  }
}

TEST_F(PauseTest, AcceptWithAltHeldDoesNothing) {
  SKIP_WITHOUT_GENERATED_TREE();
  auto s = play({{3000, 0}});
  runTo(500);
  auto p = pause(s);
  ASSERT_TRUE(p);
  keyDown(PxKey::ALT);
  // "Resume" is the selected item, so an Enter that got through would show as a closed menu or a
  // song no longer paused.
  tap(PxKey::ENTER);
  tick(frameMs);
  keyUp(PxKey::ALT);
  EXPECT_EQ(s->subState, p);
  EXPECT_TRUE(s->paused);
}

TEST_F(PauseTest, OnlyItsOwnSoundsPlayWhileItIsOpen) {
  SKIP_WITHOUT_GENERATED_TREE();
  auto s = play({{3000, 0}});
  runTo(500);
  auto p = pause(s);
  ASSERT_TRUE(p);
  ASSERT_TRUE(p->pauseMusic);
  EXPECT_TRUE(p->pauseMusic->playing());
  // This ID is how the menu's own sounds are told from the song's and from effects; the search for
  // the blip below relies on it too.
  EXPECT_EQ(p->pauseMusic->ID, overlay::kOwnSoundID);
  EXPECT_LT(p->pauseMusic->volume(), 0.01) << "it starts silent";
  const double before = p->pauseMusic->volume();

  // An effect that starts while the menu is open is held on the next frame;
  // the selection blip is the menu's own and plays on.
  auto effect = pxe::PxG::sound->play(Paths::sound("confirmMenu"));
  tap(PxKey::DOWN);
  EXPECT_FALSE(effect->playing());
  EXPECT_FALSE(s->vocals->playing());
  // The blip is found by elimination: a playing sound with the menu's ID that is not the pause
  // music. The list can hold empty slots, hence the null test.
  bool blipPlays = false;
  for (const auto& sound : *pxe::PxG::sound->list->members)
    if (sound && sound != p->pauseMusic && sound->ID == overlay::kOwnSoundID && sound->playing()) blipPlays = true;
  EXPECT_TRUE(blipPlays);
  EXPECT_TRUE(p->pauseMusic->playing());
  EXPECT_GT(p->pauseMusic->volume(), before);
}

TEST_F(PauseTest, TheHeaderNamesTheSongAndItsDifficulty) {
  SKIP_WITHOUT_GENERATED_TREE();
  PlayState::SONG.set("song", "Tin Bell");
  PlayState::songOffset = 12.5;
  struct Case {
    int difficulty;
    const char* label;
  };
  // 7 stands for a number without a name: it gives an empty label instead of a neighbour's.
  for (const Case c : {Case{0, "EASY"}, Case{1, "NORMAL"}, Case{2, "HARD"}, Case{3, "RERI"}, Case{7, ""}}) {
    SCOPED_TRACE(c.difficulty);
    PlayState::storyDifficulty = c.difficulty;
    EXPECT_EQ(overlay::difficultyLabel(c.difficulty), c.label);
  }
  // The loop left 7 here. The difficulty has to be 3 again before the menu opens, or "RERI" would
  // not be among its texts.
  PlayState::storyDifficulty = 3;
  auto s = play({{3000, 0}});
  runTo(500);
  auto p = pause(s);
  ASSERT_TRUE(p);
  const auto shown = texts(*p);
  EXPECT_NE(std::find(shown.begin(), shown.end(), "Tin Bell"), shown.end());
  EXPECT_NE(std::find(shown.begin(), shown.end(), "RERI"), shown.end());
  EXPECT_EQ(p->perSongOffset->text(),
            "Additive Offset (Left, Right): 12.5 - Description - Adds value to global offset, per song.");
}

TEST_F(PauseTest, LeavingAReplayKeepsThePlayersOwnSettings) {
  SKIP_WITHOUT_GENERATED_TREE();
  struct Case {
    bool replay;
    bool downscrollAfter;
  };
  for (const Case c : {Case{true, false}, Case{false, true}}) {
    SCOPED_TRACE(c.replay ? "replay" : "own play");
    // The saved values differ from what the replay case expects after leaving (downscroll off,
    // speed 1), so a mix-up of saved and running settings would show.
    setSetting("downscroll", true);
    setSetting("botplay", false);
    setSetting("scrollSpeed", 2.5);
    setSetting("fpsCap", 300);
    auto s = play({{3000, 0}});
    runTo(500);
    // What playback of a downscroll bot replay at speed 3 set for the song.
    PlayState::loadRep = c.replay;
    PlayStateChangeables::useDownscroll = true;
    PlayStateChangeables::botPlay = c.replay;
    PlayStateChangeables::scrollSpeed = c.replay ? 3 : 2.5;
    auto p = pause(s);
    ASSERT_TRUE(p);
    // Up from "Resume" wraps to "Exit to menu", the last item.
    tap(PxKey::UP);
    keyDown(PxKey::ENTER);
    tick(frameMs);
    keyUp(PxKey::ENTER);
    EXPECT_TRUE(goesToMainMenu());
    EXPECT_FALSE(PlayState::loadRep);
    EXPECT_EQ(PlayStateChangeables::useDownscroll, c.downscrollAfter);
    EXPECT_FALSE(PlayStateChangeables::botPlay);
    // Leaving a replay puts the running speed at 1, whereas leaving one's own play keeps the 2.5
    // in force.
    EXPECT_EQ(PlayStateChangeables::scrollSpeed, c.replay ? 1 : 2.5);
    // The saved settings are the player's and stay as they were.
    EXPECT_TRUE(SaveSlotData::readBool("downscroll"));
    EXPECT_FALSE(SaveSlotData::readBool("botplay"));
    EXPECT_EQ(SaveSlotData::readFloat("scrollSpeed"), 2.5);
    EXPECT_EQ(SaveSlotData::readFloat("fpsCap"), 300);
    // The cap in force is separate from the saved one: 300 stays in the save while 290 is in
    // effect.
    EXPECT_EQ(Main::getFPSCap(), 290);
    harness->game->_requestedState = s;
  }
}

}  // namespace
}  // namespace game::test
