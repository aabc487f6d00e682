#include "game/chart/SongData.h"

#include <limits>

#include "game/chart/TimingStruct.h"

namespace game {

NoteEntry::NoteEntry(double time, int32_t lane, double sustain, bool alt, double beat)
    : value(kit::ValueArray{time, lane, sustain, alt, beat}) {}

size_t NoteEntry::size() const {
  auto a = value.asArray();
  return a ? a->size() : 0;
}

kit::Value NoteEntry::at(size_t index) const {
  auto a = value.asArray();
  return a && index < a->size() ? (*a)[index] : kit::Value();
}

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
  s.set("endTime", std::numeric_limits<double>::infinity());
  return s;
}

std::vector<NoteEntry> SectionData::sectionNotes() const {
  std::vector<NoteEntry> out;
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
  for (const kit::Value& v : list("notes"))
    if (v.isMap()) out.emplace_back(v);
  return out;
}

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
  std::vector<SectionData> all = sections();
  for (size_t i = 0; i < all.size(); ++i) {
    double beat = 4.0 * static_cast<double>(i);
    if (!TimingStruct::getTimingAtBeat(beat)) return false;
    double start = TimingStruct::getTimeFromBeat(beat);
    all[i].set("startTime", start);
    if (i > 0) all[i - 1].set("endTime", start);
    all[i].set("endTime", std::numeric_limits<double>::infinity());
  }
  return true;
}

std::string SongData::toChartText(int indent) const {
  return kit::Value(kit::ValueMap{{"song", value}}).toJsonText(indent);
}

}  // namespace game
