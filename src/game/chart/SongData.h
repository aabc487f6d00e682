#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "game/chart/Event.h"
#include "platform/core/Value.h"

namespace game {

// How every reader of a chart takes a field: a number reads an Int or a Float
// as it is and anything absent as 0; an Int truncates a Float towards zero and
// takes true as 1; a flag is set when that Int is not 0 (so 0.5 is not set).
namespace chartvalue {
inline double toFloat(const kit::Value& v) { return v.asFloat(0.0); }
inline int32_t toInt(const kit::Value& v) { return v.asInt(0); }
inline bool toFlag(const kit::Value& v) { return v.asInt(0) != 0; }
// Absent or not a text: empty.
inline std::string toText(const kit::Value& v) { return v.stringRef(); }
}  // namespace chartvalue

// The charts are kept as the dynamic records they were read from, so that
// keys no part of the game knows survive a load and an editor save. These
// small views give the known fields their types; copies of a view share the
// record (the containers of kit::Value are shared by reference).

// One note: a JSON array [time ms, lane 0-7, sustain ms, alt flag, beat, type].
class NoteEntry {
 public:
  NoteEntry() = default;
  explicit NoteEntry(kit::Value array) : value(std::move(array)) {}
  NoteEntry(double time, int32_t lane, double sustain, bool alt, double beat);

  kit::Value value;

  size_t size() const;
  kit::Value at(size_t index) const;
  // Grows the array with nulls when it is shorter.
  void set(size_t index, kit::Value v);

  double strumTime() const { return chartvalue::toFloat(at(0)); }
  int32_t lane() const { return chartvalue::toInt(at(1)); }
  double sustainLength() const { return chartvalue::toFloat(at(2)); }
  bool altNote() const { return chartvalue::toFlag(at(3)); }
  double beat() const { return chartvalue::toFloat(at(4)); }
  int32_t noteType() const { return chartvalue::toInt(at(5)); }
};

// Common access to one record object of a chart.
class ChartRecord {
 public:
  ChartRecord() = default;
  explicit ChartRecord(kit::Value map) : value(std::move(map)) {}

  kit::Value value;

  explicit operator bool() const { return value.isMap(); }
  kit::Value get(const std::string& key) const { return value.get(key); }
  // Present and not null.
  bool has(const std::string& key) const { return !value.get(key).isNull(); }
  void set(const std::string& key, kit::Value v) { value.set(key, std::move(v)); }

  double number(const std::string& key) const { return chartvalue::toFloat(get(key)); }
  int32_t integer(const std::string& key) const { return chartvalue::toInt(get(key)); }
  bool flag(const std::string& key) const { return chartvalue::toFlag(get(key)); }
  std::string text(const std::string& key) const { return chartvalue::toText(get(key)); }

 protected:
  // The array under a key; a missing or non-array value reads as empty.
  std::vector<kit::Value> list(const std::string& key) const;
};

// One section of a chart (an element of "notes").
class SectionData : public ChartRecord {
 public:
  using ChartRecord::ChartRecord;

  // A section as the chart editor starts it.
  static SectionData create(double bpm, bool mustHitSection = true, int32_t lengthInSteps = 16);

  std::vector<NoteEntry> sectionNotes() const;
  // Appends to "sectionNotes", creating the list when absent.
  void addNote(const NoteEntry& note);

  int32_t lengthInSteps() const { return integer("lengthInSteps"); }
  int32_t typeOfSection() const { return integer("typeOfSection"); }
  bool mustHitSection() const { return flag("mustHitSection"); }
  double bpm() const { return number("bpm"); }
  bool changeBPM() const { return flag("changeBPM"); }
  bool altAnim() const { return flag("altAnim"); }
  bool CPUAltAnim() const { return flag("CPUAltAnim"); }
  bool playerAltAnim() const { return flag("playerAltAnim"); }
  double startTime() const { return number("startTime"); }
  double endTime() const { return number("endTime"); }
};

// The song record of a chart (the object under the file's "song" key). A
// default-made record is null and converts to false.
class SongData : public ChartRecord {
 public:
  using ChartRecord::ChartRecord;

  // A chart as the chart editor starts it.
  static SongData create();

  std::vector<SectionData> sections() const;
  size_t sectionCount() const { return sections().size(); }
  // Appends to "notes", creating the list when absent.
  void addSection(const SectionData& section);

  // "eventObjects" read as events (absent or not a list: none).
  std::vector<Event> events() const;
  void setEvents(const std::vector<Event>& events);

  std::string song() const { return text("song"); }
  double bpm() const { return number("bpm"); }
  double speed() const { return number("speed"); }
  bool needsVoices() const { return flag("needsVoices"); }
  std::string player1() const { return text("player1"); }
  std::string player2() const { return text("player2"); }
  std::string gfVersion() const { return text("gfVersion"); }
  // Empty when absent; `has("noteStyle")` tells the two apart.
  std::string noteStyle() const { return text("noteStyle"); }
  std::string stage() const { return text("stage"); }
  bool validScore() const { return flag("validScore"); }
  std::string chartVersion() const { return text("chartVersion"); }

  // Gives every section its "startTime" and "endTime" from the tempo
  // segments: section i starts on beat 4 x i, each ends where the next
  // starts, the last never. Stops at the first section whose beat lies in no
  // segment and then answers false.
  bool updateSectionTimes();
  // Counts the calls of updateSectionTimes, on any chart: an index of the
  // section times knows from it when to build again.
  static uint64_t sectionTimeChanges() { return sectionTimeChanges_.load(std::memory_order_relaxed); }

  // The whole chart file text: {"song": record}, indented by `indent` blanks
  // (-1: on one line, without blanks). The chart file has a form of its own:
  // numbers by the game's number-to-text rule (no decimal point on whole
  // values), infinite and NaN numbers as null, control characters escaped,
  // and an event's members in the order name, position, value, type.
  std::string toChartText(int indent = 1) const;

 private:
  // Charts are converted off the frame thread too.
  static inline std::atomic<uint64_t> sectionTimeChanges_{0};
};

}  // namespace game
