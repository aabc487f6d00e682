#include "game/chart/Song.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>
#include <string_view>
#include <utility>

#include "game/chart/ChartLimits.h"
#include "game/chart/TimingStruct.h"
#include "game/shell/Paths.h"
#include "platform/assets/AssetLibraries.h"
#include "platform/assets/Assets.h"
#include "platform/core/Log.h"
#include "platform/core/Parse.h"

namespace game {

namespace {

bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && isSpace(s[b])) ++b;
  while (e > b && isSpace(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// The text up to its last "}", without a copy: a chart's text is read once.
std::string_view upToLastBrace(std::string_view text) {
  size_t brace = text.rfind('}');
  return brace == std::string_view::npos ? std::string_view() : text.substr(0, brace + 1);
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

// A file's value as a log line shows it: numbers as the chart writes them,
// texts quoted and cut short.
std::string shown(const kit::Value& v) {
  if (v.isNumber()) return kit::numberText(v.asFloat());
  if (v.isString()) return "\"" + kit::logQuote(v.stringRef()) + "\"";
  if (v.isNull()) return "nothing";
  if (v.isBool()) return v.asInt(0) ? "true" : "false";
  return "a " + std::string(v.isArray() ? "list" : "record");
}

// The value of a number field, or none when the file put anything else
// there (a text, a list, nothing).
std::optional<double> numberOf(const kit::Value& v) {
  if (!v.isNumber()) return std::nullopt;
  return v.asFloat();
}

std::string outside(const chartlimits::Range& range, const std::string& where, const kit::Value& v) {
  return std::string(range.field) + " " + shown(v) + where + " is not " + range.text();
}

// Why a value cannot stand in a field of the range, or none when it can.
std::optional<std::string> problemOf(const chartlimits::Range& range, const kit::Value& v, const std::string& where,
                                     bool wholeOnly = false) {
  std::optional<double> n = numberOf(v);
  if (n && range.holds(*n) && (!wholeOnly || chartlimits::whole(*n))) return std::nullopt;
  return outside(range, where, v);
}

constexpr const char* kChartHolds = "a chart may hold";

std::string countProblem(const char* what, size_t count, size_t limit) {
  return std::to_string(count) + " " + what + ", more than the " + std::to_string(limit) + " " + kChartHolds;
}

// The song-wide numbers: the first that is out of range.
std::optional<std::string> songWideProblem(const SongData& song) {
  // A chart naming no tempo (a bare record) is played at the play screen's
  // own; one naming a tempo must name one that can be played.
  if (song.has("bpm"))
    if (auto p = problemOf(chartlimits::kTempo, song.get("bpm"), "")) return p;
  if (song.has("speed"))
    if (auto p = problemOf(chartlimits::kScrollSpeed, song.get("speed"), "")) return p;
  const std::vector<SectionData> sections = song.sections();
  if (sections.size() > chartlimits::kMaxSections)
    return countProblem("sections", sections.size(), chartlimits::kMaxSections);
  for (size_t i = 0; i < sections.size(); ++i) {
    const SectionData& section = sections[i];
    const std::string where = " of section " + std::to_string(i);
    if (section.has("lengthInSteps"))
      if (auto p = problemOf(chartlimits::kSectionSteps, section.get("lengthInSteps"), where, true)) return p;
    if (section.changeBPM())
      if (auto p = problemOf(chartlimits::kTempo, section.get("bpm"), where)) return p;
  }
  if (auto events = song.get("eventObjects").asArray()) {
    if (events->size() > chartlimits::kMaxEvents)
      return countProblem("events", events->size(), chartlimits::kMaxEvents);
    for (size_t i = 0; i < events->size(); ++i) {
      const kit::Value& e = (*events)[i];
      const std::string type = e.get("type").isString() ? e.get("type").stringRef() : std::string();
      const chartlimits::Range* value = type == "BPM Change"            ? &chartlimits::kTempo
                                        : type == "Scroll Speed Change" ? &chartlimits::kScrollSpeed
                                                                        : nullptr;
      if (!value) continue;
      const std::string where = " of event " + std::to_string(i);
      if (auto p = problemOf(*value, e.get("value"), where)) return p;
      if (auto p = problemOf(chartlimits::kChangeBeat, e.get("position"), where)) return p;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> Song::noteProblem(const kit::Value& note, const std::string& where) {
  if (!note.isArray()) return "note " + shown(note) + where + ", which is no list";
  const NoteEntry entry(note);
  if (auto p = problemOf(chartlimits::kNoteTime, entry.at(0), where)) return p;
  if (auto p = problemOf(chartlimits::kLane, entry.at(1), where, true)) return p;
  // A note without a length is a plain note.
  if (entry.size() > 2 && !entry.at(2).isNull())
    if (auto p = problemOf(chartlimits::kHoldLength, entry.at(2), where)) return p;
  return std::nullopt;
}

SongData Song::checkNumbers(SongData song, const std::string& source, std::string* error) {
  if (!song) return song;
  if (auto problem = songWideProblem(song)) return failed(source, *problem, error);
  size_t kept = 0, dropped = 0;
  std::string first;
  const std::vector<SectionData> sections = song.sections();
  for (size_t i = 0; i < sections.size(); ++i) {
    SectionData section = sections[i];
    const auto notes = section.get("sectionNotes").asArray();
    if (!notes) continue;
    kit::ValueArray playable;
    for (size_t k = 0; k < notes->size(); ++k) {
      const kit::Value& note = (*notes)[k];
      if (auto problem = noteProblem(note, " (section " + std::to_string(i) + ", note " + std::to_string(k) + ")")) {
        if (dropped++ == 0) first = *problem;
      } else {
        playable.push_back(note);
      }
    }
    kept += playable.size();
    // Every note becomes an object of the play screen: a chart past the
    // count would take its memory for nothing a player could play.
    if (kept > chartlimits::kMaxNotes)
      return failed(source, countProblem("notes", kept, chartlimits::kMaxNotes) + " (or more)", error);
    if (playable.size() != notes->size()) section.set("sectionNotes", kit::Value(std::move(playable)));
  }
  if (dropped > 0)
    kit::logWarning("Chart " + kit::logQuote(source) + ": " + std::to_string(dropped) + (dropped == 1 ? " note is" : " notes are") +
                    " left out, the first as its " + first);
  return song;
}

std::string Song::cutAfterLastBrace(const std::string& text) { return std::string(upToLastBrace(text)); }

SongData Song::loadFromJson(const std::string& jsonInput, const std::string& folder, std::string* error) {
  const std::string folderName = Paths::songFolder(folder);
  const std::string fileName = lowerCase(jsonInput);
  // The level's library first, then "shared", then the plain tree.
  const std::string id = Paths::json(folderName + "/" + fileName);
  // The names come from outside files (a song list, a replay, a chart's own
  // song): one folder of the song folders and one file in it, never a path
  // that leads elsewhere in the tree.
  if (auto problem = Paths::nameProblem(folderName))
    return failed(id, "the song's folder name is refused, " + *problem, error);
  if (fileName.find_first_of(std::string_view("/\\\0", 3)) != std::string::npos)
    return failed(id, "the chart's file name holds a path separator or a NUL character", error);
  std::optional<std::string> text = kit::Assets::getText(kit::Input::Chart, kit::AssetLibraries::storePath(id));
  if (!text)
    return failed(id, "the file is missing, refused or over " + std::to_string(MAX_CHART_BYTES >> 20) + " MB",
                  error);
  SongData song;
  try {
    song = checkNumbers(parseJSONshit(upToLastBrace(trim(*text))), id, error);
  } catch (const ChartError& e) {
    return failed(id, e.what(), error);
  }
  // The play finds the song's music, offset and script by the chart's own
  // song name: one that names no song folder would play without them.
  if (song)
    if (auto problem = Paths::nameProblem(Paths::songFolder(song.song())))
      return failed(id, "the chart's song name \"" + kit::logQuote(song.song()) + "\" names no song folder, " + *problem,
                    error);
  return song;
}

SongData Song::loadFromJsonRAW(const std::string& rawJson, std::string* error, const std::string& source) {
  try {
    return checkNumbers(parseJSONshit(upToLastBrace(rawJson)), source, error);
  } catch (const ChartError& e) {
    return failed(source, e.what(), error);
  }
}

SongData Song::parseJSONshit(std::string_view rawJson) {
  // Charts nest a few levels; a text nested thousands deep is damage, and
  // turning it into a record would run out of stack.
  constexpr int kMaxDepth = 64;
  kit::JsonOptions options;
  options.maxDepth = kMaxDepth;
  // The counts are checked again on the record (checkNumbers); here they
  // stop a swollen file while it is read, before it takes its memory.
  options.maxValues = chartlimits::kMaxChartValues;
  options.counts = {{"notes", chartlimits::kMaxSections, "sections", kChartHolds},
                    {"sectionNotes", chartlimits::kMaxNotes, "notes", kChartHolds},
                    {"eventObjects", chartlimits::kMaxEvents, "events", kChartHolds}};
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
