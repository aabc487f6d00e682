#include "game/chart/Song.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>
#include <utility>

#include "game/chart/TimingStruct.h"
#include "game/shell/Paths.h"
#include "platform/assets/AssetLibraries.h"
#include "platform/assets/Assets.h"
#include "platform/core/Log.h"

namespace game {

namespace {

bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && isSpace(s[b])) ++b;
  while (e > b && isSpace(s[e - 1])) --e;
  return s.substr(b, e - b);
}

std::string lowerCase(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

SongData failed(const std::string& what, const std::string& why, std::string* error) {
  std::string message = "Chart " + kit::logQuote(what) + " could not be read: " + why;
  kit::logWarning(message);
  if (error) *error = message;
  return {};
}

}  // namespace

std::string Song::cutAfterLastBrace(const std::string& text) {
  size_t brace = text.rfind('}');
  return brace == std::string::npos ? std::string() : text.substr(0, brace + 1);
}

SongData Song::loadFromJson(const std::string& jsonInput, const std::string& folder, std::string* error) {
  // The level's library first, then "shared", then the plain tree.
  const std::string id = Paths::json(Paths::songFolder(folder) + "/" + lowerCase(jsonInput));
  std::optional<std::string> text = kit::Assets::getText(kit::AssetLibraries::storePath(id), MAX_CHART_BYTES);
  if (!text)
    return failed(id, "the file is missing, refused or over " + std::to_string(MAX_CHART_BYTES >> 20) + " MB",
                  error);
  try {
    return parseJSONshit(cutAfterLastBrace(trim(*text)));
  } catch (const ChartError& e) {
    return failed(id, e.what(), error);
  }
}

SongData Song::loadFromJsonRAW(const std::string& rawJson, std::string* error) {
  try {
    return parseJSONshit(cutAfterLastBrace(rawJson));
  } catch (const ChartError& e) {
    return failed("text", e.what(), error);
  }
}

SongData Song::parseJSONshit(const std::string& rawJson) {
  // Charts nest a few levels; a text nested thousands deep is damage, and
  // turning it into a record would run out of stack.
  constexpr int kMaxDepth = 64;
  kit::JsonOptions options;
  options.maxDepth = kMaxDepth;
  std::string error;
  std::optional<kit::Value> doc = kit::Value::parseJson(rawJson, &error, options);
  if (!doc) throw ChartError(error);
  if (!doc->get("song").isMap()) throw ChartError("no \"song\" record");
  SongData song(doc->get("song"));
  song.set("validScore", true);
  for (SectionData& section : song.sections())
    if (section.altAnim()) section.set("CPUAltAnim", section.get("altAnim"));
  return song;
}

SongData Song::conversionChecks(SongData song) {
  if (!song) return song;
  double tempo = song.bpm();
  if (!song.has("eventObjects")) song.setEvents({Event("Init BPM", 0, song.bpm(), "BPM Change")});
  // Plain objects of the file become events with every field typed.
  std::vector<Event> events = song.events();
  song.setEvents(events);
  if (!song.has("noteStyle")) song.set("noteStyle", "normal");
  if (!song.has("gfVersion")) song.set("gfVersion", "gf");

  TimingStruct::rebuildFromEvents(events);
  const TimingLookup timing;

  // The tempo changes the chart already holds, to find each in one step
  // (a long chart has thousands). NaN equals nothing, so it is never known.
  std::set<std::pair<double, double>> knownChanges;
  auto remember = [&](const Event& e) {
    if (e.type == "BPM Change" && !std::isnan(e.position) && !std::isnan(e.value))
      knownChanges.emplace(e.position, e.value);
  };
  for (const Event& e : events) remember(e);

  const bool hasVersion = song.has("chartVersion");
  int n = 0;
  for (SectionData& section : song.sections()) {
    double beat = 4.0 * n;
    auto segment = timing.atBeat(beat);
    // No segment for this beat means none for any later section either.
    if (!segment) continue;
    double eventBeat = segment->startBeat + (beat - segment->startBeat);
    if (section.changeBPM() && section.bpm() != tempo) {
      tempo = section.bpm();
      // A record converted before (loaded again after an editor save)
      // already holds this change: adding it again would pile up duplicates.
      bool known = !std::isnan(eventBeat) && !std::isnan(tempo) && knownChanges.count({eventBeat, tempo}) > 0;
      if (!known) {
        events.emplace_back("QVX BPM Change " + std::to_string(n), eventBeat, tempo, "BPM Change");
        remember(events.back());
      }
    }
    if (!hasVersion) {
      for (NoteEntry note : section.sectionNotes()) {
        note.set(3, false);
        note.set(4, timing.beatFromTime(note.strumTime()));
      }
    }
    ++n;
  }
  song.setEvents(events);
  // Without a tempo segment nothing above was converted: leave the chart
  // unstamped so that a later load, once it has a tempo, converts it.
  if (!TimingStruct::AllTimings.empty()) song.set("chartVersion", latestChart);
  return song;
}

}  // namespace game
