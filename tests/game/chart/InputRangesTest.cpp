#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ChartFixture.h"
#include "game/chart/Replay.h"
#include "game/chart/ReplayData.h"
#include "game/chart/Song.h"
#include "game/chart/TimingStruct.h"
#include "game/chart/smTools/SMFile.h"
#include "game/settings/BrelEngineData.h"
#include "game/settings/SaveSlotData.h"
#include "game/shell/InputInventory.h"
#include "platform/assets/Assets.h"
#include "support/TempFolder.h"

// Every number of the inventory of outside inputs walked through its real
// reader: at each edge of its range, one step past it, and at the numbers
// damage brings (NaN, the infinities, 1e308, negatives, 0, the int32
// edges). A value is taken exactly when its row's range holds it. A value
// of the inventory with no reader here names the test that walks it.

namespace game::test::input_ranges {
namespace {

namespace fs = std::filesystem;

// A number as the files write it, every digit kept; nothing for what a
// JSON file cannot hold.
std::optional<std::string> jsonNumber(double v) {
  if (!std::isfinite(v)) return std::nullopt;
  char text[64];
  std::snprintf(text, sizeof text, "%.17g", v);
  return std::string(text);
}

// A number as a StepMania file writes it: any text strtod reads, NaN and
// the infinities included.
std::string smNumber(double v) {
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  return *jsonNumber(v);
}

// A chart of one section and two notes, with the parts a probe changes.
struct Chart {
  std::string bpm = "120", speed = "2", steps = "16";
  std::string note = "[2000, 5, 500]";
  std::string events;
  size_t notes = 1, sections = 1;

  std::string text() const {
    std::string sectionList;
    for (size_t s = 0; s < sections; ++s) {
      std::string noteList;
      if (s == 0) {
        noteList = "[1000, 1, 0]";
        for (size_t n = 1; n < notes; ++n) noteList += ", [1000, 1, 0]";
        noteList += ", " + note;
      }
      sectionList += std::string(s ? ", " : "") + R"({"sectionNotes": [)" + noteList +
                     R"(], "mustHitSection": true, "lengthInSteps": )" + (s == 0 ? steps : "16") + "}";
    }
    return R"({"song": {"song": "edges", "bpm": )" + bpm + R"(, "speed": )" + speed + R"(, "notes": [)" + sectionList +
           "]" + (events.empty() ? "" : R"(, "eventObjects": [)" + events + "]") + "}}";
  }
};

size_t noteCount(const SongData& song) {
  size_t n = 0;
  for (const SectionData& section : song.sections()) n += section.sectionNotes().size();
  return n;
}

// Whether the chart reader takes the chart whole (and its last note).
std::optional<bool> chartTaken(const Chart& chart, bool judgeTheNote) {
  SongData song = Song::loadFromJsonRAW(chart.text(), nullptr, "songs/edges.json");
  if (!judgeTheNote) return bool(song);
  return song && noteCount(song) == chart.notes + 1;
}

std::string tempoEvents(const std::string& position, size_t count) {
  std::string all = R"({"name": "Init BPM", "position": 0, "value": 120, "type": "BPM Change"})";
  for (size_t i = 1; i < count; ++i)
    all += R"(, {"name": "change", "position": )" + position + R"(, "value": 140, "type": "BPM Change"})";
  return all;
}

// A StepMania file in the store's root, read by the StepMania reader.
struct StepManiaProbe {
  fs::path root;
  std::optional<bool> taken(const std::string& offset, const std::string& bpms) const {
    std::ofstream(root / "edges.sm", std::ios::binary | std::ios::trunc)
        << "#TITLE:t;\n#MUSIC:a.ogg;\n#OFFSET:" + offset + ";\n#BPMS:" + bpms +
               ";\n\n//\n#NOTES:\n dance-single:\n\n\n\n\n1001\n;\n";
    auto file = SMFile::loadFile("edges.sm");
    TimingStruct::clearTimings();
    return file && file->isValid;
  }
};

std::string bpmEntries(size_t count) {
  std::string all;
  for (size_t i = 0; i < count; ++i) all += (i ? "," : "") + std::to_string(i) + "=120";
  return all;
}

// Through the replay loader, from a file of the test's replay folder.
std::optional<bool> replayTaken(const std::string& member) {
  const std::string text = R"({"songName": "edges", "songDiff": 1, )" + member + "}";
  support::TempFolder folder;
  const std::filesystem::path previous = Replay::setFolder(folder.path());
  {
    std::ofstream out(folder.path() / "edges.brelReplay", std::ios::binary);
    out << text;
  }
  const bool taken = Replay::LoadReplay("edges.brelReplay") != nullptr;
  Replay::setFolder(previous);
  return taken;
}

using Probe = std::function<std::optional<bool>(double)>;

// What a count or a name's length is tried at: its bound and one past.
bool isCount(const InputValue& value) { return value.unit == "count" || value.unit == "bytes"; }

// The values read by a reader of the game that no probe here runs, each
// with the test that walks it through its reader.
const std::map<std::string, const char*> kWalkedElsewhere = {
    {"a chart / hold pieces the play screen makes (one per step a hold lasts)",
     "PlayStateTest (the play screen makes them)"},
    {"a chart / the song's name (its folder)", "PathsTest (Paths::nameProblem)"},
    {"the chart editor's autosave (the save slot's \"autosave\") / notes, events and sections",
     "ChartEditorTest (the editor's load)"},
    {"a StepMania file's header / `#TITLE`, the song's name", "SMFileTest"},
    {"the desktop chat client's messages (activity reports), over its local socket / a message's length",
     "PresenceTest.AMessageAtTheSizeLimitIsReadAndOneBytePastItIsRefused"},
    {"the desktop chat client's messages (activity reports), over its local socket / messages taken in one servicing",
     "PresenceTest.AServicingTakesInABoundedCountOfMessagesAndLeavesTheRestForTheNext"},
    {"the desktop chat client's messages (activity reports), over its local socket / bytes waiting to be sent",
     "PresenceTest.AChatClientThatReadsNoneOfItsAnswersIsDroppedPastTheBoundOfWhatWaits"},
    {"a StepMania file's header / `#MUSIC`, the music beside the file", "SMFileTest"},
    {"a StepMania file's notes / a measure of a `.sm` chart", "SMFileTest"},
    {"a StepMania file's notes / the measures of a `.sm` chart", "SMFileTest"},
    {"a StepMania song folder's file names / a file name", "FreeplayTest"},
    {"a song folder's offset file (`<ms>.offset`), its name read and one written / a song folder's `<ms>.offset` "
     "file",
     "HostileSongFilesTest (the play screen reads it at the song's start)"},
    {"a picture a song's script shows (`makeSprite`) / its pixels", "HostileScriptTest"},
    {"what a script passes to the game (names, property keys, tween ids, animation names, chunk names) / a name it "
     "passes",
     "HostileScriptTest"},
    {"what a script passes to the game (names, property keys, tween ids, animation names, chunk names) / entries of "
     "a table it passes, walked",
     "AbandonedScriptTest.AGameCallsWalkStopsAtItsEntryLimit"},
    {"music and sounds (`.ogg`) / its rate", "VorbisDecoder"},
    {"music and sounds (`.ogg`) / its channels", "VorbisDecoder"},
    {"a Sparrow atlas description (`.xml`) / frames", "AtlasReaders.*"},
    {"a Sparrow atlas description (`.xml`) / a frame's position and size",
     "AtlasReaders.SparrowFrameWithUnusableNumbersIsSkippedAndReported"},
    {"a sound kept whole in memory (an effect, or music that says it lasts 10 s or less) / its decoded length",
     "SoundLoad.AWholeSoundStopsAtItsDecodedBound"},
    {"a StepMania file's notes / the notes of a `.sm` chart",
     "HostileSongFilesTest.AStepManiaFilePastTheChartsBoundsIsRefusedOnceBeforeItIsConverted"},
    {"a packer atlas description (`.txt`) / frames", "AtlasReaders.*"},
    {"a packer atlas description (`.txt`) / a frame's position and size", "OffsetFileTest"},
    {"a picture of the tree (`.png`) / a side", "BitmapData"},
    {"a picture of the tree (`.png`) / its pixels", "BitmapData"},
    {"a library manifest (`manifest/*.json`) / a library's or an asset's name", "AssetLibraries.*"},
    {"a library manifest (`manifest/*.json`) / aliases of one font file",
     "AssetLibraries.AFontIsReadOnceForAllItsNamesAndTakesABoundedCountOfAliases"},
    {"the save slot / score entries", "HighscoreTest"},
    {"the save slot / a score's key", "HighscoreTest"},
    {"a replay / its song's name", "ReplayTest"},
    {"a replay / its key presses (`anaArray`)", "ReplayTest"},
    {"the free-play song list / songs listed", "FreeplayTest.TheListStopsAtItsBoundOfSongsWithOneLine"},
    {"the replay menu: the replay folder's names, and a StepMania replay's converted chart / entries of the replay "
     "folder looked at",
     "LoadReplayTest.TheFolderWalkStopsAtItsBoundOfEntriesWithOneLine"},
    {"the replay menu: the replay folder's names, and a StepMania replay's converted chart / replays listed",
     "LoadReplayTest.TheMenuListsItsBoundOfReplaysNewestFirstWithOneLine"},
    {"a line of menu text (a song title, an intro line) / characters shown",
     "AlphabetTest.ALineShowsAtMostItsBoundOfCharactersAndSaysSoOnceWhenCut"},
    {"a chart / values of a chart's text (numbers, texts, lists, records)", "ValueJson.CountsStopTheTextAtTheirBound"},
};

// Values whose reader does not range them yet (the row's "today" says so):
// their edges inside the range are walked, the ones past it are not held
// until the reader is mended.
const std::set<std::string> kNotRangedToday = {};

class InputRangesTest : public ChartFixture {
 protected:
  void SetUp() override {
    ChartFixture::SetUp();
    previousRoot_ = kit::Assets::root();
    kit::Assets::setRoot(tree_.path);
  }
  void TearDown() override {
    kit::Assets::setRoot(previousRoot_);
    ChartFixture::TearDown();
  }

  // The probe of each value, by "row / value".
  std::map<std::string, Probe> probes() {
    const StepManiaProbe sm{tree_.path};
    auto chart = [](std::function<void(Chart&, const std::string&)> set, bool judgeTheNote) -> Probe {
      return [set, judgeTheNote](double v) -> std::optional<bool> {
        auto text = jsonNumber(v);
        if (!text) return std::nullopt;
        Chart c;
        set(c, *text);
        return chartTaken(c, judgeTheNote);
      };
    };
    auto counted = [](std::function<void(Chart&, size_t)> set) -> Probe {
      return [set](double v) -> std::optional<bool> {
        Chart c;
        set(c, size_t(v));
        return chartTaken(c, false);
      };
    };
    const std::string chartRow = "a chart / ";
    const std::string header = "a StepMania file's header / ";
    std::map<std::string, Probe> all = {
        {chartRow + "tempo: the chart's, each section's tempo change, each `BPM Change` event, each `#BPMS` entry",
         chart([](Chart& c, const std::string& v) { c.bpm = v; }, false)},
        {chartRow + "the chart's scroll speed, a `Scroll Speed Change` event's factor",
         chart([](Chart& c, const std::string& v) { c.speed = v; }, false)},
        {chartRow + "a section's length (`lengthInSteps`)",
         chart([](Chart& c, const std::string& v) { c.steps = v; }, false)},
        {chartRow + "where a tempo change sits",
         chart([](Chart& c, const std::string& v) { c.events = tempoEvents(v, 2); }, false)},
        {chartRow + "a note's time", chart([](Chart& c, const std::string& v) { c.note = "[" + v + ", 5, 0]"; }, true)},
        {chartRow + "a note's lane",
         chart([](Chart& c, const std::string& v) { c.note = "[2000, " + v + ", 0]"; }, true)},
        {chartRow + "a hold's length",
         chart([](Chart& c, const std::string& v) { c.note = "[2000, 5, " + v + "]"; }, true)},
        {chartRow + "notes of a chart", counted([](Chart& c, size_t n) { c.notes = n - 1; })},
        {chartRow + "events of a chart", counted([](Chart& c, size_t n) { c.events = tempoEvents("0", n); })},
        {chartRow + "sections of a chart", counted([](Chart& c, size_t n) { c.sections = n; })},
        {header + "`#OFFSET`", [sm](double v) { return sm.taken(smNumber(v), "0=120"); }},
        {header + "a `#BPMS` entry's tempo", [sm](double v) { return sm.taken("0", "0=" + smNumber(v)); }},
        {header + "a `#BPMS` entry's beat",
         [sm](double v) -> std::optional<bool> {
           // After a first entry at beat 0; a later one at 0 is allowed too.
           return sm.taken("0", "0=120," + smNumber(v) + "=140");
         }},
        {header + "`#BPMS` entries", [sm](double v) { return sm.taken("0", bpmEntries(size_t(v))); }},
        {"a replay / its entries (`songNotes`, `songJudgements`)",
         [](double v) {
           std::string notes;
           for (size_t i = 0; i < size_t(v); ++i) notes += (i ? ", " : "") + std::string("[1000, 1, 0]");
           return replayTaken(R"("songNotes": [)" + notes + "]");
         }},
        {"a replay / its safe frames (`sf`)",
         [](double v) -> std::optional<bool> {
           auto text = jsonNumber(v);
           if (!text) return std::nullopt;
           return replayTaken(R"("sf": )" + *text);
         }},
    };
    // Each option of the save slot that takes a number, through the slot's
    // reader: a value is taken when it reads back as stored.
    for (const BrelEngineData::Setting& setting : BrelEngineData::settings()) {
      const std::string key = setting.key;
      all["the save slot / the option `" + key + "`"] = [this, key](double v) -> std::optional<bool> {
        save().set(key, kit::Value(v));
        const kit::Value read = SaveSlotData::get(key);
        return read.isNumber() && read.asFloat() == v;
      };
    }
    return all;
  }

 private:
  ScratchFolder tree_;
  fs::path previousRoot_;
};

// The numbers a value is tried at, and whether its range holds each.
struct Trial {
  double value;
  const char* name;
};

std::vector<Trial> trialsOf(const InputValue& value) {
  if (isCount(value)) return {{value.high, "its bound"}, {value.high + 1, "one past its bound"}};
  constexpr double inf = std::numeric_limits<double>::infinity();
  const double stepDown = value.whole ? value.low - 1 : std::nextafter(value.low, -inf);
  const double stepUp = value.whole ? value.high + 1 : std::nextafter(value.high, inf);
  return {
      {value.low, "its lowest"},
      {stepDown, "one step under its lowest"},
      {value.high, "its highest"},
      {stepUp, "one step over its highest"},
      {std::nan(""), "NaN"},
      {inf, "infinity"},
      {-inf, "minus infinity"},
      {1e308, "1e308"},
      {-1e308, "-1e308"},
      {-1, "-1"},
      {0, "0"},
      {double(INT32_MAX), "the largest int32"},
      {double(INT32_MAX) + 1, "one past the largest int32"},
      {double(INT32_MIN), "the smallest int32"},
      {double(INT32_MIN) - 1, "one under the smallest int32"},
  };
}

bool holds(const InputValue& value, double v) {
  if (!std::isfinite(v) || v < value.low || v > value.high) return false;
  return !value.whole || v == std::floor(v);
}

TEST_F(InputRangesTest, EveryNumberOfTheInventoryIsTakenExactlyWithinItsRange) {
  const auto byName = probes();
  std::set<std::string> probed;
  for (const InputRow& row : inputInventory()) {
    for (const InputValue& value : row.values) {
      if (!value.words.empty()) continue;
      const std::string name = row.input + " / " + value.what;
      SCOPED_TRACE(name);
      auto probe = byName.find(name);
      if (probe == byName.end()) {
        EXPECT_TRUE(kWalkedElsewhere.count(name)) << "no reader walks this value: give it a probe here, or name "
                                                     "the test that walks it";
        continue;
      }
      EXPECT_FALSE(kWalkedElsewhere.count(name)) << "walked here: drop it from the list of values walked elsewhere";
      probed.insert(name);
      const bool rangedToday = !kNotRangedToday.count(name);
      for (const Trial& trial : trialsOf(value)) {
        SCOPED_TRACE(trial.name);
        const size_t before = logged().size();
        const std::optional<bool> taken = probe->second(trial.value);
        if (!taken) continue;  // the file cannot write it
        const bool expected = holds(value, trial.value);
        if (expected || rangedToday) {
          EXPECT_EQ(*taken, expected) << "at " << trial.value;
        }
        // A refusal says so, in one line that names the file.
        if (!*taken && rangedToday) {
          EXPECT_EQ(logged().size(), before + 1) << "at " << trial.value;
        }
      }
    }
  }
  for (const auto& [name, probe] : byName) {
    // Options that take no number (texts, bindings) have a probe but no value.
    if (name.rfind("the save slot / the option", 0) == 0) continue;
    EXPECT_TRUE(probed.count(name)) << name << " is no value of the inventory";
  }
}

}  // namespace
}  // namespace game::test::input_ranges
