#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PlayFixture.h"
#include "game/chart/Song.h"
#include "platform/core/HeldBytes.h"
#include "pxe/graphics/PxGraphic.h"
#include "pxe/system/frontEnds/BitmapFrontEnd.h"

namespace game::test {
namespace {

class PlayLeaveTest : public BotPlayTest {
 protected:
  // Frames until the condition holds; false after a minute of game time.
  template <class Condition>
  bool until(Condition condition) {
    for (int ms = 0; ms < 60000 && !condition(); ms += 16) tick(16);
    return condition();
  }

  // The cached pictures a screen may give back (not those kept for the run).
  static std::vector<std::string> releasable() {
    std::vector<std::string> keys;
    for (const std::string& key : pxe::PxG::bitmap->keys())
      if (auto graphic = pxe::PxG::bitmap->get(key); graphic && !graphic->persist) keys.push_back(key);
    return keys;
  }
};

// A song left for another screen gives back every picture it loaded: the
// hidden week's song (its own stage and opponent, reached from the title)
// as much as a song of the free-play list.
TEST_F(PlayLeaveTest, LeavingASongGivesBackItsPictures) {
  SKIP_WITHOUT_GENERATED_TREE();
  struct Case {
    const char* chart;
    const char* folder;
    int difficulty;
  };
  for (const Case c : {Case{"yorvane-hell", "yorvane", 3}, Case{"gastrel-hard", "gastrel", 2}}) {
    SCOPED_TRACE(c.chart);
    const std::vector<std::string> keysBefore = releasable();
    const int64_t pixelsBefore = kit::HeldBytes::get(kit::Held::Pixels);
    PlayState::SONG = Song::loadFromJson(c.chart, c.folder);
    ASSERT_TRUE(PlayState::SONG);
    PlayState::storyDifficulty = c.difficulty;
    pxe::PxG::switchState(std::make_shared<PlayState>());
    ASSERT_TRUE(until([] {
      auto screen = std::dynamic_pointer_cast<PlayState>(pxe::PxG::state());
      return screen && screen->songStarted;
    }));
    EXPECT_GT(kit::HeldBytes::get(kit::Held::Pixels), pixelsBefore) << "the song's pictures are in memory";

    pxe::PxG::switchState(std::make_shared<pxe::PxState>());
    ASSERT_TRUE(until([] { return std::dynamic_pointer_cast<PlayState>(pxe::PxG::state()) == nullptr; }));
    tick(16);
    EXPECT_EQ(releasable(), keysBefore);
    EXPECT_LE(kit::HeldBytes::get(kit::Held::Pixels), pixelsBefore);
  }
}

}  // namespace
}  // namespace game::test
