#include <gtest/gtest.h>

#include <filesystem>

#include "ChartFixture.h"
#include "game/chart/Highscore.h"
#include "platform/storage/SharedObject.h"

namespace game::test {
namespace {

class HighscoreTest : public ChartFixture {
 protected:
  void SetUp() override {
    ChartFixture::SetUp();
    Highscore::songScores.clear();
    Highscore::songCombos.clear();
  }
  void TearDown() override {
    Highscore::songScores.clear();
    Highscore::songCombos.clear();
    ChartFixture::TearDown();
  }
  // What a new run finds on disk.
  void restart() {
    kit::SharedObject::closeAll();
    pxe::PxG::save = std::make_shared<pxe::PxSave>();
    ASSERT_TRUE(pxe::PxG::save->bind("plovik", "zelvorin99"));
    Highscore::songScores.clear();
    Highscore::songCombos.clear();
    Highscore::load();
  }
};

TEST_F(HighscoreTest, SongKeysCarryTheDifficultySuffix) {
  struct Case {
    int32_t diff;
    const char* key;
  };
  for (const Case& c : {Case{0, "Calvorne-easy"}, Case{1, "Calvorne"}, Case{2, "Calvorne-hard"},
                        Case{3, "Calvorne-hell"}, Case{4, "Calvorne"}, Case{-1, "Calvorne"}})
    EXPECT_EQ(Highscore::formatSong("Calvorne", c.diff), c.key);
}

TEST_F(HighscoreTest, OnlyAHigherScoreReplacesTheBest) {
  Highscore::saveScore("Calvorne", 500, 2);
  Highscore::saveScore("Calvorne", 400, 2);
  EXPECT_EQ(Highscore::getScore("Calvorne", 2), 500);
  Highscore::saveScore("Calvorne", 500, 2);
  Highscore::saveScore("Calvorne", 900, 2);
  EXPECT_EQ(Highscore::getScore("Calvorne", 2), 900);
  EXPECT_EQ(Highscore::getScore("Calvorne", 1), 0);
  Highscore::saveScore("Calvorne", -10, 0);  // a first score is always kept
  EXPECT_EQ(Highscore::songScores.at("Calvorne-easy"), -10);

  restart();
  EXPECT_EQ(Highscore::songScores.at("Calvorne-hard"), 900);
  EXPECT_EQ(Highscore::songScores.at("Calvorne-easy"), -10);
}

TEST_F(HighscoreTest, ComboWordsKeepTheBetterRank) {
  struct Case {
    const char* stored;  // nullptr: no entry yet
    const char* rank;
    const char* kept;
  };
  const Case cases[] = {
      {"FC", "(GFC) AA", "GFC"},        {"GFC", "(FC) AAA", "GFC"},     {"", "(Clear) D", ""},
      {nullptr, "(Clear) D", "Clear"},  {nullptr, "N/A", "N/A"},        {"SDCB", "(MFC) AAAAA", "MFC"},
      {"MFC", "(MFC) A", "MFC"},        {"Clear", "(SDCB) B", "SDCB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rank);
    Highscore::songCombos.clear();
    if (c.stored) Highscore::setCombo("Tovel", c.stored);
    Highscore::saveCombo("Tovel", c.rank, 1);
    EXPECT_EQ(Highscore::songCombos.at("Tovel"), c.kept);
  }
  restart();
  EXPECT_EQ(Highscore::getCombo("Tovel", 1), "SDCB");
}

TEST_F(HighscoreTest, ComboRanks) {
  for (auto [word, rank] : {std::pair{"MFC", 4}, {"GFC", 3}, {"FC", 2}, {"SDCB", 1}, {"Clear", 0}, {"", 0}, {"N/A", 0}})
    EXPECT_EQ(Highscore::getComboInt(word), rank) << word;
}

TEST_F(HighscoreTest, WeekTotalsShareTheScoreMap) {
  Highscore::saveWeekScore(2, 1200, 2);
  Highscore::saveWeekScore(2, 1100, 2);
  EXPECT_EQ(Highscore::songScores.at("week2-hard"), 1200);
  EXPECT_EQ(Highscore::getWeekScore(2, 2), 1200);
  EXPECT_EQ(Highscore::getWeekScore(5, 0), 0);
  EXPECT_TRUE(Highscore::songScores.count("week5-easy"));
}

TEST_F(HighscoreTest, GettersStoreMissingKeys) {
  EXPECT_EQ(Highscore::getScore("Ravev", 0), 0);
  EXPECT_EQ(Highscore::getCombo("Ravev", 0), "");
  restart();
  EXPECT_EQ(Highscore::songScores.count("Ravev-easy"), 1u);
  EXPECT_EQ(Highscore::songCombos.count("Ravev-easy"), 1u);
}

TEST_F(HighscoreTest, NothingIsSavedInBotPlay) {
  save().set("botplay", true);
  Highscore::saveScore("Zaviza", 100, 1);
  Highscore::saveCombo("Zaviza", "(MFC) AAAAA", 1);
  Highscore::saveWeekScore(4, 100, 1);
  EXPECT_TRUE(Highscore::songScores.empty());
  EXPECT_TRUE(Highscore::songCombos.empty());
  EXPECT_TRUE(save().get("songScores").isNull());
}

TEST_F(HighscoreTest, LoadKeepsTheMapsWhenTheSlotHasNone) {
  Highscore::songScores["x"] = 5;
  Highscore::load();
  EXPECT_EQ(Highscore::songScores.at("x"), 5);
  save().set("songScores", kit::ValueMap{{"a", 7}, {"b", 2.9}});
  save().set("songCombos", kit::ValueMap{{"a", "FC"}, {"b", 3}});
  Highscore::load();
  EXPECT_EQ(Highscore::songScores, (std::map<std::string, int32_t>{{"a", 7}, {"b", 2}}));
  EXPECT_EQ(Highscore::songCombos, (std::map<std::string, std::string>{{"a", "FC"}, {"b", ""}}));
}

// The maps are bounded in count and in key length, each bound at its edge
// and one past it; a map past a bound is cut down in the slot as well.
TEST_F(HighscoreTest, LoadKeepsTheMapsWithinTheirBounds) {
  struct Case {
    size_t entries;
    size_t keyBytes;
    size_t kept;
  };
  const size_t most = Highscore::MAX_ENTRIES, longest = Highscore::MAX_KEY_BYTES;
  for (const Case& c : {Case{most, 8, most}, Case{most + 1, 8, most}, Case{1, longest, 1}, Case{1, longest + 1, 0}}) {
    SCOPED_TRACE(std::to_string(c.entries) + " entries, keys of " + std::to_string(c.keyBytes) + " bytes");
    kit::ValueMap scores, combos;
    for (size_t i = 0; i < c.entries; ++i) {
      std::string key = std::to_string(100000 + i);
      key.resize(c.keyBytes, 'k');
      scores[key] = static_cast<int32_t>(i);
      combos[key] = "FC";
    }
    save().set("songScores", scores);
    save().set("songCombos", combos);
    const size_t before = logged().size();
    Highscore::load();
    EXPECT_EQ(Highscore::songScores.size(), c.kept);
    EXPECT_EQ(Highscore::songCombos.size(), c.kept);
    EXPECT_EQ(save().get("songScores").asMap()->size(), c.kept);
    EXPECT_EQ(save().get("songCombos").asMap()->size(), c.kept);
    EXPECT_EQ(logged().size() - before, c.kept == c.entries ? 0u : 2u);
    if (c.kept) {
      EXPECT_EQ(Highscore::songScores.begin()->first, scores.begin()->first);
    }
  }
}

// A full map: a look-up's empty entry takes no room (said once), a player's
// new result takes the place of the entry worth least (one line each), and a
// better result for a key it holds needs no room. Scores and combos alike.
TEST_F(HighscoreTest, AFullMapKeepsThePlayersNewResultOverTheEntryWorthLeast) {
  kit::ValueMap scores, combos;
  for (size_t i = 0; i < Highscore::MAX_ENTRIES - 1; ++i) {
    scores["song" + std::to_string(i)] = 1000;
    combos["song" + std::to_string(i)] = "FC";
  }
  // The entries worth least: a score looked up and never played, a combo
  // of no rank; the ties after them in name order.
  scores["song77"] = 0;
  combos["song78"] = "";
  save().set("songScores", scores);
  save().set("songCombos", combos);
  Highscore::load();
  Highscore::saveScore("Last", 10, 1);  // the last free place
  Highscore::saveCombo("Last", "(SDCB) A", 1);
  EXPECT_EQ(Highscore::songScores.size(), Highscore::MAX_ENTRIES);
  EXPECT_EQ(Highscore::songCombos.size(), Highscore::MAX_ENTRIES);

  size_t before = logged().size();
  EXPECT_EQ(Highscore::getScore("LookedUp", 1), 0);
  EXPECT_EQ(Highscore::getCombo("LookedUp", 1), "");
  EXPECT_EQ(Highscore::getScore("LookedUpAgain", 1), 0);
  EXPECT_FALSE(Highscore::songScores.count("LookedUp"));
  EXPECT_EQ(logged().size() - before, 2u) << "one line for each map, once";

  struct Step {
    const char* song;
    int32_t score;
    const char* rank;
    const char* scoreGives;  // the key whose score gives way
    const char* comboGives;
  };
  const Step steps[] = {
      {"OnePast", 10, "(FC) A", "song77", "song78"},
      // Then the lowest left: "Last" (10 and SDCB), before the ties of 1000.
      {"TwoPast", 5, "(MFC) A", "Last", "Last"},
      // A result lower than every entry still takes a place.
      {"ThreePast", -20, "(GFC) A", "TwoPast", "OnePast"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.song);
    before = logged().size();
    Highscore::saveScore(step.song, step.score, 1);
    Highscore::saveCombo(step.song, step.rank, 1);
    EXPECT_EQ(Highscore::songScores.at(step.song), step.score);
    EXPECT_FALSE(Highscore::songScores.count(step.scoreGives));
    EXPECT_FALSE(Highscore::songCombos.count(step.comboGives));
    EXPECT_EQ(Highscore::songScores.size(), Highscore::MAX_ENTRIES);
    EXPECT_EQ(Highscore::songCombos.size(), Highscore::MAX_ENTRIES);
    EXPECT_EQ(save().get("songScores").asMap()->size(), Highscore::MAX_ENTRIES);
    EXPECT_EQ(save().get("songCombos").asMap()->size(), Highscore::MAX_ENTRIES);
    ASSERT_EQ(logged().size() - before, 2u);
    EXPECT_NE(logged()[before].find("\"" + std::string(step.song) + "\" takes the place of \"" + step.scoreGives),
              std::string::npos)
        << logged()[before];
  }
  before = logged().size();
  Highscore::saveScore("song7", 1099, 1);
  EXPECT_EQ(Highscore::getScore("song7", 1), 1099);
  EXPECT_EQ(logged().size(), before) << "a key the map holds needs no room";
  restart();
  EXPECT_EQ(Highscore::songScores.at("song7"), 1099);
  EXPECT_EQ(Highscore::songScores.at("ThreePast"), -20);
  EXPECT_EQ(Highscore::songCombos.at("ThreePast"), "GFC");
  EXPECT_FALSE(Highscore::songScores.count("TwoPast"));
  EXPECT_FALSE(Highscore::songScores.count("song77"));
  EXPECT_EQ(Highscore::songScores.size(), Highscore::MAX_ENTRIES);
}

// A new best changes its own entry of the slot's map: the others stay as
// they were stored, even in a form the game would not write itself.
TEST_F(HighscoreTest, SavingOneScoreLeavesTheOtherEntriesAlone) {
  save().set("songScores", kit::ValueMap{{"a", 2.9}, {"b", "odd"}, {"c", 5}});
  save().set("songCombos", kit::ValueMap{{"a", 3}});
  Highscore::load();
  Highscore::saveScore("c", 6, 1);
  Highscore::saveCombo("d", "(FC) A", 1);
  EXPECT_TRUE(save().get("songScores").deepEquals(kit::ValueMap{{"a", 2.9}, {"b", "odd"}, {"c", 6}}))
      << save().get("songScores").toJsonText();
  EXPECT_TRUE(save().get("songCombos").deepEquals(kit::ValueMap{{"a", 3}, {"d", "FC"}}))
      << save().get("songCombos").toJsonText();
}

TEST_F(HighscoreTest, AFailedWriteIsLoggedAndTheScoreKeptInMemory) {
  // A folder where the slot's file should be: the write cannot replace it.
  const std::filesystem::path file = pxe::PxG::save->_sharedObject->file();
  std::filesystem::remove(file);
  std::filesystem::create_directories(file);
  const size_t before = logged().size();
  Highscore::saveScore("Pomidel", 300, 1);
  EXPECT_EQ(Highscore::songScores.at("Pomidel"), 300);
  ASSERT_GT(logged().size(), before);
  EXPECT_NE(logged().back().find("high scores"), std::string::npos) << logged().back();
}

}  // namespace
}  // namespace game::test
