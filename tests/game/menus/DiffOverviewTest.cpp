/*
 * Opens the chart preview over an empty state and checks the notes it builds, where they stand,
 * when it can be quit and what it gives back on closing. The tests share static FreeplayState
 * data, one song whose chart mixes both sides' notes, and go through openOverview(). The preview
 * warms up for ten updates before it spawns notes or obeys the space key, so some tests count
 * ticks.
 */
#include <gtest/gtest.h>

#include "OverlayFixture.h"
#include "game/chart/Song.h"
#include "game/menus/DiffOverview.h"
#include "game/menus/FreeplayState.h"
#include "game/play/Note.h"
#include "pxe/PxCamera.h"
#include "pxe/system/frontEnds/CameraFrontEnd.h"

namespace game::test {
namespace {

using pxe::PxKey;

// At 100 beats a minute a step lasts 150 ms.
constexpr const char* kChart = R"({"song": {"song": "calvorne", "bpm": 100, "speed": 2.456, "needsVoices": false,
  "notes": [
    {"mustHitSection": true, "lengthInSteps": 16, "bpm": 100, "sectionNotes": [
      [1000, 1, 450], [1200, 5, 0], [-50, 3, 100]]},
    {"mustHitSection": false, "lengthInSteps": 16, "bpm": 100, "sectionNotes": [
      [3000, 2, 0], [3100, 6, 0]]}]}})";

class DiffOverviewTest : public OverlayTest {
 protected:
  void SetUp() override {
    OverlayTest::SetUp();
    const SongData chart = Song::loadFromJsonRAW(kChart);
    FreeplayState::songs = {SongMetadata("calvorne", 1, "mirelok")};
    // Three difficulties start from one chart; curDifficulty picks index 1, the entry that the
    // voices test changes.
    FreeplayState::songData["calvorne"] = ChartList{chart, chart, chart};
    FreeplayState::curSelected = 0;
    FreeplayState::curDifficulty = 1;
    FreeplayState::openedPreview = false;
    // Added to the note times: 1000 becomes 1020 and 3100 becomes 3120.
    setSetting("offset", 20);
  }
  // What is reset here is static and would carry over into the next test; the receptors are let go
  // before the base fixture shuts down.
  void TearDown() override {
    FreeplayState::songs.clear();
    FreeplayState::songData.clear();
    FreeplayState::openedPreview = false;
    DiffOverview::playerStrums.reset();
    OverlayTest::TearDown();
  }
  std::shared_ptr<DiffOverview> openOverview() {
    under = std::make_shared<pxe::PxState>();
    harness->game->_requestedState = under;
    tick(frameMs);
    // Taken after the switch to the new state and before the preview opens, so a later difference
    // comes from the preview. The defaults are copied by value, so changes to the list do not
    // reach the copy.
    camerasBefore = pxe::PxG::cameras->list->size();
    defaultsBefore = *pxe::PxG::cameras->defaults;
    auto overview = std::make_shared<DiffOverview>();
    under->openSubState(overview);
    tick(frameMs);
    return overview;
  }
  std::shared_ptr<pxe::PxState> under;
  size_t camerasBefore = 0;
  pxe::PxCameraList defaultsBefore;
};

// A hold of 450 ms makes 450 / 150 = 3 pieces; one of 100 ms makes none. Lanes 0 to 3 are the
// player's when mustHitSection is true and the opponent's when it is false, so lane 5 of the first
// section and lane 2 of the second are left out.
TEST_F(DiffOverviewTest, OnlyThePlayersNotesAreBuiltWithTheirHoldPieces) {
  SKIP_WITHOUT_GENERATED_TREE();
  auto overview = openOverview();
  EXPECT_TRUE(FreeplayState::openedPreview);
  struct Expect {
    double time;
    int lane;
    bool piece;
  };
  // Sorted by time: the early tap pulled to 0 (-50 + 20), its 100 ms hold
  // too short for a piece; the tap at 1020 with three pieces one step
  // apart; lane 6 of the opponent's section as lane 2.
  const Expect expected[] = {{0, 3, false},    {1020, 1, false}, {1170, 1, true},
                             {1320, 1, true},  {1470, 1, true},  {3120, 2, false}};
  ASSERT_EQ(overview->unspawnNotes.size() + overview->notes->length, 6u);
  std::vector<std::shared_ptr<Note>> all;
  for (const auto& n : *overview->notes->members)
    if (n) all.push_back(n);
  all.insert(all.end(), overview->unspawnNotes.begin(), overview->unspawnNotes.end());
  for (size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_DOUBLE_EQ(all[i]->strumTime, expected[i].time);
    EXPECT_EQ(all[i]->noteData, expected[i].lane);
    EXPECT_EQ(all[i]->isSustainNote, expected[i].piece);
    EXPECT_TRUE(all[i]->mustPress);
  }
  EXPECT_EQ(pxe::PxG::cameras->list->size(), camerasBefore + 2);
}

TEST_F(DiffOverviewTest, NotesStandBelowTheirReceptorsByTheirTimeAndTheChartSpeed) {
  SKIP_WITHOUT_GENERATED_TREE();
  auto overview = openOverview();
  // Without voices the position stays at 0; after the ten warm-up updates
  // one note spawns per update.
  for (int i = 0; i < 14; ++i) tick(frameMs);
  EXPECT_EQ(Conductor::songPosition, 0);
  std::shared_ptr<Note> tap;
  for (const auto& n : *overview->notes->members)
    if (n && n->strumTime == 1020) tap = n;
  ASSERT_TRUE(tap);
  const auto& receptor = (*DiffOverview::playerStrums->members)[1];
  // The chart's speed of 2.456 is rounded to 2.46: 1020 * 0.45 * 2.46 = 1129.14 pixels, while the
  // unrounded speed would give 1127.304.
  EXPECT_NEAR(tap->y(), receptor->y() + 1020 * 0.45 * 2.46, 1e-6);
  EXPECT_DOUBLE_EQ(tap->x(), receptor->x());
}

TEST_F(DiffOverviewTest, SpaceQuitsOnlyAfterTheWarmUp) {
  SKIP_WITHOUT_GENERATED_TREE();
  auto overview = openOverview();
  // The key stays down through the loop: nine ticks leave the preview running and the tenth quits
  // it.
  keyDown(PxKey::SPACE);
  for (int i = 0; i < 9; ++i) {
    tick(frameMs);
    EXPECT_FALSE(overview->stopDoingShit) << i;
  }
  tick(frameMs);
  keyUp(PxKey::SPACE);
  EXPECT_TRUE(overview->stopDoingShit);
  EXPECT_FALSE(FreeplayState::openedPreview);
  EXPECT_EQ(under->subState, overview) << "it stays open, faded out";
}

TEST_F(DiffOverviewTest, ClosingGivesBackItsCamerasAndStopsItsVoices) {
  SKIP_WITHOUT_GENERATED_TREE();
  FreeplayState::songData["calvorne"][1].set("needsVoices", true);
  auto overview = openOverview();
  ASSERT_TRUE(overview->vocals->playing());
  for (int round = 0; round < 3; ++round) {
    auto next = std::make_shared<DiffOverview>();
    under->closeSubState();
    under->openSubState(next);
    tick(frameMs);
    EXPECT_FALSE(overview->vocals->playing()) << "one voice track at a time";
    EXPECT_TRUE(next->vocals->playing());
    // Cameras left behind would add up: 4 more than before after the first round, then 6, then 8.
    EXPECT_EQ(pxe::PxG::cameras->list->size(), camerasBefore + 2) << round;
    overview = next;
  }
  under->closeSubState();
  tick(frameMs);
  EXPECT_EQ(pxe::PxG::cameras->list->size(), camerasBefore);
  EXPECT_EQ(*pxe::PxG::cameras->defaults, defaultsBefore);
}

}  // namespace
}  // namespace game::test
