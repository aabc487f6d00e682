#include "game/chart/smTools/SMHeader.h"

#include <algorithm>
#include <cmath>

#include "game/chart/ChartLimits.h"
#include "game/chart/TimingStruct.h"
#include "game/shell/HelperFunctions.h"
#include "game/shell/Paths.h"
#include "platform/core/Log.h"
#include "platform/core/Parse.h"

namespace game {

namespace {

struct BpmEntry {
  double beat, bpm;
};

// The entries of a BPMS text: "beat=bpm" separated by ",". A missing or
// unreadable number is NaN.
std::vector<BpmEntry> bpmEntries(const std::string& bpms) {
  std::vector<BpmEntry> entries;
  size_t start = 0;
  while (true) {
    size_t comma = bpms.find(',', start);
    std::string entry = bpms.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    size_t eq = entry.find('=');
    double bpm = std::nan("");
    if (eq != std::string::npos) bpm = kit::parseFloat(entry.substr(eq + 1, entry.find('=', eq + 1) - eq - 1));
    entries.push_back({kit::parseFloat(entry.substr(0, eq)), bpm});
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return entries;
}

bool blank(const std::string& text) {
  return text.find_first_not_of(" \t\r\n\v\f") == std::string::npos;
}

// The offset an #OFFSET text gives, in seconds: none, empty or blank is 0 (the
// first beat starts with the music), anything else must be a number of the
// offset range. Nothing when it is not.
std::optional<double> offsetSeconds(const std::string& text) {
  if (blank(text)) return 0.0;
  const double seconds = kit::parseFloat(text);
  if (!chartlimits::kOffset.holds(seconds * 1000)) return std::nullopt;
  return seconds;
}

// The first of the header's numbers that cannot be played, or none.
std::optional<std::string> numbersProblem(const std::string& offsetText, const std::vector<BpmEntry>& entries) {
  if (!offsetSeconds(offsetText))
    return "#OFFSET \"" + kit::logQuote(offsetText) + "\" is " + kit::numberText(kit::parseFloat(offsetText) * 1000) +
           " ms, not " + chartlimits::kOffset.text();
  if (entries.size() > chartlimits::kMaxTempoChanges)
    return "#BPMS holds " + std::to_string(entries.size()) + " tempos, more than the " +
           std::to_string(chartlimits::kMaxTempoChanges) + " a chart may hold";
  for (size_t i = 0; i < entries.size(); ++i) {
    const BpmEntry& e = entries[i];
    const std::string which = "#BPMS entry " + std::to_string(i) + ": ";
    if (!chartlimits::kTempo.holds(e.bpm))
      return which + "tempo " + kit::numberText(e.bpm) + " is not " + chartlimits::kTempo.text();
    if (!chartlimits::kChangeBeat.holds(e.beat))
      return which + "beat " + kit::numberText(e.beat) + " is not " + chartlimits::kChangeBeat.text();
    // Each segment starts where the one before ends: one out of order
    // would run the song's clock backwards. Two at one beat are an empty
    // segment and the later tempo.
    if (i > 0 && e.beat < entries[i - 1].beat)
      return which + "beat " + kit::numberText(e.beat) + " comes before the entry listed before it";
  }
  return std::nullopt;
}

// A whole number of beats, as event names show it.
std::string beatName(double beat) { return kit::numberText(HelperFunctions::truncateFloat(beat, 0)); }

}  // namespace

SMHeader::SMHeader(std::vector<std::string> headerData) : _header(std::move(headerData)) {
  for (const std::string& line : _header) readHeaderLine(line);
  std::replace(MUSIC.begin(), MUSIC.end(), ' ', '_');
  // The title names the song everywhere the game shows or files it; a file
  // without one plays as a song without a name, as it always has.
  if (auto title = TITLE.empty() ? std::nullopt : Paths::titleProblem(TITLE))
    problem = "#TITLE \"" + kit::logQuote(TITLE) + "\": " + *title;
  else
    problem = numbersProblem(OFFSET, bpmEntries(BPMS));
  if (problem) {
    TimingStruct::clearTimings();
    return;
  }
  getBPM(0, true);
}

void SMHeader::readHeaderLine(const std::string& line) {
  size_t hash = line.find('#');
  if (hash == std::string::npos) return;
  std::string name = line.substr(hash + 1, line.find('#', hash + 1) - hash - 1);
  name = name.substr(0, name.find(':'));
  // Between the first colon and the next one: a value holding a colon is cut.
  std::string value;
  size_t colon = line.find(':');
  if (colon != std::string::npos) value = line.substr(colon + 1, line.find(':', colon + 1) - colon - 1);
  if (name == "TITLE")
    TITLE = value;
  else if (name == "MUSIC")
    MUSIC = value;
  else if (name == "OFFSET")
    OFFSET = value;
  else if (name == "BPMS")
    BPMS = value;
}

double SMHeader::getBPM(double beat, bool rebuildTimings) {
  const std::vector<BpmEntry> entries = bpmEntries(BPMS);
  if (!rebuildTimings) {
    double bpm = entries.front().bpm;
    for (const BpmEntry& e : entries)
      if (e.beat <= beat) bpm = e.bpm;
    return bpm;
  }
  TimingStruct::clearTimings();
  changeEvents.clear();
  const double offset = -offsetSeconds(OFFSET).value_or(0);
  // Only the first segment starts at the offset; each later one starts
  // where the one before ends, so the entries must come in beat order.
  for (const BpmEntry& e : entries) {
    TimingStruct::appendSegment(e.beat, e.bpm, offset);
    changeEvents.emplace_back(beatName(e.beat) + "SM", e.beat, e.bpm, "BPM Change");
  }
  return 0;
}

}  // namespace game
