#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "ChartEditorFixture.h"
#include "support/SaveFolder.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"
#include "game/chart/Conductor.h"
#include "game/chart/Song.h"
#include "game/chart/TimingStruct.h"
#include "game/editor/ChartingState.h"
#include "game/editor/SectionRender.h"
#include "game/play/Note.h"
#include "game/play/PlayState.h"
#include "game/settings/SaveSlotData.h"
#include "platform/core/Parse.h"
#include "game/settings/ScreenHarness.h"
#include "game/shell/Paths.h"
#include "platform/app/Alert.h"
#include "platform/assets/AssetLibraries.h"
#include "platform/app/FileReference.h"
#include "platform/core/MainThread.h"
#include "platform/input/InputEvent.h"
#include "platform/input/Mouse.h"
#include "pxe/PxCamera.h"
#include "pxe/PxG.h"
#include "pxe/graphics/PxGraphic.h"
#include "platform/gfx/BitmapData.h"
#include "pxe/input/keyboard/PxKey.h"
#include "pxe/system/PxSound.h"
#include "pxe/system/frontEnds/SoundFrontEnd.h"
#include "uikit/PxUICheckBox.h"
#include "uikit/PxUIDropDownMenu.h"
#include "uikit/PxUIInputText.h"
#include "uikit/PxUINumericStepper.h"
#include "uikit/PxUITabMenu.h"

namespace game::test {
namespace {

using pxe::PxKey;
namespace fs = std::filesystem;

// Equal as chart readers see values: numbers by value whether written with
// a decimal point or not (and to the 15 digits the file keeps), lists and
// records member by member.
bool sameValue(const kit::Value& a, const kit::Value& b) {
  if (a.isNumber() && b.isNumber())
    return std::fabs(a.asFloat() - b.asFloat()) <= 1e-12 * std::max(1.0, std::fabs(a.asFloat()));
  if (a.isArray() && b.isArray()) {
    const auto &x = *a.asArray(), &y = *b.asArray();
    if (x.size() != y.size()) return false;
    for (size_t i = 0; i < x.size(); ++i)
      if (!sameValue(x[i], y[i])) return false;
    return true;
  }
  if (a.isMap() && b.isMap()) {
    const auto &x = *a.asMap(), &y = *b.asMap();
    if (x.size() != y.size()) return false;
    for (const auto& [key, value] : x)
      if (!y.count(key) || !sameValue(value, y.at(key))) return false;
    return true;
  }
  return a.deepEquals(b);
}

using ChartEditorTest = ChartEditorFixture;

TEST_F(ChartEditorTest, WithoutAChartTheTestChartOpens) {
  PlayState::SONG = SongData();
  editor = h.open(std::make_shared<ChartingState>());
  const SongData& song = ChartingState::_song;
  EXPECT_EQ(song.song(), "Test");
  EXPECT_EQ(song.bpm(), 150);
  EXPECT_EQ(song.player1(), "bf");
  EXPECT_EQ(song.player2(), "dad");
  ASSERT_EQ(song.events().size(), 1u);
  EXPECT_EQ(song.events()[0], Event("Init BPM", 0, 150, "BPM Change"));
  // No music: the strip is the padding alone, and the chart is padded to it.
  EXPECT_EQ(editor->sectionRenderes->length, 1920);
  EXPECT_GE(song.sectionCount(), 1920u);
  EXPECT_EQ(editor->height, 640 * 1919);
}

TEST_F(ChartEditorTest, TheStripPlacesNotesHoldsAndSections) {
  open(chartWith({{1000, 5, 500}}));
  auto& notes = *editor->curRenderedNotes->members;
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0]->x(), 200);
  EXPECT_EQ(notes[0]->y(), 400);
  auto bar = std::dynamic_pointer_cast<pxe::PxSprite>(notes[0]->noteCharterObject);
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->x(), 220);
  EXPECT_EQ(bar->y(), 440);
  EXPECT_EQ(bar->height(), 200);
  // The strip reaches 1920 sections past the end of the music.
  const double music = pxe::PxG::sound->music->length();
  ASSERT_GT(music, 0);
  EXPECT_EQ(editor->sectionRenderes->length, int(std::floor(music / 640 + 0.5)) + 1920);
  // Section times follow the tempo: 1600 ms each at 150 BPM.
  EXPECT_DOUBLE_EQ(ChartingState::_song.sections()[3].startTime(), 4800);
  EXPECT_EQ(editor->getYfromStrum(500), 500);
}

TEST_F(ChartEditorTest, ClickingPlacesDeletesAndSelects) {
  open(chartWith({}));
  // One cell of lane 2 at 500 ms: the marker snaps to the sixteenth (100 ms).
  clickWorld(2 * 40 + 5, 500 * 0.4 + 3);
  auto notes = allNotes();
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].lane(), 2);
  EXPECT_DOUBLE_EQ(notes[0].strumTime(), 500);
  EXPECT_DOUBLE_EQ(notes[0].beat(), 1.25);
  EXPECT_EQ(editor->selectedBoxes->length, 1);
  // Every placed note is autosaved at once.
  const std::string autosave = SaveSlotData::get("autosave").asString();
  EXPECT_NE(autosave.find("\"sectionNotes\":[[500,2,0,false,1.25,0]]"), std::string::npos);

  // A CONTROL+click selects, a plain click deletes.
  clickWorld(6 * 40 + 5, 600 * 0.4 + 3);
  ASSERT_EQ(allNotes().size(), 2u);
  EXPECT_EQ(editor->selectedBoxes->length, 1);
  withControl([&] { clickWorld(2 * 40 + 5, 500 * 0.4 + 3); });
  EXPECT_EQ(editor->selectedBoxes->length, 2);
  clickWorld(6 * 40 + 5, 600 * 0.4 + 3);
  notes = allNotes();
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].lane(), 2);
  EXPECT_EQ(editor->curRenderedNotes->length, 1);
}

TEST_F(ChartEditorTest, CopyPasteDeleteAndOneStepOfUndo) {
  open(chartWith({{400, 0, 0}, {600, 1, 0}}));
  for (const auto& n : *editor->curRenderedNotes->members) editor->selectNote(n, false);
  ASSERT_EQ(editor->selectedBoxes->length, 2);
  withControl([&] { h.tap(PxKey::C); });
  EXPECT_EQ(editor->copiedNotes.size(), 2u);

  pxe::PxG::sound->music->set_time(3200);  // section 2
  h.update();
  withControl([&] { h.tap(PxKey::V); });
  auto notes = allNotes();
  ASSERT_EQ(notes.size(), 4u);
  std::vector<double> times;
  for (const auto& n : notes) times.push_back(n.strumTime());
  EXPECT_NE(std::find(times.begin(), times.end(), 3200.0), times.end());
  EXPECT_NE(std::find(times.begin(), times.end(), 3400.0), times.end());
  // A pasted note sits on the beat of its new time.
  for (const auto& n : notes) EXPECT_DOUBLE_EQ(n.beat(), n.strumTime() / 400) << n.strumTime();

  withControl([&] { h.tap(PxKey::Z); });
  EXPECT_EQ(allNotes().size(), 2u);
  withControl([&] { h.tap(PxKey::Z); });
  EXPECT_EQ(allNotes().size(), 2u) << "only one step can be undone";

  for (const auto& n : *editor->curRenderedNotes->members) editor->selectNote(n, false);
  h.tap(PxKey::DELETE);
  EXPECT_TRUE(allNotes().empty());
  withControl([&] { h.tap(PxKey::Z); });
  EXPECT_EQ(allNotes().size(), 2u);
}

TEST_F(ChartEditorTest, LaneKeysAddAtThePlaybackLineAndRemoveWhatSitsThere) {
  open(chartWith({}));
  // The playback line at the start, wherever the music stopped on opening
  // (a busy machine lets it run a few milliseconds).
  pxe::PxG::sound->music->set_time(0);
  h.update();
  h.tap(PxKey::TWO);
  auto notes = allNotes();
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].lane(), 1);
  EXPECT_DOUBLE_EQ(notes[0].strumTime(), 0);
  h.tap(PxKey::SEVEN);  // lane 6, on the other side
  ASSERT_EQ(allNotes().size(), 2u);
  h.tap(PxKey::TWO);  // removes the lane-1 note on the line and adds nothing
  notes = allNotes();
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].lane(), 6);
}

// Time, lane and sustain of each note.
using NoteTable = std::vector<std::vector<double>>;

// Keys typed into a field, what the field does with them, and how the notes
// change through it (a stepper's own number may change them; nothing else).
struct FieldCase {
  const char* name;
  std::function<std::shared_ptr<uikit::PxUIInputText>(ChartingState&)> field;
  std::vector<std::pair<int, std::string>> keys;  // key and the text it types
  std::function<void(ChartingState&)> expectAfter;
  std::function<void(NoteTable&)> notesChange = [](NoteTable&) {};
};

TEST_F(ChartEditorTest, KeysTypedIntoAnyFieldChangeNothingButTheField) {
  using Keys = std::vector<std::pair<int, std::string>>;
  // Digits, letters and the editor's own keys, ending with ENTER.
  const Keys commands = {{PxKey::ONE, "1"},   {PxKey::FOUR, "4"}, {PxKey::ZERO, "0"}, {PxKey::E, "e"},
                         {PxKey::Q, "q"},     {PxKey::C, "c"},    {PxKey::V, "v"},    {PxKey::W, "w"},
                         {PxKey::S, "s"},     {PxKey::SPACE, " "}, {PxKey::DELETE, ""}, {PxKey::TAB, ""},
                         {PxKey::RIGHT, ""}, {PxKey::ENTER, ""}};
  Keys tempo(8, {PxKey::BACKSPACE, ""});
  tempo.insert(tempo.end(), {{PxKey::ONE, "1"}, {PxKey::FOUR, "4"}, {PxKey::ZERO, "0"}, {PxKey::ENTER, ""}});
  auto songStepper = [](const std::string& name) {
    return [name](ChartingState& e) -> std::shared_ptr<uikit::PxUIInputText> {
      e.UI_box->showTabId("Song");
      for (const auto& w : *e.UI_box->getTabGroup("Song")->members())
        if (auto s = std::dynamic_pointer_cast<uikit::PxUINumericStepper>(w); s && s->name == name) return s->text_field;
      return nullptr;
    };
  };
  auto eventField = [](size_t i) {
    return [i](ChartingState& e) {
      e.UI_options->showTabId("Events");
      return e.Typeables[i];
    };
  };
  const std::vector<FieldCase> cases = {
      {"song name", [](ChartingState& e) { e.UI_box->showTabId("Song"); return e.typingShit; }, commands,
       [](ChartingState&) { EXPECT_EQ(ChartingState::_song.song(), "drellwinter140eqcvws "); }},
      {"scroll speed stepper, letters", songStepper("song_speed"), commands,
       [](ChartingState&) { EXPECT_DOUBLE_EQ(ChartingState::_song.speed(), 1); }},
      {"sustain stepper", [](ChartingState& e) { e.UI_box->showTabId("Note"); return e.stepperSusLength->text_field; },
       commands, [](ChartingState& e) { EXPECT_EQ(e.stepperSusLength->text_field->text(), "140"); },
       [](NoteTable& notes) { notes[1][2] = 140; }},  // the selected note's sustain
      {"event position", eventField(0), commands, [](ChartingState&) {}},
      {"event value", eventField(1), commands,
       [](ChartingState& e) { EXPECT_EQ(e.savedValue, "150140eqcvws "); }},
      {"event name", eventField(2), commands,
       [](ChartingState&) { EXPECT_EQ(ChartingState::_song.events()[0].name, "Init BPM140eqcvws "); }},
      // Last: the new tempo moves the notes' times, as it should.
      {"tempo stepper", songStepper("song_bpm"), tempo,
       [](ChartingState&) { EXPECT_DOUBLE_EQ(ChartingState::_song.bpm(), 140); },
       [](NoteTable& notes) { notes[1][0] = 400 * 150 / 140.0; }},  // beat 1 at the new tempo
  };
  // Time, lane and sustain of every note.
  auto noteTable = [this] {
    NoteTable table;
    for (const auto& n : allNotes()) table.push_back({n.strumTime(), double(n.lane()), n.sustainLength()});
    return table;
  };
  open(chartWith({{0, 0, 0}, {400, 1, 0}}));
  editor->selectNote((*editor->curRenderedNotes->members)[1]);
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto notesBefore = noteTable();
    const bool sideBefore = ChartingState::_song.sections()[0].mustHitSection();
    const bool muted = pxe::PxG::sound->muted;
    const double musicTime = pxe::PxG::sound->music->time();
    auto field = c.field(*editor);
    ASSERT_TRUE(field);
    h.update();
    clickScreen(field->x() + 3, field->y() + 3);
    ASSERT_TRUE(field->hasFocus());
    ASSERT_TRUE(editor->typing());
    const int tabWhileTyping = editor->UI_box->selected_tab();
    for (const auto& [key, text] : c.keys) {
      h.press(key);
      if (!text.empty()) typeText(text);
      h.update();
      h.release(key);
      h.update();
    }
    h.update();
    EXPECT_FALSE(field->hasFocus()) << "ENTER ends the typing";
    EXPECT_EQ(pxe::PxG::state(), editor) << "no play-test";
    NoteTable expected = notesBefore;
    c.notesChange(expected);
    const NoteTable now = noteTable();
    ASSERT_EQ(now.size(), expected.size());
    for (size_t i = 0; i < now.size(); ++i)
      for (size_t k = 0; k < 3; ++k) EXPECT_NEAR(now[i][k], expected[i][k], 1e-6) << "note " << i << ", column " << k;
    EXPECT_EQ(ChartingState::_song.sections()[0].mustHitSection(), sideBefore);
    EXPECT_FALSE(pxe::PxG::sound->music->playing());
    EXPECT_NEAR(pxe::PxG::sound->music->time(), musicTime, 1) << "no seek";
    EXPECT_EQ(pxe::PxG::sound->muted, muted);
    EXPECT_EQ(editor->snap, 16);
    EXPECT_DOUBLE_EQ(editor->speed, 1);
    EXPECT_EQ(editor->curSection, 0);
    EXPECT_EQ(editor->selectedBoxes->length, 1);
    EXPECT_EQ(editor->UI_box->selected_tab(), tabWhileTyping);
    c.expectAfter(*editor);
  }
}

TEST_F(ChartEditorTest, TempoEventsRetimeSectionsAndNotes) {
  SongData chart = chartWith({{4000, 0, 0}}, 6);
  chart.set("bpm", 120);
  chart.setEvents({Event("Init BPM", 0, 120, "BPM Change"), Event("Slow", 8, 60, "BPM Change")});
  // The note is at beat 10 of the new map.
  auto sections = chart.sections();
  sections[2].set("sectionNotes", kit::Value::array());
  sections[2].addNote(NoteEntry(4000, 0, 0, false, 10));
  open(chart);
  const auto s = ChartingState::_song.sections();
  EXPECT_DOUBLE_EQ(s[1].startTime(), 2000);
  EXPECT_DOUBLE_EQ(s[2].startTime(), 4000);
  EXPECT_DOUBLE_EQ(s[3].startTime(), 8000);
  ASSERT_EQ(TimingStruct::AllTimings.size(), 2u);
  EXPECT_EQ(TimingStruct::AllTimings[1]->startStep, 32);
  EXPECT_DOUBLE_EQ(allNotes()[0].strumTime(), 6000) << "beat 10 is two seconds into the 60 BPM stretch";

  // Saving the first event again keeps the map in position order.
  editor->selectEvent("Init BPM");
  editor->saveEvent();
  ASSERT_EQ(TimingStruct::AllTimings.size(), 2u);
  EXPECT_DOUBLE_EQ(TimingStruct::AllTimings[0]->bpm, 120);
  EXPECT_DOUBLE_EQ(TimingStruct::AllTimings[1]->startBeat, 8);

  // A value that is no number changes nothing.
  editor->savedValue = "abc";
  editor->saveEvent();
  EXPECT_EQ(ChartingState::_song.events().size(), 2u);
  EXPECT_DOUBLE_EQ(ChartingState::_song.events()[0].value, 120);

  // The song tempo stepper moves the first tempo event and the chart tempo.
  auto bpm = std::make_shared<uikit::PxUINumericStepper>(0, 0, 0.1, 1, 1, 5000, 1);
  bpm->name = "song_bpm";
  bpm->set_value(140);
  editor->getEvent(uikit::PxUINumericStepper::CHANGE_EVENT, bpm, 140);
  h.update();
  EXPECT_DOUBLE_EQ(ChartingState::_song.bpm(), 140);
  EXPECT_DOUBLE_EQ(ChartingState::_song.events()[0].value, 140);
}

// Each event command given twice: a second Add at the same beat adds
// nothing, a second Save replaces the event it saved, and removing the last
// event leaves the chart's tempo as its one event.
TEST_F(ChartEditorTest, EventCommandsGivenTwiceKeepOneEventOfEachName) {
  open(chartWith({{400, 0, 0}}));
  auto names = [] {
    std::vector<std::string> n;
    for (const Event& e : ChartingState::_song.events()) n.push_back(e.name);
    return n;
  };
  ASSERT_EQ(names(), std::vector<std::string>{"Init BPM"});
  pxe::PxG::sound->music->set_time(0);  // an added event is named after the beat played
  h.updates(2);
  ASSERT_DOUBLE_EQ(editor->curDecimalBeat, 0);
  editor->addEvent();
  editor->addEvent();
  EXPECT_EQ(names(), (std::vector<std::string>{"Init BPM", "New Event 0"}));

  editor->selectEvent("New Event 0");
  editor->savedValue = "150";
  editor->saveEvent();
  editor->saveEvent();
  EXPECT_EQ(names(), (std::vector<std::string>{"Init BPM", "New Event 0"}));
  EXPECT_DOUBLE_EQ(ChartingState::_song.events()[1].value, 150);

  editor->listOfEvents->set_selectedLabel("New Event 0");
  editor->removeEvent();
  EXPECT_EQ(names(), std::vector<std::string>{"Init BPM"});
  for (int i = 0; i < 2; ++i) {
    editor->listOfEvents->set_selectedLabel("Init BPM");
    editor->removeEvent();
    const auto events = ChartingState::_song.events();
    ASSERT_EQ(events.size(), 1u) << i;
    EXPECT_EQ(events[0].name, "Init BPM");
    EXPECT_EQ(events[0].type, "BPM Change");
    EXPECT_DOUBLE_EQ(events[0].position, 0);
    EXPECT_DOUBLE_EQ(events[0].value, ChartingState::_song.bpm());
  }
}

TEST_F(ChartEditorTest, NotesOutsideTheTempoMapAreKept) {
  SongData chart = chartWith({{400, 0, 0}});
  chart.setEvents({Event("Speed", 0, 2, "Scroll Speed Change")});
  auto first = chart.sections()[0];
  first.addNote(NoteEntry(800, 1, 0, false, -1));
  open(chart);
  // A chart without a tempo change gets the chart's tempo at its start.
  auto events = ChartingState::_song.events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].name, "Init BPM");
  EXPECT_EQ(allNotes().size(), 2u) << "a note whose beat has no time keeps its own";
}

TEST_F(ChartEditorTest, ShiftingNotesBySectionsAndMilliseconds) {
  open(chartWith({{300, 0, 0}, {1999.5, 1, 0}}, 4, 120));
  editor->currentBPM = 120;
  const size_t before = ChartingState::_song.sectionCount();
  editor->shiftNotes(0, 0, 250);
  auto s = ChartingState::_song.sections();
  ASSERT_EQ(s.size(), before);
  EXPECT_DOUBLE_EQ(s[0].sectionNotes()[0].strumTime(), 550);
  EXPECT_DOUBLE_EQ(s[1].sectionNotes()[0].strumTime(), 2249);
  editor->shiftNotes(1, 0, 0);
  s = ChartingState::_song.sections();
  EXPECT_EQ(s.size(), before + 1);
  EXPECT_TRUE(s[0].sectionNotes().empty());
  EXPECT_DOUBLE_EQ(s[1].sectionNotes()[0].strumTime(), 2550);
  // Past the last section the note is kept in a section made for it.
  editor->shiftNotes(0, 0, 1000 * 0 + int32_t(s.size()) * 2000);
  EXPECT_EQ(allNotes().size(), 2u);
}

TEST_F(ChartEditorTest, PlayTestAndBackKeepsEveryEdit) {
  open(chartWith({}));
  h.tap(PxKey::THREE);
  ASSERT_EQ(allNotes().size(), 1u);
  h.tap(PxKey::ENTER);
  // The play screen gets the edited chart, unsaved.
  ASSERT_TRUE(PlayState::SONG);
  EXPECT_EQ(PlayState::SONG.value.asMap(), ChartingState::_song.value.asMap());
  // The way back (the play screen's SEVEN) opens the editor on it again.
  editor = h.open(std::make_shared<ChartingState>());
  EXPECT_EQ(allNotes().size(), 1u);
}

TEST_F(ChartEditorTest, AutosaveLoadsBackAndAnEmptySlotChangesNothing) {
  open(chartWith({}));
  SaveSlotData::set("autosave", kit::Value());
  editor->loadAutosave();
  h.update();
  EXPECT_EQ(pxe::PxG::state(), editor) << "nothing to load: the editor stays";

  h.tap(PxKey::FOUR);
  // The new editor comes in the way the loading screen brings screens: the
  // week's assets first.
  PlayState::storyWeek = 7;
  editor->loadAutosave();
  EXPECT_EQ(Paths::currentLevel, "week7");
  h.update();
  auto reopened = std::dynamic_pointer_cast<ChartingState>(pxe::PxG::state());
  ASSERT_TRUE(reopened);
  EXPECT_NE(reopened, editor);
  ASSERT_EQ(allNotes().size(), 1u);
  EXPECT_EQ(allNotes()[0].lane(), 3);
}

// An autosave is read as a chart file is: refused with one line naming it,
// the editor goes on with its own chart and the slot keeps the autosave.
TEST_F(ChartEditorTest, AHostileAutosaveIsRefusedAndKeptAndTheEditorGoesOn) {
  // The chart's own text with its events put in as text: a list of
  // 100,000 built as values would cost the test more than the read.
  auto withEvents = [](size_t count, const std::string& tempo, double step = 0) {
    SongData song = chartWith({});
    song.set("eventObjects", kit::Value::array());
    std::string text = song.toChartText(-1);
    const std::string key = "\"eventObjects\":[]";
    std::string list;
    list.reserve(count * 64);
    for (size_t i = 0; i < count; ++i)
      list += (i ? "," : "") + std::string(R"({"name":"e","position":)") + kit::numberText(step * double(i)) +
              R"(,"value":)" + tempo + R"(,"type":"BPM Change"})";
    text.replace(text.find(key), key.size(), "\"eventObjects\":[" + list + "]");
    return text;
  };
  auto withTempo = [](const std::string& tempo) {
    std::string text = chartWith({}).toChartText(-1);
    const std::string key = "\"bpm\":150";
    text.replace(text.find(key), key.size(), "\"bpm\":" + tempo);
    return text;
  };
  struct Row {
    const char* what;
    std::string text;
    const char* refusal;  // null: loaded
  };
  const Row rows[] = {
      {"100,000 tempo changes at 1e12", withEvents(100000, "1e12"),
       "5001 events, more than the 5000 a chart may hold"},
      {"5000 tempo changes at 1e12", withEvents(5000, "1e12"), "tempo 1000000000000 of event 0"},
      {"a tempo change at the fastest", withEvents(1, "1000"), nullptr},
      {"a tempo change past the fastest", withEvents(1, "1000.001"), "tempo 1000.001 of event 0"},
      {"a tempo change at the last beat", withEvents(2, "150", 60000), nullptr},
      {"a tempo change past the last beat", withEvents(2, "150", 60000.5), "tempo change beat 60000.5 of event 1"},
      {"the chart's tempo at the slowest", withTempo("20"), nullptr},
      {"the chart's tempo under the slowest", withTempo("19.99"), "tempo 19.99 is not a number from 20 to 1000"},
      {"the chart's tempo 0", withTempo("0"), "tempo 0 is not"},
      {"the chart's tempo negative", withTempo("-150"), "tempo -150 is not"},
      {"the chart's tempo 1e308", withTempo("1e308"), "tempo 1e+308 is not"},
      {"the chart's tempo at the int32 top", withTempo("2147483647"), "tempo 2147483647 is not"},
      {"the chart's tempo past the int32 bottom", withTempo("-2147483649"), "tempo -2147483649 is not"},
      {"the chart's tempo infinite", withTempo("1e400"), "number overflow"},
      {"the chart's tempo NaN", withTempo("\"NaN\""), "tempo \"NaN\" is not"},
      {"no JSON", "{\"song\": ", "not valid JSON"},
  };
  // One editor for the rows it refuses (each a second or more to open under
  // the sanitizers); a row it reads opens it afresh.
  open(chartWith({}));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    SaveSlotData::set("autosave", row.text);
    const size_t before = h.tmp.logged.size();
    editor->loadAutosave();
    h.update();
    EXPECT_EQ(SaveSlotData::get("autosave").stringRef(), row.text) << "the autosave is kept";
    if (!row.refusal) {
      EXPECT_NE(pxe::PxG::state(), editor) << "loaded: the editor opens again on it";
      open(chartWith({}));
      continue;
    }
    ASSERT_EQ(h.tmp.logged.size(), before + 1);
    EXPECT_NE(h.tmp.logged.back().find("the editor's autosave"), std::string::npos) << h.tmp.logged.back();
    EXPECT_NE(h.tmp.logged.back().find(row.refusal), std::string::npos) << h.tmp.logged.back();
    ASSERT_EQ(pxe::PxG::state(), editor) << "refused: the editor stays";
    // (A key places a note where none is and takes away the one there.)
    const size_t notes = allNotes().size();
    h.tap(PxKey::FOUR);
    EXPECT_NE(allNotes().size(), notes) << "and still edits";
  }
}

TEST_F(ChartEditorTest, SectionBackgroundsShareOnePictureWithTheGridOnOrOff) {
  // On first, so that the flat backgrounds after it show whether the
  // checkers leaked into their picture.
  for (const bool grid : {true, false}) {
    SCOPED_TRACE(grid ? "grid on" : "grid off");
    SaveSlotData::set("editorBG", grid);
    open(chartWith({}));
    const auto& renders = *editor->sectionRenderes->members;
    ASSERT_GT(renders.size(), 1000u);
    const auto picture = renders.front()->graphic();
    ASSERT_TRUE(picture);
    for (const auto& render : renders) ASSERT_EQ(render->graphic(), picture);
    EXPECT_EQ(picture->bitmap()->width(), 320);
    EXPECT_EQ(picture->bitmap()->height(), 640);
    // 40-pixel checkers with the grid, one flat colour without.
    EXPECT_EQ(picture->bitmap()->getPixel32(39, 39), 0xFFE7E6E6u);
    EXPECT_EQ(picture->bitmap()->getPixel32(40, 39), grid ? 0xFFD9D5D5u : 0xFFE7E6E6u);
    EXPECT_EQ(picture->bitmap()->getPixel32(40, 40), 0xFFE7E6E6u);
  }
  SaveSlotData::set("editorBG", false);
}

struct ChartFileTest : ChartEditorTest {
  std::unique_ptr<kit::test::SaveFolder> saves;
  fs::path folder;
  void SetUp() override {
    ChartEditorTest::SetUp();
    saves = std::make_unique<kit::test::SaveFolder>("chart-file");
    folder = saves->path;
  }
  void TearDown() override {
    saves.reset();
    ChartEditorTest::TearDown();
  }
  void waitForSave() { ASSERT_TRUE(kit::test::SaveFolder::waitWhile([this] { return editor->_file != nullptr; })); }
};

TEST_F(ChartFileTest, ASavedChartReadsBackEqual) {
  SongData chart = chartWith({{400, 0, 250}, {800, 6, 0}});
  chart.set("song", "drellwinter");
  PlayState::storyDifficulty = 2;
  open(chart);
  editor->saveLevel();
  waitForSave();
  const fs::path file = folder / "drellwinter-hard.json";
  ASSERT_TRUE(fs::exists(file));
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str().substr(0, 11), "{\n \"song\": ");
  SongData back = Song::loadFromJsonRAW(text.str());
  ASSERT_TRUE(back);
  // Field by field; the reader marks what it reads as a valid score and an
  // open end comes back as null.
  const kit::ValueMap& saved = *ChartingState::_song.value.asMap();
  for (const auto& [key, value] : saved) {
    if (key == "validScore") continue;
    if (key == "notes") continue;
    EXPECT_TRUE(sameValue(value, back.get(key))) << key;
  }
  const auto sectionsSaved = ChartingState::_song.sections(), sectionsBack = back.sections();
  ASSERT_EQ(sectionsSaved.size(), sectionsBack.size());
  for (size_t i = 0; i < sectionsSaved.size(); ++i)
    for (const auto& [key, value] : *sectionsSaved[i].value.asMap()) {
      if (key == "endTime" && std::isinf(value.asFloat())) {
        EXPECT_TRUE(sectionsBack[i].get(key).isNull());
        continue;
      }
      ASSERT_TRUE(sameValue(value, sectionsBack[i].get(key))) << "section " << i << " " << key;
    }
  EXPECT_EQ(back.sections()[0].sectionNotes().size(), 2u);
  // Whole numbers have no decimal point; the open end of the last section is null.
  EXPECT_NE(text.str().find("\"bpm\": 150,"), std::string::npos);
  EXPECT_NE(text.str().find("\"endTime\": null"), std::string::npos);
  const size_t event = text.str().find("\"name\": \"Init BPM\"");
  ASSERT_NE(event, std::string::npos);
  EXPECT_LT(text.str().find("\"position\"", event), text.str().find("\"value\"", event));
  EXPECT_LT(text.str().find("\"value\"", event), text.str().find("\"type\"", event));
  EXPECT_EQ(back.events(), ChartingState::_song.events());
  EXPECT_TRUE(alerts.empty());
}

TEST_F(ChartEditorTest, WithoutADialogTheChartGoesWhereTheMessageSays) {
  const support::TempFolder homeFolder("editor-home");
  const fs::path& home = homeFolder.path();
  fs::create_directories(home / "Documents");
  {
    kit::test::ScopedEnv homeVar("HOME", home.c_str()), documents("XDG_DOCUMENTS_DIR", nullptr);
    // The game's own way of picking: no display here, so no dialog.
    const auto previous = kit::FileReference::setPicker(nullptr);
    open(chartWith({{400, 0, 0}}));
    editor->saveLevel();
    EXPECT_TRUE(kit::test::SaveFolder::waitWhile([this] { return editor->_file != nullptr; }));
    kit::FileReference::setPicker(previous);
  }
  ASSERT_EQ(alerts.size(), 1u);
  const std::string said = alerts[0].substr(alerts[0].rfind('\n') + 1);
  EXPECT_EQ(fs::path(said), home / "Documents" / "drellwinter.json") << alerts[0];
  std::ifstream in(said);
  std::stringstream text;
  text << in.rdbuf();
  SongData back = Song::loadFromJsonRAW(text.str());
  ASSERT_TRUE(back) << "the file the message names holds the chart";
  EXPECT_EQ(back.sections()[0].sectionNotes().size(), 1u);
}

TEST_F(ChartFileTest, AFailedSaveIsReported) {
  kit::FileReference::setPicker([](const std::string&) {
    return kit::FileReference::Choice{kit::FileReference::Choice::Outcome::Picked, "/proc/none/chart.json", ""};
  });
  open(chartWith({}));
  editor->saveLevel();
  waitForSave();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_NE(alerts[0].find("could not be saved"), std::string::npos);
}

}  // namespace
}  // namespace game::test

namespace game::test {
namespace {

TEST_F(ChartEditorTest, KeysAndTheWheelDriveZoomSpeedSnapTabsAndPlayback) {
  open(chartWith({{400, 0, 0}, {600, 5, 0}}));
  auto& music = pxe::PxG::sound->music;
  ASSERT_TRUE(music);

  // CONTROL and the wheel zoom by 0.02 a notch, within 0.1 to 2.
  auto wheel = [&](int delta) {
    kit::MouseEvent e(kit::MouseEvent::MOUSE_WHEEL);
    e.delta = delta;
    h.input.stage->dispatchEvent(e);
  };
  withControl([&] {
    wheel(1);
    h.update();
  });
  EXPECT_NEAR(editor->zoomFactor, 0.42, 1e-12);
  // Without CONTROL it scrolls one snap position (a sixteenth) later.
  wheel(-1);
  h.update();
  h.update();
  EXPECT_NEAR(music->time(), 100, 1e-6);

  // SHIFT with RIGHT and LEFT sets the playback speed, CONTROL with them the snap.
  h.press(PxKey::SHIFT);
  h.tap(PxKey::RIGHT);
  h.release(PxKey::SHIFT);
  EXPECT_NEAR(editor->speed, 1.1, 1e-12);
  withControl([&] { h.tap(PxKey::RIGHT); });
  EXPECT_EQ(editor->snap, 24);
  withControl([&] {
    for (int i = 0; i < 6; ++i) h.tap(PxKey::LEFT);
  });
  EXPECT_EQ(editor->snap, 4);

  // TAB walks the first three tabs round; SHIFT+TAB back.
  h.tap(PxKey::TAB);
  h.tap(PxKey::TAB);
  h.tap(PxKey::TAB);
  EXPECT_EQ(editor->UI_box->selected_tab(), 0);
  h.press(PxKey::SHIFT);
  h.tap(PxKey::TAB);
  h.release(PxKey::SHIFT);
  EXPECT_EQ(editor->UI_box->selected_tab(), 2);

  // SPACE plays and pauses; S seeks while held; SHIFT+S two steps.
  h.tap(PxKey::SPACE);
  EXPECT_TRUE(music->playing());
  h.tap(PxKey::SPACE);
  EXPECT_FALSE(music->playing());
  const double before = music->time();
  h.press(PxKey::SHIFT);
  h.tap(PxKey::S);
  h.release(PxKey::SHIFT);
  EXPECT_NEAR(music->time(), before + 2 * Conductor::stepCrochet, 1e-6);

  // C turns the current section to the other side; V swaps its notes.
  const bool side = ChartingState::_song.sections()[0].mustHitSection();
  music->set_time(0);
  h.update();
  h.tap(PxKey::C);
  EXPECT_NE(ChartingState::_song.sections()[0].mustHitSection(), side);
  EXPECT_EQ(editor->check_mustHitSection->checked(), !side);
  h.tap(PxKey::V);
  auto lanes = [&] {
    std::vector<int> l;
    for (const auto& n : ChartingState::_song.sections()[0].sectionNotes()) l.push_back(n.lane());
    return l;
  };
  EXPECT_EQ(lanes(), (std::vector<int>{4, 1}));
  h.tap(PxKey::V);
  EXPECT_EQ(lanes(), (std::vector<int>{0, 5}));
}

// Each end on its own: the zoom, the playback speed and the snap reach
// their ends and a step more leaves them there; the other end is still
// reached from there.
TEST_F(ChartEditorTest, ZoomSpeedAndSnapStopAtEachEnd) {
  open(chartWith({{400, 0, 0}}));
  auto wheel = [&](int delta, int notches) {
    withControl([&] {
      for (int i = 0; i < notches; ++i) {
        kit::MouseEvent e(kit::MouseEvent::MOUSE_WHEEL);
        e.delta = delta;
        h.input.stage->dispatchEvent(e);
        h.update();
      }
    });
  };
  auto speedSteps = [&](int key, int times) {
    h.press(PxKey::SHIFT);
    for (int i = 0; i < times; ++i) h.tap(key);
    h.release(PxKey::SHIFT);
  };
  auto snapSteps = [&](int key, int times) {
    withControl([&] {
      for (int i = 0; i < times; ++i) h.tap(key);
    });
  };
  // 0.02 a notch from 0.4: 80 notches reach 2, 15 reach 0.1.
  wheel(1, 80);
  EXPECT_NEAR(editor->zoomFactor, 2, 1e-9);
  wheel(1, 1);
  EXPECT_NEAR(editor->zoomFactor, 2, 1e-9);
  wheel(-1, 95);
  EXPECT_NEAR(editor->zoomFactor, 0.1, 1e-9);
  wheel(-1, 1);
  EXPECT_NEAR(editor->zoomFactor, 0.1, 1e-9);

  speedSteps(PxKey::RIGHT, 20);
  EXPECT_NEAR(editor->speed, 3, 1e-9);
  speedSteps(PxKey::RIGHT, 1);
  EXPECT_NEAR(editor->speed, 3, 1e-9);
  speedSteps(PxKey::LEFT, 29);
  EXPECT_NEAR(editor->speed, 0.1, 1e-9);
  speedSteps(PxKey::LEFT, 1);
  EXPECT_NEAR(editor->speed, 0.1, 1e-9);

  // From 1/16: three steps to 1/64, the finest; three to 1/4, the coarsest.
  snapSteps(PxKey::RIGHT, 3);
  EXPECT_EQ(editor->snap, 64);
  snapSteps(PxKey::RIGHT, 1);
  EXPECT_EQ(editor->snap, 64);
  snapSteps(PxKey::LEFT, 6);
  EXPECT_EQ(editor->snap, 4);
  snapSteps(PxKey::LEFT, 1);
  EXPECT_EQ(editor->snap, 4);
}

// The wheel scrolls the playback to the song's end and no further.
TEST_F(ChartEditorTest, TheWheelStopsAtTheEndOfTheSong) {
  open(chartWith({{400, 0, 0}}));
  auto& music = pxe::PxG::sound->music;
  ASSERT_TRUE(music);
  ASSERT_GT(music->length(), 0);
  editor->defaultSnap = false;  // the wheel moves by time, not to the next line
  h.update();
  music->set_time(music->length() - 1);
  kit::MouseEvent e(kit::MouseEvent::MOUSE_WHEEL);
  e.delta = -40;
  h.input.stage->dispatchEvent(e);
  h.update();
  EXPECT_DOUBLE_EQ(music->time(), music->length());
}

TEST_F(ChartEditorTest, ADragWithControlSelectsEveryNoteInTheBox) {
  open(chartWith({{400, 0, 0}, {600, 1, 0}, {1200, 7, 0}}));
  h.press(PxKey::CONTROL);
  moveToWorld(-5, 100);
  mouseEvent(kit::MouseEvent::MOUSE_DOWN);
  h.update();
  moveToWorld(100, 300);  // over lanes 0 and 1 from 250 ms to 750 ms
  h.update();
  mouseEvent(kit::MouseEvent::MOUSE_UP);
  h.update();
  h.release(PxKey::CONTROL);
  EXPECT_FALSE(editor->waitingForRelease);
  EXPECT_FALSE(editor->selectBox);
  ASSERT_EQ(editor->selectedBoxes->length, 2);
  std::vector<int> lanes;
  for (const auto& box : *editor->selectedBoxes->members) lanes.push_back(box->connectedNote->rawNoteData);
  EXPECT_EQ(lanes, (std::vector<int>{0, 1}));
}

}  // namespace
}  // namespace game::test

namespace game::test {
namespace {

// ENTER ends the typing in a field; held on, the system's repeats of it are
// no ENTER of the editor's, which would start a play-test. A new press does.
TEST_F(ChartEditorTest, EnterHeldOnAfterTypingStartsNoPlayTest) {
  open(chartWith({}));
  // A play-test asks for the play screen.
  auto leftTheEditor = [this] {
    return std::dynamic_pointer_cast<PlayState>(pxe::PxG::state()) ||
           std::dynamic_pointer_cast<PlayState>(h.input.game->_requestedState);
  };
  editor->UI_box->showTabId("Song");
  h.update();
  auto field = editor->typingShit;
  clickScreen(field->x() + 3, field->y() + 3);
  ASSERT_TRUE(field->hasFocus());
  h.press(PxKey::A);
  typeText("a");
  h.update();
  h.release(PxKey::A);
  h.press(PxKey::ENTER);
  h.update();
  ASSERT_FALSE(field->hasFocus()) << "ENTER ends the typing";
  for (int i = 0; i < 5; ++i) {
    h.repeat(PxKey::ENTER);
    h.update();
    ASSERT_FALSE(leftTheEditor()) << "repeat " << i << " started a play-test";
  }
  h.release(PxKey::ENTER);
  h.update();
  EXPECT_FALSE(leftTheEditor());
  EXPECT_EQ(ChartingState::_song.song(), "drellwintera");
  h.tap(PxKey::ENTER);
  EXPECT_TRUE(leftTheEditor()) << "a press of ENTER of its own starts the play-test";
}

// A song name typed into the Song tab that cannot be one song folder (the
// play would find neither its music nor its offset) is refused at ENTER and
// at "Play Here", one line each time, and the editor stays open with the
// chart as it was; a name that can be one plays, the longest one included.
TEST_F(ChartEditorTest, ASongNameThatNamesNoFolderIsRefusedWhereThePlayTestStarts) {
  struct Row {
    std::string name;
    const char* problem;  // null: the chart is play-tested
  };
  const Row rows[] = {
      {"a/b", "it holds a path separator"},
      {"a\\b", "it holds a path separator"},
      {"..", "it is \".\" or \"..\""},
      {"song:x", "it holds a library prefix"},
      {std::string(Paths::MAX_NAME + 1, 'x'), "it is longer than 200 bytes"},
      {std::string(Paths::MAX_NAME, 'x'), nullptr},
      {"drellwinter", nullptr},
  };
  auto leftTheEditor = [this] {
    return std::dynamic_pointer_cast<PlayState>(pxe::PxG::state()) ||
           std::dynamic_pointer_cast<PlayState>(h.input.game->_requestedState);
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name.substr(0, 20));
    open(chartWith({{400, 0, 0}}));
    editor->UI_box->showTabId("Song");
    h.update();
    auto field = editor->typingShit;
    field->set_text("");
    clickScreen(field->x() + 3, field->y() + 3);
    ASSERT_TRUE(field->hasFocus());
    typeText(row.name);
    h.update();
    h.tap(PxKey::ENTER);  // ends the typing
    ASSERT_FALSE(field->hasFocus());
    ASSERT_EQ(ChartingState::_song.song(), row.name);
    const size_t before = h.tmp.loggedLines().size();
    h.tap(PxKey::ENTER);
    if (!row.problem) {
      EXPECT_TRUE(leftTheEditor()) << "a name that names a folder plays";
      continue;
    }
    editor->playHere();
    h.update();
    EXPECT_FALSE(leftTheEditor()) << "the play-test started";
    EXPECT_EQ(pxe::PxG::state(), editor) << "the editor closed";
    const auto all = h.tmp.loggedLines();
    const std::vector<std::string> lines(all.begin() + std::ptrdiff_t(before), all.end());
    ASSERT_EQ(lines.size(), 2u) << "one line for ENTER, one for Play Here";
    for (const std::string& line : lines) {
      EXPECT_NE(line.find("names no song folder (" + std::string(row.problem)), std::string::npos) << line;
      EXPECT_NE(line.find("the chart is not play-tested"), std::string::npos) << line;
    }
    EXPECT_EQ(allNotes().size(), 1u) << "the chart is kept";
  }
}

// Without the dialog nobody is asked before a file is replaced, so none is:
// each save takes a new name, which the message gives; a song name too long
// for a file name is cut short.
TEST_F(ChartEditorTest, WithoutADialogNoChartIsReplacedAndLongNamesAreCut) {
  const support::TempFolder homeFolder("editor-keep");
  const fs::path& home = homeFolder.path();
  const fs::path documents = home / "Documents";
  fs::create_directories(documents);
  std::ofstream(documents / "drellwinter.json") << "the author's";
  const std::string longName = "drellwinter" + std::string(300, 'x');
  std::vector<std::string> said;
  {
    kit::test::ScopedEnv homeVar("HOME", home.c_str()), documentsVar("XDG_DOCUMENTS_DIR", nullptr);
    const auto previous = kit::FileReference::setPicker(nullptr);
    open(chartWith({{400, 0, 0}}));
    for (const std::string& name : {std::string("drellwinter"), std::string("drellwinter"), longName}) {
      ChartingState::_song.set("song", name);
      editor->saveLevel();
      EXPECT_TRUE(kit::test::SaveFolder::waitWhile([this] { return editor->_file != nullptr; }));
      ASSERT_FALSE(alerts.empty());
      said.push_back(alerts.back().substr(alerts.back().rfind('\n') + 1));
    }
    kit::FileReference::setPicker(previous);
  }
  ASSERT_EQ(said.size(), 3u);
  EXPECT_EQ(fs::path(said[0]), documents / "drellwinter-2.json");
  EXPECT_EQ(fs::path(said[1]), documents / "drellwinter-3.json");
  EXPECT_EQ(fs::path(said[2]).parent_path(), documents);
  EXPECT_LE(fs::path(said[2]).filename().string().size(), 200u);
  for (const std::string& file : said) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_TRUE(Song::loadFromJsonRAW(text.str())) << file << " holds the chart";
  }
  std::ifstream kept(documents / "drellwinter.json");
  std::stringstream text;
  text << kept.rdbuf();
  EXPECT_EQ(text.str(), "the author's");
}

}  // namespace
}  // namespace game::test
