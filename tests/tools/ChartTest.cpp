/*
 * Parses the generated charts and checks their fields, their notes and a few songs with content of
 * their own. The tempo map is rebuilt from the chart's events by segmentsOf, and beatAt and msAt
 * convert both ways on it, so each note's time, stated beat and section can be held against one
 * another. The conversions need at least one segment and events in order of position. Song entries
 * and chart file names come from the manifest, while the last test names its charts directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <sstream>

#include "GeneratedTree.h"
#include "assetgen/Manifest.h"

namespace {

namespace fs = std::filesystem;
using generated_tree::readAll;
using generated_tree::root;
using nlohmann::json;

// Tempo segments rebuilt from a chart's "BPM Change" events, as the game
// does, independently of the generator.
struct Segment {
  // One stretch of constant tempo, which lasts until the next segment starts; the last one has no
  // end.
  double startBeat, bpm, startMs;
};

// The first segment starts at 0 ms whatever its beat; a later one starts where the tempo before it
// has led. With 120 bpm at beat 0 and 150 at beat 64, the second starts at 64 * 60000 / 120 =
// 32000 ms.
std::vector<Segment> segmentsOf(const json& events) {
  std::vector<Segment> out;
  for (const auto& e : events) {
    if (e.at("type") != "BPM Change") continue;
    double beat = e.at("position"), bpm = e.at("value");
    if (out.empty()) {
      out.push_back({beat, bpm, 0.0});
    } else {
      // p points into out, but the new element is complete before push_back may move the storage,
      // so it is read in time.
      const Segment& p = out.back();
      out.push_back({beat, bpm, p.startMs + (beat - p.startBeat) * 60000.0 / p.bpm});
    }
  }
  return out;
}

// Uses the last segment that has started by then; a time before the first is reckoned back from
// the first. On the map above, 33600 ms is 1600 ms into the second segment: 64 + 1600 * 150 /
// 60000 = beat 68.
double beatAt(const std::vector<Segment>& segments, double ms) {
  const Segment* s = &segments.front();
  for (const Segment& seg : segments)
    if (seg.startMs <= ms) s = &seg;
  return s->startBeat + (ms - s->startMs) * s->bpm / 60000.0;
}

// A beat on the border belongs to the new tempo. The result refers into the given vector, which
// must outlive it.
const Segment& segmentAt(const std::vector<Segment>& segments, double beat) {
  const Segment* s = &segments.front();
  for (const Segment& seg : segments)
    if (seg.startBeat <= beat) s = &seg;
  return *s;
}

// The inverse of beatAt for the same segments.
double msAt(const std::vector<Segment>& segments, double beat) {
  const Segment& s = segmentAt(segments, beat);
  return s.startMs + (beat - s.startBeat) * 60000.0 / s.bpm;
}

// Kept as a set, since the lists serve only to look up whether a name is known; a line must match
// to the letter.
std::set<std::string> lines(const std::string& file) {
  std::set<std::string> out;
  std::stringstream in(readAll(root() / file));
  for (std::string line; std::getline(in, line);) out.insert(line);
  return out;
}

std::vector<json> songs() {
  std::vector<json> out;
  for (const auto& e : generated_tree::manifest().at("assets"))
    if (e["kind"] == "song") out.push_back(e);
  return out;
}

TEST(GeneratedCharts, CarryEveryFieldTheChartReaderAndPlayScreenRead) {
  const auto characters = lines("assets/data/characterList.txt");
  const auto stages = lines("assets/data/stageList.txt");
  const auto styles = lines("assets/data/noteStyleList.txt");
  for (const json& entry : songs()) {
    for (const std::string& file : assetgen::Manifest::chartFiles(entry)) {
      SCOPED_TRACE(file);
      const json doc = json::parse(readAll(root() / ("assets/data/" + entry["folder"].get<std::string>() + "/" + file + ".json")));
      // The document is a single "song" object with nothing beside it.
      ASSERT_EQ(doc.size(), 1u);
      const json& song = doc.at("song");
      EXPECT_EQ(song.at("song"), entry.at("song"));
      EXPECT_TRUE(song.at("bpm").is_number());
      EXPECT_TRUE(song.at("speed").is_number());
      EXPECT_EQ(song.at("needsVoices"), entry.at("needsVoices"));
      EXPECT_EQ(song.at("validScore"), true);
      EXPECT_EQ(song.at("chartVersion"), "BQE1");
      EXPECT_TRUE(characters.count(song.at("player1"))) << song["player1"];
      EXPECT_TRUE(characters.count(song.at("player2"))) << song["player2"];
      EXPECT_TRUE(characters.count(song.at("gfVersion"))) << song["gfVersion"];
      EXPECT_TRUE(stages.count(song.at("stage"))) << song["stage"];
      EXPECT_TRUE(styles.count(song.at("noteStyle"))) << song["noteStyle"];
      const json& first = song.at("eventObjects").at(0);
      // The whole object is compared, so an extra key fails too. Position 0 matters to the tempo
      // map: it makes beat 0 fall on 0 ms.
      EXPECT_EQ(first, json({{"name", "Init BPM"}, {"position", 0}, {"value", song["bpm"]}, {"type", "BPM Change"}}));
      ASSERT_EQ(song.at("notes").size(), entry.at("sections").get<size_t>());
      for (size_t s = 0; s < song["notes"].size(); ++s) {
        const json& section = song["notes"][s];
        for (const char* key : {"sectionNotes", "lengthInSteps", "typeOfSection", "mustHitSection", "bpm", "changeBPM",
                                "altAnim", "CPUAltAnim", "playerAltAnim"})
          EXPECT_TRUE(section.contains(key)) << "section " << s << " lacks " << key;
        // Sixteen steps are four beats, the section length that the note test counts with as 4.0 *
        // s.
        EXPECT_EQ(section["lengthInSteps"], 16);
        // Sections alternate, and the first is not the player's.
        EXPECT_EQ(section["mustHitSection"], s % 2 == 1);
        // Tempo changes come from events only, so conversion adds none.
        EXPECT_EQ(section["changeBPM"], false);
        EXPECT_FALSE(section.contains("startTime"));
      }
    }
  }
}

TEST(GeneratedCharts, NotesFollowTheBeatOfTheTempoMap) {
  for (const json& entry : songs()) {
    // Counts by chart file, compared after the loop to see that a harder chart has strictly more
    // notes.
    std::map<std::string, size_t> noteCount;
    for (const std::string& file : assetgen::Manifest::chartFiles(entry)) {
      SCOPED_TRACE(file);
      const json song = json::parse(readAll(root() / ("assets/data/" + entry["folder"].get<std::string>() + "/" + file + ".json")))["song"];
      const auto segments = segmentsOf(song["eventObjects"]);
      const bool hell = file.ends_with("-hell");
      const size_t sections = song["notes"].size();
      size_t count = 0;
      for (size_t s = 0; s < sections; ++s) {
        const json& section = song["notes"][s];
        const double start = msAt(segments, 4.0 * s), end = msAt(segments, 4.0 * (s + 1));
        EXPECT_DOUBLE_EQ(section["bpm"].get<double>(), segmentAt(segments, 4.0 * s).bpm);
        // The first section and the last two stay empty: of 32 sections those are 0, 30 and 31.
        // Adding to s avoids the wrap-around that sections - 2 would have for a song shorter than
        // two.
        if (s == 0 || s + 2 >= sections) { EXPECT_TRUE(section["sectionNotes"].empty()) << "section " << s; }
        for (const json& note : section["sectionNotes"]) {
          // A note is an array with its time in ms at 0, its lane at 1 and its beat at 4; a sixth
          // element, when there is one, is the note's type.
          ASSERT_GE(note.size(), 5u);
          const double ms = note[0], beat = beatAt(segments, ms);
          // Every note sits on a sixteenth of the beat and carries its beat.
          EXPECT_NEAR(beat * 4, std::round(beat * 4), 1e-6) << note;
          EXPECT_NEAR(note[4].get<double>(), beat, 1e-6) << note;
          // A note exactly on the border belongs to the next section, so the upper bound leaves
          // out the end. The margin allows for rounding in the stored times.
          EXPECT_TRUE(ms >= start - 1e-6 && ms < end - 1e-6) << note << " outside section " << s;
          EXPECT_TRUE(note[1].get<int>() >= 0 && note[1].get<int>() < 8) << note;
          EXPECT_GE(note[2].get<double>(), 0.0);
          EXPECT_EQ(note[3], false);
          if (note.size() == 6) {
            EXPECT_TRUE(hell) << "only the hell chart carries typed notes";
            // Typed notes go to the player: lanes 0-3 in the player's sections.
            EXPECT_EQ(section["mustHitSection"], true);
            EXPECT_LT(note[1].get<int>(), 4);
          }
          ++count;
        }
      }
      noteCount[file] = count;
    }
    const std::string f = entry["folder"];
    EXPECT_LT(noteCount[f + "-easy"], noteCount[f]);
    EXPECT_LT(noteCount[f], noteCount[f + "-hard"]);
    // The hell chart is optional, hence count() first: operator[] would insert a 0 for a missing
    // one and the comparison would fail.
    if (noteCount.count(f + "-hell")) { EXPECT_LT(noteCount[f + "-hard"], noteCount[f + "-hell"]); }
  }
}

TEST(GeneratedCharts, TempoChangesAndSpecialSongsKeepTheirContent) {
  const json tovel = json::parse(readAll(root() / "assets/data/tovel/tovel-hard.json"))["song"];
  EXPECT_EQ(tovel["song"], "Tovel");
  EXPECT_EQ(tovel["needsVoices"], false);
  const auto segments = segmentsOf(tovel["eventObjects"]);
  ASSERT_EQ(segments.size(), 2u);
  EXPECT_DOUBLE_EQ(segments[1].startMs, 32000.0);  // 64 beats at 120 bpm
  // The 64 beats after the change take 400 ms each, 25600 ms on top of 32000.
  EXPECT_DOUBLE_EQ(msAt(segments, 128), 57600.0);
  // Section 16 starts at beat 64, which makes it the first one at the new tempo.
  EXPECT_EQ(tovel["notes"][16]["bpm"], 150);

  // One note of type 2 anywhere in the chart is enough.
  bool typed = false;
  const json hell = json::parse(readAll(root() / "assets/data/yorvane/yorvane-hell.json"));
  for (const json& section : hell["song"]["notes"])
    for (const json& note : section["sectionNotes"]) typed = typed || (note.size() == 6 && note[5] == 2);
  EXPECT_TRUE(typed);

  // The fallback chart is used without conversion: every field must be there.
  const json fallback = json::parse(readAll(root() / "assets/data/drellwinter/drellwinter.json"))["song"];
  for (const char* key : {"song", "notes", "eventObjects", "bpm", "needsVoices", "player1", "player2", "gfVersion",
                          "noteStyle", "stage", "speed", "validScore", "chartVersion"})
    EXPECT_TRUE(fallback.contains(key)) << key;

  // The field test asks only that the key exists; here at least one section must have it set.
  bool alt = false;
  const json ravev = json::parse(readAll(root() / "assets/data/ravev/ravev.json"));
  for (const json& section : ravev["song"]["notes"])
    alt = alt || section["CPUAltAnim"] == true;
  EXPECT_TRUE(alt);
}

}  // namespace
