#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "ChartEditorFixture.h"
#include "support/SaveFolder.h"
#include "game/chart/Conductor.h"
#include "game/chart/Song.h"
#include "game/editor/ChartingState.h"
#include "game/play/Note.h"
#include "pxe/PxG.h"
#include "pxe/input/keyboard/PxKey.h"
#include "pxe/system/PxSound.h"
#include "pxe/system/frontEnds/SoundFrontEnd.h"
#include "pxe/text/PxText.h"
#include "pxe/ui/PxButton.h"
#include "uikit/PxUICheckBox.h"
#include "uikit/PxUIInputText.h"
#include "uikit/PxUINumericStepper.h"
#include "uikit/PxUITabMenu.h"

// What each editing command does to the chart, read back as numbers: the
// commands are given as an author gives them, with the editor's keys, its
// buttons and clicks on its strip. The chart is drellwinter's at 150 BPM,
// so a beat is 400 ms, a step 100 ms and a section 1600 ms (640 pixels at
// the starting zoom of 0.4).

namespace game::test {
namespace {

using pxe::PxKey;

// One note of the chart: time, lane, sustain and beat.
struct Row {
  double time;
  int lane;
  double sustain;
  double beat;
};

std::ostream& operator<<(std::ostream& out, const Row& r) {
  return out << "{" << r.time << " ms, lane " << r.lane << ", sustain " << r.sustain << ", beat " << r.beat << "}";
}

constexpr double kBeatMs = 400;

struct ChartEditorCommandsTest : ChartEditorFixture {
  // Every note of the chart by time and then lane.
  std::vector<Row> rows() const {
    std::vector<Row> all;
    for (const NoteEntry& n : allNotes()) all.push_back({n.strumTime(), n.lane(), n.sustainLength(), n.beat()});
    std::stable_sort(all.begin(), all.end(),
                     [](const Row& a, const Row& b) { return a.time != b.time ? a.time < b.time : a.lane < b.lane; });
    return all;
  }
  void expectRows(const std::vector<Row>& expected) const {
    const auto now = rows();
    ASSERT_EQ(now.size(), expected.size()) << testing::PrintToString(now);
    for (size_t i = 0; i < now.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "note " << i << ": " << now[i]);
      EXPECT_NEAR(now[i].time, expected[i].time, 1e-6);
      EXPECT_EQ(now[i].lane, expected[i].lane);
      EXPECT_NEAR(now[i].sustain, expected[i].sustain, 1e-6);
      EXPECT_NEAR(now[i].beat, expected[i].beat, 1e-6);
    }
  }
  // The index of the section whose notes hold the note of that time.
  int sectionHolding(double time) const {
    const auto sections = ChartingState::_song.sections();
    for (size_t i = 0; i < sections.size(); ++i)
      for (const NoteEntry& n : sections[i].sectionNotes())
        if (std::fabs(n.strumTime() - time) < 1e-6) return int(i);
    return -1;
  }

  // A click in the strip with the alternate-lane key held.
  void altClickWorld(double x, double y) {
    h.press(PxKey::ALT);
    clickWorld(x, y);
    h.release(PxKey::ALT);
    h.update();
  }
  // A click on the middle of a note's sprite.
  void clickNote(double time, int lane) { clickWorld(lane * 40 + 20, std::floor(time * 0.4) + 20); }

  // The playback position moved to a section start with the section keys.
  void toSection(int section) {
    pxe::PxG::sound->music->set_time(0);
    h.updates(2);
    for (int i = 0; i < section; ++i) {
      h.tap(PxKey::RIGHT);
      h.updates(2);
    }
    ASSERT_EQ(editor->curSection, section);
    ASSERT_NEAR(Conductor::songPosition, section * 4 * kBeatMs, 1e-6);
  }

  std::shared_ptr<uikit::PxUINumericStepper> stepper(const std::string& tab, const std::string& name) {
    editor->UI_box->showTabId(tab);
    std::shared_ptr<uikit::PxUINumericStepper> found;
    for (const auto& w : *editor->UI_box->getTabGroup(tab)->members())
      if (auto s = std::dynamic_pointer_cast<uikit::PxUINumericStepper>(w); s && s->name == name) {
        EXPECT_FALSE(found) << "two steppers named \"" << name << "\"";
        found = s;
      }
    return found;
  }
  std::shared_ptr<pxe::PxButton> button(const std::string& tab, const std::string& caption) {
    editor->UI_box->showTabId(tab);
    for (const auto& w : *editor->UI_box->getTabGroup(tab)->members())
      if (auto b = std::dynamic_pointer_cast<pxe::PxButton>(w); b && b->label() && b->label()->text() == caption)
        return b;
    return nullptr;
  }
  void press(const std::shared_ptr<pxe::PxButton>& b) {
    ASSERT_TRUE(b);
    h.update();
    clickScreen(b->x() + 5, b->y() + 5);
  }
  // Clicks into the field, wipes it, types the text and ends with ENTER.
  void typeInto(const std::shared_ptr<uikit::PxUIInputText>& field, const std::string& text) {
    ASSERT_TRUE(field);
    h.update();
    clickScreen(field->x() + 3, field->y() + 3);
    ASSERT_TRUE(field->hasFocus());
    for (int i = 0; i < 12; ++i) h.tap(PxKey::BACKSPACE);
    for (char c : text) {
      typeText(std::string(1, c));
      h.update();
    }
    h.tap(PxKey::ENTER);
    h.update();
    ASSERT_FALSE(field->hasFocus());
  }
  void typeInto(const std::string& tab, const std::string& stepperName, const std::string& text) {
    auto s = stepper(tab, stepperName);
    ASSERT_TRUE(s) << stepperName;
    typeInto(s->text_field, text);
  }
};

TEST_F(ChartEditorCommandsTest, AClickPlacesANoteInEveryLaneAndTheAlternateClickEightLanesOver) {
  open(chartWith({}));
  for (int lane = 0; lane < 8; ++lane) clickWorld(lane * 40 + 5, 500 * 0.4 + 3);
  for (int lane = 0; lane < 8; ++lane) altClickWorld(lane * 40 + 5, 1000 * 0.4 + 3);
  std::vector<Row> expected;
  for (int lane = 0; lane < 8; ++lane) expected.push_back({500, lane, 0, 1.25});
  for (int lane = 8; lane < 16; ++lane) expected.push_back({1000, lane, 0, 2.5});
  expectRows(expected);
  // The placed note's sprite stands in its lane's column.
  for (const auto& n : *editor->curRenderedNotes->members)
    EXPECT_EQ(n->x(), n->rawNoteData * 40) << "lane " << n->rawNoteData;
  // The alternate key also makes later notes of the alternate type.
  for (const NoteEntry& n : allNotes()) EXPECT_EQ(n.at(5).asInt(-1), n.lane() < 8 ? 0 : 2) << "lane " << n.lane();

  // A click on a note takes it away, and only it.
  for (int lane = 0; lane < 16; ++lane) {
    const double time = lane < 8 ? 500 : 1000;
    clickNote(time, lane);
    expected.erase(expected.begin());
    expectRows(expected);
  }
  EXPECT_EQ(editor->curRenderedNotes->length, 0);
}

// A lane's cell is 40 pixels wide: a click anywhere in it, its first and
// last pixel included, places the note in that lane; past the strip's edges
// a click places nothing. (The pointer's world position is cut towards
// zero and the camera stands between pixels: the first pixels left of and
// above the strip read as -2.)
TEST_F(ChartEditorCommandsTest, AClickAnywhereInALanesCellPlacesTheNoteInThatLane) {
  struct Case {
    double x, y;
    int lane;  // -1: no note
    double time;
  };
  const Case cases[] = {
      {-2, 203, -1, 0},   {0, 203, 0, 500},   {19, 203, 0, 500},  {20, 203, 0, 500},  {21, 203, 0, 500},
      {39, 203, 0, 500},  {40, 203, 1, 500},  {59, 203, 1, 500},  {79, 203, 1, 500},  {80, 203, 2, 500},
      {139, 203, 3, 500}, {140, 203, 3, 500}, {160, 203, 4, 500}, {199, 203, 4, 500}, {200, 203, 5, 500},
      {279, 203, 6, 500}, {280, 203, 7, 500}, {300, 203, 7, 500}, {319, 203, 7, 500}, {320, 203, -1, 0},
      // The first row of the strip is the song's start.
      {100, 0, 2, 0},     {100, -2, -1, 0},
  };
  open(chartWith({}));
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "x " << c.x << ", y " << c.y);
    clickWorld(c.x, c.y);
    if (c.lane < 0) {
      EXPECT_TRUE(rows().empty());
      continue;
    }
    expectRows({{c.time, c.lane, 0, c.time / kBeatMs}});
    clickNote(c.time, c.lane);
    ASSERT_TRUE(rows().empty());
  }
}

TEST_F(ChartEditorCommandsTest, TheMarkerSnapsAClickToTheNearestLineOfTheGrid) {
  struct Case {
    int coarser;  // CONTROL+LEFT presses from the sixteenth
    bool shift;   // held: no snapping
    int y;        // pixels, 2.5 ms each
    double time;
  };
  const Case cases[] = {
      {0, false, 216, 500},      {0, false, 224, 600},  // sixteenths: 540 and 560 ms
      {1, false, 180, 400},      {1, false, 188, 1600.0 / 3},  // twelfths: 450 and 470 ms
      {2, false, 176, 400},      {2, false, 200, 600},  // eighths: 440 ms, and 500 half-way up
      {3, false, 232, 400},      {3, false, 240, 800},  // quarters: 580 and 600 ms
      {0, true, 214, 535},
  };
  open(chartWith({}));
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "snap " << ChartingState::SNAPS[3 - c.coarser] << ", y " << c.y
                                    << (c.shift ? ", SHIFT held" : ""));
    withControl([&] {
      for (int i = 0; i < c.coarser; ++i) h.tap(PxKey::LEFT);
    });
    ASSERT_EQ(editor->snap, ChartingState::SNAPS[3 - c.coarser]);
    if (c.shift) h.press(PxKey::SHIFT);
    clickWorld(3 * 40 + 5, c.y);
    if (c.shift) h.release(PxKey::SHIFT);
    expectRows({{c.time, 3, 0, c.time / kBeatMs}});
    clickNote(c.time, 3);
    EXPECT_TRUE(allNotes().empty());
    withControl([&] {
      for (int i = 0; i < c.coarser; ++i) h.tap(PxKey::RIGHT);
    });
    ASSERT_EQ(editor->snap, 16);
  }
}

TEST_F(ChartEditorCommandsTest, EAndQChangeTheSustainByAStepAndNeverBelowNothing) {
  open(chartWith({}));
  clickWorld(2 * 40 + 5, 500 * 0.4 + 3);
  const auto note = editor->curSelectedNoteObject;
  ASSERT_TRUE(note);
  auto bar = [&] { return std::dynamic_pointer_cast<pxe::PxSprite>(note->noteCharterObject); };
  struct Step {
    int key;
    int times;
    double sustain;
  };
  for (const Step& s : {Step{PxKey::E, 1, 100}, Step{PxKey::E, 3, 400}, Step{PxKey::Q, 1, 300},
                        Step{PxKey::Q, 5, 0}, Step{PxKey::E, 2, 200}}) {
    SCOPED_TRACE(testing::Message() << (s.key == PxKey::E ? "E" : "Q") << " x" << s.times);
    for (int i = 0; i < s.times; ++i) h.tap(s.key);
    h.update();
    expectRows({{500, 2, s.sustain, 1.25}});
    EXPECT_DOUBLE_EQ(note->sustainLength, s.sustain);
    EXPECT_DOUBLE_EQ(editor->stepperSusLength->value(), s.sustain);
    ASSERT_TRUE(bar());
    EXPECT_EQ(bar()->height(), std::floor((500 + s.sustain) * 0.4 - note->y())) << "the bar reaches the sustain's end";
  }

  // Typed into the Note tab: kept within nothing and four whole notes.
  const double most = Conductor::stepCrochet * 16 * 4;
  ASSERT_DOUBLE_EQ(most, 6400);
  for (const auto& [text, sustain] : std::vector<std::pair<std::string, double>>{
           {"250", 250}, {"-300", 0}, {"99999", most}, {"0", 0}, {"6400", most}, {"6401", most}, {"1", 1}}) {
    SCOPED_TRACE("typed " + text);
    typeInto("Note", "note_susLength", text);
    expectRows({{500, 2, sustain, 1.25}});
  }
}

TEST_F(ChartEditorCommandsTest, CopyPasteDeleteAndUndoKeepEachNotesOffsetLaneAndSustain) {
  open(chartWith({{1000.5, 1, 200}, {1300, 6, 0}, {1500, 3, 100}}));
  // The first two, each by CONTROL and a click.
  withControl([&] { clickNote(1000.5, 1); });
  withControl([&] { clickNote(1300, 6); });
  ASSERT_EQ(editor->selectedBoxes->length, 2);
  withControl([&] { h.tap(PxKey::C); });
  const std::vector<Row> source = {{1000.5, 1, 200, 1000.5 / kBeatMs}, {1300, 6, 0, 1300 / kBeatMs},
                                   {1500, 3, 100, 1500 / kBeatMs}};
  expectRows(source);

  toSection(2);
  withControl([&] { h.tap(PxKey::V); });
  h.update();
  // The copy stands as far from the playback position as the first copied
  // note's whole millisecond stood from the copied notes.
  std::vector<Row> pasted = source;
  pasted.push_back({3200.5, 1, 200, 3200.5 / kBeatMs});
  pasted.push_back({3500, 6, 0, 3500 / kBeatMs});
  expectRows(pasted);
  EXPECT_EQ(sectionHolding(3200.5), 2);
  EXPECT_EQ(sectionHolding(3500), 2);
  EXPECT_EQ(editor->selectedBoxes->length, 2) << "the pasted notes are the selection";

  // DELETE takes the selection; CONTROL+Z puts it back where it was.
  h.tap(PxKey::DELETE);
  h.update();
  expectRows(source);
  withControl([&] { h.tap(PxKey::Z); });
  h.update();
  expectRows(pasted);
  // Pressed again: what was put back stays once.
  withControl([&] { h.tap(PxKey::Z); });
  h.update();
  expectRows(pasted);

  // Pasted once more on the same place: the undo of a paste takes every
  // note pasted or put back since the last such undo.
  withControl([&] { h.tap(PxKey::V); });
  h.update();
  EXPECT_EQ(rows().size(), pasted.size() + 2);
  withControl([&] { h.tap(PxKey::Z); });
  h.update();
  expectRows(source);
}

TEST_F(ChartEditorCommandsTest, CopyingASectionPutsItsNotesSectionsLater) {
  struct Case {
    int current;  // the section played
    int back;     // how many sections back the copy comes from
    std::vector<Row> added;
  };
  // Section 0 holds notes at 400 and 600 ms, section 1 one at 2000 ms.
  const Case cases[] = {
      {1, 1, {{2000, 0, 100, 5}, {2200, 5, 0, 5.5}}},
      {2, 2, {{3600, 0, 100, 9}, {3800, 5, 0, 9.5}}},
      {2, 1, {{3600, 2, 0, 9}}},
      {0, -1, {{400, 2, 0, 1}}},  // from the section after, one section back
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "section " << c.current << ", " << c.back << " back");
    open(chartWith({{400, 0, 100}, {600, 5, 0}, {2000, 2, 0}}));
    toSection(c.current);
    const auto before = rows();
    editor->copySection(c.back);
    std::vector<Row> expected = before;
    expected.insert(expected.end(), c.added.begin(), c.added.end());
    std::stable_sort(expected.begin(), expected.end(), [](const Row& a, const Row& b) {
      return a.time != b.time ? a.time < b.time : a.lane < b.lane;
    });
    expectRows(expected);
    for (const Row& r : c.added) EXPECT_EQ(sectionHolding(r.time), c.current) << r;
  }
}

TEST_F(ChartEditorCommandsTest, ClearSectionEmptiesOnlyTheSectionPlayed) {
  open(chartWith({{400, 0, 0}, {2000, 1, 300}, {2400, 6, 0}, {3300, 2, 0}}));
  toSection(1);
  press(button("Section", "Clear Section"));
  h.update();
  expectRows({{400, 0, 0, 1}, {3300, 2, 0, 3300 / kBeatMs}});
  EXPECT_TRUE(ChartingState::_song.sections()[1].sectionNotes().empty());
  EXPECT_EQ(editor->curRenderedNotes->length, 2) << "the strip shows what the chart holds";
  // Pressed again on the empty section: nothing else goes.
  press(button("Section", "Clear Section"));
  h.update();
  expectRows({{400, 0, 0, 1}, {3300, 2, 0, 3300 / kBeatMs}});
}

// Each alternate-animation box sets its own flag of the section played,
// and a second click clears it; the other flag and the other sections stay.
TEST_F(ChartEditorCommandsTest, EachAlternateAnimationBoxFlipsItsOwnFlagOfTheSectionPlayed) {
  open(chartWith({{400, 0, 0}, {2000, 1, 0}}));
  toSection(1);
  struct Box {
    std::shared_ptr<uikit::PxUICheckBox> box;
    bool (SectionData::*flag)() const;
    bool (SectionData::*other)() const;
  };
  const Box boxes[] = {{editor->check_CPUAltAnim, &SectionData::CPUAltAnim, &SectionData::playerAltAnim},
                       {editor->check_playerAltAnim, &SectionData::playerAltAnim, &SectionData::CPUAltAnim}};
  for (const Box& b : boxes) {
    ASSERT_TRUE(b.box);
    SCOPED_TRACE(b.box->name);
    for (bool set : {true, false}) {
      editor->UI_box->showTabId("Section");
      h.update();
      clickScreen(b.box->x() + 5, b.box->y() + 5);
      h.update();
      const auto sections = ChartingState::_song.sections();
      EXPECT_EQ((sections[1].*b.flag)(), set);
      EXPECT_FALSE((sections[1].*b.other)());
      EXPECT_FALSE((sections[0].*b.flag)());
      EXPECT_EQ(b.box->checked(), set);
    }
  }
}

// Swap Section trades each note of the section played between the two
// sides, lane for lane; a second press puts them back.
TEST_F(ChartEditorCommandsTest, SwapSectionTradesTheSidesOfTheSectionPlayedAndBack) {
  open(chartWith({{400, 1, 0}, {1700, 0, 0}, {1800, 3, 100}, {1900, 4, 0}, {2000, 7, 0}, {3300, 2, 0}}));
  toSection(1);
  const std::vector<Row> before = {{400, 1, 0, 1},       {1700, 0, 0, 4.25},     {1800, 3, 100, 4.5},
                                   {1900, 4, 0, 4.75},   {2000, 7, 0, 5},        {3300, 2, 0, 3300 / kBeatMs}};
  const std::vector<Row> swapped = {{400, 1, 0, 1},      {1700, 4, 0, 4.25},     {1800, 7, 100, 4.5},
                                    {1900, 0, 0, 4.75},  {2000, 3, 0, 5},        {3300, 2, 0, 3300 / kBeatMs}};
  for (const auto* expected : {&swapped, &before, &swapped}) {
    press(button("Section", "Swap Section"));
    h.update();
    expectRows(*expected);
    // The strip shows the section's notes in their new lanes.
    std::multiset<double> shown, lanes;
    for (const auto& n : *editor->curRenderedNotes->members)
      if (n && n->alive() && n->strumTime >= 1600 && n->strumTime < 3200) shown.insert(n->x());
    for (const Row& r : *expected)
      if (r.time >= 1600 && r.time < 3200) lanes.insert(r.lane * 40);
    EXPECT_EQ(shown, lanes);
  }
}

TEST_F(ChartEditorCommandsTest, TheShiftButtonMovesEveryNoteBySectionsStepsAndMilliseconds) {
  struct Case {
    std::string sections, steps, ms;
    double by;          // ms every note moves
    int sectionsAdded;  // at the front
  };
  const Case cases[] = {
      {"0", "1", "0", 100, 0},    {"0", "-3", "0", -300, 0}, {"1", "0", "0", 1600, 1},
      {"0", "0", "250", 250, 0}, {"1", "2", "-50", 1750, 1}, {"0", "0", "-500", -500, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("sections " + c.sections + ", steps " + c.steps + ", ms " + c.ms);
    open(chartWith({{300, 0, 0}, {1999.5, 1, 200}, {4000, 7, 0}}, 4));
    const size_t sectionsBefore = ChartingState::_song.sectionCount();
    typeInto("Song", "song_shiftnote", c.sections);
    // The steps' stepper is the only one without a name.
    typeInto("Song", "", c.steps);
    typeInto("Song", "song_shiftnotems", c.ms);
    press(button("Song", "Shift"));
    h.update();
    // Whole milliseconds after a shift, never before the start.
    std::vector<Row> expected;
    for (const auto& [time, lane, sustain] :
         std::vector<std::tuple<double, int, double>>{{300, 0, 0}, {1999.5, 1, 200}, {4000, 7, 0}}) {
      const double moved = std::max(0.0, std::trunc(time + c.by));
      expected.push_back({moved, lane, sustain, moved / kBeatMs});
    }
    expectRows(expected);
    EXPECT_EQ(ChartingState::_song.sectionCount(), sectionsBefore + size_t(c.sectionsAdded));
    for (const Row& r : expected) EXPECT_EQ(sectionHolding(r.time), int(r.time / 1600)) << r;

    // Pressed again, the notes move as far once more.
    press(button("Song", "Shift"));
    h.update();
    for (Row& r : expected) {
      r.time = std::max(0.0, std::trunc(r.time + c.by));
      r.beat = r.time / kBeatMs;
    }
    expectRows(expected);
    EXPECT_EQ(ChartingState::_song.sectionCount(), sectionsBefore + size_t(2 * c.sectionsAdded));
  }
}

TEST_F(ChartEditorCommandsTest, ANewTempoKeepsEveryNoteOnItsBeatAndResizesTheSustainStep) {
  open(chartWith({{1000, 0, 400}, {2000, 5, 0}, {3300, 2, 0}}));
  typeInto("Song", "song_bpm", "120");
  h.update();
  // A beat is now 500 ms, a section 2000 ms.
  expectRows({{1250, 0, 400, 2.5}, {2500, 5, 0, 5}, {4125, 2, 0, 8.25}});
  EXPECT_EQ(sectionHolding(2500), 1);
  EXPECT_EQ(sectionHolding(4125), 2);
  EXPECT_DOUBLE_EQ(ChartingState::_song.sections()[1].startTime(), 2000);
  EXPECT_DOUBLE_EQ(ChartingState::_song.bpm(), 120);

  // A note placed now lands on the new grid and E steps it a 120 BPM step.
  clickWorld(6 * 40 + 5, 600 * 0.4 + 3);  // 600 ms snaps to 625, a sixteenth line
  h.tap(PxKey::E);
  h.update();
  expectRows({{625, 6, 125, 1.25}, {1250, 0, 400, 2.5}, {2500, 5, 0, 5}, {4125, 2, 0, 8.25}});
}

// Each number box of the Song tab, typed values that change what it sets,
// one after another, and each end of its range and one step past it.
TEST_F(ChartEditorCommandsTest, TheSongTabsNumberBoxesSetTheChartAndTheMusicWithinTheirRanges) {
  open(chartWith({{400, 0, 0}}));
  ASSERT_TRUE(editor->vocals) << "drellwinter has a voice track";
  struct Case {
    std::string box, typed;
    double expected;
  };
  const Case cases[] = {
      {"song_speed", "2.5", 2.5},   {"song_speed", "3", 3},       {"song_speed", "10", 10},
      {"song_speed", "10.1", 10},   {"song_speed", "0.1", 0.1},   {"song_speed", "0.05", 0.1},
      {"song_speed", "1.7", 1.7},   {"song_vocalvol", "0.5", 0.5}, {"song_vocalvol", "0.8", 0.8},
      {"song_vocalvol", "0.1", 0.1}, {"song_vocalvol", "0.05", 0.1}, {"song_instvol", "0.5", 0.5},
      {"song_instvol", "0.7", 0.7}, {"song_instvol", "0.1", 0.1}, {"song_instvol", "0.05", 0.1},
      {"song_bpm", "200", 200},     {"song_bpm", "90", 90},
  };
  auto now = [&](const std::string& box) {
    if (box == "song_speed") return ChartingState::_song.speed();
    if (box == "song_vocalvol") return editor->vocals->volume();
    if (box == "song_instvol") return pxe::PxG::sound->music->volume();
    return ChartingState::_song.bpm();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box + " typed " + c.typed);
    typeInto("Song", c.box, c.typed);
    h.update();
    EXPECT_NEAR(now(c.box), c.expected, 1e-9);
    EXPECT_NEAR(stepper("Song", c.box)->value(), c.expected, 1e-9);
  }
  // What was typed into the others stayed.
  EXPECT_DOUBLE_EQ(ChartingState::_song.speed(), 1.7);
  // The chart as saved holds the speed and tempo typed last.
  const SongData back = Song::loadFromJsonRAW(ChartingState::_song.toChartText(-1));
  ASSERT_TRUE(back);
  EXPECT_DOUBLE_EQ(back.speed(), 1.7);
  EXPECT_DOUBLE_EQ(back.bpm(), 90);
}

// Charts saved through the dialog land in a folder of the test's own.
struct ChartEditorSaveTest : ChartEditorCommandsTest {
  kit::test::SaveFolder saves{"chart-commands"};
};

TEST_F(ChartEditorSaveTest, AChartMadeWithTheCommandsSavesAndOpensAgainTheSame) {
  open(chartWith({}));
  clickWorld(1 * 40 + 5, 400 * 0.4 + 3);
  h.tap(PxKey::E);
  h.tap(PxKey::E);
  altClickWorld(2 * 40 + 5, 700 * 0.4 + 3);
  clickWorld(7 * 40 + 5, 1600 * 0.4 + 3);
  h.update();
  const std::vector<Row> made = {{400, 1, 200, 1}, {700, 10, 0, 1.75}, {1600, 7, 0, 4}};
  expectRows(made);

  press(button("Song", "Save"));
  ASSERT_TRUE(kit::test::SaveFolder::waitWhile([this] { return editor->_file != nullptr; }));
  EXPECT_TRUE(alerts.empty()) << alerts.front();
  std::ifstream in(saves.path / "drellwinter.json");
  ASSERT_TRUE(in);
  std::stringstream text;
  text << in.rdbuf();
  SongData back = Song::loadFromJsonRAW(text.str());
  ASSERT_TRUE(back);
  const auto saved = ChartingState::_song.sections(), read = back.sections();
  ASSERT_EQ(read.size(), saved.size());
  for (size_t i = 0; i < saved.size(); ++i) {
    const auto a = saved[i].sectionNotes(), b = read[i].sectionNotes();
    ASSERT_EQ(a.size(), b.size()) << "section " << i;
    for (size_t k = 0; k < a.size(); ++k)
      for (size_t column = 0; column < 6; ++column)
        EXPECT_EQ(a[k].at(column).asFloat(), b[k].at(column).asFloat())
            << "section " << i << ", note " << k << ", column " << column;
  }

  // The editor opened on what was read shows the same notes.
  open(back);
  expectRows(made);
  EXPECT_EQ(editor->curRenderedNotes->length, 3);
}

}  // namespace
}  // namespace game::test
