#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "PlayFixture.h"
#include "game/chart/Song.h"
#include "game/menus/PauseSubState.h"
#include "platform/display/Stage.h"
#include "platform/input/InputEvent.h"
#include "pxe/graphics/tile/PxDrawBaseItem.h"
#include "pxe/input/keyboard/PxKey.h"
#include "support/LiveHeap.h"

namespace game::test {
namespace {

// The play screen as the menus open it, restarted from its pause menu
// again and again, keys pressed through the platform stage.
class PlayRestartTest : public BotPlayTest {
 protected:
  void press(int keyCode) {
    for (const char* type : {kit::KeyboardEvent::KEY_DOWN, kit::KeyboardEvent::KEY_UP}) {
      kit::KeyboardEvent e(type);
      e.keyCode = keyCode;
      harness->stage->dispatchEvent(e);
      tick(16);
    }
  }

  // Frames until the condition holds; false after a minute of game time.
  template <class Condition>
  bool until(Condition condition) {
    for (int ms = 0; ms < 60000 && !condition(); ms += 16) tick(16);
    return condition();
  }

  // From the playing song through its pause menu ("Restart Song", the
  // second line) into the new play screen, past its countdown.
  std::shared_ptr<PlayState> restart(const std::shared_ptr<PlayState>& screen) {
    std::shared_ptr<PlayState> next;
    holdOffOtherPauseScreen();
    press(pxe::PxKey::ENTER);
    auto pause = std::dynamic_pointer_cast<PauseSubState>(screen->subState);
    if (!pause) {
      ADD_FAILURE() << "the pause menu did not open";
      return nullptr;
    }
    press(pxe::PxKey::DOWN);
    press(pxe::PxKey::ENTER);
    const bool opened = until([&] {
      next = std::dynamic_pointer_cast<PlayState>(pxe::PxG::state());
      return next && next != screen && next->songStarted;
    });
    if (!opened) ADD_FAILURE() << "the restarted song did not start";
    return opened ? next : nullptr;
  }
};

TEST_F(PlayRestartTest, RestartingFromThePauseMenuHoldsNoMoreHeapEachTime) {
  SKIP_WITHOUT_GENERATED_TREE();
  PlayState::SONG = Song::loadFromJson("gastrel-hard", "gastrel");
  ASSERT_TRUE(PlayState::SONG);
  pxe::PxG::switchState(std::make_shared<PlayState>());
  std::shared_ptr<PlayState> screen;
  ASSERT_TRUE(until([&] {
    screen = std::dynamic_pointer_cast<PlayState>(pxe::PxG::state());
    return screen && screen->songStarted;
  }));

  // The first restarts fill what is made once or grows to a bound
  // (pictures, sounds, caches, pools, batches); from then on a restart gives
  // back all it took. A sound left behind in the sound list by each restart
  // is some 400 bytes.
  // The draw batches' room is read apart: it follows what the last frames
  // drew and where each batch stands in its round of uses, and the batches
  // are the whole program's, left as the tests before this one filled them
  // (their bound is held where they are tested).
  const auto held = [] { return heapCount::liveBytes() - static_cast<long>(pxe::PxDrawBaseItem::roomBytes()); };
  constexpr int kWarmUp = 7;
  constexpr int kCounted = 8;
  long before = 0;
  for (int i = 0; i < kWarmUp + kCounted; ++i) {
    if (i == kWarmUp) before = held();
    screen = restart(screen);
    ASSERT_TRUE(screen) << "restart " << i + 1;
  }
  const long perRestart = (held() - before) / kCounted;
  EXPECT_LT(perRestart, 256) << "bytes of heap held by each restart";
}

}  // namespace
}  // namespace game::test
