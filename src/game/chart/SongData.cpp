/*
 * Reads and edits a chart through thin views over its dynamic record, and turns that record back
 * into text. The list readers return new vectors whose elements still share their containers with
 * the chart, so setting a field on a returned section or note changes the chart, while growing the
 * vector does not. Events are the exception: they are converted both ways and reach the record
 * only through setEvents. Section times come from the shared tempo segments, which must be built
 * before they are asked for.
 */
#include "game/chart/SongData.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "game/chart/TimingStruct.h"
#include "platform/core/Parse.h"

namespace game {

// Fills slots 0 to 4 only; slot 5 stays absent, so noteType() reads 0.
NoteEntry::NoteEntry(double time, int32_t lane, double sustain, bool alt, double beat)
    : value(kit::ValueArray{time, lane, sustain, alt, beat}) {}

size_t NoteEntry::size() const {
  auto a = value.asArray();
  return a ? a->size() : 0;
}

// An index past the end gives null, which lets the typed getters read short notes as 0 or false.
kit::Value NoteEntry::at(size_t index) const {
  auto a = value.asArray();
  return a && index < a->size() ? (*a)[index] : kit::Value();
}

// A value that is no array is replaced in this view alone; whoever held the old value keeps it. On
// the three-element note [1000, 2, 0], set(4, beat) grows it to five and leaves slot 3 null, which
// reads as no alt flag.
void NoteEntry::set(size_t index, kit::Value v) {
  if (!value.isArray()) value = kit::Value::array();
  auto a = value.asArray();
  if (a->size() <= index) a->resize(index + 1);
  (*a)[index] = std::move(v);
}

std::vector<kit::Value> ChartRecord::list(const std::string& key) const {
  auto a = get(key).asArray();
  return a ? *a : std::vector<kit::Value>{};
}

SectionData SectionData::create(double bpm, bool mustHitSection, int32_t lengthInSteps) {
  SectionData s(kit::Value::map());
  s.set("sectionNotes", kit::Value::array());
  s.set("lengthInSteps", lengthInSteps);
  s.set("typeOfSection", 0);
  s.set("mustHitSection", mustHitSection);
  s.set("bpm", bpm);
  s.set("changeBPM", false);
  s.set("altAnim", false);
  s.set("CPUAltAnim", false);
  s.set("playerAltAnim", false);
  s.set("startTime", 0.0);
  // Infinity is saved as null and then reads back as 0, so a reloaded chart needs
  // updateSectionTimes before its end times mean anything.
  s.set("endTime", std::numeric_limits<double>::infinity());
  return s;
}

std::vector<NoteEntry> SectionData::sectionNotes() const {
  std::vector<NoteEntry> out;
  // Elements that are no arrays are skipped, so an index here can differ from the one in the
  // stored list.
  for (const kit::Value& v : list("sectionNotes"))
    if (v.isArray()) out.emplace_back(v);
  return out;
}

void SectionData::addNote(const NoteEntry& note) {
  if (!get("sectionNotes").isArray()) set("sectionNotes", kit::Value::array());
  get("sectionNotes").asArray()->push_back(note.value);
}

SongData SongData::create() {
  SongData s(kit::Value::map());
  s.set("song", "Test");
  s.set("notes", kit::Value::array());
  s.set("eventObjects", kit::Value::array());
  s.set("bpm", 150);
  s.set("needsVoices", true);
  s.set("player1", "bf");
  s.set("player2", "dad");
  s.set("gfVersion", "gf");
  s.set("noteStyle", "normal");
  s.set("stage", "stage");
  s.set("speed", 1);
  s.set("validScore", false);
  s.set("chartVersion", "2");
  return s;
}

std::vector<SectionData> SongData::sections() const {
  std::vector<SectionData> out;
  // Section numbers count records only: a stray non-record in "notes" takes no number and no
  // beats.
  for (const kit::Value& v : list("notes"))
    if (v.isMap()) out.emplace_back(v);
  return out;
}

// The chart shares the section's record, so later edits through the caller's view show in the
// chart too.
void SongData::addSection(const SectionData& section) {
  if (!get("notes").isArray()) set("notes", kit::Value::array());
  get("notes").asArray()->push_back(section.value);
}

std::vector<Event> SongData::events() const {
  std::vector<Event> out;
  for (const kit::Value& v : list("eventObjects")) out.push_back(Event::fromValue(v));
  return out;
}

void SongData::setEvents(const std::vector<Event>& events) {
  kit::ValueArray list;
  for (const Event& e : events) list.push_back(e.toValue());
  set("eventObjects", kit::Value(std::move(list)));
}

bool SongData::updateSectionTimes() {
  // Counted before any work, because a run that stops early may already have changed some
  // sections.
  sectionTimeChanges_.fetch_add(1, std::memory_order_relaxed);
  std::vector<SectionData> all = sections();
  const TimingLookup timing;
  for (size_t i = 0; i < all.size(); ++i) {
    double beat = 4.0 * static_cast<double>(i);
    // Tested first because timeFromBeat answers -1000 for a beat without a segment, which would be
    // stored as a time.
    if (!timing.atBeat(beat)) return false;
    // In milliseconds: with one segment of 120 BPM from beat 0 at time 0, section 1 starts on beat
    // 4, and 4 / (120 / 60) * 1000 = 2000.
    double start = timing.timeFromBeat(beat);
    all[i].set("startTime", start);
    if (i > 0) all[i - 1].set("endTime", start);
    // Holds only until the next round overwrites it, so the last section reached stays open-ended.
    all[i].set("endTime", std::numeric_limits<double>::infinity());
  }
  return true;
}

namespace {

// The chart file's own JSON form: members one per line, indented by one
// blank per level (or all on one line), whole numbers without a decimal
// point, infinite and NaN numbers as null, and the members of an event in
// the order name, position, value, type.
class ChartTextWriter {
 public:
  explicit ChartTextWriter(int indent) : indent_(indent) {}

  std::string write(const kit::Value& song) {
    kit::ValueMap root{{"song", song}};
    writeMap(root, 0, false);
    // Moves the text out, so a writer serves one call.
    return std::move(out_);
  }

 private:
  void newline(int level) {
    // Only a negative indent suppresses line breaks; 0 still breaks lines, without blanks.
    if (indent_ < 0) return;
    out_ += '\n';
    out_.append(size_t(level * indent_), ' ');
  }

  void writeString(const std::string& text) {
    out_ += '"';
    // Unsigned, so bytes of 0x80 and up do not compare below 0x20 and pass through unchanged as
    // UTF-8.
    for (unsigned char c : text) {
      switch (c) {
        case '"': out_ += "\\\""; break;
        case '\\': out_ += "\\\\"; break;
        case '\b': out_ += "\\b"; break;
        case '\f': out_ += "\\f"; break;
        case '\n': out_ += "\\n"; break;
        case '\r': out_ += "\\r"; break;
        case '\t': out_ += "\\t"; break;
        default:
          if (c < 0x20) {
            // Other control characters stay readable JSON instead of ending
            // or breaking the text.
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out_ += buf;
          } else {
            out_ += char(c);
          }
      }
    }
    out_ += '"';
  }

  void writeNumber(double v) {
    if (!std::isfinite(v)) {
      out_ += "null";
      return;
    }
    out_ += kit::numberText(v);
  }

  void writeValue(const kit::Value& v, int level, bool isEvent) {
    switch (v.type()) {
      case kit::Value::Type::Bool: out_ += v.asBool() ? "true" : "false"; break;
      case kit::Value::Type::Int: out_ += std::to_string(v.asInt()); break;
      case kit::Value::Type::Float: writeNumber(v.asFloat()); break;
      case kit::Value::Type::String: writeString(v.stringRef()); break;
      case kit::Value::Type::Array: writeArray(*v.asArray(), level, isEvent); break;
      case kit::Value::Type::Map: writeMap(*v.asMap(), level, isEvent); break;
      default: out_ += "null"; break;
    }
  }

  // The event mark is handed on to the elements, since the key "eventObjects" is seen only by the
  // map that holds the list.
  void writeArray(const kit::ValueArray& array, int level, bool ofEvents) {
    if (array.empty()) {
      out_ += "[]";
      return;
    }
    out_ += '[';
    for (size_t i = 0; i < array.size(); ++i) {
      if (i) out_ += ',';
      newline(level + 1);
      writeValue(array[i], level + 1, ofEvents);
    }
    newline(level);
    out_ += ']';
  }

  void writeMap(const kit::ValueMap& map, int level, bool isEvent) {
    if (map.empty()) {
      out_ += "{}";
      return;
    }
    // Pointers into the map avoid copying values and let the second pass recognise by address what
    // is already listed. Keys outside the fixed event order follow in the map's own order, so none
    // is lost.
    std::vector<const kit::ValueMap::value_type*> members;
    if (isEvent)
      for (const char* key : {"name", "position", "value", "type"})
        if (auto it = map.find(key); it != map.end()) members.push_back(&*it);
    for (const auto& member : map)
      if (std::find(members.begin(), members.end(), &member) == members.end()) members.push_back(&member);
    out_ += '{';
    for (size_t i = 0; i < members.size(); ++i) {
      if (i) out_ += ',';
      newline(level + 1);
      writeString(members[i]->first);
      out_ += indent_ < 0 ? ":" : ": ";
      // The mark is decided anew for each member, so a record nested inside an event is written in
      // plain map order.
      writeValue(members[i]->second, level + 1, members[i]->first == "eventObjects");
    }
    newline(level);
    out_ += '}';
  }

  int indent_;
  std::string out_;
};

}  // namespace

std::string SongData::toChartText(int indent) const { return ChartTextWriter(indent).write(value); }

}  // namespace game
