/*
 * Derives a song's notes from the section number, the beat and the difficulty, then wraps them in
 * the chart JSON. The constructor builds the tempo map from events(), and chart() writes that same
 * list out, so note times and listed tempo changes share one source. Notes are placed in beats and
 * turned into milliseconds through the map; a section is four beats, or sixteen steps, throughout.
 */
#include "ChartBuilder.h"

#include <algorithm>
#include <set>

namespace assetgen {

// events() runs before the object is complete. It reads only song_, which must stay declared ahead
// of tempo_ in the class.
ChartBuilder::ChartBuilder(const nlohmann::json& song)
    : song_(song), sections_(song.at("sections").get<int>()), tempo_(TempoMap::fromEvents(events())) {}

nlohmann::ordered_json ChartBuilder::events() const {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  list.push_back({{"name", "Init BPM"}, {"position", 0}, {"value", song_.at("bpm")}, {"type", "BPM Change"}});
  for (const auto& e : song_.value("events", nlohmann::json::array()))
    list.push_back({{"name", e.at("name")}, {"position", e.at("position")}, {"value", e.at("value")}, {"type", e.at("type")}});
  return list;
}

std::vector<std::vector<ChartNote>> ChartBuilder::notes(const std::string& difficulty) const {
  const bool easy = difficulty == "easy";
  const bool offBeats = difficulty == "hard" || difficulty == "hell";
  const bool hell = difficulty == "hell";
  std::vector<std::vector<ChartNote>> out(sections_);
  auto add = [this, &out](int section, double beat, int lane, double sustainBeats, int type) {
    double ms = tempo_.msAtBeat(beat);
    // The difference of two mapped times, so a hold across a tempo change is measured through the
    // map and not at one tempo.
    double sustain = sustainBeats > 0 ? tempo_.msAtBeat(beat + sustainBeats) - ms : 0.0;
    out[section].push_back({ms, lane, sustain, beat, type});
  };
  // The first section is a lead-in and the last two let the song ring out.
  for (int s = 1; s < sections_ - 2; ++s) {
    const double start = 4.0 * s;
    // The side that leads a section always sits on chart lanes 0-3.
    bool first = true;
    for (int b = 0; b < 4; ++b) {
      if (easy && b % 2 == 1) continue;
      double sustain = (s % 4 == 0 && first) ? 0.5 : 0.0;  // two steps
      add(s, start + b, (s + b) % 4, sustain, 0);
      first = false;
    }
    // Off-beats go to lanes 4-7, the side that does not lead: section 5, b = 2 gives beat 22.5 on
    // lane 7.
    if (offBeats)
      for (int b = 0; b < 4; ++b) add(s, start + b + 0.5, 4 + (s + b) % 4, 0.0, 0);
    // Odd steps fall at 0.25, 0.75 and so on, between the beats and half-beats already used, so no
    // two notes share a time.
    if (hell && s % 8 == 3)
      for (int step = 1; step < 16; step += 2) add(s, start + step / 4.0, (s + step) % 4, 0.0, 0);
    // Sections with an odd number are the player's (mustHitSection), so
    // these land on the player's lanes.
    if (hell && s % 16 == 9) add(s, start + 1.75, (s + 2) % 4, 0.0, 2);
    // The groups above were added one after another, not in time order.
    std::sort(out[s].begin(), out[s].end(),
              [](const ChartNote& a, const ChartNote& b) { return a.ms != b.ms ? a.ms < b.ms : a.lane < b.lane; });
  }
  return out;
}

nlohmann::ordered_json ChartBuilder::chart(const std::string& difficulty) const {
  std::set<int> altSections;
  for (const auto& s : song_.value("cpuAltSections", nlohmann::json::array())) altSections.insert(s.get<int>());

  nlohmann::ordered_json sections = nlohmann::ordered_json::array();
  const auto notesBySection = notes(difficulty);
  for (int s = 0; s < sections_; ++s) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const ChartNote& n : notesBySection[s]) {
      nlohmann::ordered_json note = {n.ms, n.lane, n.sustainMs, false, n.beat};
      // A plain note has five elements; the type is a sixth, present only when it is not 0.
      if (n.type != 0) note.push_back(n.type);
      list.push_back(note);
    }
    // The tempo at the section's first beat; whole values are written as integers, 150 and not
    // 150.0.
    double bpm = tempo_.bpmAtBeat(4.0 * s);
    nlohmann::ordered_json section;
    section["sectionNotes"] = list;
    section["lengthInSteps"] = 16;
    section["typeOfSection"] = 0;
    section["mustHitSection"] = s % 2 == 1;
    if (bpm == static_cast<int>(bpm))
      section["bpm"] = static_cast<int>(bpm);
    else
      section["bpm"] = bpm;
    section["changeBPM"] = false;
    section["altAnim"] = false;
    section["CPUAltAnim"] = altSections.count(s) > 0;
    section["playerAltAnim"] = false;
    sections.push_back(section);
  }

  nlohmann::ordered_json song;
  song["song"] = song_.at("song");
  song["notes"] = sections;
  song["eventObjects"] = events();
  song["bpm"] = song_.at("bpm");
  song["needsVoices"] = song_.at("needsVoices");
  for (const char* key : {"player1", "player2", "gfVersion", "noteStyle", "stage", "speed"}) song[key] = song_.at(key);
  song["validScore"] = true;
  song["chartVersion"] = "BQE1";
  return {{"song", song}};
}

}  // namespace assetgen
