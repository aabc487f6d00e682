/*
 * Builds the pages of the chart editor and turns widget input into changes to the chart. Some
 * widgets act through their own callbacks, while the named steppers and two checkboxes are handled
 * in getEvent, which tells them apart by name or label text. Tempo exists twice, as "BPM Change"
 * events in the chart and as the segments in TimingStruct, and rebuildTimings derives the second
 * from the first. After a tempo change the section times are recalculated and then poggers moves
 * the notes, since it reads both the segments and the section bounds. The Events page holds
 * unsaved input in members such as savedType and savedValue until saveEvent writes it.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "game/chart/ChartLimits.h"
#include "game/chart/Conductor.h"
#include "platform/core/Log.h"
#include "game/chart/TimingStruct.h"
#include "game/editor/ChartingState.h"
#include "game/editor/SectionRender.h"
#include "game/play/Note.h"
#include "game/play/PlayState.h"
#include "platform/core/Parse.h"
#include "game/shell/CoolUtil.h"
#include "game/shell/HelperFunctions.h"
#include "game/shell/LoadingState.h"
#include "game/shell/Paths.h"
#include "platform/app/Alert.h"
#include "pxe/PxCamera.h"
#include "pxe/PxG.h"
#include "pxe/system/PxSound.h"
#include "pxe/system/frontEnds/SoundFrontEnd.h"
#include "pxe/text/PxText.h"
#include "pxe/ui/PxButton.h"
#include "uikit/PxUICheckBox.h"
#include "uikit/PxUIDropDownMenu.h"
#include "uikit/PxUIGroup.h"
#include "uikit/PxUIInputText.h"
#include "uikit/PxUINumericStepper.h"
#include "uikit/PxUIStyle.h"
#include "uikit/PxUITabMenu.h"

// The chart editor's tab pages, their widgets and the widget-event router,
// and the Events tab with the tempo segments built from the chart's events.

namespace game {

using uikit::PxUICheckBox;
using uikit::PxUIDropDownMenu;
using uikit::PxUIInputText;
using uikit::PxUINumericStepper;

namespace {

std::shared_ptr<pxe::PxText> label(double x, double y, const std::string& text, double width = 0) {
  return std::make_shared<pxe::PxText>(x, y, width, text);
}

std::shared_ptr<PxUINumericStepper> stepper(double x, double y, double step, double defaultValue, double min,
                                            double max, int decimals, const std::string& name = "") {
  // getEvent picks its action by this name. A stepper with an empty or unlisted name changes
  // nothing by itself and is read only by code that holds it, as the Shift button does.
  auto s = std::make_shared<PxUINumericStepper>(x, y, step, defaultValue, min, max, decimals);
  s->name = name;
  return s;
}

// The engine's button with the toolkit's caption, which reads on its face.
std::shared_ptr<pxe::PxButton> button(double x, double y, const std::string& text, std::function<void()> onClick) {
  auto b = std::make_shared<pxe::PxButton>(x, y, text, std::move(onClick));
  uikit::PxUIStyle::caption(*b);
  return b;
}

// The longest leading number of a text, as strtod reads it; NaN when none.
double leadingNumber(const std::string& text) {
  // "12.5x" gives 12.5 and "x12" gives NaN; strtod leaves end at the start of the text when it
  // could read no number.
  const char* begin = text.c_str();
  char* end = nullptr;
  double v = std::strtod(begin, &end);
  return end == begin ? std::nan("") : v;
}

// The characters go through unsigned char because tolower is undefined for negative values other
// than EOF, which a plain char can hold for text outside ASCII.
std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}

}  // namespace

// ---- Song and Assets pages -----------------------------------------------------

void ChartingState::addSongUI() {
  // Creates the Song and Assets pages from the chart's current values, so the chart must be loaded
  // first. The steppers here only receive their start values and names; their later changes arrive
  // in getEvent.
  typingShit = std::make_shared<PxUIInputText>(10, 10, 70, _song.song(), 8);
  auto voices = std::make_shared<PxUICheckBox>(10, 25, "Has voice track", 100);
  voices->set_checked(_song.needsVoices());
  // The checkbox owns this callback, so capturing a shared pointer to it would form a cycle and
  // the checkbox would never be freed. The weak pointer avoids that.
  voices->callback = [this, box = std::weak_ptr<PxUICheckBox>(voices)] {
    if (auto b = box.lock()) _song.set("needsVoices", b->checked());
  };
  auto save = button(110, 8, "Save", [this] { saveLevel(); });
  auto reloadAudio = button(save->x() + save->width() + 10, save->y(), "Reload Audio", [this] { loadSong(_song.song()); });
  auto reloadJson = button(reloadAudio->x(), save->y() + 30, "Reload JSON", [this] { loadJson(lower(_song.song())); });
  auto resetChartButton = button(10, 140, "Reset Chart", [this] { resetChart(); });
  auto loadAutosaveButton = button(reloadJson->x(), reloadJson->y() + 30, "load autosave", [this] { loadAutosave(); });

  // The chart reader takes no tempo outside the chart limits: the editor
  // offers none it could not read back.
  auto bpm = stepper(10, 65, 0.1, 1, chartlimits::kTempo.low, chartlimits::kTempo.high, 1);
  bpm->set_value(Conductor::bpm);
  bpm->name = "song_bpm";
  auto speedStepper = stepper(10, 80, 0.1, 1, 0.1, 10, 1);
  speedStepper->set_value(_song.speed());
  speedStepper->name = "song_speed";
  auto vocalVolume = stepper(10, 95, 0.1, 1, 0.1, 10, 1);
  // With no separate vocals to read, the stepper shows 1.
  vocalVolume->set_value(PlayState::isSM || !vocals ? 1 : vocals->volume());
  vocalVolume->name = "song_vocalvol";
  auto instVolume = stepper(10, 110, 0.1, 1, 0.1, 10, 1);
  instVolume->set_value(pxe::PxG::sound && pxe::PxG::sound->music ? pxe::PxG::sound->music->volume() : 1);
  instVolume->name = "song_instvol";
  auto shiftSections = stepper(10, 260, 1, 0, -1000, 1000, 0, "song_shiftnote");
  auto shiftSteps = stepper(10, 290, 1, 0, -1000, 1000, 0);
  auto shiftMs = stepper(10, 320, 1, 0, -1000, 1000, 2, "song_shiftnotems");
  // The three steppers are read only when the button is pressed, and fractions are cut off: 2.75
  // ms counts as 2. The captured pointers keep the steppers alive as long as the button.
  auto shift = button(10, 335, "Shift", [this, shiftSections, shiftSteps, shiftMs] {
    shiftNotes(int32_t(std::trunc(shiftSections->value())), int32_t(std::trunc(shiftSteps->value())),
               int32_t(std::trunc(shiftMs->value())));
  });

  auto readList = [](const std::string& name) { return CoolUtil::coolTextFile(Paths::txt(name)); };
  const auto characters = readList("characterList");
  const auto gfVersions = readList("gfVersionList");
  const auto stages = readList("stageList");
  const auto noteStyles = readList("noteStyleList");
  // An empty list still gives one blank entry.
  auto entries = [](const std::vector<std::string>& list) {
    return PxUIDropDownMenu::makeStrIdLabelArray(list.empty() ? std::vector<std::string>{""} : list, true);
  };
  // Makes a menu that writes the chosen text under the given chart key. The id is read as an index
  // into the list, which is captured by copy because the local lists are gone when the callback
  // runs. The range check also covers an empty list: its blank entry has no matching element, so
  // choosing it leaves the chart alone.
  auto chooser = [&](double x, double y, const std::vector<std::string>& list, const std::string& key) {
    auto menu = std::make_shared<PxUIDropDownMenu>(x, y, entries(list), [this, list, key](const std::string& id) {
      const int i = std::atoi(id.c_str());
      if (i >= 0 && i < int(list.size())) _song.set(key, list[size_t(i)]);
    });
    // The menu starts on the value the chart already has.
    menu->set_selectedLabel(_song.text(key));
    return menu;
  };
  auto player1 = chooser(10, 100, characters, "player1");
  auto player2 = chooser(140, 100, characters, "player2");
  auto gfVersion = chooser(10, 200, gfVersions, "gfVersion");
  auto stage = chooser(140, 200, stages, "stage");
  auto noteStyle = chooser(10, 300, noteStyles, "noteStyle");

  auto song = std::make_shared<uikit::PxUI>(UI_box);
  song->name = "Song";
  for (const auto& w : std::vector<std::shared_ptr<pxe::PxSprite>>{
           typingShit, resetChartButton, voices, save, reloadAudio, reloadJson, loadAutosaveButton, bpm,
           label(74, 65, "BPM"), speedStepper, label(74, 80, "Scroll Speed"), vocalVolume,
           label(74, 95, "Vocal Volume"), instVolume, label(74, 110, "Instrumental Volume"),
           label(10, 245, "Shift Note FWD by (Section)"), shiftSections, label(10, 275, "Shift Note FWD by (Step)"),
           shiftSteps, label(10, 305, "Shift Note FWD by (ms)"), shiftMs, shift})
    song->add(w);
  auto assets = std::make_shared<uikit::PxUI>(UI_box);
  assets->name = "Assets";
  for (const auto& w : std::vector<std::shared_ptr<pxe::PxSprite>>{
           noteStyle, label(10, 280, "Note Skin", 64), gfVersion, label(10, 180, "Girlfriend", 64), stage,
           label(140, 180, "Stage", 64), player1, player2, label(10, 80, "Player 1", 64),
           label(140, 80, "Player 2", 64)})
    assets->add(w);
  UI_box->addGroup(song);
  UI_box->addGroup(assets);

  // The camera follows this one-pixel object, so the view is moved by moving the object.
  camFollow = std::make_shared<pxe::PxObject>(280, 0, 1, 1);
  add(camFollow);
  if (pxe::PxG::camera) pxe::PxG::camera->follow(camFollow);
}

// Empties the note lists but keeps the sections, their flags and the events. Both tracks are
// paused before they are rewound, and the vocals take their time from the music so that the two
// stay together.
void ChartingState::resetChart() {
  for (SectionData s : _song.sections())
    if (!s.sectionNotes().empty()) s.set("sectionNotes", kit::Value::array());
  if (auto& music = pxe::PxG::sound->music) {
    music->pause();
    if (vocals && !PlayState::isSM) vocals->pause();
    music->set_time(0);
    if (vocals && !PlayState::isSM) vocals->set_time(music->time());
  }
  updateGrid();
}

// ---- Section and Note pages ---------------------------------------------------

void ChartingState::addSectionUI() {
  auto refresh = button(10, 60, "Refresh Section", [this] { refreshSection(); });
  auto playHereButton = button(10, 85, "Play Here", [this] { playHere(); });
  check_mustHitSection = std::make_shared<PxUICheckBox>(10, 30, "Camera Points to Player?", 100);
  check_mustHitSection->name = "check_mustHit";
  check_mustHitSection->set_checked(true);
  check_mustHitSection->callback = [this] { onMustHitChanged(check_mustHitSection->checked()); };
  // This box and the player one have no callback. getEvent recognises them by their label text, so
  // a label changed here must be changed there too, or the box stops having an effect.
  check_CPUAltAnim = std::make_shared<PxUICheckBox>(10, 340, "CPU Alternate Animation", 100);
  check_CPUAltAnim->name = "check_CPUAltAnim";
  check_playerAltAnim = std::make_shared<PxUICheckBox>(180, 340, "Player Alternate Animation", 100);
  check_playerAltAnim->name = "check_playerAltAnim";
  auto clear = button(10, 150, "Clear Section", [this] { clearSection(); });
  auto swap = button(10, 170, "Swap Section", [this] { swapSection(); });

  auto page = std::make_shared<uikit::PxUI>(UI_box);
  page->name = "Section";
  for (const auto& w : std::vector<std::shared_ptr<pxe::PxSprite>>{
           refresh, playHereButton, check_mustHitSection, check_CPUAltAnim, check_playerAltAnim, clear, swap})
    page->add(w);
  UI_box->addGroup(page);
}

void ChartingState::addNoteUI() {
  tab_group_note = std::make_shared<uikit::PxUI>(UI_box);
  tab_group_note->name = "Note";
  writingNotesText = std::make_shared<pxe::PxText>(20, 100, 0, "");
  // One click changes the length by half a step and the upper limit is 64 steps: with steps of 125
  // ms that is 62.5 and 8000 ms. Both are fixed when the page is built and do not follow a later
  // tempo change.
  stepperSusLength =
      stepper(10, 10, Conductor::stepCrochet / 2, 0, 0, Conductor::stepCrochet * 16 * 4, 0, "note_susLength");
  stepperSusLength->set_value(0);
  check_naltAnim = std::make_shared<PxUICheckBox>(10, 150, "Toggle Alternative Animation", 100);
  check_naltAnim->callback = [this] { onNoteAltChanged(check_naltAnim->checked()); };
  for (const auto& w : std::vector<std::shared_ptr<pxe::PxSprite>>{
           stepperSusLength, label(74, 10, "Note Sustain Length"), button(10, 100, "Apply Data", nullptr),
           check_naltAnim})
    tab_group_note->add(w);
  UI_box->addGroup(tab_group_note);
}

// Writes the flag to lastUpdatedSection and swaps the icon of the strip drawn for it. The strip is
// recognised by its start time, which must be exactly equal.
void ChartingState::onMustHitChanged(bool checked) {
  if (!lastUpdatedSection) return;
  lastUpdatedSection.set("mustHitSection", checked);
  for (const auto& render : *sectionRenderes->members)
    if (render && render->section.startTime() == lastUpdatedSection.startTime()) replaceSectionIcon(*render, checked);
}

// The height is read before the old icon is removed, so the new one appears in the same place.
// lastUpdated records which side the icon now shows.
void ChartingState::replaceSectionIcon(SectionRender& render, bool mustHit) {
  const double y = render.icon ? render.icon->y() : 0;
  if (render.icon) remove(render.icon, true);
  render.icon = makeSectionIcon(mustHit, y);
  render.lastUpdated = mustHit;
  add(render.icon);
}

// Moves the notes of the current section to the other side: lane 2 becomes 6 and lane 5 becomes 1.
// The records are changed in place, then the sprites already on screen are moved to match, without
// a full redraw.
void ChartingState::swapSection() {
  auto sections = _song.sections();
  if (curSection < 0 || curSection >= int32_t(sections.size())) return;
  SectionData s = sections[size_t(curSection)];
  auto list = s.get("sectionNotes").asArray();
  if (!list) return;
  kit::ValueArray swapped;
  for (const kit::Value& v : *list) {
    NoteEntry e(v);
    const kit::Value lane = e.at(1);
    const double l = lane.asFloat(0);
    // An integer lane stays an integer and any other number stays a float, so the swap does not
    // change how the lane is stored.
    e.set(1, lane.isInt() ? kit::Value(int32_t(l < 4 ? l + 4 : l - 4)) : kit::Value(l < 4 ? l + 4 : l - 4));
    swapped.push_back(v);
  }
  *list = swapped;
  for (const auto& note : shownNotes)
    for (const kit::Value& v : swapped) {
      NoteEntry e(v);
      // A swap changes a lane by four, so its remainder by four stays the same: lanes 2 and 6 both
      // give 2. That is why sprites can still be matched to entries whose lanes have already
      // changed.
      if (note->strumTime != e.strumTime() || note->noteData != int32_t(std::fmod(e.at(1).asFloat(0), 4))) continue;
      note->set_x(std::floor(GRID_SIZE * e.at(1).asFloat(0)));
      note->set_y(std::floor(getYfromStrum(e.strumTime()) * zoomFactor));
      // The sustain bar is a sprite of its own and does not follow the note, so it is moved to the
      // middle of the new column.
      if (note->sustainLength > 0)
        if (auto bar = std::dynamic_pointer_cast<pxe::PxSprite>(note->noteCharterObject))
          bar->set_x(note->x() + GRID_SIZE * 0.5);
    }
}

// Reloads the checkboxes from the section at the playback position. Unlike updateSectionUI it
// leaves them as they are when there is no section there.
void ChartingState::refreshSection() {
  SectionData s = getSectionByTime(Conductor::songPosition);
  if (!s) return;
  check_mustHitSection->set_checked(s.mustHitSection());
  check_CPUAltAnim->set_checked(s.CPUAltAnim());
  check_playerAltAnim->set_checked(s.playerAltAnim());
}

// Starts the game from the current section. Nothing is stopped or changed until both the section
// index and the song name have passed their checks.
void ChartingState::playHere() {
  const auto sections = _song.sections();
  if (curSection < 0 || curSection >= int32_t(sections.size())) return;  // nothing to play from
  if (!songNamePlays()) return;
  // SONG and startTime are static and are set before the PlayState is constructed, so they are in
  // place however early the new state reads them.
  PlayState::SONG = _song;
  if (auto& music = pxe::PxG::sound->music) music->stop();
  if (vocals && !PlayState::isSM) vocals->stop();
  PlayState::startTime = sections[size_t(curSection)].startTime();
  pxe::PxG::switchState(LoadingState::getNextState(std::make_shared<PlayState>(), false));
}

// Applies the flag to every boxed note, not just the current one. Chart entries are matched by
// time and lane, so duplicates at the same spot get the flag too.
void ChartingState::onNoteAltChanged(bool checked) {
  if (!curSelectedNote.value.isArray()) return;
  for (const auto& box : *selectedBoxes->members) {
    if (!box) continue;
    NoteEntry d = box->connectedNoteData;
    d.set(3, checked);
    for (const SectionData& s : _song.sections())
      for (NoteEntry n : s.sectionNotes())
        if (n.at(0) == d.at(0) && n.at(1) == d.at(1)) n.set(3, d.at(3));
  }
}

// ---- Options page and the router ------------------------------------------------

void ChartingState::addOptionsUI() {
  auto claps = std::make_shared<PxUICheckBox>(10, 60, "Play hitsounds", 100);
  claps->callback = [this, box = std::weak_ptr<PxUICheckBox>(claps)] {
    if (auto b = box.lock()) playClaps = b->checked();
  };
  auto mute = std::make_shared<PxUICheckBox>(10, 90, "Mute Instrumental", 100);
  mute->callback = [box = std::weak_ptr<PxUICheckBox>(mute)] {
    auto b = box.lock();
    // The box sets the volume outright, to 0 when ticked and 1 when not, and does nothing when no
    // music is loaded.
    if (b && pxe::PxG::sound && pxe::PxG::sound->music) pxe::PxG::sound->music->set_volume(b->checked() ? 0 : 1);
  };
  check_snap = std::make_shared<PxUICheckBox>(80, 25, "Snap to grid", 100);
  check_snap->set_checked(defaultSnap);
  check_snap->callback = [this] { defaultSnap = check_snap->checked(); };
  auto page = std::make_shared<uikit::PxUI>(UI_options);
  page->name = "Options";
  page->add(claps);
  page->add(mute);
  UI_options->addGroup(page);
}

// Receives the events of the toolkit's widgets and sorts them first by event id, then by label or
// name. A sender of another type, an unknown label or an unknown name is ignored without a
// message.
void ChartingState::getEvent(const std::string& id, const std::shared_ptr<kit::Object>& sender, const kit::Value& data,
                             const std::vector<kit::Value>& params) {
  if (id == PxUICheckBox::CLICK_EVENT) {
    auto box = std::dynamic_pointer_cast<PxUICheckBox>(sender);
    if (!box || !box->getLabel()) return;
    const std::string& text = box->getLabel()->text();
    const char* key = text == "CPU Alternate Animation"      ? "CPUAltAnim"
                      : text == "Player Alternate Animation" ? "playerAltAnim"
                                                             : nullptr;
    // The remaining checkboxes do their work in their own callbacks, so there is nothing to do for
    // them here.
    if (!key) return;
    SectionData s = getSectionByTime(Conductor::songPosition);
    if (s) s.set(key, box->checked());
    return;
  }
  if (id != PxUINumericStepper::CHANGE_EVENT) return;
  auto nums = std::dynamic_pointer_cast<PxUINumericStepper>(sender);
  if (!nums) return;
  const std::string& name = nums->name;
  double v = nums->value();
  if (name == "note_susLength") {
    if (!curSelectedNote.value.isArray()) return;
    if (v <= 0) v = nums->set_value(0);
    // The record is shared with the chart, so this changes the chart itself; updateGrid then
    // redraws from it, since the sprite has its own copy of the length.
    curSelectedNote.set(2, v);
    updateGrid();
  } else if (name == "song_bpm") {
    if (v <= 0) v = nums->set_value(1);
    _song.set("bpm", v);
    // The tempo the frame update restores each frame follows the stepper.
    tempBpm = v;
    // The segments are built from the events and not from the song's bpm, so the new tempo has to
    // go into the first event to take effect there. With no tempo event in the list,
    // rebuildTimings adds one from the song's bpm, which has just been set. The list is a copy and
    // must be written back.
    auto events = _song.events();
    if (events.empty() || events.front().type != "BPM Change") {
      kit::alert("", "i'm crying, first event isn't a bpm change. fuck you");
    } else {
      events.front().value = v;
      _song.setEvents(events);
      regenerateLines();
    }
    // Segments first, then section bounds, then the notes: poggers places each note with the first
    // two, and stale values would put notes at old times or in the wrong sections.
    rebuildTimings();
    recalculateAllSectionTimes();
    regenerateLines();
    poggers();
  } else if (name == "song_instvol") {
    // A volume at or below 0.1 is set to 0.1, so the stepper cannot silence the track.
    if (v <= 0.1) v = nums->set_value(0.1);
    if (pxe::PxG::sound && pxe::PxG::sound->music) pxe::PxG::sound->music->set_volume(v);
  } else if (name == "song_speed") {
    if (v <= 0) v = nums->set_value(0);
    _song.set("speed", v);
  } else if (name == "song_vocalvol") {
    if (v <= 0.1) v = nums->set_value(0.1);
    if (!PlayState::isSM && vocals) vocals->set_volume(v);
  }
}

// ---- Events page and the tempo segments -------------------------------------------

std::optional<size_t> ChartingState::containsName(const std::string& name, const std::vector<Event>& events) {
  // Returns the index of the first event with this name. The result is optional so that a match at
  // index 0 is not mistaken for no match; callers test it before they use the index.
  for (size_t i = 0; i < events.size(); ++i)
    if (events[i].name == name) return i;
  return std::nullopt;
}

// Sorts the chart's events, makes sure there is a tempo event, and builds the segments from the
// result. Events at the same position keep their order, because the sort is stable.
void ChartingState::rebuildTimings() {
  auto events = _song.events();
  // Tempo changes are taken in the order of their positions, whatever order
  // editing left them in, and a chart always has a tempo to start from.
  std::stable_sort(events.begin(), events.end(),
                   [](const Event& a, const Event& b) { return a.position < b.position; });
  if (std::none_of(events.begin(), events.end(), [](const Event& e) { return e.type == "BPM Change"; }))
    events.insert(events.begin(), Event("Init BPM", 0, _song.bpm(), "BPM Change"));
  // The sorted list goes back into the chart before the segments are built, so both sides describe
  // the same events, including one that was just added.
  _song.setEvents(events);
  TimingStruct::rebuildFromEvents(events);
}

// Call it after rebuildTimings and before poggers, which sorts the notes into sections by these
// bounds.
void ChartingState::recalculateAllSectionTimes() { _song.updateSectionTimes(); }

void ChartingState::addEventsUI() {
  // A chart without an event list gets a single tempo event at position 0 from its own bpm, so the
  // page has something to show.
  if (!_song.get("eventObjects").isArray())
    _song.setEvents({Event("Init BPM", 0, _song.bpm(), "BPM Change")});
  auto events = _song.events();
  const std::string firstName = events.empty() ? "" : events.front().name;
  std::vector<std::string> names;
  for (const Event& e : events) names.push_back(e.name);
  _song.setEvents(events);
  chartEvents = events;
  if (names.empty()) names.push_back("");

  listOfEvents = std::make_shared<PxUIDropDownMenu>(10, 20, PxUIDropDownMenu::makeStrIdLabelArray(names, true),
                                                    [this](const std::string&) {
                                                      // Events are looked up by name, so the callback
                                                      // takes the selected label and leaves the id unused.
                                                      selectEvent(listOfEvents->selectedLabel());
                                                    });
  eventTypeList_ = std::make_shared<PxUIDropDownMenu>(
      10, 60, PxUIDropDownMenu::makeStrIdLabelArray(eventTypes_, true),
      [this](const std::string&) { savedType = eventTypeList_->selectedLabel(); });
  eventNameInput_ = std::make_shared<PxUIInputText>(150, 20, 80);
  eventValueInput_ = std::make_shared<PxUIInputText>(150, 60, 80);
  eventPositionInput_ = std::make_shared<PxUIInputText>(150, 100, 80);
  // The fields are filled before the text callbacks below are attached, so this first filling
  // cannot be taken for typing. showEventInFields sets the pending values itself.
  if (!events.empty() && !firstName.empty()) showEventInFields(events.front());
  // A typed value is only remembered here; it reaches the chart when saveEvent has checked it.
  eventValueInput_->callback = [this](const std::string& text, const std::string&) { savedValue = text; };
  // Renaming works as you type: when the current name belongs to an event, that event is renamed
  // at once. A name already in use is refused and the current name stays, since every lookup on
  // this page goes by name. When no event has the current name, the text just becomes the name
  // that saveEvent will use.
  eventNameInput_->callback = [this](const std::string& text, const std::string&) {
    auto list = _song.events();
    if (auto current = containsName(currentSelectedEventName, list)) {
      if (containsName(text, list)) return;  // names stay unique
      list[*current].name = text;
      _song.setEvents(list);
    }
    currentSelectedEventName = text;
  };
  Typeables = {eventPositionInput_, eventValueInput_, eventNameInput_};

  auto page = std::make_shared<uikit::PxUI>(UI_options);
  page->name = "Events";
  for (const auto& w : std::vector<std::shared_ptr<pxe::PxSprite>>{
           label(150, 85, "Event Position"), label(150, 45, "Event Value"), label(150, 5, "Event Name"),
           label(10, 5, "List of Events"), label(10, 45, "Type of Event"), eventNameInput_, eventValueInput_,
           button(10, 155, "Save Event", [this] { saveEvent(); }), button(95, 155, "Add Event", [this] { addEvent(); }),
           button(180, 155, "Remove Event", [this] { removeEvent(); }), eventPositionInput_,
           button(150, 120, "Update Pos", [this] { updateEventPosition(); }), eventTypeList_, listOfEvents})
    page->add(w);
  UI_options->addGroup(page);
}

// Fills the widgets and the pending members together, so that saving without further typing uses
// the values of the event on display.
void ChartingState::showEventInFields(const Event& e) {
  if (eventNameInput_) eventNameInput_->set_text(e.name);
  if (eventTypeList_) eventTypeList_->set_selectedLabel(e.type);
  if (eventValueInput_) eventValueInput_->set_text(kit::numberText(e.value));
  if (eventPositionInput_) eventPositionInput_->set_text(kit::numberText(e.position));
  currentSelectedEventName = e.name;
  currentEventPosition = e.position;
  savedType = e.type;
  savedValue = kit::numberText(e.value);
}

// Rebuilds the menu from the chart's events, so the chart must already hold the new list. The
// label is selected last, because it has to be among the new entries. An empty list still gives
// one blank entry.
void ChartingState::refreshEventList(const std::string& select) {
  std::vector<std::string> names;
  for (const Event& e : _song.events()) names.push_back(e.name);
  if (names.empty()) names.push_back("");
  listOfEvents->setData(PxUIDropDownMenu::makeStrIdLabelArray(names, true));
  listOfEvents->set_selectedLabel(select);
}

void ChartingState::selectEvent(const std::string& name) {
  const auto events = _song.events();
  if (auto i = containsName(name, events)) showEventInFields(events[*i]);
}

// The new position is the editor's current beat, curDecimalBeat; the text in the position field is
// not read but overwritten with the result.
void ChartingState::updateEventPosition() {
  auto events = _song.events();
  auto i = containsName(currentSelectedEventName, events);
  if (!i) return;
  currentEventPosition = curDecimalBeat;
  events[*i].position = currentEventPosition;
  _song.setEvents(events);
  eventPositionInput_->set_text(kit::numberText(currentEventPosition));
}

// The order matters: poggers needs the new segments and the new section bounds, and the lines are
// drawn again once all of that is settled.
void ChartingState::afterTempoChange() {
  rebuildTimings();
  recalculateAllSectionTimes();
  poggers();
  regenerateLines();
}

void ChartingState::saveEvent() {
  const double value = leadingNumber(savedValue);
  // A value that is no number, or a tempo that is none, would corrupt the
  // tempo map and every note time with it.
  if (std::isnan(value) || (savedType == "BPM Change" && !chartlimits::kTempo.holds(value))) {
    kit::logWarning("the event value \"" + kit::logQuote(savedValue) + "\" is not a usable number");
    return;
  }
  // The value is cut to three decimals, not rounded: 120.4567 is stored as 120.456. The type and
  // position come from the pending members and not from the widgets.
  Event e(currentSelectedEventName, currentEventPosition, HelperFunctions::truncateFloat(value, 3), savedType);
  if (e.name.empty()) return;
  auto events = _song.events();
  // An event of the same name is replaced by removing it and adding the new one at the end. The
  // position order this breaks is restored by the sort in rebuildTimings.
  if (auto old = containsName(e.name, events)) events.erase(events.begin() + std::ptrdiff_t(*old));
  events.push_back(e);
  _song.setEvents(events);
  rebuildTimings();
  if (e.type == "BPM Change") {
    recalculateAllSectionTimes();
    poggers();
  }
  regenerateLines();
  refreshEventList(e.name);
}

// Adds a tempo event at the current beat, cut to three decimals. The name is built from that beat,
// so at beat 12.3456 both use 12.345, and a second press at the same beat finds the name taken and
// does nothing.
void ChartingState::addEvent() {
  const double b = HelperFunctions::truncateFloat(curDecimalBeat, 3);
  Event e("New Event " + kit::numberText(b), b, _song.bpm(), "BPM Change");
  auto events = _song.events();
  if (containsName(e.name, events)) return;
  events.push_back(e);
  _song.setEvents(events);
  showEventInFields(e);
  // The menu reads its names from the chart, so this has to come after setEvents.
  refreshEventList(e.name);
  afterTempoChange();
}

// Removes the event selected in the menu, whatever the name field says, then shows the first of
// the remaining events.
void ChartingState::removeEvent() {
  auto events = _song.events();
  auto i = containsName(listOfEvents->selectedLabel(), events);
  if (!i) return;
  events.erase(events.begin() + std::ptrdiff_t(*i));
  // Removing the last event puts a tempo event from the song's bpm in its place. The list is
  // therefore never empty when front() is read below.
  if (events.empty()) events.emplace_back("Init BPM", 0, _song.bpm(), "BPM Change");
  _song.setEvents(events);
  showEventInFields(events.front());
  refreshEventList(events.front().name);
  afterTempoChange();
}

}  // namespace game
