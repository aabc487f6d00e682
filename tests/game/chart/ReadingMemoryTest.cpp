// What the readers of charts and replays take from the heap for a file
// swollen with millions of tiny values: the counts stop the read where the
// file crosses them, so the file's own text is most of what it costs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ChartFixture.h"
#include "game/chart/Replay.h"
#include "game/chart/Song.h"
#include "platform/assets/Assets.h"
#include "support/HeapCount.h"

namespace game::test {
namespace {

namespace fs = std::filesystem;

// What a read takes from the heap in all, past the file's text: the values
// built up to the bound (a list of them grows by doubling, and every step
// counts), the log line. The whole file built would take hundreds of times
// its size (1.9 GB for the chart of 8 M sections, 1.66 GB for the replay of
// 4 M entries).
constexpr long kMiB = 1l << 20;
// A chart stopped at its sections' bound holds 20000 small records.
constexpr long kPastSectionsBound = 16 * kMiB;
// At the values' bound a chart holds 441,000 values, a replay 890,100, in
// one list (some 40 bytes each, twice over while the list grows).
constexpr long kPastChartValues = 48 * kMiB;
constexpr long kPastReplayValues = 96 * kMiB;

class ReadingMemoryTest : public ChartFixture {
 protected:
  void SetUp() override {
    ChartFixture::SetUp();
    previousRoot_ = kit::Assets::root();
    kit::Assets::setRoot(tree_.path);
    previousReplays_ = Replay::setFolder(tree_.path / "replays");
    fs::create_directories(tree_.path / "replays");
  }
  void TearDown() override {
    Replay::setFolder(previousReplays_);
    kit::Assets::setRoot(previousRoot_);
    ChartFixture::TearDown();
  }
  // `count` copies of `one` between `head` and `tail`, written to `path`;
  // returns the file's size.
  static long writeMany(const fs::path& path, const std::string& head, const std::string& one, size_t count,
                        const std::string& tail) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << head;
    std::string block;
    for (int i = 0; i < 4096; ++i) block += one + ",";
    for (size_t i = 0; i + 4096 < count; i += 4096) out << block;
    out << one << tail;
    out.close();
    return static_cast<long>(fs::file_size(path));
  }
  // The bytes `read` takes from the heap in all (never less than what it
  // held at its peak).
  template <class Read>
  static long bytesTaken(Read read) {
    heapCount::bytes = 0;
    {
      heapCount::Scope counting;
      read();
    }
    const long taken = heapCount::bytes;
    heapCount::bytes = 0;
    return taken;
  }

  ScratchFolder tree_;

 private:
  fs::path previousRoot_;
  fs::path previousReplays_;
};

TEST_F(ReadingMemoryTest, AChartOfMillionsOfEmptySectionsStopsAtTheSectionsBound) {
  // 8 M sections in 24 MB, each "{}".
  const long size = writeMany(tree_.path / "assets/data/swollen/swollen.json", R"({"song": {"bpm": 150, "notes": [)",
                              "{}", size_t(8) << 20, "]}}");
  SongData song;
  std::string error;
  const long taken = bytesTaken([&] { song = Song::loadFromJson("swollen", "swollen", &error); });
  EXPECT_FALSE(song);
  EXPECT_NE(error.find("20001 sections, more than the 20000 a chart may hold"), std::string::npos) << error;
  EXPECT_LE(taken, size + kPastSectionsBound) << "the file is " << size << " bytes";
}

TEST_F(ReadingMemoryTest, AChartOfMillionsOfValuesElsewhereStopsAtTheValuesBound) {
  // 12 M numbers under a key no count names.
  const long size = writeMany(tree_.path / "assets/data/swollen/swollen.json", R"({"song": {"bpm": 150, "junk": [)",
                              "0", size_t(12) << 20, "]}}");
  SongData song;
  std::string error;
  const long taken = bytesTaken([&] { song = Song::loadFromJson("swollen", "swollen", &error); });
  EXPECT_FALSE(song);
  EXPECT_NE(error.find("values in all"), std::string::npos) << error;
  EXPECT_LE(taken, size + kPastChartValues) << "the file is " << size << " bytes";
}

TEST_F(ReadingMemoryTest, AReplayOfMillionsOfEntriesStopsAtTheEntriesBound) {
  struct Row {
    const char* what;
    std::string head, one, tail;
    const char* refusal;
  };
  const Row rows[] = {
      // 4 M entries in 12 MB, each "[]".
      {"judged notes", R"({"songName": "x", "songNotes": [)", "[]", "]}", "70001 judged notes"},
      {"key presses", R"({"songName": "x", "ana": {"anaArray": [)", "{}", "]}}", "40001 key presses"},
      {"judgements", R"({"songName": "x", "songJudgements": [)", "\"\"", "]}", "70001 judgements"},
      {"values", R"({"songName": "x", "junk": [)", "0", "]}", "values in all"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const long size = writeMany(tree_.path / "replays/swollen.brelReplay", row.head, row.one, size_t(4) << 20, row.tail);
    ASSERT_LE(size, static_cast<long>(Replay::MAX_FILE_BYTES));
    std::shared_ptr<Replay> rep;
    const size_t before = logged().size();
    const long taken = bytesTaken([&] { rep = Replay::LoadReplay("swollen.brelReplay"); });
    EXPECT_EQ(rep, nullptr);
    ASSERT_EQ(logged().size(), before + 1);
    EXPECT_NE(logged().back().find("swollen.brelReplay"), std::string::npos) << logged().back();
    EXPECT_NE(logged().back().find(row.refusal), std::string::npos) << logged().back();
    EXPECT_LE(taken, size + kPastReplayValues) << "the file is " << size << " bytes";
    // The menu's header: read in a stream, nothing of the rest kept but the
    // parser's note of the text since its last number or string (for its
    // error messages): its capacity up to twice the file, every step counted.
    std::optional<ReplayData::Header> header;
    EXPECT_LE(bytesTaken([&] { header = Replay::LoadHeader("swollen.brelReplay"); }), 4 * size + kMiB);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->songName, "x");
  }
}

// The game writes a replay's header first: the menu's read stops there and
// takes next to nothing, however much follows.
TEST_F(ReadingMemoryTest, TheMenusHeaderReadStopsWhereTheHeaderEnds) {
  const long size = writeMany(tree_.path / "replays/long.brelReplay",
                              R"({"timestamp": "t", "replayGameVer": "1.2", "songName": "x", "songDiff": 3, "songNotes": [)",
                              "[]", size_t(4) << 20, "]}");
  std::optional<ReplayData::Header> header;
  EXPECT_LE(bytesTaken([&] { header = Replay::LoadHeader("long.brelReplay"); }), kMiB) << "the file is " << size;
  EXPECT_EQ(header, (ReplayData::Header{"t", "1.2", "x", 3}));
}

}  // namespace
}  // namespace game::test
