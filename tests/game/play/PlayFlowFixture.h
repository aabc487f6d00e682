#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PlayFixture.h"
#include "game/chart/Conductor.h"
#include "game/chart/Replay.h"
#include "game/chart/TimingStruct.h"
#include "game/menus/GameOverSubstate.h"
#include "game/play/Character.h"
#include "game/play/Note.h"
#include "game/play/Stage.h"
#include "pxe/PxObject.h"
#include "game/play/PlayState.h"
#include "game/play/StaticArrow.h"
#include "game/settings/KeyBinds.h"
#include "game/settings/PlayerSettings.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioTestSupport.h"
#include "platform/audio/Sound.h"
#include "platform/core/MainThread.h"
#include "platform/display/Stage.h"
#include "platform/input/GameInput.h"
#include "platform/input/InputEvent.h"
#include "pxe/PxG.h"
#include "pxe/PxGame.h"
#include "pxe/PxState.h"
#include "pxe/input/PxStageListeners.h"
#include "pxe/input/keyboard/PxKey.h"
#include "pxe/system/PxSound.h"
#include "pxe/system/frontEnds/SoundFrontEnd.h"

namespace game::test {

// The keys of the four lanes, as the controls have them by default.
inline constexpr int kLaneKeys[4] = {pxe::PxKey::LEFT, pxe::PxKey::DOWN, pxe::PxKey::UP, pxe::PxKey::RIGHT};

// One note of a chart written in a test: time in ms, lane 0-3, hold length
// in ms, the player's or the opponent's, and its type.
struct ChartNote {
  double time;
  int lane;
  double sustain = 0;
  bool player = true;
  int type = 0;
};

// The play screen over a chart made in code, past its countdown: the music
// and the vocals play from position 0, the receptors stand on their lines,
// and the notes wait to spawn. Everything else of the set-up is left out,
// so the frame update, the notes, the input and the judgement are what run.
struct FlowState : PlayState {
  std::vector<ChartNote> chart;
  double songMs = 20000;
  // With a stage name: the three characters, the scenery and the camera
  // target, and section times from the chart's tempo.
  std::optional<std::string> stageName;
  double bpm = 120;
  // Receptor rows of this screen.
  std::shared_ptr<StrumGroup> player, opponent, all;
  pxe::PxStageListeners keyListeners;

  void create() override {
    MusicBeatState::create();
    pxe::PxG::fixedTimestep = false;
    Conductor::changeBPM(bpm);
    Conductor::crochet = 60 / bpm * 1000 / songMultiplier;
    Conductor::stepCrochet = Conductor::crochet * 0.25;
    Conductor::songPosition = 0;
    // The chart's tempo segments, as the play screen's set-up builds them.
    TimingStruct::rebuildFromEvents(SONG.events());

    strumLine = std::make_shared<pxe::PxSprite>(0, PlayStateChangeables::useDownscroll ? 555 : 50);
    all = strumLineNotes = std::make_shared<StrumGroup>();
    player = playerStrums = std::make_shared<StrumGroup>();
    opponent = cpuStrums = std::make_shared<StrumGroup>();
    for (int side = 0; side < 2; ++side)
      for (int lane = 0; lane < 4; ++lane) {
        auto arrow = std::make_shared<StaticArrow>(110 + 112 * lane + 640 * side, strumLine->y());
        arrow->ID = lane;
        (side == 0 ? cpuStrums : playerStrums)->add(arrow);
        strumLineNotes->add(arrow);
        add(arrow);
      }

    if (stageName) {
      PlayState::Stage = std::make_shared<game::Stage>(*stageName);
      dad = std::make_shared<Character>(100, 100, "dad");
      gf = std::make_shared<Character>(400, 130, "gf");
      boyfriend = std::make_shared<Boyfriend>(770, 450, "bf");
      camFollow = std::make_shared<pxe::PxObject>(0, 0, 1, 1);
      SONG.updateSectionTimes();
    }

    notes = std::make_shared<NoteGroup>();
    add(notes);
    for (const ChartNote& c : chart) addChartNote(c);
    std::stable_sort(unspawnNotes.begin(), unspawnNotes.end(),
                     [](const auto& a, const auto& b) { return a->strumTime < b->strumTime; });
    generatedMusic = true;

    auto sound = kit::Sound::fromPcm(audiotest::tone(songMs, 8000), 1, 8000);
    pxe::PxG::sound->playMusic(sound, 1, false);
    vocals = std::make_shared<pxe::PxSound>();
    vocals->loadEmbedded(sound);
    pxe::PxG::sound->list->add(vocals);
    vocals->play();
    songLength = pxe::PxG::sound->music->length() / 1000;

    startingSong = false;
    startedCountdown = true;
    songStarted = true;
    keyListeners.add(kit::KeyboardEvent::KEY_DOWN,
                     [this](kit::Event& e) { handleInput(static_cast<kit::KeyboardEvent&>(e)); });
    keyListeners.add(kit::KeyboardEvent::KEY_UP,
                     [this](kit::Event& e) { releaseInput(static_cast<kit::KeyboardEvent&>(e)); });
  }

  void destroy() override {
    keyListeners.remove();
    PlayState::destroy();
  }

  // The chart's note (or hold piece) at a time, waiting or in play: every
  // note due within 14 s is in play from the first frame.
  std::shared_ptr<Note> noteAt(double time, bool piece = false) const {
    for (const auto& n : unspawnNotes)
      if (n->strumTime == time && n->isSustainNote == piece) return n;
    std::shared_ptr<Note> found;
    if (notes)
      for (int32_t i = 0; i < notes->length && !found; ++i)
        if (auto n = notes->at(i); n && n->strumTime == time && n->isSustainNote == piece) found = n;
    return found;
  }

  void addChartNote(const ChartNote& c) {
    auto prev = unspawnNotes.empty() ? nullptr : unspawnNotes.back();
    auto head = std::make_shared<Note>(c.time, c.lane, prev, false, false, false, 0, c.type);
    head->mustPress = c.player;
    head->sustainLength = c.sustain;
    unspawnNotes.push_back(head);
    const int pieces = static_cast<int>(std::floor(c.sustain / Conductor::stepCrochet));
    if (pieces > 0) head->isParent = true;
    for (int k = 0; k < pieces; ++k) {
      auto piece = std::make_shared<Note>(c.time + Conductor::stepCrochet * (k + 1), c.lane, unspawnNotes.back(), true);
      piece->mustPress = c.player;
      piece->parent = head;
      piece->spotInLine = k;
      head->children.push_back(piece);
      unspawnNotes.push_back(piece);
    }
  }
};

// A play screen on the engine's hand-set clock, with the sounds on the audio
// layer's stepped clock, so that a whole song runs headless and every
// position is known exactly; key events go through the platform stage.
class PlayClockTest : public PlayTest {
 protected:
  void SetUp() override {
    kit::Audio::useManualTime(true);
    PlayTest::SetUp();
    PlayerSettings::init();
    KeyBinds::gamepad = false;
    PlayStateChangeables::botPlay = false;
    PlayStateChangeables::useDownscroll = false;
    PlayState::loadRep = false;
    PlayState::startTime = 0;
    PlayState::storyDifficulty = 1;
    PlayState::sicks = PlayState::goods = PlayState::bads = PlayState::shits = PlayState::misses = 0;
    PlayState::highestCombo = 0;
    PlayState::rep = std::make_shared<Replay>("na");
    for (const char* off : {"ghost", "missSounds", "cpuStrums", "resetButton", "InstantRespawn", "downscroll"})
      setSetting(off, false);
    setSetting("accuracyMod", 0);
    // The song's end leads to an empty state.
    PlayState::returnState = [this] {
      ended = true;
      return std::make_shared<pxe::PxState>();
    };
  }
  void TearDown() override {
    PlayTest::TearDown();
    kit::runMainThreadTasks();
    kit::Audio::useManualTime(false);
    PlayState::rep.reset();
    PlayState::returnState = nullptr;
    PlayState::startTime = 0;
    PlayStateChangeables::botPlay = false;
    PlayStateChangeables::useDownscroll = false;
    PlayState::strumLineNotes.reset();
    PlayState::playerStrums.reset();
    PlayState::cpuStrums.reset();
    PlayState::gf.reset();
    PlayState::boyfriend.reset();
    PlayState::Stage.reset();
    PlayState::luaModchart.reset();
    TimingStruct::clearTimings();
  }

  // `ms` of sound time, then one platform frame as long.
  void tick(int ms) {
    kit::Audio::advanceTime(ms);
    kit::runMainThreadTasks();
    harness->frame(ms);
  }
  // Frames until the song position reaches `ms` (the frame that gets there
  // included) or the song ends. A death on the way, a clock that stands
  // still for 500 frames (a pause) or one that does not get there within a
  // bound of frames is a failure of the test, which then goes on from where
  // the play stands.
  void runTo(double ms) {
    const int bound = 1000 + 4 * static_cast<int>(std::max(0.0, ms - Conductor::songPosition) / frameMs);
    int still = 0;
    for (int frames = 0; !ended && Conductor::songPosition < ms - 1e-6; ++frames) {
      const char* why = playerDied()      ? "the player died"
                        : still == 500    ? "the clock stood still for 500 frames"
                        : frames == bound ? "it took too many frames"
                                          : nullptr;
      if (why) {
        ADD_FAILURE() << "gave up on the way to song position " << ms << ": " << why << ", "
                      << whereThePlayStands();
        return;
      }
      const double before = Conductor::songPosition;
      tick(frameMs);
      still = Conductor::songPosition == before ? still + 1 : 0;
    }
  }
  // Frames until `done` holds; false, and a failure naming `what`, when it
  // does not within `maxFrames`.
  bool tickUntil(const std::function<bool()>& done, const std::string& what, int maxFrames = 5000) {
    for (int frames = 0; frames < maxFrames; ++frames) {
      if (done()) return true;
      tick(frameMs);
    }
    if (done()) return true;
    ADD_FAILURE() << "gave up after " << maxFrames << " frames waiting for " << what << ", " << whereThePlayStands();
    return false;
  }
  // The play screen shows its game over, or the death of the song that has
  // its own.
  static bool playerDied() {
    auto screen = std::dynamic_pointer_cast<PlayState>(pxe::PxG::state());
    return screen && (std::dynamic_pointer_cast<GameOverSubstate>(screen->subState) || screen->isMonoDead);
  }
  static std::string whereThePlayStands() {
    std::string where = "song position " + std::to_string(Conductor::songPosition);
    if (playerDied()) where += ", the player is dead";
    if (auto screen = std::dynamic_pointer_cast<PlayState>(pxe::PxG::state()); screen && screen->paused)
      where += ", the play screen is paused";
    return where;
  }

  void key(const char* type, int keyCode, bool repeat = false) {
    kit::KeyboardEvent e(type);
    e.keyCode = keyCode;
    e.repeat = repeat;
    // The character the key types, as the platform's events carry it.
    if (keyCode >= 'A' && keyCode <= 'Z') e.charCode = keyCode + ('a' - 'A');
    if (keyCode >= '0' && keyCode <= '9') e.charCode = keyCode;
    harness->stage->dispatchEvent(e);
  }
  void keyDown(int keyCode) { key(kit::KeyboardEvent::KEY_DOWN, keyCode); }
  void keyUp(int keyCode) { key(kit::KeyboardEvent::KEY_UP, keyCode); }
  // The system's auto-repeat of a held key.
  void keyRepeat(int keyCode) { key(kit::KeyboardEvent::KEY_DOWN, keyCode, true); }

  void pressPause() {
    holdOffOtherPauseScreen();
    keyDown(pxe::PxKey::ESCAPE);
    tick(frameMs);
    keyUp(pxe::PxKey::ESCAPE);
  }

  int frameMs = 10;
  bool ended = false;
};

// A character that notes which animations it was asked to play.
template <class Base>
struct Recording : Base {
  using Base::Base;
  std::vector<std::string> played;
  void playAnim(const std::string& name, bool force = false, bool reversed = false, int frame = 0) override {
    played.push_back(name);
    Base::playAnim(name, force, reversed, frame);
  }
};

// Plays a FlowState.
class PlayFlowTest : public PlayClockTest {
 protected:
  void TearDown() override {
    for (auto& device : pads)
      if (device->connected()) kit::GameInput::disconnectFakeDevice(device);
    PlayClockTest::TearDown();
  }

  // Opens a play screen of the chart and runs the update that creates it;
  // with a stage name, the characters and the scenery too.
  std::shared_ptr<FlowState> play(std::vector<ChartNote> chart, double songMs = 20000,
                                  std::optional<std::string> stageName = std::nullopt, double bpm = 120) {
    auto s = std::make_shared<FlowState>();
    s->chart = std::move(chart);
    s->songMs = songMs;
    s->stageName = std::move(stageName);
    s->bpm = bpm;
    state = s;
    harness->game->_requestedState = s;
    tick(frameMs);
    // The music started inside that update, after the sounds were advanced:
    // the clock starts where the music is.
    Conductor::songPosition = pxe::PxG::sound->music->time();
    return s;
  }

  // A chart of one tempo, its sections the player's or the opponent's.
  static void tempoChart(double bpm, const std::vector<bool>& mustHit) {
    PlayState::SONG = SongData::create();
    PlayState::SONG.set("bpm", bpm);
    PlayState::SONG.setEvents({Event{"init", 0, bpm, "BPM Change"}});
    for (bool player : mustHit) PlayState::SONG.addSection(SectionData::create(bpm, player));
  }

  std::shared_ptr<kit::GameInputDevice> connectPad() {
    pads.push_back(kit::GameInput::connectFakeDevice("Xbox 360 Controller"));
    return pads.back();
  }

  std::shared_ptr<FlowState> state;
  std::vector<std::shared_ptr<kit::GameInputDevice>> pads;
};

}  // namespace game::test
