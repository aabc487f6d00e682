#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "PlayFixture.h"
#include "game/chart/ChartLimits.h"
#include "game/chart/Song.h"
#include "game/play/Note.h"
#include "pxe/PxState.h"
#include "support/LimitChart.h"

namespace game::test {
namespace {

// Where the song end leads while the results and menus are not there.
struct AfterTheSong : pxe::PxState {};

class PlayAtTheLimitsTest : public BotPlayTest {
 protected:
  void SetUp() override {
    BotPlayTest::SetUp();
    PlayState::returnState = [] { return std::make_shared<AfterTheSong>(); };
  }
  void TearDown() override {
    PlayState::returnState = nullptr;
    BotPlayTest::TearDown();
  }
  // The engine's longest frame: the thousands of notes in play move as few
  // times as they can (the sanitizer builds still take minutes over this
  // test, which runs as a test of its own).
  static constexpr int kFrameMs = 100;
};

// A chart at the counts the reader allows (as many notes and hold pieces as
// a chart may hold, as many events, the scroll changes among them) plays by
// bot to its end with every one of the player's notes judged: each frame
// brings into play every note due, however many, and passes every scroll
// change it reaches, once. A chart whose scroll changes share one beat
// changes the speed once, by the last of them.
TEST_F(PlayAtTheLimitsTest, AChartAtTheLimitsPlaysToItsEndWithEveryNoteJudged) {
  SKIP_WITHOUT_GENERATED_TREE();
  struct Case {
    const char* what;
    size_t notes;
    bool atOneBeat;
    size_t pieces;
    double speedFactor;
  };
  const size_t scrolls = chartlimits::kMaxEvents - 1;  // and the tempo event
  const Case cases[] = {
      {"every count at its limit, the scroll changes half a beat apart", chartlimits::kMaxNotes, false,
       chartlimits::kMaxHoldPieces, 2},
      {"the scroll changes at one beat", 200, true, 400, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const LimitChart chart{.notes = c.notes, .scrolls = scrolls, .scrollsAtOneBeat = c.atOneBeat};
    PlayState::SONG = Song::conversionChecks(Song::loadFromJsonRAW(chart.text()));
    ASSERT_TRUE(PlayState::SONG) << "the chart was refused";
    ASSERT_EQ(PlayState::SONG.events().size(), chartlimits::kMaxEvents);
    PlayState::sicks = PlayState::goods = PlayState::bads = PlayState::shits = PlayState::misses = 0;
    auto screen = openHidden(std::make_shared<PlayState>());
    size_t playerNotes = 0, pieces = 0;
    auto count = [&](const std::shared_ptr<Note>& n) {
      pieces += n->isSustainNote;
      playerNotes += n->mustPress && !n->isSustainNote && n->noteType != 2;
    };
    for (const auto& n : screen->unspawnNotes) count(n);
    screen->notes->forEach(count);
    ASSERT_EQ(pieces, c.pieces) << screen->unspawnNotes.size() << " waiting, " << screen->notes->length
                                << " in play, " << slots.loggedLines().size() << " lines: "
                                << (slots.loggedLines().empty() ? "" : slots.loggedLines().back());
    const double speed = PlayStateChangeables::scrollSpeed;

    // The countdown, the chart and a margin of song time.
    const double limitMs = 5000 + 2000 + 15.0 * static_cast<double>(c.notes) + 10000;
    for (double ms = 0; !std::dynamic_pointer_cast<AfterTheSong>(pxe::PxG::state()) && ms < limitMs; ms += kFrameMs)
      tick(kFrameMs);
    ASSERT_TRUE(std::dynamic_pointer_cast<AfterTheSong>(pxe::PxG::state())) << "the song did not end";
    EXPECT_EQ(PlayState::misses, 0);
    EXPECT_EQ(static_cast<size_t>(PlayState::sicks + PlayState::goods + PlayState::bads + PlayState::shits),
              playerNotes);
    EXPECT_EQ(screen->scrollChanges.passed(), scrolls);
    EXPECT_DOUBLE_EQ(PlayStateChangeables::scrollSpeed, speed * c.speedFactor);
    PlayStateChangeables::scrollSpeed = speed;
  }
}

}  // namespace
}  // namespace game::test
