/*
 * Loads each JSON chart one folder deep under gen/assets/data and checks its tempo, sections,
 * version, lanes and stored beats. The fixture points the asset root at the tree under
 * PXE_SOURCE_DIR and skips the test when that tree is absent. Each chart is converted and compared
 * before the next is loaded, since the timings behind the beat check are static.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "ChartFixture.h"
#include "game/chart/Conductor.h"
#include "game/chart/Song.h"
#include "game/shell/Paths.h"
#include "platform/assets/Assets.h"

namespace game::test {
namespace {

namespace fs = std::filesystem;

// The charts of the generated asset tree, read as the game reads them.
class GeneratedChartsTest : public ChartFixture {
 protected:
  void SetUp() override {
    ChartFixture::SetUp();
    const char* source = std::getenv("PXE_SOURCE_DIR");
    if (!source || !fs::is_directory(fs::path(source) / "gen" / "assets" / "data"))
      GTEST_SKIP() << "no generated asset tree (build the assets target)";
    previousRoot_ = kit::Assets::root();
    kit::Assets::setRoot(fs::path(source) / "gen");
    Paths::currentLevel.reset();
    restoreRoot_ = true;
  }
  void TearDown() override {
    // TearDown also runs after a skip, when previousRoot_ was never filled; the flag keeps that
    // empty path from becoming the root.
    if (restoreRoot_) kit::Assets::setRoot(previousRoot_);
    ChartFixture::TearDown();
  }

 private:
  fs::path previousRoot_;
  bool restoreRoot_ = false;
};

TEST_F(GeneratedChartsTest, EveryChartLoadsConvertsAndMapsItsTempo) {
  int charts = 0;
  for (const auto& folder : fs::directory_iterator(kit::Assets::root() / "assets" / "data")) {
    if (!folder.is_directory()) continue;
    for (const auto& file : fs::directory_iterator(folder.path())) {
      if (file.path().extension() != ".json") continue;
      SCOPED_TRACE(file.path().string());
      SongData song = Song::loadFromJson(file.path().stem().string(), folder.path().filename().string());
      // A chart that fails to load ends the whole walk, while a failed EXPECT lets it go on.
      ASSERT_TRUE(song);
      EXPECT_GT(song.bpm(), 0);
      EXPECT_FALSE(song.sections().empty());
      // The generated charts are current: their beat columns match the tempo.
      Song::conversionChecks(song);
      EXPECT_EQ(song.chartVersion(), "BQE1");
      EXPECT_FALSE(TimingStruct::AllTimings.empty());
      for (const SectionData& section : song.sections())
        for (const NoteEntry& note : section.sectionNotes()) {
          EXPECT_GE(note.lane(), 0);
          EXPECT_LT(note.lane(), 8);
          EXPECT_NEAR(note.beat(), TimingStruct::getBeatFromTime(note.strumTime()), 1e-6);
        }
      Conductor::mapBPMChanges(song);
      ++charts;
    }
  }
  // Without this, a tree holding no charts would pass with nothing checked.
  EXPECT_GT(charts, 0);
}

}  // namespace
}  // namespace game::test
