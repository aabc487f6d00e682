/*
 * Builds the chart editor's screen around the chart in the static _song, and loads and saves that
 * chart. The order in create() matters: take the chart, load its audio, rebuild tempo segments and
 * section times, measure the song in beats, then build the strip and tabs. Times become heights
 * through getYfromStrum() times zoomFactor, so what is already placed keeps its old height after a
 * zoom or tempo change until regenerateLines() and updateGrid() run. Loading a chart replaces
 * PlayState::SONG and opens a new editor, whose create() picks it up. Saving finishes later,
 * through listeners on _file.
 */
#include "game/editor/ChartingState.h"

#include <algorithm>
#include <cmath>

#include "game/chart/Conductor.h"
#include "game/chart/Song.h"
#include "game/chart/TimingStruct.h"
#include "game/editor/SectionRender.h"
#include "game/play/HealthIcon.h"
#include "game/play/Note.h"
#include "game/play/PlayState.h"
#include "game/shell/LoadingState.h"
#include "platform/core/Parse.h"
#include "game/shell/Paths.h"
#include "game/chart/smTools/SMFile.h"
#include "game/chart/smTools/SMHeader.h"
#include "game/settings/SaveSlotData.h"
#include "platform/app/Alert.h"
#include "platform/app/FileReference.h"
#include "platform/audio/Sound.h"
#include "platform/core/Log.h"
#include "pxe/util/PxSave.h"
#include "pxe/PxCamera.h"
#include "pxe/PxG.h"
#include "pxe/addons/display/PxGridOverlay.h"
#include "pxe/input/PxMouse.h"
#include "pxe/math/PxMath.h"
#include "pxe/system/PxSound.h"
#include "pxe/system/frontEnds/SoundFrontEnd.h"
#include "pxe/text/PxText.h"
#include "pxe/animation/PxAnimationController.h"
#include "uikit/PxUICheckBox.h"
#include "uikit/PxUITabMenu.h"

namespace game {

// The strings are registered apart from the C++ names, so renaming a member does not change the
// name it is bound under.
KIT_BIND(ChartingState, MusicBeatState, "game.editor.ChartingState") {
  b.field("curSection", &ChartingState::curSection);
  b.field("zoomFactor", &ChartingState::zoomFactor);
  b.field("speed", &ChartingState::speed);
  b.field("snap", &ChartingState::snap);
  b.field("playClaps", &ChartingState::playClaps);
  b.method("clearSong", &ChartingState::clearSong);
  b.method("changeSection", &ChartingState::changeSection);
  b.method("resetSection", &ChartingState::resetSection);
  b.method("regenerateLines", &ChartingState::regenerateLines);
  b.method("resizeEverything", &ChartingState::resizeEverything);
  b.method("updateGrid", &ChartingState::updateGrid);
}

namespace {
// Sixteen rows of 40 pixels, the height addGrid() gives its grid; it has to change together with
// GRID_SIZE.
constexpr int kSectionHeight = 640;
// A count of sections, not pixels: buildStrip() adds this many beyond the length of the music.
constexpr int kPaddingSections = 1920;
}  // namespace

// The set-up waits for create() because it calls shared_from_this(), which works only once a
// shared_ptr owns the object.
ChartingState::ChartingState(std::shared_ptr<pxe::TransitionData> transIn,
                             std::shared_ptr<pxe::TransitionData> transOut)
    : MusicBeatState(std::move(transIn), std::move(transOut)) {}

ChartingState::~ChartingState() = default;

std::string ChartingState::audioFolder(const std::string& song) { return Paths::songFolder(song); }

// Difficulty 1 and values outside 0 to 3 give an empty suffix. loadJson() and saveLevel() both
// append the result, so a new difficulty needs its case here to be read and written under its own
// name.
std::string ChartingState::difficultySuffix() {
  switch (PlayState::storyDifficulty) {
    case 0: return "-easy";
    case 2: return "-hard";
    case 3: return "-hell";
    default: return "";
  }
}

// ---- set-up -----------------------------------------------------------------

void ChartingState::create() {
  curSection = lastSection;
  if (pxe::PxG::mouse()) pxe::PxG::mouse()->set_visible(true);
  // A weak reference, so this static does not keep a closed editor alive.
  instance = std::static_pointer_cast<ChartingState>(shared_from_this());

  // A quarter of the snap value, at least 1: snap 4 gives 1 position per beat, 12 gives 3 and 64
  // gives 16.
  for (int32_t i = 0; i < 7; ++i) deezNuts[SNAPS[i]] = std::max(1, SNAPS[i] / 4);
  sectionRenderes = std::make_shared<pxe::PxTypedGroup<SectionRender>>();
  lines = std::make_shared<pxe::PxTypedGroup<pxe::PxSprite>>();
  texts = std::make_shared<pxe::PxTypedGroup<pxe::PxText>>();
  // The segments are shared and may still describe another chart; rebuildTimings() below fills
  // them from this one.
  TimingStruct::clearTimings();

  // The chart in memory is the one edited: a play-test and the autosave hand
  // their chart over in PlayState::SONG, and edits must survive the way back.
  if (!PlayState::SONG) {
    _song = SongData::create();
  } else {
    _song = Song::conversionChecks(PlayState::SONG);
  }

  addGrid(1);
  if (!_song.has("chartVersion")) _song.set("chartVersion", latestChartVersion);

  snapText = std::make_shared<pxe::PxText>(60, 10, 0, "", 14);
  snapText->scrollFactor->set(0, 0);
  curRenderedNotes = std::make_shared<pxe::PxTypedGroup<Note>>();
  curRenderedSustains = std::make_shared<pxe::PxTypedGroup<pxe::PxSprite>>();

  tempBpm = _song.bpm();
  addSection();
  // Has to precede the beat count below, which reads the length of the music loaded here.
  loadSong(_song.song());
  Conductor::changeBPM(_song.bpm());
  Conductor::mapBPMChanges(_song);

  leftIcon = std::make_shared<HealthIcon>(_song.player1());
  rightIcon = std::make_shared<HealthIcon>(_song.player2());

  // rebuildTimings() makes its segments from "BPM Change" events, so a chart without events first
  // gets one at beat 0 with its own tempo.
  if (_song.events().empty()) _song.setEvents({Event("Init BPM", 0, _song.bpm(), "BPM Change")});
  rebuildTimings();
  recalculateAllSectionTimes();
  poggers();

  // The song's length in beats: the last beat that starts within the music.
  lengthInBeats = 0;
  const double musicLength = pxe::PxG::sound && pxe::PxG::sound->music ? pxe::PxG::sound->music->length() : 0;
  // Walks beat by beat, since the tempo may change on the way. At 120 bpm from time 0, beat i
  // falls at i x 500 ms, so 60000 ms of music ends on beat 120, which is 480 steps. The loop also
  // stops where no segment answers; the upper bound only keeps it finite.
  for (int32_t i = 0; i < 9000000; ++i) {
    auto seg = TimingStruct::getTimingAtBeat(i);
    if (!seg) break;
    double t = ((i - seg->startBeat) / (seg->bpm / 60) + seg->startTime) * 1000;
    if (t > musicLength) break;
    lengthInBeats = i;
  }
  lengthInSteps = lengthInBeats * 4;

  // Comes after the tempo and section times, which place the icons, and before the black line,
  // whose length is the height set in here.
  buildStrip();

  gridBlackLine = std::make_shared<pxe::PxSprite>(gridBG->width() / 2, 0);
  gridBlackLine->makeGraphic(2, std::max(1, height), 0xFF000000);

  // The icons keep their place on the screen while the strip scrolls, hence the zero scroll
  // factor.
  for (auto* icon : {&leftIcon, &rightIcon}) {
    (*icon)->setGraphicSize(0, 45);
    (*icon)->updateHitbox();
    (*icon)->scrollFactor->set(0, 0);
    add(*icon);
  }
  leftIcon->setPosition(0, -100);
  rightIcon->setPosition(gridBG->width() / 2, -100);

  bpmTxt = std::make_shared<pxe::PxText>(1000, 50, 0, "", 16);
  bpmTxt->scrollFactor->set(0, 0);
  add(bpmTxt);

  strumLine = std::make_shared<pxe::PxSprite>(0, 0);
  strumLine->makeGraphic(GRID_SIZE * 8, 4);
  dummyArrow = std::make_shared<pxe::PxSprite>();
  dummyArrow->makeGraphic(GRID_SIZE, GRID_SIZE);

  UI_box = std::make_shared<uikit::PxUITabMenu>(
      std::vector<uikit::PxUITabInfo>{
          {"Song", "Song Data"}, {"Section", "Section Data"}, {"Note", "Note Data"}, {"Assets", "Assets"}},
      true);
  UI_box->resize(300, 400);
  UI_box->scrollFactor->set(0, 0);
  UI_box->set_x(pxe::PxG::width / 2.0 + 40);
  UI_box->set_y(20);

  UI_options = std::make_shared<uikit::PxUITabMenu>(
      std::vector<uikit::PxUITabInfo>{{"Options", "Song Options"}, {"Events", "Song Events"}}, true);
  UI_options->resize(300, 200);
  UI_options->scrollFactor->set(0, 0);
  UI_options->set_selected_tab(0);
  UI_options->set_x(UI_box->x());
  UI_options->set_y(pxe::PxG::height - 300);
  add(UI_options);
  add(UI_box);

  addSongUI();
  addSectionUI();
  addNoteUI();
  addOptionsUI();
  addEventsUI();

  // Both need the finished strip: the lines follow the section records held by sectionRenderes,
  // and the notes come from the chart's sections.
  regenerateLines();
  updateGrid();

  add(sectionRenderes);
  add(dummyArrow);
  add(strumLine);
  add(lines);
  add(texts);
  add(gridBlackLine);
  add(curRenderedNotes);
  add(curRenderedSustains);
  selectedBoxes = std::make_shared<pxe::PxTypedGroup<ChartingBox>>();
  add(selectedBoxes);
  add(snapText);

  MusicBeatState::create();
}

// Detaches a save that is still pending, so a completion arriving later does not reach the closed
// editor.
void ChartingState::destroy() {
  if (_file) _file->removeAllListeners(kit::FileReference::COMPLETE);
  _file.reset();
  MusicBeatState::destroy();
}

// ---- the strip -----------------------------------------------------------------

double ChartingState::getYfromStrum(double strumTime) const {
  // A remap of a range onto itself: the identity, also for an empty range.
  return lengthInSteps == 0 ? strumTime
                            : pxe::PxMath::remapToRange(strumTime, 0, lengthInSteps, 0, lengthInSteps);
}

// Takes a y with the zoom already divided out. At zoomFactor 0.4 a strip height of 400 must be
// passed as 1000 to mean 1000 ms.
double ChartingState::getStrumTime(double y) const { return getYfromStrum(y); }

double ChartingState::stepStartTime(int32_t step) const { return Conductor::bpm / (step / 4.0) / 60; }

// The character icon serves only as a source for the copy and is destroyed before returning; the
// caller has to add the copy to the screen.
std::shared_ptr<pxe::PxSprite> ChartingState::makeSectionIcon(bool mustHit, double y) const {
  auto source = std::make_shared<HealthIcon>(mustHit ? _song.player1() : _song.player2());
  auto icon = source->clone();
  icon->setPosition(-95, y);
  icon->setGraphicSize(0, 45);
  source->destroy();
  return icon;
}

// Creates one background and one icon per section and lengthens the chart's "notes" list until
// each background has a record. Call it once per opening: it appends to sectionRenderes without
// clearing it.
void ChartingState::buildStrip() {
  const double musicLength = pxe::PxG::sound && pxe::PxG::sound->music ? pxe::PxG::sound->music->length() : 0;
  const double end = getYfromStrum(musicLength);
  // Rounds to the nearest whole section before padding: 120000 ms gives 120000 / 640 = 187.5,
  // rounded up to 188, so 2108 sections in all.
  const int32_t count = int32_t(std::floor(end / kSectionHeight + 0.5)) + kPaddingSections;
  // Every section's icon is a copy of one of the two characters' icons.
  std::shared_ptr<HealthIcon> sources[2];
  auto iconFor = [&](bool mustHit, double y) {
    auto& source = sources[mustHit ? 1 : 0];
    if (!source) source = std::make_shared<HealthIcon>(mustHit ? _song.player1() : _song.player2());
    auto icon = source->clone();
    icon->setPosition(-95, y);
    icon->setGraphicSize(0, 45);
    return icon;
  };
  // The loop below appends to this list in place, so a chart whose "notes" is missing or of
  // another kind gets an empty array first.
  if (!_song.get("notes").isArray()) _song.set("notes", kit::Value::array());
  auto notes = _song.get("notes").asArray();
  for (int32_t i = 0; i < count; ++i) {
    auto render = SectionRender::make(0, double(kSectionHeight) * i, GRID_SIZE);
    if (int32_t(notes->size()) <= i) {
      SectionData added = newSection(16, true, false, false);
      // Without any tempo the padding section still needs a record.
      notes->push_back(added ? added.value : SectionData::create(_song.bpm(), true).value);
    }
    render->section = SectionData((*notes)[size_t(i)]);
    sectionRenderes->add(render);
    // The icon follows the section's start time and the zoom, while the background stays on its
    // fixed 640 pixel step. A section starting at 4000 ms has its icon at 4000 x 0.4 - 75 = 1525.
    const double pos = getYfromStrum(render->section.startTime()) * zoomFactor;
    render->icon = iconFor(render->section.mustHitSection(), pos - 75);
    // Remembers which side the icon was made for, so that a later change of side can be told from
    // it.
    render->lastUpdated = render->section.mustHitSection();
    add(render->icon);
    // Overwritten on each pass, so the last background's y remains: with 2108 sections, 2107 x 640
    // = 1348480.
    height = int32_t(std::floor(render->y()));
  }
  for (auto& source : sources)
    if (source) source->destroy();
}

// Replaces the grid overlay and the black centre line. Zero, negative and NaN divisions count as
// 1, which also keeps the division below valid.
void ChartingState::addGrid(double divisions) {
  if (!(divisions > 0)) divisions = 1;
  const double cell = GRID_SIZE / divisions;
  // Only whole pixel heights are used: 2 divisions give cells of 20, while 3 would give 13.33 and
  // fall back to 40.
  const int32_t cellHeight = cell == std::floor(cell) ? int32_t(cell) : GRID_SIZE;
  if (gridBG) remove(gridBG);
  gridBG = pxe::PxGridOverlay::create(GRID_SIZE, cellHeight, GRID_SIZE * 8, GRID_SIZE * 16);
  if (gridBlackLine) remove(gridBlackLine);
  gridBlackLine = std::make_shared<pxe::PxSprite>(gridBG->width() / 2, 0);
  gridBlackLine->makeGraphic(2, std::max(1, int32_t(std::floor(lengthInSteps))), 0xFF000000);
  add(gridBlackLine);
}

// Rebuilds the event lines, their labels and the section lines from scratch, and moves the section
// icons to the current zoom. It has to run after the tempo segments are up to date, because event
// positions are beats and are turned into seconds through them.
void ChartingState::regenerateLines() {
  while (lines->length > 0 && !lines->members->empty()) {
    auto first = lines->members->front();
    if (first) first->destroy();
    lines->members->erase(lines->members->begin());
    // The group keeps its count apart from its member list, so both are brought into step after
    // each removal.
    lines->length = int32_t(lines->members->size());
  }
  while (texts->length > 0 && !texts->members->empty()) {
    auto first = texts->members->front();
    if (first) first->destroy();
    texts->members->erase(texts->members->begin());
    texts->length = int32_t(texts->members->size());
  }
  for (const Event& e : _song.events()) {
    // An event at beat 8, in a 120 bpm segment that starts at beat 4 and 2 s, falls at (8 - 4) / 2
    // + 2 = 4 s, so y is 1600 at zoom 0.4. Without a segment the event goes to the top.
    auto seg = TimingStruct::getTimingAtBeat(e.position);
    const double seconds = seg ? (e.position - seg->startBeat) / (seg->bpm / 60) + seg->startTime : 0;
    // A tempo segment may start before time 0; such events are held at the strip's upper edge.
    const double y = std::max(0.0, getYfromStrum(seconds * 1000) * zoomFactor);
    auto label = std::make_shared<pxe::PxText>(-190, y, 0, e.name + "\n" + e.type + "\n" + kit::numberText(e.value), 12);
    auto line = std::make_shared<pxe::PxSprite>(0, y);
    line->makeGraphic(GRID_SIZE * 8, 4, 0xFF0000FF);
    line->set_alpha(0.2);
    lines->add(line);
    texts->add(label);
    // Event lines and labels also stand on the screen itself, so they show
    // twice as strong as the section lines; the ones destroyed above stay in
    // the screen's list and are neither updated nor drawn again.
    add(line);
    add(label);
  }
  for (const auto& render : *sectionRenderes->members) {
    if (!render) continue;
    // Uses the same formula as buildStrip(), so an icon stays 75 pixels above its section's line
    // at any zoom.
    const double pos = getYfromStrum(render->section.startTime()) * zoomFactor;
    if (render->icon) render->icon->set_y(pos - 75);
    auto line = std::make_shared<pxe::PxSprite>(0, pos);
    line->makeGraphic(GRID_SIZE * 8, 4, 0xFF000000);
    line->set_alpha(0.4);
    lines->add(line);
  }
}

// Expects a note already placed by makeNoteSprite(), since the bar's position and height are both
// taken from the note's x and y.
std::shared_ptr<pxe::PxSprite> ChartingState::makeSustainBar(const Note& note, double sustainLength) const {
  auto bar = std::make_shared<pxe::PxSprite>(note.x() + GRID_SIZE * 0.5, note.y() + GRID_SIZE);
  // The distance between the heights of the two times: a note at 1000 ms held for 500 ms gives 600
  // - 400 = 200 pixels at zoom 0.4. A negative result is drawn as 0.
  const double h = std::floor(getYfromStrum(note.strumTime + sustainLength) * zoomFactor - note.y());
  bar->makeGraphic(8, std::max(0, int32_t(h)));
  return bar;
}

// Builds the editor's sprite for one chart entry and places it by lane and time; adding it to a
// group is left to the caller.
std::shared_ptr<Note> ChartingState::makeNoteSprite(double time, int32_t lane, bool alt, double beat, int32_t type,
                                                   double sustain) const {
  // The sprite knows four directions, the strip eight lanes. Lane 6 looks like direction 2 but
  // stands at x = 240, and rawNoteData keeps the 6.
  auto note = std::make_shared<Note>(time, lane % 4, nullptr, false, true, alt, beat, type);
  note->rawNoteData = lane;
  note->sustainLength = sustain;
  note->setGraphicSize(GRID_SIZE, GRID_SIZE);
  note->updateHitbox();
  // A note skin that could not be read still leaves a cell to click on.
  if (!(note->width() > 0)) note->makeGraphic(GRID_SIZE, GRID_SIZE, 0xFF808080);
  note->set_x(std::floor(double(lane) * GRID_SIZE));
  note->set_y(std::floor(getYfromStrum(time) * zoomFactor));
  return note;
}

// Remakes the sprites of the whole chart, so its cost grows with the number of notes. The old
// sprites are only dropped from the groups, not destroyed, because other members such as lastNote
// may still hold them.
void ChartingState::updateGrid() {
  curRenderedNotes->members->clear();
  curRenderedNotes->length = 0;
  curRenderedSustains->members->clear();
  curRenderedSustains->length = 0;
  for (const SectionData& section : _song.sections()) {
    for (const NoteEntry& entry : section.sectionNotes()) {
      auto note = makeNoteSprite(entry.strumTime(), entry.lane(), entry.altNote(), entry.beat(), entry.noteType(),
                                 entry.sustainLength());
      // Compares times only, so among notes struck together the one drawn last becomes lastNote.
      if (curSelectedNote.value.isArray() && curSelectedNote.strumTime() == note->strumTime) lastNote = note;
      curRenderedNotes->add(note);
      if (entry.sustainLength() > 0) {
        auto bar = makeSustainBar(*note, entry.sustainLength());
        // Ties the bar to its note, so code holding the note can reach its bar as well.
        note->noteCharterObject = bar;
        curRenderedSustains->add(bar);
      }
    }
  }
}

// Puts the side that has to hit on the left. Without the check box the section counts as not
// must-hit, which shows player2 on the left.
void ChartingState::updateHeads() {
  const bool mustHit = check_mustHitSection && check_mustHitSection->checked();
  const std::string left = mustHit ? _song.player1() : _song.player2();
  const std::string right = mustHit ? _song.player2() : _song.player1();
  // An icon that lacks an animation of that name keeps the one it is showing.
  if (leftIcon && leftIcon->animation && leftIcon->animation->exists(left)) leftIcon->animation->play(left);
  if (rightIcon && rightIcon->animation && rightIcon->animation->exists(right)) rightIcon->animation->play(right);
}

// ---- audio and chart files ---------------------------------------------------

void ChartingState::loadSong(const std::string& daSong) {
  auto& sound = pxe::PxG::sound;
  if (!sound) return;
  if (sound->music) sound->music->stop();
  // The chart stays as it is in memory: only the audio is (re)loaded.
  if (PlayState::isSM) {
    // A StepMania song names its music file in its header; the file lies in
    // the song's folder, and is read through the asset store like any other.
    auto id = PlayState::sm ? PlayState::sm->musicId(PlayState::pathToSm) : std::nullopt;
    // Without a music id an empty sound is played instead, so the editor still opens.
    auto music = id ? kit::Sound::fromAsset(*id) : std::make_shared<kit::Sound>();
    sound->playMusic(pxe::PxSoundAsset(music), 1);
  } else {
    sound->playMusic(Paths::inst(daSong), 0.6);
  }
  vocals.reset();
  // Only charts outside StepMania get a separate voice track; elsewhere vocals stays null and has
  // to be tested before use.
  if (!PlayState::isSM) {
    vocals = std::make_shared<pxe::PxSound>();
    vocals->loadEmbedded(Paths::voices(daSong), false, false);
    sound->list->add(vocals);
  }
  if (sound->music) {
    // Playing is what creates the music, so it is paused at once and the editor opens silent.
    sound->music->pause();
    // The music belongs to the sound system and can outlive the editor; a strong reference in its
    // callback would keep the editor alive.
    std::weak_ptr<ChartingState> self = std::static_pointer_cast<ChartingState>(shared_from_this());
    sound->music->onComplete = [self] {
      auto editor = self.lock();
      if (!editor) return;
      if (editor->vocals && !PlayState::isSM) editor->vocals->pause();
      if (auto& music = pxe::PxG::sound->music) music->pause();
      // Reaching the end of the song rewinds to the first section, paused.
      editor->goToSection(0);
    };
  }
  if (vocals) vocals->pause();
}

// The argument is not used: the name comes from the chart in PlayState::SONG, so this reads that
// song's file again for the current difficulty. Edits not saved to that file are lost once the new
// editor opens.
void ChartingState::loadJson(const std::string&) {
  const std::string name = Paths::songFolder(PlayState::SONG.song());
  std::string error;
  SongData chart = Song::loadFromJson(name + difficultySuffix(), name, &error);
  if (!chart) return;  // the reader has said why; the editor goes on with its chart
  PlayState::SONG = chart;
  reopen();
}

SongData ChartingState::readAutosave() {
  const kit::Value text = SaveSlotData::get("autosave");
  if (!text.isString()) {
    kit::logWarning("there is no autosaved chart to load");
    return {};
  }
  // The slot is a file like any other: its chart may be one shared or
  // edited by hand.
  return Song::loadFromJsonRAW(text.stringRef(), nullptr, "the editor's autosave");
}

void ChartingState::loadAutosave() {
  SongData chart = readAutosave();
  if (!chart) return;  // said why; the editor goes on with its chart
  PlayState::SONG = chart;
  reopen();
}

// PlayState::SONG has to be set beforehand, since the new editor's create() takes its chart from
// there.
void ChartingState::reopen() {
  pxe::PxG::switchState(LoadingState::getNextState(std::make_shared<ChartingState>(), false));
}

// Overwrites the one autosave slot, whichever song it held before.
void ChartingState::autosaveSong() {
  SaveSlotData::set("autosave", _song.toChartText(-1));
  // A failed write is only logged, so that autosaving does not interrupt the editing.
  if (pxe::PxG::save && !pxe::PxG::save->flush()) kit::logWarning("the autosave could not be written");
}

// Hands the chart text to a save dialog and returns; the result arrives later in one of the three
// onSave methods.
void ChartingState::saveLevel() {
  std::string data = _song.toChartText(1);
  if (data.empty()) return;
  std::string name = _song.song();
  // The cast to unsigned char matters: std::tolower is undefined for negative values, which bytes
  // of non-ASCII names can be.
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  if (_file) {
    // Frees an earlier save of its listeners first, as its late answer would otherwise reset the
    // _file created below.
    _file->removeAllListeners(kit::FileReference::COMPLETE);
    _file->removeAllListeners(kit::FileReference::CANCEL);
    _file->removeAllListeners(kit::IOErrorEvent::IO_ERROR);
  }
  _file = std::make_shared<kit::FileReference>();
  // The answer may come after the editor has closed; the listeners then find nothing to lock and
  // do nothing.
  std::weak_ptr<ChartingState> self = std::static_pointer_cast<ChartingState>(shared_from_this());
  _file->addEventListener(kit::FileReference::COMPLETE, [self](kit::Event&) {
    if (auto editor = self.lock()) editor->onSaveComplete();
  });
  _file->addEventListener(kit::FileReference::CANCEL, [self](kit::Event&) {
    if (auto editor = self.lock()) editor->onSaveCancel();
  });
  _file->addEventListener(kit::IOErrorEvent::IO_ERROR, [self](kit::Event& e) {
    if (auto editor = self.lock()) editor->onSaveError(static_cast<kit::IOErrorEvent&>(e).text);
  });
  // On difficulty 2 a song called "Tutorial" is offered as "tutorial-hard.json". The listeners are
  // attached before this call so that an immediate answer is not missed.
  _file->save(std::move(data), name + difficultySuffix() + ".json");
}

void ChartingState::onSaveComplete() {
  // Without a dialog the player never saw where the chart went.
  if (_file && !_file->chosenByPlayer()) {
    // The name has to be read while _file still exists; it is released only at the end.
    const std::string where = _file->name();
    kit::logInfo("the chart was saved as " + kit::logQuote(where));
    kit::alert("Chart saved", "No save dialog could be shown, so the chart was saved as\n" + where);
  }
  _file.reset();
}
void ChartingState::onSaveCancel() { _file.reset(); }

// Reports the failure and drops the file object; the chart stays in memory, so saving can be tried
// again.
void ChartingState::onSaveError(const std::string& message) {
  _file.reset();
  kit::alert("Error", "The chart could not be saved:\n" + message);
}

}  // namespace game
