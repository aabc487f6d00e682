/*
 * Checks a pause screen with two buttons, where left or right flips which one is lit and accept
 * either requests a new song or leaves for the main menu. The tests get a running screen from
 * open, send keys around single ticks, and read the outcome from replaySelect, the buttons' frame
 * names or the requested state.
 */
#include <gtest/gtest.h>

#include "OverlayFixture.h"
#include "game/menus/GitarooPause.h"
#include "pxe/animation/PxAnimation.h"
#include "pxe/animation/PxAnimationController.h"
#include "pxe/graphics/frames/PxFrame.h"

namespace game::test {
namespace {

using pxe::PxKey;

class GitarooPauseTest : public OverlayTest {
 protected:
  std::shared_ptr<GitarooPause> open() {
    auto screen = std::make_shared<GitarooPause>();
    harness->game->_requestedState = screen;
    tick(frameMs);
    return screen;
  }
  // A button without a frame or a frame name gives an empty string, which fails the prefix checks
  // instead of dereferencing null.
  static std::string shown(const pxe::PxSprite& button) { return button.frame() && button.frame()->name ? *button.frame()->name : ""; }
};

TEST_F(GitarooPauseTest, LeftOrRightTogglesTheLitButton) {
  SKIP_WITHOUT_GENERATED_TREE();
  pxe::PxG::sound->playMusic(Paths::music("breakfast"));
  auto screen = open();
  EXPECT_FALSE(pxe::PxG::sound->music->playing()) << "the music stops on entry";
  EXPECT_TRUE(screen->replaySelect);
  // Searching backwards from position 0 can match only at the start, so this tests a prefix and
  // ignores the rest of the frame name.
  EXPECT_EQ(shown(*screen->replayButton).rfind("yellowreplay", 0), 0u) << shown(*screen->replayButton);
  EXPECT_EQ(shown(*screen->cancelButton).rfind("bluecancel", 0), 0u) << shown(*screen->cancelButton);

  struct Step {
    std::vector<int> keys;
    bool replaySelected;
  };
  // The selection carries over from step to step: true, false, true, then false. Both keys in one
  // frame must toggle once; two toggles would leave it true.
  const Step steps[] = {{{PxKey::RIGHT}, false}, {{PxKey::LEFT}, true}, {{PxKey::LEFT, PxKey::RIGHT}, false}};
  for (const Step& step : steps) {
    for (int k : step.keys) keyDown(k);
    tick(frameMs);
    for (int k : step.keys) keyUp(k);
    tick(frameMs);
    EXPECT_EQ(screen->replaySelect, step.replaySelected);
    EXPECT_EQ(shown(*screen->replayButton).rfind(step.replaySelected ? "yellowreplay" : "bluereplay", 0), 0u);
    EXPECT_EQ(shown(*screen->cancelButton).rfind(step.replaySelected ? "bluecancel" : "cancelyellow", 0), 0u);
  }
}

TEST_F(GitarooPauseTest, AcceptReplaysOrCancelsToTheMenu) {
  SKIP_WITHOUT_GENERATED_TREE();
  for (bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "cancel" : "replay");
    auto screen = open();
    if (cancel) {
      keyDown(PxKey::RIGHT);
      tick(frameMs);
      keyUp(PxKey::RIGHT);
    }
    keyDown(PxKey::ENTER);
    tick(frameMs);
    keyUp(PxKey::ENTER);
    if (cancel) {
      EXPECT_TRUE(goesToMainMenu());
    } else {
      EXPECT_TRUE(std::dynamic_pointer_cast<PlayState>(requested()));
    }
    // Replaces the requested song or menu with an empty state, so the next round opens its screen
    // from there.
    harness->game->_requestedState = std::make_shared<pxe::PxState>();
    tick(frameMs);
  }
}

}  // namespace
}  // namespace game::test
