/*
 * Checks what the hit graph draws by reading back the rectangles in its command list, with their
 * fill colours. The fixture puts a fresh replay with ten safe frames into PlayState::rep, which
 * the graph takes its range and its key presses from. Tests set the replay, the settings and the
 * music first, then build a graph, add history and call update(). The order of drawing matters
 * throughout: eight band lines come first, then the key presses if they are shown, then the
 * history dots.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <variant>

#include "PlayFixture.h"
#include "game/chart/Replay.h"
#include "game/play/HitGraph.h"
#include "platform/audio/Sound.h"
#include "platform/display/Bitmap.h"
#include "platform/display/Shape.h"
#include "platform/gfx/BitmapData.h"
#include "platform/gfx/Graphics.h"
#include "platform/text/TextField.h"
#include "pxe/system/PxSound.h"
#include "pxe/system/frontEnds/SoundFrontEnd.h"

namespace game::test {
namespace {

// A rectangle of the graph with the fill colour it was drawn in.
struct Drawn {
  double x, y, w, h;
  uint32_t color;
};

// Walks the commands in order and gives each rectangle the last solid colour set before it. A fill
// of another kind leaves the earlier colour standing, and a rectangle before any fill gets 0.
std::vector<Drawn> rectangles(kit::Graphics& g) {
  std::vector<Drawn> out;
  uint32_t fill = 0;
  for (const auto& command : g.commands()) {
    if (auto* set = std::get_if<kit::gfx::SetFill>(&command)) {
      if (auto* solid = std::get_if<kit::gfx::SolidFill>(&set->fill)) fill = solid->color;
    } else if (auto* r = std::get_if<kit::gfx::RectShape>(&command)) {
      out.push_back({r->rect.x, r->rect.y, r->rect.width, r->rect.height, fill});
    }
  }
  return out;
}

class HitGraphTest : public PlayTest {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    PlayState::rep = std::make_shared<Replay>("na");
    // Ten frames at 60 a second are 166.67 ms, cut to the 166 ms that the tests count with.
    PlayState::rep->replay.sf = 10;
  }
  // Music of exactly one second.
  void oneSecondOfMusic() {
    auto music = std::make_shared<pxe::PxSound>();
    // 1000 samples on one channel at 1000 a second make the one second.
    music->loadEmbedded(kit::Sound::fromPcm(std::vector<int16_t>(1000), 1, 1000));
    pxe::PxG::sound->music = music;
    ASSERT_NEAR(music->length(), 1000, 1);
  }
};

TEST_F(HitGraphTest, SpansTheSafeZoneAroundTheJudgementBands) {
  HitGraph graph(780, 45, 495, 240);
  EXPECT_EQ(graph.x, 780);
  EXPECT_EQ(graph.y, 45);
  // The range is the safe window plus 95: 166 + 95 = 261, and 333 + 95 = 428 for the wide graph
  // below.
  EXPECT_EQ(graph.maxValue, 261);
  EXPECT_EQ(graph.minValue, -261);
  EXPECT_EQ(graph.ts, 1);
  ASSERT_EQ(graph.numChildren(), 3);
  auto early = std::dynamic_pointer_cast<kit::TextField>(graph.getChildAt(0));
  auto late = std::dynamic_pointer_cast<kit::TextField>(graph.getChildAt(1));
  ASSERT_TRUE(early && late);
  EXPECT_EQ(early->text(), "Early (-166ms)");
  EXPECT_EQ(late->text(), "Late (166ms)");
  EXPECT_EQ(late->y, 220);
  EXPECT_EQ(graph.getChildAt(2), graph._axis);
  EXPECT_EQ(graph._axis->x, 10);
  ASSERT_TRUE(graph.bitmap && graph.bitmap->bitmapData);
  EXPECT_EQ(graph.bitmap->bitmapData->width(), 495);

  // Twenty safe frames: a window of 333 ms.
  PlayState::rep->replay.sf = 20;
  HitGraph wide(0, 0, 100, 100);
  EXPECT_EQ(wide.maxValue, 428);
  EXPECT_EQ(std::dynamic_pointer_cast<kit::TextField>(wide.getChildAt(0))->text(), "Early (-333ms)");
}

TEST_F(HitGraphTest, OffsetsMapFromTopToBottom) {
  HitGraph graph(0, 0, 495, 240);
  const double h = 240;
  EXPECT_DOUBLE_EQ(graph.valueY(261), -1);
  EXPECT_DOUBLE_EQ(graph.valueY(-261), h - 1);
  // valueY turns the range upside down: 45 lies 45 + 261 = 306 above the lowest of 522 values, so
  // y is 240 - 240 * 306 / 522 - 1, about 98.3. Late hits are therefore near the top and early
  // ones near the bottom.
  EXPECT_DOUBLE_EQ(graph.valueY(45), h - h * 306 / 522 - 1);
  EXPECT_DOUBLE_EQ(graph.valueY(-45), h - h * 216 / 522 - 1);
}

// No music to measure the song by: the bands, and nothing else.
TEST_F(HitGraphTest, WithoutMusicOnlyTheBandsAreDrawn) {
  // Presses are switched on, and both a press and a history entry are added, so the count of eight
  // shows that the lack of music alone holds them back.
  setSetting("inputShow", true);
  HitGraph graph(0, 0, 495, 240);
  PlayState::rep->replay.ana.anaArray.push_back(Ana(500, {}, true, "sick", 1));
  graph.addToHistory(10, "sick", 500);
  graph.update();
  auto drawn = rectangles(graph.graphics());
  ASSERT_EQ(drawn.size(), 8u);
  const uint32_t colors[] = {0x00FF00, 0xFF0000, 0x8B0000, 0x580000, 0x00FF00, 0xFF0000, 0x8B0000, 0x580000};
  // The four late bands are drawn before the four early ones, each set from the innermost out to
  // the safe window of 166 ms.
  const double ms[] = {45, 90, 135, 166, -45, -90, -135, -166};
  for (size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(drawn[i].color, colors[i]) << i;
    EXPECT_DOUBLE_EQ(drawn[i].y, graph.valueY(ms[i])) << i;
    EXPECT_EQ(drawn[i].x, 11);
    EXPECT_EQ(drawn[i].w, 495);
    EXPECT_EQ(drawn[i].h, 1);
  }
}

TEST_F(HitGraphTest, HistoryDotsSitAtTheirTimeAndOffset) {
  oneSecondOfMusic();
  HitGraph graph(0, 0, 495, 240);
  struct Entry {
    double diff;
    const char* judge;
    double time;
    uint32_t color;
  };
  const Entry entries[] = {{0, "sick", 0, 0x00FFFF},      {60, "good", 250, 0x00FF00}, {-100, "bad", 500, 0xFF0000},
                           {150, "shit", 750, 0x8B0000},  {-166, "miss", 100, 0x580000},
                           {261, "other", 900, 0xFFFFFF}};
  for (const auto& e : entries) graph.addToHistory(e.diff, e.judge, e.time);
  graph.update();
  auto drawn = rectangles(graph.graphics());
  // An assertion rather than an expectation, since the loop below indexes past the eight bands up
  // to this size.
  ASSERT_EQ(drawn.size(), 8u + std::size(entries));
  for (size_t i = 0; i < std::size(entries); ++i) {
    SCOPED_TRACE(entries[i].judge);
    const auto& dot = drawn[8 + i];
    EXPECT_EQ(dot.color, entries[i].color);
    EXPECT_DOUBLE_EQ(dot.y, graph.valueY(entries[i].diff));
    EXPECT_EQ(dot.w, 4);
    EXPECT_EQ(dot.h, 4);
  }
  // x follows the song time over the graph's shown width.
  EXPECT_EQ(drawn[8].x, 0);
  // Entries 1 and 2 lie at 250 and 500 ms, so the second x must be twice the first.
  EXPECT_NEAR(drawn[10].x / drawn[9].x, 2, 1e-9);
  EXPECT_GT(graph.fitX(500), 495 / 2.0);
}

TEST_F(HitGraphTest, KeyPressesAppearOnlyWhenAsked) {
  oneSecondOfMusic();
  auto& presses = PlayState::rep->replay.ana.anaArray;
  presses.push_back(Ana(500, {500, 1, 0}, true, "sick", 1));
  presses.push_back(Ana(250, {}, false, "miss", 3));
  // A time before 0 leaves this press out of the drawing, so only the other two can be counted
  // below.
  presses.push_back(Ana(-20, {}, false, "miss", 0));

  HitGraph hidden(0, 0, 495, 240);
  hidden.update();
  EXPECT_EQ(rectangles(hidden.graphics()).size(), 8u);

  setSetting("inputShow", true);
  HitGraph shown(0, 0, 495, 240);
  shown.update();
  auto drawn = rectangles(shown.graphics());
  // The press before the song's start sets its fill and draws nothing.
  ASSERT_EQ(drawn.size(), 10u);
  EXPECT_EQ(drawn[8].color, 0xFFFF00u);
  // A press has no offset to show, so its height comes from its key: 25 for each, giving 25 for
  // key 1 and 75 for key 3.
  EXPECT_DOUBLE_EQ(drawn[8].y, shown.valueY(25));
  EXPECT_EQ(drawn[8].w, 2);
  EXPECT_EQ(drawn[9].color, 0xC2B280u);
  EXPECT_DOUBLE_EQ(drawn[9].y, shown.valueY(75));
}

// A record made in code is not read through the replay reader's ranges:
// the graph holds its own arithmetic in range whatever the record holds.
TEST_F(HitGraphTest, NoValueOfARecordInvertsTheGraphOrOverflows) {
  oneSecondOfMusic();
  setSetting("inputShow", true);
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  struct Row {
    int32_t sf;
    double maxValue;  // the safe frames held to 1-20: 16 ms to 333 ms
  };
  // Counts below 1 are held to one frame, 1000 / 60 cut to 16 ms, and counts above 20 to twenty
  // frames, 333 ms. The lowest int32_t is written as a subtraction because its digits alone do not
  // fit an int.
  for (const Row row : {Row{1, 16 + 95}, Row{0, 16 + 95}, Row{-2147483647 - 1, 16 + 95}, Row{20, 333 + 95},
                        Row{21, 333 + 95}, Row{2147483647, 333 + 95}}) {
    SCOPED_TRACE(row.sf);
    PlayState::rep->replay.sf = row.sf;
    auto& presses = PlayState::rep->replay.ana.anaArray;
    // Assigned rather than appended, so that each row starts with these five presses and not those
    // of the row before.
    presses = {Ana(500, {}, true, "sick", 2000000000), Ana(500, {}, true, "sick", -2147483647 - 1),
               Ana(nan, {}, true, "sick", 1), Ana(inf, {}, true, "sick", 1), Ana(1e308, {}, true, "sick", 1)};
    HitGraph graph(0, 0, 495, 240);
    EXPECT_EQ(graph.maxValue, row.maxValue);
    EXPECT_EQ(graph.minValue, -row.maxValue);
    // Each bad value is tried once as an offset and once as a time, six entries in all, and none
    // of them may place a dot.
    for (double bad : {nan, inf, -inf}) {
      graph.addToHistory(bad, "sick", 500);
      graph.addToHistory(0, "sick", bad);
    }
    graph.addToHistory(0, "sick", 1e308);
    graph.update();
    // Two presses of huge keys and one of 1e308 ms; of the history only
    // the one at 1e308 ms: what is no number places no dot.
    auto drawn = rectangles(graph.graphics());
    ASSERT_EQ(drawn.size(), 8u + 3 + 1);
    for (const auto& d : drawn) {
      EXPECT_TRUE(std::isfinite(d.x));
      EXPECT_TRUE(std::isfinite(d.y));
    }
  }
}

// A replay at every count the reader takes: each entry and press is a dot,
// all placed across the same width.
TEST_F(HitGraphTest, EveryEntryOfAReplayAtTheCountsIsDrawn) {
  oneSecondOfMusic();
  setSetting("inputShow", true);
  auto& presses = PlayState::rep->replay.ana.anaArray;
  presses.assign(replaylimits::kMaxPresses, Ana(999, {}, true, "sick", 3));
  HitGraph graph(0, 0, 495, 240);
  // The one entry at time 0 sits at the left edge, so the comparison of x at the end starts with
  // the entry after it.
  graph.addToHistory(0, "sick", 0);
  for (size_t i = 1; i < replaylimits::kMaxJudged; ++i) graph.addToHistory(10, "sick", 1000);
  graph.update();
  auto drawn = rectangles(graph.graphics());
  ASSERT_EQ(drawn.size(), 8u + replaylimits::kMaxPresses + replaylimits::kMaxJudged);
  // The first and last press share a time, so an equal x shows that the scale did not drift while
  // the dots were placed.
  EXPECT_EQ(drawn[8].x, drawn[8 + replaylimits::kMaxPresses - 1].x);
  EXPECT_EQ(drawn[8 + replaylimits::kMaxPresses + 1].x, drawn.back().x);
}

}  // namespace
}  // namespace game::test
