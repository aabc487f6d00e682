/*
 * Edits the notes and sections of the open chart and moves playback between sections. An edit
 * usually finds its section by time, changes the section's list, and then either patches the drawn
 * sprites and selection boxes itself or calls updateGrid. SectionData and NoteEntry act as
 * handles: setting a slot through a copy changes the record in the chart, and the selection code
 * relies on this. A note carries both a time and a beat, and the two must agree, because poggers
 * recomputes times from beats after a tempo change. The sprites hold their own copies of time and
 * length, so both sides have to be updated together.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "game/chart/Conductor.h"
#include "game/chart/TimingStruct.h"
#include "game/editor/ChartingState.h"
#include "game/editor/SectionRender.h"
#include "game/play/Note.h"
#include "game/play/PlayState.h"
#include "pxe/PxG.h"
#include "pxe/input/PxKeyboard.h"
#include "pxe/input/PxMouse.h"
#include "pxe/system/PxSound.h"
#include "pxe/system/frontEnds/SoundFrontEnd.h"
#include "uikit/PxUICheckBox.h"
#include "uikit/PxUINumericStepper.h"

// Note and section operations of the chart editor. They change the chart and,
// where they say so, the sprites of the strip in the same call.

namespace game {

namespace {

// End time of a section whose real end is not worked out yet. It is greater than every finite
// time, so such a section holds any time from its start onward.
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The notes list of a section, made when absent.
std::shared_ptr<kit::ValueArray> notesOf(SectionData& section) {
  // A missing or wrongly typed list is replaced inside the section itself. The pointer returned is
  // therefore the chart's live list, and pushing to it edits the chart.
  if (!section.get("sectionNotes").isArray()) section.set("sectionNotes", kit::Value::array());
  return section.get("sectionNotes").asArray();
}

// Searches by time skip a section that lacks either bound, since it cannot be placed on the time
// line.
bool hasTimes(const SectionData& s) { return s.has("startTime") && s.has("endTime"); }

}  // namespace

// Empties the selection from the front. Each box leaves the list before it is destroyed, so the
// list never holds a destroyed box. The note's flag is cleared too, because selectNote gives no
// box to a note that is still flagged as selected.
void ChartingState::clearSelection() {
  while (selectedBoxes && !selectedBoxes->members->empty()) {
    auto box = selectedBoxes->members->front();
    selectedBoxes->members->erase(selectedBoxes->members->begin());
    // The group keeps its length apart from the members vector, so it has to be brought in line by
    // hand after each erase.
    selectedBoxes->length = int32_t(selectedBoxes->members->size());
    if (!box) continue;
    if (box->connectedNote) box->connectedNote->charterSelected = false;
    box->destroy();
  }
}

// The ranges are half open, so a time on a boundary belongs to the later section: with sections 0
// to 2000 and 2000 to 4000, a time of 2000 gives the second. When nothing matches, the result is
// an empty SectionData that tests false, and curSection stays as it was.
SectionData ChartingState::getSectionByTime(double ms, bool changeCurSectionIndex) {
  // Asked several times a frame over thousands of sections: walk the chart's
  // own list rather than a copy of it.
  auto list = _song.get("notes").asArray();
  if (!list) return SectionData();
  int32_t k = 0;
  for (const kit::Value& v : *list) {
    if (!v.isMap()) continue;
    SectionData s(v);
    if (hasTimes(s) && s.startTime() <= ms && ms < s.endTime()) {
      // k counts only the map entries passed so far, so a stray value of another kind in the list
      // does not advance the index.
      if (changeCurSectionIndex) curSection = k;
      return s;
    }
    ++k;
  }
  return SectionData();
}

// With a note given, time, lane, length and type come from it; with null they come from the
// marker, the mouse and the held keys. The new note ends up as the only selected one, both in the
// chart data and on screen.
void ChartingState::addNote(std::shared_ptr<Note> n) {
  // A note carried by a lane key goes to the section of its own time; a click
  // goes to the section at the marker.
  const double markerTime = getStrumTime(dummyArrow ? dummyArrow->y() : 0) / zoomFactor;
  SectionData s = getSectionByTime(n ? n->strumTime : markerTime);
  if (!s) return;
  const auto& keys = pxe::PxG::keys;
  const auto& mouse = pxe::PxG::mouse();
  // The lane is the grid column under the mouse: with cells 40 wide, x = 130 gives floor(3.25) =
  // 3. Holding ALT moves it eight lanes up.
  int32_t lane = int32_t(std::floor((mouse ? mouse->x : 0) / double(GRID_SIZE)));
  if (keys && keys->pressed->ALT()) lane += 8;
  if (keys) {
    // The tests run in order and the last held key wins, so ALT beats ONE and ONE beats TWO.
    // noteType is a member, so the choice stays in force for later clicks made with no key held.
    if (keys->pressed->TWO()) noteType = 0;
    if (keys->pressed->ONE()) noteType = 1;
    if (keys->pressed->ALT()) noteType = 2;
  }
  const double time = n ? n->strumTime : markerTime;
  const int32_t noteLane = n ? n->noteData : lane;
  const double beat = TimingStruct::getBeatFromTime(time);
  // The slots of a note record are, in order: time in milliseconds, lane, sustain length,
  // alternate animation flag, beat and note type. Code elsewhere reads them by these numbers.
  NoteEntry entry(kit::Value::array());
  entry.set(0, time);
  entry.set(1, noteLane);
  entry.set(2, n ? n->sustainLength : 0.0);
  entry.set(3, false);
  entry.set(4, beat);
  entry.set(5, n ? n->noteType : noteType);
  notesOf(s)->push_back(entry.value);
  // The selection shares its record with the chart, so a later change to curSelectedNote, such as
  // a new sustain length, reaches the chart without another search.
  curSelectedNote = entry;

  auto sprite = makeNoteSprite(time, noteLane, n ? n->isAlt : false, beat, n ? n->noteType : noteType, 0);
  sprite->beat = beat;
  if (curSelectedNoteObject) curSelectedNoteObject->charterSelected = false;
  curSelectedNoteObject = sprite;
  clearSelection();
  auto box = std::make_shared<ChartingBox>(sprite->x(), sprite->y(), sprite);
  box->connectedNoteData = curSelectedNote;
  selectedBoxes->add(box);
  sprite->charterSelected = true;
  curRenderedNotes->add(sprite);

  if (stepperSusLength) stepperSusLength->set_value(curSelectedNote.sustainLength());
  if (check_naltAnim) check_naltAnim->set_checked(curSelectedNote.altNote());
  autosaveSong();
}

// Removes the chart entries that match the sprite's time and rawNoteData, then the sprite, its
// sustain bar and its selection box. The chart entry and the sprite are linked only by these two
// values, so they must be equal exactly.
void ChartingState::deleteNote(const std::shared_ptr<Note>& note) {
  if (!note) return;
  lastNote = note;
  auto removeFrom = [&](SectionData section) {
    bool removed = false;
    auto list = notesOf(section);
    // An entry that moves into a removed one's place is not looked at.
    for (size_t i = 0; i < list->size(); ++i) {
      NoteEntry e((*list)[i]);
      if (e.strumTime() == note->strumTime && e.lane() == note->rawNoteData) {
        list->erase(list->begin() + std::ptrdiff_t(i));
        removed = true;
      }
    }
    return removed;
  };
  // The section at the note's time is tried first. The walk over the whole chart is needed for a
  // note stored outside its section's bounds, which happens when poggers finds no section for it
  // and leaves it where it was.
  SectionData s = getSectionByTime(note->strumTime);
  if (!s || !removeFrom(s))
    for (const SectionData& section : _song.sections()) removeFrom(section);

  curRenderedNotes->remove(note, true);
  if (note->sustainLength > 0)
    if (auto bar = std::dynamic_pointer_cast<pxe::PxSprite>(note->noteCharterObject))
      curRenderedSustains->remove(bar, true);
  auto& boxes = *selectedBoxes->members;
  for (size_t i = 0; i < boxes.size(); ++i)
    if (boxes[i] && boxes[i]->connectedNote == note) {
      // The box is held here before the erase, so that it outlives its place in the list and can
      // still be destroyed. The loop then stops, so the shortened list is not walked on.
      auto box = boxes[i];
      boxes.erase(boxes.begin() + std::ptrdiff_t(i));
      selectedBoxes->length = int32_t(boxes.size());
      box->destroy();
      break;
    }
}

// Finds the chart entry behind a sprite and makes it current. Passing false for deleteAllBoxes
// keeps the existing boxes, which is how several notes can be selected at once. The search does
// not stop at the first match, so with duplicate entries the last one becomes current.
void ChartingState::selectNote(const std::shared_ptr<Note>& note, bool deleteAllBoxes) {
  if (!note) return;
  if (deleteAllBoxes) clearSelection();
  for (const SectionData& section : _song.sections())
    for (const NoteEntry& entry : section.sectionNotes()) {
      if (entry.strumTime() != note->strumTime || entry.lane() != note->rawNoteData) continue;
      curSelectedNote = entry;
      if (curSelectedNoteObject) curSelectedNoteObject->charterSelected = false;
      curSelectedNoteObject = note;
      // A note that is already flagged gets no second box, so duplicate entries or repeated
      // selection do not stack boxes on it.
      if (!note->charterSelected) {
        auto box = std::make_shared<ChartingBox>(note->x(), note->y(), note);
        box->connectedNoteData = entry;
        selectedBoxes->add(box);
        note->charterSelected = true;
      }
    }
  updateNoteUI();
}

// The value is a change, not a new length: a length of 100 with a value of -150 is held at 0.
// Nothing happens without a selected note or when its sustain slot is null.
void ChartingState::changeNoteSustain(double value) {
  if (!curSelectedNote.value.isArray() || curSelectedNote.at(2).isNull()) return;
  double length = curSelectedNote.sustainLength() + value;
  // Written as a negated comparison so that a length that is not a number also becomes 0.
  if (!(length > 0)) length = 0;
  curSelectedNote.set(2, length);
  if (curSelectedNoteObject) {
    // The bar is drawn for one fixed length, so the old one is taken out and a new one made.
    // noteCharterObject must then point at the new bar, since deleteNote and poggers reach the bar
    // through it.
    if (auto old = std::dynamic_pointer_cast<pxe::PxSprite>(curSelectedNoteObject->noteCharterObject))
      curRenderedSustains->remove(old, true);
    auto bar = makeSustainBar(*curSelectedNoteObject, length);
    curSelectedNoteObject->sustainLength = length;
    curSelectedNoteObject->noteCharterObject = bar;
    curRenderedSustains->add(bar);
  }
  updateNoteUI();
}

// Each record holds time, lane, sustain length and alternate flag, and columns missing from a
// short record count as 0. With fromStrum the times are relative to playback: a record at 500
// pasted at position 12000 lands at 12500. A time that falls in no section is dropped.
void ChartingState::pasteNotesFromArray(const std::vector<std::vector<double>>& array, bool fromStrum) {
  auto column = [](const std::vector<double>& r, size_t i) { return i < r.size() ? r[i] : 0.0; };
  for (const auto& record : array) {
    const double t = column(record, 0) + (fromStrum ? Conductor::songPosition : 0);
    // A note lands on the beat of its new time, so that a later change of
    // tempo keeps it where it was pasted.
    const double beat = TimingStruct::getBeatFromTime(t);
    for (SectionData section : _song.sections()) {
      if (!hasTimes(section) || !(section.startTime() <= t && t < section.endTime())) continue;
      NoteEntry entry(kit::Value::array());
      entry.set(0, t);
      entry.set(1, column(record, 1));
      entry.set(2, column(record, 2));
      entry.set(3, column(record, 3) != 0 ? 1 : 0);
      entry.set(4, beat);
      notesOf(section)->push_back(entry.value);
      const int32_t lane = int32_t(column(record, 1));
      auto sprite = makeNoteSprite(t, lane, column(record, 3) != 0, beat, 0, column(record, 2));
      // deleteNote and selectNote match on rawNoteData, so it has to equal the lane stored in the
      // entry.
      sprite->rawNoteData = lane;
      sprite->charterSelected = true;
      // The pasted notes join the current selection rather than replacing it, so the whole paste
      // can be handled as one group.
      auto box = std::make_shared<ChartingBox>(sprite->x(), sprite->y(), sprite);
      box->connectedNoteData = entry;
      selectedBoxes->add(box);
      curRenderedNotes->add(sprite);
      pastedNotes.push_back(sprite);
      if (sprite->sustainLength > 0) {
        auto bar = makeSustainBar(*sprite, sprite->sustainLength);
        sprite->noteCharterObject = bar;
        curRenderedSustains->add(bar);
      }
    }
  }
}

// Recomputes every note's time from its beat after the tempo map has changed: a note on beat 8
// moves from 4000 to 8000 ms when a constant 120 BPM becomes 60. The tempo segments and section
// bounds must be up to date before the call. Notes that leave their section are collected first
// and placed in a second pass, so none is visited twice while the lists change.
void ChartingState::poggers() {
  auto sections = _song.sections();
  // Entries whose new time leaves their section, with the section they left.
  std::vector<std::pair<kit::Value, SectionData>> moved;
  for (SectionData& s : sections) {
    auto list = notesOf(s);
    std::vector<kit::Value> kept;
    for (const kit::Value& v : *list) {
      NoteEntry e(v);
      // A beat before every tempo segment has no time: the note keeps its own.
      if (TimingStruct::getTimingAtBeat(e.beat())) e.set(0, TimingStruct::getTimeFromBeat(e.beat()));
      if (!e.at(2).isNull())
        e.set(2, TimingStruct::getTimeFromBeat(TimingStruct::getBeatFromTime(e.sustainLength())));
      if (e.strumTime() < s.startTime() || e.strumTime() > s.endTime())
        moved.emplace_back(v, s);
      else
        kept.push_back(v);
    }
    *list = std::move(kept);
  }
  for (SectionData& s : sections) {
    auto list = notesOf(s);
    for (auto it = moved.begin(); it != moved.end();) {
      NoteEntry e(it->first);
      // Erasing returns the next element, so the iterator is advanced by hand only when nothing
      // was moved. The first section whose range holds the note takes it.
      if (s.startTime() <= e.strumTime() && e.strumTime() < s.endTime()) {
        list->push_back(it->first);
        it = moved.erase(it);
      } else {
        ++it;
      }
    }
  }
  // An entry that fits no section stays in the one it was in, not lost.
  for (auto& [v, home] : moved) notesOf(home)->push_back(v);
  // The chart data is complete at this point; without a drawn grid only the sprite part is left
  // out.
  if (!curRenderedNotes) return;
  for (const auto& n : *curRenderedNotes->members) {
    if (!n) continue;
    if (TimingStruct::getTimingAtBeat(n->beat)) n->strumTime = TimingStruct::getTimeFromBeat(n->beat);
    n->set_y(std::floor(getYfromStrum(n->strumTime) * zoomFactor));
    n->sustainLength = TimingStruct::getTimeFromBeat(TimingStruct::getBeatFromTime(n->sustainLength));
    if (auto bar = std::dynamic_pointer_cast<pxe::PxSprite>(n->noteCharterObject)) {
      bar->set_y(n->y() + 40);
      const double h = std::floor(getYfromStrum(n->strumTime + n->sustainLength) * zoomFactor - n->y());
      // The height is the distance from the note's top to the end of its sustain, held to 0 at the
      // least so that a very short sustain cannot ask for a negative size.
      bar->makeGraphic(8, std::max(0, int32_t(h)));
    }
  }
}

// Moves the music track alone; the vocals and curSection stay where they are.
void ChartingState::setMusicTime(double ms) {
  auto& music = pxe::PxG::sound->music;
  if (!music) return;
  music->set_time(ms);
}

// Takes a section as four beats and follows the tempo map. Section 5 is beat 20; in a segment that
// starts at beat 16 and 8 seconds with 120 BPM, that is (20 - 16) / 2 + 8 = 10 seconds, or 10000
// ms. Segment times are in seconds and music times in milliseconds.
void ChartingState::goToSection(int32_t section) {
  const double beat = section * 4.0;
  auto seg = TimingStruct::getTimingAtBeat(beat);
  if (!seg || !pxe::PxG::sound || !pxe::PxG::sound->music) return;
  auto& music = pxe::PxG::sound->music;
  music->set_time(((beat - seg->startBeat) / (seg->bpm / 60) + seg->startTime) * 1000);
  if (vocals && !PlayState::isSM) vocals->set_time(music->time());
  curSection = section;
  if (music->time() < 0) music->set_time(0);
  if (music->time() > music->length()) music->set_time(music->length());
}

// Pauses and rewinds both tracks to zero but does not change curSection. The flag only decides
// whether the section checkboxes are refreshed as well.
void ChartingState::resetSection(bool songBeginning) {
  if (auto& music = pxe::PxG::sound->music) {
    music->pause();
    music->set_time(0);
  }
  if (vocals && !PlayState::isSM) {
    vocals->pause();
    vocals->set_time(0);
  }
  updateGrid();
  if (!songBeginning) updateSectionUI();
}

// -1 stands for the current section. Every section counts as four beats at the one tempo
// Conductor::bpm, so section 3 at 120 BPM starts at 3 * 4 * 500 = 6000 ms.
double ChartingState::sectionStartTime(int32_t section) const {
  if (section == -1) section = curSection;
  const double bpm = Conductor::bpm;
  double pos = 0;
  for (int32_t i = 0; i < section; ++i) pos += 4 * (60000 / bpm);
  return pos;
}

// Returns the section that holds a note at exactly this time, not the note itself, or an empty
// SectionData when there is none.
SectionData ChartingState::getNoteByTime(double ms) const {
  for (const SectionData& s : _song.sections())
    for (const NoteEntry& e : s.sectionNotes())
      if (e.strumTime() == ms) return s;
  return SectionData();
}

std::vector<std::vector<NoteEntry>> ChartingState::getNotes() const {
  std::vector<std::vector<NoteEntry>> all;
  for (const SectionData& s : _song.sections()) all.push_back(s.sectionNotes());
  return all;
}

// ---- sections ---------------------------------------------------------------

namespace {

// A section record with every member the editor gives a new section.
SectionData sectionRecord(const kit::Value& bpm, int32_t lengthInSteps, bool mustHitSection, bool CPUAltAnim,
                          bool playerAltAnim, double startTime) {
  SectionData s(kit::Value::map());
  s.set("lengthInSteps", lengthInSteps);
  s.set("altAnim", false);
  s.set("CPUAltAnim", CPUAltAnim);
  s.set("typeOfSection", 0);
  s.set("sectionNotes", kit::Value::array());
  s.set("bpm", bpm);
  s.set("startTime", startTime);
  s.set("changeBPM", false);
  // The end stays open until the section times are recalculated.
  s.set("endTime", kInfinity);
  s.set("playerAltAnim", playerAltAnim);
  s.set("mustHitSection", mustHitSection);
  return s;
}

}  // namespace

// Builds a record without adding it to the chart. The start time is measured from the last tempo
// segment, so with no segments there is nothing to measure from and the result is empty;
// shiftNotes tests for that.
SectionData ChartingState::newSection(int32_t lengthInSteps, bool mustHitSection, bool CPUAltAnim,
                                      bool playerAltAnim) const {
  if (TimingStruct::AllTimings.empty()) return SectionData();
  const auto& last = *TimingStruct::AllTimings.back();
  auto notes = _song.get("notes").asArray();
  const double beat = 4.0 * double((notes ? notes->size() : 0) + 1);
  return sectionRecord(_song.get("bpm"), lengthInSteps, mustHitSection, CPUAltAnim, playerAltAnim,
                       ((beat - last.startBeat) / (last.bpm / 60) + last.startTime) * 1000);
}

void ChartingState::addSection(int32_t lengthInSteps) {
  _song.addSection(sectionRecord(_song.get("bpm"), lengthInSteps, true, false, false, 0));
}

// Adds the notes from sectionNum sections back to lastUpdatedSection, keeping those already there.
// With curSection 5 and a value of 2, section 3 is the source. With curSection 1 and a value of 3
// the maximum makes d = 3, so the source is section 0 and not a negative index. A negative value
// copies from a later section and shifts back in time.
void ChartingState::copySection(int32_t sectionNum) {
  const int32_t n = sectionNum;
  const int32_t d = std::max(curSection, n);
  if (!lastUpdatedSection) return;
  const auto sections = _song.sections();
  if (d - n < 0 || d - n >= int32_t(sections.size()) || d >= int32_t(sections.size())) return;
  const SectionData& source = sections[size_t(d - n)];
  // With steps of 125 ms, 16 steps to a section and n = 2, the notes move by 4000 ms.
  const double shift = Conductor::stepCrochet * (sections[size_t(d)].lengthInSteps() * n);
  for (const NoteEntry& e : source.sectionNotes()) {
    // The copy keeps its beat with its time, so that tempo edits keep it put.
    const double t = e.strumTime() + shift;
    // A new record is needed because a NoteEntry shares its value: setting the time on e would
    // move the source note.
    NoteEntry copy(kit::Value::array());
    copy.set(0, t);
    copy.set(1, e.at(1));
    copy.set(2, e.at(2));
    copy.set(3, e.at(3));
    copy.set(4, TimingStruct::getBeatFromTime(t));
    lastUpdatedSection.addNote(copy);
  }
  updateGrid();
}

// Works on the section at the playback position, which need not be curSection.
void ChartingState::clearSection() {
  SectionData s = getSectionByTime(Conductor::songPosition);
  if (!s) return;  // no section at the playback position: nothing to clear
  s.set("sectionNotes", kit::Value::array());
  updateGrid();
}

// Only the note lists are replaced; the sections with their flags and times stay.
void ChartingState::clearSong() {
  for (SectionData s : _song.sections()) s.set("sectionNotes", kit::Value::array());
  updateGrid();
}

// Rebuilds the section list with every note moved by the given measures, steps and milliseconds.
// At 120 BPM a beat is 500 ms, so 1 measure, 2 steps and 10 ms give 4.5 * 500 + 10 = 2260 ms.
// Notes move by that exact time, while section flags can only move by whole sections, here one.
void ChartingState::shiftNotes(int32_t measure, int32_t step, int32_t ms) {
  if (!(currentBPM > 0)) return;  // no tempo to measure the shift with
  const double beatMs = 60000 / currentBPM;
  const double add = (measure * 4 + step * 0.25) * beatMs + ms;
  // The cast cuts toward zero, so a shift shorter than a section leaves the flags in place in
  // either direction.
  const auto whole = int64_t(add / beatMs * 0.25);
  auto fresh = [&](bool mustHit, bool cpuAlt, bool playerAlt) {
    SectionData s = newSection(16, mustHit, cpuAlt, playerAlt);
    return s ? s : SectionData::create(_song.bpm(), mustHit);
  };
  std::vector<SectionData> list;
  if (add > 0)
    for (int64_t i = 0; i < whole; ++i) list.insert(list.begin(), fresh(false, true, true));
  const auto sections = _song.sections();
  for (const SectionData& s : sections)
    list.push_back(fresh(s.mustHitSection(), s.has("CPUAltAnim") ? s.CPUAltAnim() : true,
                         s.has("playerAltAnim") ? s.playerAltAnim() : true));
  for (size_t d = 0; d < sections.size(); ++d) {
    const SectionData& s = sections[d];
    // A shift to the left can push several sections onto index 0; they are written in order, so
    // the last of them decides its flags.
    const int64_t t = std::max<int64_t>(0, int64_t(d) + whole);
    while (int64_t(list.size()) <= t) list.push_back(fresh(false, true, true));
    list[size_t(t)].set("mustHitSection", s.get("mustHitSection"));
    list[size_t(t)].set("CPUAltAnim", s.get("CPUAltAnim"));
    list[size_t(t)].set("playerAltAnim", s.get("playerAltAnim"));
    for (const NoteEntry& e : s.sectionNotes()) {
      // Times are cut to whole milliseconds, and notes pushed before the song start gather at 0.
      // The section index follows from four beats each: 4500 ms at 500 ms a beat gives 4500 * 0.25
      // / 500 = 2.25, so section 2.
      double time = std::trunc(e.strumTime() + add);
      if (time < 0) time = 0;
      const auto k = size_t(std::floor(time * 0.25 / beatMs));
      NoteEntry moved(e.value);
      moved.set(0, time);
      // Its beat follows its time, so that a later tempo edit keeps it put.
      moved.set(4, TimingStruct::getBeatFromTime(time));
      // Sections are appended until the note's one exists.
      while (list.size() <= k) list.push_back(fresh(false, true, true));
      list[k].addNote(moved);
    }
  }
  kit::ValueArray notes;
  for (const SectionData& s : list) notes.push_back(s.value);
  _song.set("notes", kit::Value(std::move(notes)));
  // The new sections carry provisional bounds, so their times must be set before the grid and the
  // checkboxes look sections up by time.
  recalculateAllSectionTimes();
  updateGrid();
  updateSectionUI();
  updateNoteUI();
}

// A number outside the chart is ignored. curSection is set first because updateGrid and
// sectionStartTime work from it. The grid is refreshed again after the seek, so that it shows the
// new music position.
void ChartingState::changeSection(int32_t sec, bool updateMusic) {
  if (sec < 0 || sec >= int32_t(_song.sectionCount())) return;
  curSection = sec;
  updateGrid();
  if (updateMusic && pxe::PxG::sound && pxe::PxG::sound->music) {
    auto& music = pxe::PxG::sound->music;
    music->pause();
    if (vocals && !PlayState::isSM) vocals->pause();
    music->set_time(sectionStartTime());
    if (vocals && !PlayState::isSM) vocals->set_time(music->time());
    updateCurStep();
  }
  updateGrid();
  updateSectionUI();
}

// Shows the flags of the section at the playback position, or the defaults true, false and false
// when there is none. Testing one checkbox is enough, because addSectionUI creates all three
// together.
void ChartingState::updateSectionUI() {
  if (!check_mustHitSection) return;
  SectionData s = getSectionByTime(Conductor::songPosition);
  check_mustHitSection->set_checked(s ? s.mustHitSection() : true);
  check_CPUAltAnim->set_checked(s ? s.CPUAltAnim() : false);
  check_playerAltAnim->set_checked(s ? s.playerAltAnim() : false);
}

// Besides filling the widgets this can change the chart: a selected note whose alternate flag is
// null gets false written into its record.
void ChartingState::updateNoteUI() {
  if (!curSelectedNote.value.isArray()) return;
  if (stepperSusLength) stepperSusLength->set_value(curSelectedNote.sustainLength());
  if (curSelectedNote.at(3).isNull()) {
    curSelectedNote.set(3, false);
    if (check_naltAnim) check_naltAnim->set_checked(false);
  } else if (check_naltAnim) {
    check_naltAnim->set_checked(curSelectedNote.altNote());
  }
}

}  // namespace game
