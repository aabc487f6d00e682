#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <nlohmann/json.hpp>

#include "PlayFixture.h"
#include "game/chart/EtternaFunctions.h"
#include "game/chart/Replay.h"
#include "game/chart/TimingStruct.h"
#include "game/play/Character.h"
#include "game/play/HealthIcon.h"
#include "game/play/Note.h"
#include "game/play/Stage.h"
#include "game/play/StaticArrow.h"
#include "platform/audio/Audio.h"
#include "platform/audio/Sound.h"
#include "platform/audio/SoundCache.h"
#include "platform/audio/SoundChannel.h"
#include "platform/input/InputEvent.h"
#include "pxe/PxCamera.h"
#include "pxe/animation/PxAnimation.h"
#include "pxe/animation/PxAnimationController.h"
#include "pxe/system/PxSound.h"
#include "pxe/system/frontEnds/CameraFrontEnd.h"
#include "pxe/system/frontEnds/SoundFrontEnd.h"
#include "pxe/text/PxText.h"
#include "pxe/ui/PxBar.h"
#include "pxe/util/PxTimer.h"

namespace game::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A chart record made in code: name, tempo, sections of
// {mustHitSection, [[time, lane, sustain, ...], ...]}, optional events.
SongData chart(const std::string& name, double bpm, const json& sections, const json& events = nullptr) {
  json song = {{"song", name},       {"bpm", bpm},           {"speed", 2},        {"needsVoices", false},
               {"player1", "bf"},    {"player2", "dad"},     {"gfVersion", "gf"}, {"noteStyle", "normal"},
               {"stage", "stage"},   {"notes", json::array()}};
  for (const auto& s : sections) song["notes"].push_back({{"mustHitSection", s[0]}, {"sectionNotes", s[1]}});
  if (!events.is_null()) song["eventObjects"] = events;
  return SongData(kit::Value::parseJson(song.dump()).value_or(kit::Value()));
}

json bpmChange(double beat, double bpm) {
  return {{"name", "tempo"}, {"position", beat}, {"value", bpm}, {"type", "BPM Change"}};
}

class PlayStateTest : public PlayTest {
 protected:
  void TearDown() override {
    screen.reset();
    PlayTest::TearDown();
    std::error_code ec;
    if (!root.empty()) fs::remove_all(root, ec);
  }

  // An asset root of its own: the play screen finds no pictures or sounds
  // there and carries on, and its offset files land in this folder only.
  void useEmptyRoot() {
    std::string pattern = (fs::temp_directory_path() / "play-XXXXXX").string();
    root = ::mkdtemp(pattern.data());
    kit::Assets::setRoot(root);
  }
  void touch(const std::string& id) {
    fs::create_directories((root / id).parent_path());
    std::ofstream(root / id);
  }
  std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(root / folder, ec)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // Switches to a new play screen on the chart and runs the update that
  // creates it.
  std::shared_ptr<PlayState> open(const SongData& song) {
    PlayState::SONG = song;
    screen = std::make_shared<PlayState>();
    pxe::PxG::switchState(screen);
    harness->game->step();
    return screen;
  }
  // Platform frames of `ms` each (the play screen runs one update per frame).
  void frames(int count, int ms = 8) {
    for (int i = 0; i < count; ++i) harness->frame(ms);
  }

  fs::path root;
  std::shared_ptr<PlayState> screen;
};

// ---- tempo segments, section times and the lookups ---------------------------

TEST_F(PlayStateTest, TempoEventsGiveTheSectionTimes) {
  useEmptyRoot();
  json sections = json::array();
  for (int i = 0; i < 14; ++i) sections.push_back({true, json::array()});
  open(chart("segments", 120, sections, {bpmChange(0, 120), bpmChange(16, 150), bpmChange(48, 100)}));

  // Segments 0-16 at 120 (8 s), 16-48 at 150 (12.8 s, from 8 s), 48 on at 100
  // (from 20.8 s); every section is four beats.
  const std::vector<double> starts = {0,     2000,  4000,  6000,  8000,  9600,  11200,
                                      12800, 14400, 16000, 17600, 19200, 20800, 23200};
  auto all = PlayState::SONG.sections();
  ASSERT_EQ(all.size(), starts.size());
  for (size_t i = 0; i < all.size(); ++i) {
    EXPECT_NEAR(all[i].startTime(), starts[i], 1e-9) << "section " << i;
    if (i + 1 < all.size()) { EXPECT_NEAR(all[i].endTime(), starts[i + 1], 1e-9) << "section " << i; }
  }
  EXPECT_TRUE(std::isinf(all.back().endTime()));
}

// The segments and the lookups over them are made in the set-up, before the
// first frame: the countdown's updates neither clear nor make them again.
TEST_F(PlayStateTest, TheChartsTempoSegmentsStandFromTheSetUpOn) {
  useEmptyRoot();
  json sections = json::array();
  for (int i = 0; i < 14; ++i) sections.push_back({true, json::array()});
  open(chart("segments", 120, sections, {bpmChange(0, 120), bpmChange(16, 150), bpmChange(48, 100)}));

  struct Segment {
    double startBeat, bpm, startTime;
  };
  const std::vector<Segment> expected = {{0, 120, 0}, {16, 150, 8}, {48, 100, 20.8}};
  auto check = [&](const char* when) {
    ASSERT_EQ(TimingStruct::AllTimings.size(), expected.size()) << when;
    for (size_t i = 0; i < expected.size(); ++i) {
      const TimingStruct& t = *TimingStruct::AllTimings[i];
      EXPECT_EQ(t.startBeat, expected[i].startBeat) << when << ", segment " << i;
      EXPECT_EQ(t.bpm, expected[i].bpm) << when << ", segment " << i;
      EXPECT_NEAR(t.startTime, expected[i].startTime, 1e-9) << when << ", segment " << i;
    }
    auto found = screen->getSectionByTime(9600);
    ASSERT_TRUE(found) << when;
    EXPECT_NEAR(found->startTime(), 9600, 1e-9) << when;
  };
  check("after the set-up");
  const auto first = TimingStruct::AllTimings;
  const uint64_t changes = TimingStruct::changes();
  // Past the fifth update, the last that once made them again.
  frames(8);
  EXPECT_EQ(screen->updateFrame, 5);
  check("in the countdown");
  EXPECT_EQ(TimingStruct::changes(), changes);
  for (size_t i = 0; i < first.size() && i < TimingStruct::AllTimings.size(); ++i)
    EXPECT_EQ(TimingStruct::AllTimings[i], first[i]) << "segment " << i;
}

TEST_F(PlayStateTest, AChartWithoutEventsGetsOneTempoEvent) {
  useEmptyRoot();
  open(chart("plain", 100, json::array({{true, json::array()}})));
  auto events = PlayState::SONG.events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].name, "Init BPM");
  EXPECT_EQ(events[0].position, 0);
  EXPECT_EQ(events[0].value, 100);
  EXPECT_EQ(events[0].type, "BPM Change");
}

TEST_F(PlayStateTest, SectionLookupsFollowTheTempoSegments) {
  useEmptyRoot();
  json sections = json::array();
  for (int i = 0; i < 5; ++i) sections.push_back({true, json::array()});
  open(chart("lookups", 120, sections, {bpmChange(0, 120), bpmChange(8, 60)}));
  TimingStruct::rebuildFromEvents(PlayState::SONG.events());
  screen->recalculateAllSectionTimes();

  struct Case {
    double ms;
    int section;  // -1: none
  };
  // Sections start at 0, 2000, 4000 and (at 60 bpm) 8000, 12000; the last
  // one ends at infinity, which no segment holds, so it is never found.
  for (const Case& c : std::vector<Case>{{-1, -1}, {0, 0}, {1999, 0}, {2000, 1}, {4000, 2}, {7999, 2}, {8000, 3},
                                         {11999.9, 3}, {12000, -1}, {50000, -1}}) {
    auto found = screen->getSectionByTime(c.ms);
    if (c.section < 0) {
      EXPECT_FALSE(found) << c.ms;
    } else {
      ASSERT_TRUE(found) << c.ms;
      EXPECT_EQ(found->startTime(), PlayState::SONG.sections()[c.section].startTime()) << c.ms;
    }
  }

  // A section whose beat no segment covers keeps its old times, and so do
  // the later ones.
  TimingStruct::clearTimings();
  TimingStruct::addTiming(0, 120, 6, 0);
  auto all = PlayState::SONG.sections();
  all[2].set("startTime", -5);
  screen->recalculateAllSectionTimes();
  EXPECT_EQ(PlayState::SONG.sections()[1].startTime(), 2000);
  EXPECT_EQ(PlayState::SONG.sections()[2].startTime(), -5);
}

TEST_F(PlayStateTest, ReplayLookupsNeedTheExactTime) {
  useEmptyRoot();
  open(chart("replay", 100, json::array({{true, json::array()}})));
  PlayState::rep->replay.songNotes = {{500, 0, 1, 3}, {750.25, -1, 2, 0}, {750.25, 0, 3, 1}};
  EXPECT_EQ(screen->findByTimeIndex(750.25), 1);
  EXPECT_EQ(screen->findByTime(750.25), (std::vector<double>{750.25, -1, 2, 0}));
  EXPECT_EQ(screen->findByTimeIndex(500), 0);
  for (double t : {750.2500001, 499.99, 0.0}) {
    EXPECT_EQ(screen->findByTimeIndex(t), -1) << t;
    EXPECT_FALSE(screen->findByTime(t)) << t;
  }
  // Another replay, or a recording grown since, is looked up afresh.
  const auto first = PlayState::rep;
  PlayState::rep = std::make_shared<Replay>("na");
  PlayState::rep->replay.songNotes = {{250, 0, 1, 3}, {500, 0, 2, 1}, {-0.0, 1, 1, 1}};
  EXPECT_EQ(screen->findByTimeIndex(500), 1);
  EXPECT_EQ(screen->findByTimeIndex(750.25), -1);
  EXPECT_EQ(screen->findByTimeIndex(0.0), 2);
  PlayState::rep->replay.songNotes.push_back({750.25, 0, 0, 0});
  EXPECT_EQ(screen->findByTimeIndex(750.25), 3);
  PlayState::rep->replay.songNotes.push_back({std::nan(""), 0, 0, 0});
  EXPECT_EQ(screen->findByTimeIndex(std::nan("")), -1);
  PlayState::rep = first;
}

// ---- chart to notes -----------------------------------------------------------

struct Built {
  double time;
  int lane;
  bool mustPress;
  bool sustain;
  int spotInLine;
  bool operator==(const Built&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Built& b) {
  return os << "{" << b.time << ", " << b.lane << ", " << b.mustPress << ", " << b.sustain << ", " << b.spotInLine
            << "}";
}
// Every built note in order: the update that created the screen has already
// brought the first one into play.
std::vector<std::shared_ptr<Note>> allNotes(const PlayState& s) {
  std::vector<std::shared_ptr<Note>> out;
  for (int i = 0; i < s.notes->length; ++i)
    if (auto n = s.notes->at(i)) out.push_back(n);
  out.insert(out.end(), s.unspawnNotes.begin(), s.unspawnNotes.end());
  return out;
}

std::vector<Built> built(const PlayState& s) {
  std::vector<Built> out;
  for (const auto& n : allNotes(s)) out.push_back({n->strumTime, n->noteData, n->mustPress, n->isSustainNote,
                                                      n->isSustainNote ? n->spotInLine : -1});
  return out;
}

TEST_F(PlayStateTest, ChartEntriesBecomeNotesInTimeOrder) {
  useEmptyRoot();
  // 100 bpm: a step is 150 ms.
  open(chart("notes", 100,
             json::array({{true, json::array({{1000, 2, 0}, {1000, 6, 0}, {-40, 1, 0}, {3000, 3, 450}, {20000, 2, 0},
                                              {20000, 6, 0}})},
                          {false, json::array({{2000, 2, 0}, {2000, 6, 0}, {500, 5, 100, 1, 2, 1}})}})));

  const std::vector<Built> expected = {
      {0, 1, true, false, -1},      // a negative time is placed at 0
      {500, 1, true, false, -1},    // lane 5 in an opponent section: the player's
      {1000, 2, true, false, -1},   // lane 2 in a player section: the player's
      {1000, 2, false, false, -1},  // lane 6 in a player section: the opponent's; ties keep chart order
      {2000, 2, false, false, -1},  // lane 2 in an opponent section: the opponent's
      {2000, 2, true, false, -1},   // lane 6 in an opponent section: the player's
      // 450 ms through the tempo segments comes back as 449.99999999999994,
      // a hair short of three steps: still three pieces.
      {3000, 3, true, false, -1},   {3150, 3, true, true, 0},  {3300, 3, true, true, 1},
      {3450, 3, true, true, 2},
      // Not due within 14 s: still waiting, where they were built.
      {20000, 2, true, false, -1},  {20000, 2, false, false, -1},
  };
  EXPECT_EQ(built(*screen), expected);

  auto n = allNotes(*screen);
  // The hold's pieces, each linked to the one before.
  auto head = n[6];
  EXPECT_TRUE(head->isParent);
  ASSERT_EQ(head->children.size(), 3u);
  for (size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(head->children[k], n[7 + k]);
    EXPECT_EQ(n[7 + k]->parent.lock(), head);
    EXPECT_EQ(n[7 + k]->prevNote(), n[6 + k]);
  }
  // A hold shorter than a step is a parent without pieces; a plain tap is no parent.
  EXPECT_TRUE(n[1]->isParent);
  EXPECT_TRUE(n[1]->children.empty());
  EXPECT_TRUE(n[1]->isAlt);
  EXPECT_EQ(n[1]->noteType, 1);
  EXPECT_FALSE(n[2]->isParent);
  // Entries of three values read beat and type as 0.
  EXPECT_EQ(n[2]->noteType, 0);
  // The player's notes stand half a screen to the right (until they come
  // into play, and follow their receptors).
  EXPECT_DOUBLE_EQ(n[10]->x() - n[11]->x(), 640);
  EXPECT_TRUE(PlayState::generatedMusic);
  EXPECT_EQ(screen->curSong, "notes");
}

TEST_F(PlayStateTest, OptimizedModeDropsTheOpponentsNotesAndTheirHolds) {
  useEmptyRoot();
  setSetting("optimize", true);
  open(chart("optimized", 100, json::array({{true, json::array({{1000, 0, 300}, {1200, 4, 300}, {1500, 1, 0}})}})));
  EXPECT_EQ(built(*screen), (std::vector<Built>{{1000, 0, true, false, -1},
                                                {1150, 0, true, true, 0},
                                                {1300, 0, true, true, 1},
                                                {1500, 1, true, false, -1}}));
}

TEST_F(PlayStateTest, AFasterRateShortensTheStepsButKeepsChartTimes) {
  useEmptyRoot();
  PlayState::songMultiplier = 1.5;
  open(chart("rate", 100, json::array({{true, json::array({{1000, 0, 450}})}})));
  EXPECT_NEAR(Conductor::crochet, 400, 1e-9);
  EXPECT_NEAR(Conductor::stepCrochet, 100, 1e-9);
  // The 450 ms hold now takes four pieces 100 ms apart.
  EXPECT_EQ(built(*screen), (std::vector<Built>{{1000, 0, true, false, -1},
                                                {1100, 0, true, true, 0},
                                                {1200, 0, true, true, 1},
                                                {1300, 0, true, true, 2},
                                                {1400, 0, true, true, 3}}));
}

TEST_F(PlayStateTest, TheSongsTracksAreCachedBeforeTheCountdownEvenOnAPausedScreen) {
  SKIP_WITHOUT_GENERATED_TREE();
  const std::string inst = kit::AssetLibraries::storePath(Paths::inst("Quarry Clash"));
  const std::string voices = kit::AssetLibraries::storePath(Paths::voices("Quarry Clash"));
  struct Case {
    bool needsVoices, paused;
  };
  for (const Case& c : {Case{true, false}, Case{true, true}, Case{false, true}}) {
    SCOPED_TRACE(testing::Message() << "voices " << c.needsVoices << ", paused " << c.paused);
    kit::SoundCache::shared().remove(inst);
    kit::SoundCache::shared().remove(voices);
    SongData song = chart("Quarry Clash", 120, json::array({{true, json::array({{1000, 0, 0}})}}));
    song.set("needsVoices", c.needsVoices);
    PlayState::SONG = song;
    screen = std::make_shared<PlayState>();
    // A screen made paused does not play the instrumental; it still caches it.
    screen->paused = c.paused;
    pxe::PxG::switchState(screen);
    harness->game->step();
    EXPECT_TRUE(kit::SoundCache::shared().contains(inst));
    EXPECT_EQ(kit::SoundCache::shared().contains(voices), c.needsVoices);
    screen.reset();
  }
}

// ---- the song's offset file -----------------------------------------------------

TEST_F(PlayStateTest, TheOffsetFileOfTheSongFolderShiftsItsNotes) {
  struct Case {
    std::string name;
    std::vector<std::string> files;  // in the song's data folder before the play
    double heldBefore;               // the offset the previous song left
    double offset;
    std::vector<std::string> after;  // the folder's files after the set-up
  };
  const std::vector<Case> cases = {
      {"earlier", {"-12.offset"}, 0, -12, {"-12.offset"}},
      {"fraction", {"12.5.offset"}, 0, 12.5, {"12.5.offset"}},
      {"exponent", {"1e1.offsetting.offset"}, 0, 10, {"1e1.offsetting.offset"}},
      {"none yet", {}, 0, 0, {"0.offset"}},
      // Another song's offset never carries over into this folder.
      {"carried", {"chart.json"}, 30, 0, {"0.offset", "chart.json"}},
      {"no number", {"abc.offset"}, 30, 0, {"abc.offset"}},
      {"one of many", {"a.txt", "5.offset", "z.txt"}, 0, 5, {"5.offset", "a.txt", "z.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    useEmptyRoot();
    for (const auto& f : c.files) touch("assets/data/song/" + f);
    fs::create_directories(root / "assets/data/song");
    PlayState::songOffset = c.heldBefore;
    open(chart("Song", 100, json::array({{true, json::array({{1000, 0, 0}})}})));
    EXPECT_EQ(PlayState::songOffset, c.offset);
    auto notes = allNotes(*screen);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0]->strumTime, 1000 - c.offset);
    EXPECT_EQ(filesIn("assets/data/song"), c.after);
    screen.reset();
    fs::remove_all(root);
  }
}

TEST_F(PlayStateTest, OffsetFilesStayInsideTheirSongFolder) {
  useEmptyRoot();
  fs::create_directories(root / "assets/data");
  fs::create_directories(root / "elsewhere");
  PlayState::songOffset = 7;
  // A song name that would lead out of the data folder reads and writes nothing.
  for (const std::string name : {"../../elsewhere", "..", "a/b", "c:d", "e\\f"}) {
    open(chart(name, 100, json::array({{true, json::array()}})));
    EXPECT_EQ(PlayState::songOffset, 0) << name;
  }
  EXPECT_TRUE(filesIn("elsewhere").empty());
  EXPECT_TRUE(filesIn("assets/data").empty());

  // A StepMania song's file goes into its own folder.
  fs::create_directories(root / "assets/sm/x");
  PlayState::isSM = true;
  PlayState::pathToSm = "assets/sm/x";
  open(chart("x", 100, json::array({{true, json::array()}})));
  EXPECT_EQ(filesIn("assets/sm/x"), (std::vector<std::string>{"0.offset"}));
  EXPECT_EQ(filesIn("assets/sm"), (std::vector<std::string>{"x"}));
}

// ---- receptors and the strum line ------------------------------------------------

TEST_F(PlayStateTest, ReceptorRowsStandOnTheStrumLine) {
  struct Case {
    const char* name;
    bool downscroll;
    bool optimize;
    const char* opponent;
    double y;
    std::vector<double> xs;  // strumLineNotes in order
  };
  const std::vector<Case> cases = {
      {"up", false, false, "dad", 50, {105, 217, 329, 441, 730, 842, 954, 1066}},
      {"down", true, false, "dad", 555, {105, 217, 329, 441, 730, 842, 954, 1066}},
      {"optimized", false, true, "dad", 50, {730, 842, 954, 1066}},
      {"hidden opponent", false, false, "pallowin_mirk", 50, {-595, -483, -371, -259, 730, 842, 954, 1066}},
  };
  SKIP_WITHOUT_GENERATED_TREE();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setSetting("downscroll", c.downscroll);
    setSetting("optimize", c.optimize);
    SongData song = chart("rows", 120, json::array({{true, json::array()}}));
    song.set("player2", c.opponent);
    open(song);
    EXPECT_EQ(screen->strumLine->y(), c.y);
    auto& strums = *PlayState::strumLineNotes;
    ASSERT_EQ(strums.length, static_cast<int>(c.xs.size()));
    for (int i = 0; i < strums.length; ++i) {
      EXPECT_DOUBLE_EQ(strums.at(i)->x(), c.xs[i]) << i;
      EXPECT_EQ(strums.at(i)->ID, i % 4);
      // Outside story mode they wait 10 pixels above the line, unseen.
      EXPECT_DOUBLE_EQ(strums.at(i)->y(), c.y - 10);
      EXPECT_EQ(strums.at(i)->alpha(), 0);
    }
    EXPECT_EQ(PlayState::playerStrums->length, 4);
    EXPECT_EQ(PlayState::cpuStrums->length, c.optimize ? 0 : 4);

    // Lane 3 fades in from 1.1 s to 2.1 s; the hidden opponent's rows never do.
    const bool fades = std::string(c.opponent) == "dad";
    auto last = strums.at(strums.length - 1);
    frames(109, 10);
    EXPECT_EQ(last->alpha(), 0);
    frames(102, 10);
    EXPECT_EQ(last->alpha(), fades ? 1 : 0);
    EXPECT_DOUBLE_EQ(last->y(), fades ? c.y : c.y - 10);
    screen.reset();
  }
}

TEST_F(PlayStateTest, InStoryModeReceptorsAppearWithTheCountdown) {
  useEmptyRoot();
  PlayState::isStoryMode = true;
  open(chart("story", 120, json::array({{true, json::array()}})));
  auto& strums = *PlayState::strumLineNotes;
  for (int i = 0; i < strums.length; ++i) EXPECT_EQ(strums.at(i)->y(), 50);
  screen->startCountdown();
  for (int i = 0; i < strums.length; ++i) EXPECT_EQ(strums.at(i)->alpha(), 1);
}

TEST_F(PlayStateTest, PressArrowConfirmsOnlyItsOwnLane) {
  SKIP_WITHOUT_GENERATED_TREE();
  open(chart("press", 120, json::array({{true, json::array()}})));
  auto receptor = PlayState::playerStrums->at(1);
  auto note = std::make_shared<Note>(0, 2);
  screen->pressArrow(receptor, receptor->ID, note);
  EXPECT_EQ(receptor->animation->curAnim()->name, "static");
  note = std::make_shared<Note>(0, 1);
  screen->pressArrow(receptor, receptor->ID, note);
  EXPECT_EQ(receptor->animation->curAnim()->name, "confirm");

  setSetting("stepMania", true);
  note->originColor = 3;
  note->originAngle = 90;
  screen->pressArrow(receptor, receptor->ID, note);
  EXPECT_EQ(receptor->animation->curAnim()->name, "dirCon3");
  EXPECT_EQ(receptor->localAngle, 90);
}

// ---- HUD and characters ----------------------------------------------------------

TEST_F(PlayStateTest, HudStandsByTheScrollDirection) {
  SKIP_WITHOUT_GENERATED_TREE();
  struct Case {
    bool downscroll;
    bool loadRep;
    double picture, band, label;
  };
  for (const Case& c : std::vector<Case>{{false, false, 612, 655, 512}, {true, true, 50, 95, 150}}) {
    SCOPED_TRACE(c.downscroll ? "down" : "up");
    setSetting("downscroll", c.downscroll);
    setSetting("botplay", true);
    PlayState::loadRep = c.loadRep;
    if (c.loadRep) {
      PlayState::rep = std::make_shared<Replay>("na");
      PlayState::rep->replay.isDownscroll = true;
      setSetting("downscroll", false);  // the replay's direction wins
    }
    open(chart("hud", 120, json::array({{true, json::array()}})));
    EXPECT_EQ(screen->healthBarBG->y(), c.picture);
    EXPECT_EQ(screen->scoreBand->y(), c.band);
    EXPECT_EQ(screen->scoreTxt->y(), c.picture + 50);
    EXPECT_EQ(screen->replayTxt->y(), c.label);
    EXPECT_EQ(screen->botPlayState->y(), c.label);
    // A replay shows "REPLAY" and not "BOTPLAY", although it plays by itself.
    EXPECT_TRUE(PlayStateChangeables::botPlay);
    EXPECT_EQ(screen->contains(screen->replayTxt.get()), c.loadRep);
    EXPECT_EQ(screen->contains(screen->botPlayState.get()), !c.loadRep);
    // The bar is built and bound to the health, but not shown.
    EXPECT_FALSE(screen->healthBar->visible());
    EXPECT_EQ(screen->healthBar->percent(), 50);
    EXPECT_TRUE(screen->iconP1->visible());
    EXPECT_EQ(screen->iconP1->get_cameras()->at(0), screen->camHUD);
    EXPECT_EQ(screen->accuracy, 0);
    EXPECT_EQ(screen->totalPlayed, 0);
    screen.reset();
  }
}

// Health is held at 2, the full bar: at 2 it stays, past it it comes back.
TEST_F(PlayStateTest, HealthIsHeldAtTwo) {
  SKIP_WITHOUT_GENERATED_TREE();
  open(chart("health", 120, json::array({{true, json::array()}})));
  for (auto [set, held] : {std::pair{1.99, 1.99}, {2.0, 2.0}, {std::nextafter(2.0, 3.0), 2.0}, {7.5, 2.0}}) {
    screen->health = set;
    frames(1);
    EXPECT_DOUBLE_EQ(screen->health, held) << set;
  }
}

// The health bar's fill in whole percent: under 20 the HUD trembles, the
// player's face shows its loss and, in four songs, the player idles
// exhausted; under 50 those songs give it a tired idle; over 80 the
// opponent's face shows its loss.
TEST_F(PlayStateTest, LowHealthShowsBelowTwentyAndFiftyPercent) {
  SKIP_WITHOUT_GENERATED_TREE();
  struct Case {
    double health;  // of 2
    const char* song;
    const char* idleSuffix;  // "before": left as it was
    bool trembles;
    int playerFace, opponentFace;
  };
  const Case cases[] = {
      {0.38, "calvorne", "-alt2", true, 1, 0},   {0.40, "calvorne", "-alt1", false, 0, 0},
      {0.98, "drellwinter", "-alt1", false, 0, 0}, {1.00, "ostrand", "", false, 0, 0},
      {0.38, "Tovel", "before", true, 1, 0},     {0.98, "Tovel", "before", false, 0, 0},
      {1.00, "Tovel", "", false, 0, 0},          {1.60, "yorvane", "", false, 0, 0},
      {1.62, "yorvane", "", false, 0, 1},
  };
  open(chart("health", 120, json::array({{true, json::array()}})));
  auto face = [](const std::shared_ptr<HealthIcon>& icon) { return icon->animation->curAnim()->curFrame(); };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.song << " at health " << c.health);
    screen->curSong = c.song;
    screen->health = c.health;
    frames(2);  // the bar reads the health, then the screen reads the bar
    PlayState::boyfriend->idleSuffix = "before";
    screen->camHUD->_fxShakeDuration = 0;
    frames(1);
    ASSERT_EQ(screen->healthBar->percent(), std::floor(c.health * 50 + 1e-9));
    EXPECT_EQ(PlayState::boyfriend->idleSuffix, c.idleSuffix);
    EXPECT_EQ(screen->camHUD->_fxShakeDuration > 0, c.trembles);
    EXPECT_EQ(face(screen->iconP1), c.playerFace);
    EXPECT_EQ(face(screen->iconP2), c.opponentFace);
  }
}

TEST_F(PlayStateTest, SixCamerasDrawInOrderOverTheGameCamera) {
  useEmptyRoot();
  open(chart("cameras", 120, json::array({{true, json::array()}})));
  const auto& list = *pxe::PxG::cameras->list;
  ASSERT_EQ(list.size(), 6u);
  const std::vector<std::shared_ptr<pxe::PxCamera>> order = {screen->camGame, screen->camChains, screen->camHUD,
                                                             screen->camHUD2, screen->camSustains, screen->camNotes};
  for (size_t i = 0; i < order.size(); ++i) {
    EXPECT_EQ(list[i], order[i]) << i;
    EXPECT_EQ(order[i]->bgColor >> 24 == 0, i > 0) << i;
  }
  EXPECT_EQ(pxe::PxG::camera, screen->camGame);
  EXPECT_EQ(*pxe::PxCamera::defaultCameras, pxe::PxCameraList{screen->camGame});
  EXPECT_FALSE(pxe::PxG::fixedTimestep);
  EXPECT_TRUE(screen->startingSong);
  EXPECT_FALSE(screen->startedCountdown);
  EXPECT_EQ(Conductor::songPosition, -5000);
}

TEST_F(PlayStateTest, CharactersThatDoNotLoadFallBackToTheSidesDefault) {
  SKIP_WITHOUT_GENERATED_TREE();
  SongData song = chart("fallback", 120, json::array({{true, json::array()}}));
  song.set("player1", "nobody-1");
  song.set("player2", "nobody-2");
  song.set("gfVersion", "nobody-3");
  open(song);
  EXPECT_EQ(PlayState::boyfriend->curCharacter, "bf");
  EXPECT_EQ(PlayState::dad->curCharacter, "dad");
  EXPECT_EQ(PlayState::gf->curCharacter, "gf");
  for (const auto& c : std::initializer_list<std::shared_ptr<Character>>{PlayState::boyfriend, PlayState::dad,
                                                                         PlayState::gf})
    EXPECT_TRUE(c->frames());
  EXPECT_EQ(PlayState::dad->x(), 100);
  EXPECT_EQ(PlayState::boyfriend->y(), 450);
  // With the reduced scenery they exist but are not shown.
  EXPECT_TRUE(screen->contains(PlayState::dad.get()));
  screen.reset();
  setSetting("optimize", true);
  open(song);
  EXPECT_FALSE(screen->contains(PlayState::dad.get()));
  EXPECT_TRUE(screen->contains(screen->iconP2.get()));
}

TEST_F(PlayStateTest, StagesPlaceTheCharactersAndAddTheirPieces) {
  SKIP_WITHOUT_GENERATED_TREE();
  struct Case {
    const char* stage;
    const char* opponent;
    const char* player;
    double dadX, dadY, bfX, bfY, gfX, gfY;
    bool gfShown, bfShown;
    double gfAlpha;
  };
  // Opponents and players keep their own offsets; the tables move them from
  // the set-up's places (dad 100,100; bf 770,450; gf 400,130) plus offsets.
  const std::vector<Case> cases = {
      {"drellwinter", "dad", "bf", -721, -11, 680, 460, 78, 35, true, true, 1},
      {"reri", "mevk", "bf", -500, 340, 850, 370, 400, 130, true, true, 0},
      {"lost", "dad", "bf", 100, 100, 770, 450, 400, 130, false, false, 1},
      {"vorpexstage", "dad", "bf", -220, 115, 870, 450, 400, 30, false, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stage);
    SongData song = chart("staged", 120, json::array({{true, json::array()}}));
    song.set("stage", c.stage);
    song.set("player2", c.opponent);
    song.set("player1", c.player);
    open(song);
    auto& dad = *PlayState::dad;
    auto& bf = *PlayState::boyfriend;
    auto& gf = *PlayState::gf;
    // Offsets of the characters' own files shift these; compare the moves.
    Character plainDad(100, 100, c.opponent), plainBf(770, 450, c.player, true), plainGf(400, 130, "gf");
    const bool dadSet = std::string(c.opponent) == "mevk" || std::string(c.stage) == "drellwinter";
    EXPECT_DOUBLE_EQ(dad.x(), dadSet ? c.dadX : plainDad.x() + (c.dadX - 100));
    EXPECT_DOUBLE_EQ(dad.y(), dadSet ? c.dadY : plainDad.y() + (c.dadY - 100));
    const bool bfSet = std::string(c.stage) == "reri";
    EXPECT_DOUBLE_EQ(bf.x(), bfSet ? c.bfX : plainBf.x() + (c.bfX - 770));
    EXPECT_DOUBLE_EQ(bf.y(), bfSet ? c.bfY : plainBf.y() + (c.bfY - 450));
    const bool gfSet = std::string(c.stage) == "drellwinter";
    EXPECT_DOUBLE_EQ(gf.x(), gfSet ? c.gfX : plainGf.x() + (c.gfX - 400));
    EXPECT_DOUBLE_EQ(gf.y(), gfSet ? c.gfY : plainGf.y() + (c.gfY - 130));
    EXPECT_EQ(gf.visible(), c.gfShown);
    EXPECT_EQ(bf.visible(), c.bfShown);
    EXPECT_EQ(gf.alpha(), c.gfAlpha);
    // Characters stand between the stage's layers, in front of what is behind them.
    EXPECT_LT(screen->indexOf(&gf), screen->indexOf(&dad));
    EXPECT_LT(screen->indexOf(&dad), screen->indexOf(&bf));
    EXPECT_LT(screen->indexOf(&bf), screen->indexOf(PlayState::strumLineNotes.get()));
    if (std::string(c.opponent) == "mevk") {
      ASSERT_TRUE(screen->blac);
      EXPECT_EQ(screen->blac->alpha(), 0);
      EXPECT_LT(screen->indexOf(screen->blac.get()), screen->indexOf(&dad));
      for (const auto& spike : {dad.spikes1, dad.spikes2, dad.spikes3, dad.spikes4}) {
        ASSERT_TRUE(spike);
        EXPECT_TRUE(screen->contains(spike.get()));
        EXPECT_EQ(spike->alpha(), 0);
      }
    }
    if (std::string(c.stage) == "vorpexstage") {
      ASSERT_TRUE(screen->vorpWall);
      EXPECT_EQ(screen->vorpWall->animation->curAnim()->name, "vorpwallidle");
      EXPECT_EQ(screen->vorpLight->animation->curAnim()->name, "vorplightidle");
    }
    screen.reset();
  }
}

TEST_F(PlayStateTest, SongIntrosStartTheCountdownInTheirOwnTime) {
  SKIP_WITHOUT_GENERATED_TREE();
  struct Case {
    const char* name;
    const char* song;
    const char* stage;
    const char* opponent;
    bool optimize;
    int startMs;
    bool showCountdown;
  };
  for (const Case& c : std::vector<Case>{{"plain", "plain", "stage", "dad", false, 1000, true},
                                         {"ostrand", "ostrand", "ostrand", "dad", false, 2100, true},
                                         {"ostrand reduced", "ostrand", "ostrand", "dad", true, 1000, true},
                                         {"hidden opponent", "plain", "stage", "pallowin_mirk", false, 2000, false}}) {
    SCOPED_TRACE(c.name);
    setSetting("optimize", c.optimize);
    SongData song = chart(c.song, 120, json::array({{true, json::array()}}));
    song.set("stage", c.stage);
    song.set("player2", c.opponent);
    open(song);
    int ms = 0;
    while (!screen->startedCountdown && ms < 4000) {
      harness->frame(10);
      ms += 10;
    }
    EXPECT_NEAR(ms, c.startMs, 20);
    EXPECT_EQ(screen->showCountdown, c.showCountdown);
    screen.reset();
  }
}

TEST_F(PlayStateTest, TheSongsScriptIsFoundInItsOwnFolder) {
  useEmptyRoot();
  touch("assets/data/quarryclash/modchart.lua");
  touch("assets/data/lumen/modchart.lua");
  touch("assets/sm/tune/modchart.lua");
  struct Case {
    const char* song;
    const char* smFolder;  // a StepMania chart's folder; none for a chart of the game
    bool script;
  };
  // A StepMania chart looks in its own folder only.
  for (const Case& c : std::vector<Case>{{"Quarry Clash", nullptr, true},
                                         {"Lumen Fair", nullptr, true},
                                         {"Quarry-Clash-Two", nullptr, false},
                                         {"tune", nullptr, false},
                                         {"Quarry Clash", "assets/sm/other", false},
                                         {"anything", "assets/sm/tune", true}}) {
    SCOPED_TRACE(c.song);
    setSetting("optimize", true);
    PlayState::isSM = c.smFolder != nullptr;
    PlayState::pathToSm = c.smFolder ? c.smFolder : "";
    PlayState::songMultiplier = 1.5;
    open(chart(c.song, 120, json::array({{true, json::array()}})));
    EXPECT_EQ(screen->executeModchart, c.script);
    // A scripted song plays at its own rate with its whole scenery.
    EXPECT_EQ(PlayState::songMultiplier, c.script ? 1 : 1.5);
    EXPECT_EQ(PlayStateChangeables::Optimize, !c.script);
    EXPECT_EQ(static_cast<bool>(PlayState::luaModchart), c.script);
    screen.reset();
    PlayState::luaModchart.reset();
  }
}

// ---- countdown and song start --------------------------------------------------

TEST_F(PlayStateTest, CountdownTicksOncePerBeatAtTheRate) {
  for (double rate : {1.0, 1.5}) {
    SCOPED_TRACE(rate);
    useEmptyRoot();
    PlayState::songMultiplier = rate;
    open(chart("countdown", 120, json::array({{true, json::array()}})));
    const double beat = 500 / rate;  // ms
    // The start timer gives the countdown its start one second after set-up.
    int32_t before = screen->length;
    int frame = 0;
    while (!screen->startedCountdown && frame < 2000) {
      harness->frame(1);
      ++frame;
    }
    EXPECT_NEAR(frame, 1000, 2);
    // The clock has run on for that frame's millisecond.
    EXPECT_NEAR(Conductor::songPosition, -5 * beat + 1, 1e-9);
    ASSERT_TRUE(screen->startTimer);
    EXPECT_NEAR(screen->startTimer->time, beat / 1000, 1e-12);

    // "ready", "set" and "go" join the screen on the second, third and fourth
    // beat after the countdown's start.
    before = screen->length;
    std::vector<int> shown;
    for (int ms = 1; ms <= 5 * beat + 10; ++ms) {
      harness->frame(1);
      if (screen->length > before) shown.push_back(ms);
      before = screen->length;
    }
    ASSERT_EQ(shown.size(), 3u);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(shown[k], (k + 2) * beat, 2) << k;
    EXPECT_TRUE(screen->startTimer->finished);
    screen.reset();
    fs::remove_all(root);
  }
}

// "Three, two, one, go": one sound on each of the countdown's first four
// beats, in the chart's note style, and none on the fifth.
TEST_F(PlayStateTest, TheCountdownSaysThreeTwoOneGo) {
  SKIP_WITHOUT_GENERATED_TREE();
  // The sounds' clock stands still, so every sound started plays on.
  struct ManualAudio {
    ManualAudio() { kit::Audio::useManualTime(true); }
    ~ManualAudio() {
      kit::runMainThreadTasks();
      kit::Audio::useManualTime(false);
    }
  } manual;
  const std::vector<std::string> words = {"intro3", "intro2", "intro1", "introGo"};
  for (const std::string style : {"normal", "pixel"}) {
    SCOPED_TRACE(style);
    const std::string suffix = style == "pixel" ? "-pixel" : "";
    std::map<const kit::Sound*, std::string> wordOf;
    for (const auto& word : words) {
      auto sound = pxe::PxSound::soundAsset(Paths::sound(word + suffix));
      ASSERT_TRUE(sound) << word;
      wordOf[sound.get()] = word;
    }
    SongData song = chart("countdown", 120, json::array({{true, json::array({{4000, 0, 0}})}}));
    song.set("noteStyle", style);
    open(song);
    std::vector<std::string> heard;
    std::vector<double> beats;
    std::set<const pxe::PxSound*> counted;
    for (int i = 0; i < 5000 && !screen->songStarted; ++i) {
      frames(1);
      pxe::PxG::sound->list->forEach([&](const std::shared_ptr<pxe::PxSound>& sound) {
        auto word = sound && sound->playing() ? wordOf.find(sound->_sound.get()) : wordOf.end();
        if (word == wordOf.end() || !counted.insert(sound.get()).second) return;
        heard.push_back(word->second);
        beats.push_back(Conductor::songPosition / Conductor::crochet);
      });
    }
    ASSERT_TRUE(screen->songStarted);
    EXPECT_EQ(heard, words);
    for (size_t k = 0; k < beats.size(); ++k) EXPECT_NEAR(beats[k], -4.0 + k, 0.05) << heard[k];
    screen.reset();
  }
}

// The play screen with its sounds on the audio layer's stepped clock: the
// music stands where the test puts it, however long the machine takes over
// the frames (on the real clock a busy machine lets it run ahead, and the
// screen follows it past the notes).
class PlayStateSteppedTest : public PlayStateTest {
 protected:
  void SetUp() override {
    kit::Audio::useManualTime(true);
    PlayStateTest::SetUp();
  }
  void TearDown() override {
    PlayStateTest::TearDown();
    kit::runMainThreadTasks();
    kit::Audio::useManualTime(false);
  }
};

TEST_F(PlayStateSteppedTest, TheSongStartsWhereTheRestartAsksWithoutMisses) {
  SKIP_WITHOUT_GENERATED_TREE();
  json notes = json::array();
  for (double t = 1000; t <= 13000; t += 500) notes.push_back({t, 0, 0});
  // The tree's song lasts 26.5 s: the restart point lies within it.
  notes.push_back({20000, 1, 0});
  notes.push_back({21000, 2, 0});
  SongData song = chart("Quarry Clash", 120, json::array({{true, notes}}));
  song.set("needsVoices", true);
  PlayState::songMultiplier = 1.5;
  PlayState::startTime = 20000;
  open(song);
  // The countdown brings the chart's first notes into play before the start.
  for (int i = 0; i < 20000 && !screen->songStarted; ++i) frames(1);
  ASSERT_TRUE(screen->songStarted) << "no song start after 20000 frames";
  EXPECT_FALSE(screen->startingSong);
  EXPECT_EQ(PlayState::startTime, 0);
  EXPECT_NEAR(Conductor::songPosition, 20000, 20);
  for (int i = 0; i < screen->notes->length; ++i)
    if (auto n = screen->notes->at(i)) { EXPECT_GE(n->strumTime, 20000); }
  for (const auto& n : screen->unspawnNotes) EXPECT_GE(n->strumTime, 20000);

  auto music = pxe::PxG::sound->music;
  ASSERT_TRUE(music && music->_channel);
  EXPECT_EQ(music->_channel->pitch(), 1.5);
  ASSERT_TRUE(screen->vocals->_channel);
  EXPECT_EQ(screen->vocals->_channel->pitch(), 1.5);
  EXPECT_NEAR(music->time(), 20000, 20);

  // Frames later nothing skipped has counted as a miss; the note at exactly
  // the start position is still there to play.
  frames(30);
  EXPECT_EQ(PlayState::misses, 0);
  EXPECT_EQ(screen->health, 1);
  bool kept = false;
  for (const auto& n : allNotes(*screen)) kept |= n->strumTime == 20000;
  EXPECT_TRUE(kept);
}

// ---- the playback rate in judgement ------------------------------------------

// Note times and the song position are in chart milliseconds; above rate 1
// the judgement and the accuracy weight scale them back to real time, and
// both take the rate from the play screen.
TEST_F(PlayStateTest, JudgementAndWeightsFollowThePlaybackRate) {
  struct Case {
    double late;  // song position minus note time, chart ms
    const char* atRate1;
    const char* atRate15;
  };
  Conductor::timeScale = 1;
  for (const Case& c : std::vector<Case>{{30, "sick", "sick"},
                                         {60, "good", "sick"},
                                         {100, "bad", "good"},
                                         {150, "shit", "bad"},
                                         {210, "shit", "shit"}}) {
    Conductor::songPosition = 1000 + c.late;
    PlayState::songMultiplier = 1;
    EXPECT_EQ(PlayState::judgeNote(1000), c.atRate1) << c.late;
    PlayState::songMultiplier = 1.5;
    EXPECT_EQ(PlayState::judgeNote(1000), c.atRate15) << c.late;
  }
  // The weight's miss limit narrows with the rate: 120 ms still weighs above
  // a miss at rate 1, and as a miss at 1.5.
  PlayState::songMultiplier = 1;
  EXPECT_GT(PlayState::wife3(-120), EtternaFunctions::missWeight);
  PlayState::songMultiplier = 1.5;
  EXPECT_EQ(PlayState::wife3(-120), EtternaFunctions::missWeight);
  EXPECT_EQ(PlayState::wife3(-4), 1);
}

// ---- key listeners -------------------------------------------------------------

TEST_F(PlayStateTest, KeyListenersLeaveWithThePlayScreen) {
  useEmptyRoot();
  auto& stage = *harness->stage;
  const size_t downs = stage.listenerCount(kit::KeyboardEvent::KEY_DOWN);
  const size_t ups = stage.listenerCount(kit::KeyboardEvent::KEY_UP);
  open(chart("keys", 120, json::array({{true, json::array()}})));
  EXPECT_TRUE(screen->listening());
  EXPECT_EQ(stage.listenerCount(kit::KeyboardEvent::KEY_DOWN), downs + 1);
  EXPECT_EQ(stage.listenerCount(kit::KeyboardEvent::KEY_UP), ups + 1);

  std::weak_ptr<PlayState> gone = screen;
  screen.reset();
  pxe::PxG::switchState(std::make_shared<pxe::PxState>());
  harness->frame(8);
  EXPECT_TRUE(gone.expired());
  EXPECT_EQ(stage.listenerCount(kit::KeyboardEvent::KEY_DOWN), downs);
  EXPECT_EQ(stage.listenerCount(kit::KeyboardEvent::KEY_UP), ups);

  // The song end takes them off at once.
  open(chart("keys", 120, json::array({{true, json::array()}})));
  screen->endSong();
  EXPECT_FALSE(screen->listening());
  EXPECT_EQ(stage.listenerCount(kit::KeyboardEvent::KEY_DOWN), downs);
}

TEST_F(PlayStateTest, TheSavedScrollSpeedIsTheSongsFromItsStart) {
  useEmptyRoot();
  struct Case {
    double saved, used;
  };
  // The chart's own speed is 2; a saved 1 leaves it to the chart.
  for (const Case c : {Case{1, 2}, Case{2.5, 2.5}}) {
    SCOPED_TRACE(c.saved);
    PlayStateChangeables::scrollSpeed = 1;
    setSetting("scrollSpeed", c.saved);
    open(chart("scroll", 100, json::array({{true, json::array({{1000, 0, 300}})}})));
    EXPECT_DOUBLE_EQ(PlayStateChangeables::scrollSpeed, c.saved);
    // The hold pieces are as long as a step scrolls at that speed.
    EXPECT_DOUBLE_EQ(Note::stepHeight(), 0.45 * 150 * c.used);
    screen.reset();
  }
}

TEST(PlayStateByName, GetKeyNamesAKeyCode) {
  auto screen = std::make_shared<PlayState>();
  struct Case {
    int code;
    kit::Value name;
  };
  const Case cases[] = {{37, kit::Value("LEFT")}, {65, kit::Value("A")}, {13, kit::Value("ENTER")},
                        {-2, kit::Value("ANY")}, {-1, kit::Value()},     {9999, kit::Value()}};
  for (const Case& c : cases) EXPECT_EQ(screen->callMethod("getKey", {kit::Value(c.code)}), c.name) << c.code;
}

}  // namespace
}  // namespace game::test
