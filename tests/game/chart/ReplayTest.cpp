#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <unistd.h>

#include "ChartFixture.h"
#include "game/chart/Replay.h"
#include "game/chart/Song.h"
#include "platform/assets/Assets.h"
#include "platform/storage/SharedObject.h"

namespace game::test {
namespace {

namespace fs = std::filesystem;

constexpr int64_t kTime = 1700000000123;

// Replays live in the asset tree, which is the working directory unless set
// otherwise: each test gets its own, and the replay folder is the tree's.
class ReplayTest : public ChartFixture {
 protected:
  void SetUp() override {
    ChartFixture::SetUp();
    previousDir_ = fs::current_path();
    previousRoot_ = kit::Assets::root();
    fs::current_path(dir_.path);
    kit::Assets::setRoot(dir_.path);
    previousReplays_ = Replay::setFolder({});
    Replay::clock = [] { return kTime; };
  }
  void TearDown() override {
    Replay::clock = nullptr;
    Replay::setFolder(previousReplays_);
    fs::current_path(previousDir_);
    kit::Assets::setRoot(previousRoot_);
    ChartFixture::TearDown();
  }
  static ReplaySong calvorne(double speed = 1.8) {
    SongData song = Song::parseJSONshit(R"({"song": {"song": "Calvorne", "speed": )" + std::to_string(speed) + "}}");
    return {song, false, "", 2};
  }
  static void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  static std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  ScratchFolder dir_;

 private:
  fs::path previousDir_;
  fs::path previousRoot_;
  fs::path previousReplays_;
};

TEST_F(ReplayTest, NewRecordStartsEmptyAtTheCurrentSafeFrames) {
  Conductor::safeFrames = 7;
  Replay rep("na");
  EXPECT_EQ(rep.path, "na");
  EXPECT_EQ(rep.replay.songName, "No Song Found");
  EXPECT_EQ(rep.replay.songDiff, 1);
  EXPECT_EQ(rep.replay.noteSpeed, 1.5);
  EXPECT_EQ(rep.replay.replayGameVer, "1.2");
  EXPECT_FALSE(rep.replay.sm);
  EXPECT_FALSE(rep.replay.isDownscroll);
  EXPECT_EQ(rep.replay.chartPath, "");
  EXPECT_TRUE(rep.replay.songNotes.empty());
  EXPECT_TRUE(rep.replay.songJudgements.empty());
  EXPECT_TRUE(rep.replay.ana.anaArray.empty());
  EXPECT_EQ(rep.replay.sf, 7);
  // Local time, "%Y-%m-%d %H:%M:%S".
  ASSERT_EQ(rep.replay.timestamp.size(), 19u);
  EXPECT_EQ(rep.replay.timestamp.substr(0, 2), "20");
  EXPECT_EQ(rep.replay.timestamp[4], '-');
  EXPECT_EQ(rep.replay.timestamp[10], ' ');
  EXPECT_EQ(rep.replay.timestamp[13], ':');
}

TEST_F(ReplayTest, FileTextHasOneMemberPerLineWithoutIndentation) {
  ReplayData r;
  r.timestamp = "T";
  r.noteSpeed = 2.5;
  r.replayGameVer = "1.2";
  r.songNotes = {{1000, 0, 2, 12.5}};
  r.sf = 10;
  r.ana.anaArray = {Ana(990, {1000, 2, 0}, true, "sick", 2)};
  r.songDiff = 2;
  r.songName = "Calvorne";
  r.songJudgements = {"sick"};
  const std::string expected =
      "{\n\"timestamp\": \"T\",\n\"noteSpeed\": 2.5,\n\"replayGameVer\": \"1.2\",\n"
      "\"songNotes\": [\n[\n1000,\n0,\n2,\n12.5\n]\n],\n\"sf\": 10,\n\"sm\": false,\n"
      "\"ana\": {\n\"anaArray\": [\n{\n\"hitTime\": 990,\n\"nearestNote\": [\n1000,\n2,\n0\n],\n"
      "\"hit\": true,\n\"hitJudge\": \"sick\",\n\"key\": 2\n}\n]\n},\n\"isDownscroll\": false,\n"
      "\"chartPath\": \"\",\n\"songDiff\": 2,\n\"songName\": \"Calvorne\",\n\"songJudgements\": [\n\"sick\"\n]\n}";
  EXPECT_EQ(r.toText(), expected);
  EXPECT_EQ(ReplayData::fromText(expected), r);
}

TEST_F(ReplayTest, SaveWritesTheFileAndReadsItBack) {
  save().set("downscroll", true);
  Conductor::safeFrames = 12;
  Replay rep("na");
  Analysis ana;
  ana.anaArray = {Ana(995.5, {1000, 1, 0}, true, "sick", 1), Ana(3000, {}, false, "shit", 3)};
  const std::vector<std::vector<double>> notes = {{1000, 0, 1, 4.5}, {2000, 0, 2, -200}};
  ASSERT_TRUE(rep.SaveReplay(notes, {"sick", "miss"}, ana, calvorne()));

  const std::string name = "replay-Calvorne-time1700000000123.brelReplay";
  EXPECT_EQ(rep.path, name);
  EXPECT_EQ(Replay::folder(), kit::Assets::root() / "assets" / "replays");
  EXPECT_TRUE(fs::exists(dir_.path / "assets" / "replays" / name));
  EXPECT_EQ(rep.replay.songNotes, notes);
  EXPECT_EQ(rep.replay.songJudgements, (std::vector<std::string>{"sick", "miss"}));
  EXPECT_EQ(rep.replay.ana, ana);
  EXPECT_EQ(rep.replay.sf, 12);
  EXPECT_TRUE(rep.replay.isDownscroll);
  EXPECT_EQ(rep.replay.noteSpeed, 1.8);
  EXPECT_EQ(rep.replay.songDiff, 2);
  EXPECT_EQ(rep.replay.songName, "Calvorne");

  auto loaded = Replay::LoadReplay(name);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->replay, rep.replay);
}

TEST_F(ReplayTest, ANameLeadingOutOfTheAssetTreeReadsNothing) {
  ScratchFolder outside;
  writeFile(outside.path / "r.brelReplay", R"({"songName": "Elsewhere"})");
  const std::string name = fs::relative(outside.path / "r.brelReplay", Replay::folder()).generic_string();
  ASSERT_EQ(name.substr(0, 3), "../");
  const size_t before = logged().size();
  EXPECT_EQ(Replay::LoadReplay(name), nullptr);
  EXPECT_GT(logged().size(), before);
}

// A replay folder set elsewhere (as every test run sets its own) takes the
// writes and reads; the asset tree's stays untouched, and a name that leads
// out of the set folder reads nothing.
TEST_F(ReplayTest, ASetFolderTakesTheReplaysInsteadOfTheAssetTree) {
  ScratchFolder elsewhere;
  Replay::setFolder(elsewhere.path);
  EXPECT_EQ(Replay::folder(), elsewhere.path);
  Replay rep("na");
  ASSERT_TRUE(rep.SaveReplay({{1000, 0, 1, 4.5}}, {"sick"}, {}, calvorne()));
  EXPECT_TRUE(fs::exists(elsewhere.path / rep.path));
  EXPECT_FALSE(fs::exists(dir_.path / "assets" / "replays"));
  auto loaded = Replay::LoadReplay(rep.path);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->replay, rep.replay);

  writeFile(dir_.path / "outside.brelReplay", R"({"songName": "Elsewhere"})");
  const std::string outside = fs::relative(dir_.path / "outside.brelReplay", elsewhere.path).generic_string();
  for (const std::string& name : {outside, (dir_.path / "outside.brelReplay").string(), std::string(".."),
                                  std::string("")}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(Replay::file(name));
    EXPECT_EQ(Replay::LoadReplay(name), nullptr);
  }

  // Back to the asset tree's folder.
  Replay::setFolder({});
  EXPECT_EQ(Replay::folder(), kit::Assets::root() / "assets" / "replays");
}

TEST_F(ReplayTest, NoteSpeedIsTheSavedScrollSpeedOnlyAboveOne) {
  struct Case {
    kit::Value scrollSpeed;
    double noteSpeed;
  };
  for (const Case& c : {Case{2.5, 2.5}, Case{1, 1.8}, Case{kit::Value(), 1.8}, Case{0.5, 1.8}, Case{"3", 1.8}}) {
    SCOPED_TRACE(c.scrollSpeed.asString());
    save().set("scrollSpeed", c.scrollSpeed);
    Replay rep("na");
    ASSERT_TRUE(rep.SaveReplay({}, {}, {}, calvorne()));
    EXPECT_EQ(rep.replay.noteSpeed, c.noteSpeed);
  }
}

TEST_F(ReplayTest, StepManiaSongsRecordTheirConvertedChart) {
  Replay rep("na");
  ReplaySong from = calvorne();
  from.isSM = true;
  from.pathToSm = "assets/sm/smsample";
  ASSERT_TRUE(rep.SaveReplay({}, {}, {}, from));
  EXPECT_TRUE(rep.replay.sm);
  EXPECT_EQ(rep.replay.chartPath, "assets/sm/smsample/converted.json");
  // The loader finds the song's folder again in what was written.
  EXPECT_EQ(Replay::stepManiaFolder(rep.replay.chartPath), from.pathToSm);
}

TEST_F(ReplayTest, AnEmptyAnalysisIsWrittenAsAnEmptyList) {
  Replay rep("na");
  ASSERT_TRUE(rep.SaveReplay({}, {}, {}, calvorne()));
  const std::string text = readFile(Replay::folder() / rep.path);
  EXPECT_NE(text.find("\"ana\": {\n\"anaArray\": []\n}"), std::string::npos) << text;
}

TEST_F(ReplayTest, SongNamesCannotSteerTheFileOutOfTheFolder) {
  EXPECT_EQ(Replay::fileName("a/b:c", 5), "replay-a_b_c-time5.brelReplay");
  EXPECT_EQ(Replay::fileName("Quarry Clash", 5), "replay-Quarry Clash-time5.brelReplay");
  EXPECT_EQ(Replay::fileName("..\\x*?\"<>|\n\x7f", 5), "replay-.._x________-time5.brelReplay");

  Replay rep("na");
  ReplaySong from = calvorne();
  from.song.set("song", "../../escape");
  ASSERT_TRUE(rep.SaveReplay({}, {}, {}, from));
  EXPECT_EQ(rep.path, "replay-.._.._escape-time1700000000123.brelReplay");
  EXPECT_EQ(rep.replay.songName, "../../escape");
  EXPECT_TRUE(fs::exists(Replay::folder() / rep.path));
}

TEST_F(ReplayTest, LongSongNamesAreCutToASlotNameAndStayApart) {
  // "replay-" and "-time1700000000123.brelReplay" take 36 bytes of the 200.
  const std::string fits(164, 'q');
  EXPECT_EQ(Replay::fileName(fits, kTime), "replay-" + fits + "-time1700000000123.brelReplay");

  struct Case {
    const char* what;
    std::string song;
  };
  const std::string shared(300, 'l');
  std::string letters;  // 150 two-byte letters
  for (int i = 0; i < 150; ++i) letters += "\xC3\xA9";
  const Case cases[] = {
      {"one byte over", fits + "q"},
      {"long", shared + "-one"},
      {"long, the same start", shared + "-two"},
      {"two-byte letters", letters},
  };
  std::vector<std::string> names;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string& song = c.song;
    Replay rep("na");
    ReplaySong from = calvorne();
    from.song.set("song", song);
    ASSERT_TRUE(rep.SaveReplay({{1, 2, 3, 4}}, {"sick"}, {}, from));
    EXPECT_LE(rep.path.size(), kit::SharedObject::MAX_NAME);
    EXPECT_EQ(rep.path.substr(rep.path.size() - 29), "-time1700000000123.brelReplay") << rep.path;
    EXPECT_EQ(rep.path.rfind("replay-" + song.substr(0, 40), 0), 0u) << "the song's name starts it";
    // Whole letters only: the kept part ends before a continuation byte.
    const size_t mark = rep.path.rfind('~');
    ASSERT_NE(mark, std::string::npos);
    EXPECT_NE(static_cast<unsigned char>(rep.path[mark - 1]), 0xC3u);
    names.push_back(rep.path);
    auto back = Replay::LoadReplay(rep.path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->replay.songName, song) << "the record keeps the whole name";
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::unique(names.begin(), names.end()), names.end()) << "one file per song";
}

TEST_F(ReplayTest, AFolderThatCannotBeWrittenIsLoggedAndTheGameGoesOn) {
  writeFile(dir_.path / "assets" / "replays", "a file where the folder should be");
  Replay rep("na");
  EXPECT_FALSE(rep.SaveReplay({{1, 2, 3, 4}}, {"sick"}, {}, calvorne()));
  EXPECT_EQ(rep.path, "na");
  EXPECT_EQ(rep.replay.songName, "Calvorne");
  EXPECT_EQ(rep.replay.songNotes.size(), 1u);
  ASSERT_FALSE(logged().empty());
  EXPECT_NE(logged().back().find("could not be written"), std::string::npos);
}

TEST_F(ReplayTest, DamagedReplaysNeverCrash) {
  const fs::path folder = dir_.path / "assets" / "replays";
  const std::pair<const char*, const char*> broken[] = {
      {"empty.brelReplay", ""},
      {"text.brelReplay", "not json at all"},
      {"cut.brelReplay", "{\n\"timestamp\": \"x\",\n\"songNotes\": [\n[\n1"},
      {"list.brelReplay", "[1, 2, 3]"},
      {"binary.brelReplay", "\xff\xfe\x00\x01"},
  };
  for (auto [name, text] : broken) {
    SCOPED_TRACE(name);
    writeFile(folder / name, text);
    const size_t before = logged().size();
    EXPECT_EQ(Replay::LoadReplay(name), nullptr);
    EXPECT_EQ(logged().size(), before + 1);
  }
  EXPECT_EQ(Replay::LoadReplay("missing.brelReplay"), nullptr);

  // A record of the wrong shape reads what it can.
  writeFile(folder / "odd.brelReplay",
            R"({"songNotes": [5, [1, "x", 3]], "sf": "ten", "songDiff": 1e300, "ana": {"anaArray": [1, {"hit": "yes",
               "key": 2, "nearestNote": 4}]}, "songJudgements": [1, "good"], "songName": "Odd", "extra": true})");
  auto odd = Replay::LoadReplay("odd.brelReplay");
  ASSERT_NE(odd, nullptr);
  EXPECT_EQ(odd->replay.songName, "Odd");
  EXPECT_EQ(odd->replay.songNotes, (std::vector<std::vector<double>>{{}, {1, 0, 3}}));
  EXPECT_EQ(odd->replay.sf, 10);
  EXPECT_EQ(odd->replay.songDiff, 1);
  ASSERT_EQ(odd->replay.ana.anaArray.size(), 1u);
  EXPECT_EQ(odd->replay.ana.anaArray[0].key, 2);
  EXPECT_FALSE(odd->replay.ana.anaArray[0].hit);
  EXPECT_EQ(odd->replay.songJudgements, (std::vector<std::string>{"", "good"}));

  // Loading a damaged file over a record keeps the record.
  Replay rep("text.brelReplay");
  rep.replay.songName = "kept";
  EXPECT_FALSE(rep.LoadFromJSON());
  EXPECT_EQ(rep.replay.songName, "kept");
}

}  // namespace
}  // namespace game::test
