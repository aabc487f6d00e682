// The play screen in motion, headless, on the generated asset tree.
//
// - Frame cost: the CPU time of one engine update plus the draw submission
//   of a play screen in bot play, on the densest chart of the tree and on a
//   generated chart of 10,000 notes; p50 and p99 over every frame played.
// - Judgement error: a 3-minute song played at the default frame-rate cap
//   (frames at 240 per second of real time, the engine's clock in whole
//   milliseconds as the platform gives it, the sounds on the audio layer's
//   clock), with key-downs injected between frames at known audio times:
//   the distribution of judged offset minus true offset, and how far the
//   song clock strays from the music's position.
// - Frames at the limits: a chart at every count and range the reader
//   allows, played by bot through its notes: the worst frame, at an eighth,
//   a quarter, half and all of each count.
#include <benchmark/benchmark.h>

#include "HeadlessGame.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/chart/ChartLimits.h"
#include "game/chart/Conductor.h"
#include "game/chart/Replay.h"
#include "game/chart/Song.h"
#include "game/chart/TimingStruct.h"
#include "game/play/Note.h"
#include "game/play/PlayState.h"
#include "game/settings/BrelEngineData.h"
#include "game/settings/PlayerSettings.h"
#include "game/shell/Paths.h"
#include "platform/assets/AssetLibraries.h"
#include "platform/assets/Assets.h"
#include "platform/audio/Audio.h"
#include "platform/audio/Sound.h"
#include "platform/audio/SoundChannel.h"
#include "platform/core/MainThread.h"
#include "platform/display/Stage.h"
#include "platform/input/InputEvent.h"
#include "platform/storage/SharedObject.h"
#include "pxe/PxG.h"
#include "pxe/PxGame.h"
#include "pxe/system/PxSound.h"
#include "pxe/system/frontEnds/SoundFrontEnd.h"
#include "pxe/util/PxSave.h"
#include "support/LimitChart.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Wherever the benchmark runs from.
fs::path sourceDir() { return PXE_SOURCE_DIR; }

// A window-less game on the generated tree whose engine clock and sound
// clock are set by hand.
struct Game : HeadlessGame {
  fs::path saves = fs::temp_directory_path() / ("bench-play-" + std::to_string(::getpid()));

  Game() {
    kit::Audio::useManualTime(true);
    kit::SharedObject::setDataFolder(saves.string());
    pxe::PxG::save->bind("plovik", "zelvorin99");
    kit::Assets::setRoot(sourceDir() / "gen");
    for (const char* name : {"songs", "shared", "tutorial", "mirelok", "week1", "week2", "week3", "week4", "week5",
                             "week6", "sm", "default"}) {
      kit::AssetLibraries::setLibraryPath(name, std::string("manifest/") + name + ".json");
      kit::AssetLibraries::loadLibrary(name);
    }
    game::Paths::setCurrentLevel("week1");
    game::PlayerSettings::init();
    game::BrelEngineData::initSave();
    game::PlayState::rep = std::make_shared<game::Replay>("na");
  }
  ~Game() {
    shutdown();
    game::PlayerSettings::reset();
    game::PlayState::rep.reset();
    game::PlayState::returnState = nullptr;
    kit::runMainThreadTasks();
    kit::Audio::useManualTime(false);
    kit::AssetLibraries::clear();
    kit::SharedObject::closeAll();
    kit::SharedObject::setDataFolder("");
    std::error_code ec;
    fs::remove_all(saves, ec);
  }

  // A platform frame at `realMs` of real time: the sounds advance by the
  // real time passed, the engine sees whole milliseconds.
  double realMs = 0;
  void frameAt(double ms) {
    kit::Audio::advanceTime(ms - realMs);
    realMs = ms;
    kit::runMainThreadTasks();
    now = static_cast<int32_t>(std::floor(ms));
    stage->dispatchEvent(kit::Event::ENTER_FRAME);
  }

  std::shared_ptr<game::PlayState> open(const game::SongData& song, bool botplay) {
    pxe::PxG::save->data.set("botplay", botplay);
    pxe::PxG::save->data.set("ghost", true);
    game::PlayState::SONG = song;
    auto screen = std::make_shared<game::PlayState>();
    pxe::PxG::switchState(screen);
    frameAt(realMs + 1000.0 / 240);
    return screen;
  }
};

// A chart of `count` notes, one every `gapMs`, round the four lanes, every
// other section the opponent's; a hold every ninth note.
game::SongData generatedChart(int count, double gapMs, double bpm) {
  auto song = game::SongData::create();
  // A song of the tree, for its folder and its sounds; the notes are these.
  song.set("song", "quarryclash");
  song.set("bpm", bpm);
  song.set("speed", 2.5);
  song.set("needsVoices", false);
  song.set("player1", "bf");
  song.set("player2", "dad");
  song.set("gfVersion", "gf");
  song.set("stage", "stage");
  const double sectionMs = 4 * 60000 / bpm;
  int made = 0;
  for (int s = 0; made < count; ++s) {
    auto section = game::SectionData::create(bpm, s % 2 == 0);
    for (double t = s * sectionMs; t < (s + 1) * sectionMs && made < count; t += gapMs, ++made)
      section.addNote(game::NoteEntry(t + 2000, made % 8, made % 9 == 0 ? 60000 / bpm : 0, false, 0));
    song.addSection(section);
  }
  return song;
}

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[static_cast<size_t>(std::min<double>(v.size() - 1, std::floor(p * (v.size() - 1) + 0.5)))];
}

// `chart` is read once the game reads the tree.
void runFrames(benchmark::State& state, const std::function<game::SongData()>& chart) {
  Game g;
  auto song = chart();
  if (!song) {
    state.SkipWithError("the chart cannot be read (is the asset tree generated?)");
    return;
  }
  auto screen = g.open(song, true);
  std::vector<double> samples;
  double frameMs = 1000.0 / 240;
  for (auto _ : state) {
    auto start = Clock::now();
    g.frameAt(g.realMs + frameMs);
    double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    samples.push_back(us);
    state.SetIterationTime(us / 1e6);
  }
  state.counters["p50_us"] = percentile(samples, 0.5);
  state.counters["p99_us"] = percentile(samples, 0.99);
  state.counters["max_us"] = percentile(samples, 1.0);
  state.counters["notes_in_play"] = screen->notes ? screen->notes->length : 0;
}

// 30 s of the densest chart of the tree (7,200 frames at 240 per second).
void frameDensestTreeChart(benchmark::State& state) {
  runFrames(state, [] { return game::Song::loadFromJson("yorvane-hell", "yorvane"); });
}
BENCHMARK(frameDensestTreeChart)->UseManualTime()->Iterations(7200)->Unit(benchmark::kMicrosecond);

// 10,000 notes at 40 per second (about 560 in play at once).
void frameTenThousandNotes(benchmark::State& state) {
  runFrames(state, [] { return generatedChart(10000, 25, 150); });
}
BENCHMARK(frameTenThousandNotes)->UseManualTime()->Iterations(7200)->Unit(benchmark::kMicrosecond);

// A chart at every count the chart reader lets through, times `scale`/8:
// 10,000 notes one a step (15 ms at its 1000 bpm), every tenth held for 20
// steps (20,000 hold pieces), 20,000 sections whose tempo alternates
// between 1000 and 500 bpm (20,000 tempo changes once converted), and the
// 5000 events a chart may hold: 2500 scroll speed changes at distinct
// beats and 2500 tempo changes, listed before the sections' own, so that
// the tempo segments come out of order.
std::string chartAtTheLimits(int64_t scale) {
  auto part = [scale](size_t count) { return count * static_cast<size_t>(scale) / 8; };
  const size_t half = part(game::chartlimits::kMaxEvents) / 2;
  return game::test::LimitChart{.notes = part(game::chartlimits::kMaxNotes),
                                .sections = part(game::chartlimits::kMaxSections),
                                .alternateTempo = true,
                                .scrolls = half,
                                .tempoChanges = half - 1}
      .text();
}

// Bot play of the chart above (an eighth of its counts times the first
// argument) through its notes, or through as many frames as the second
// argument says when it is not 0: the worst frame's update
// (and draw submission) after the screen's set-up (its first update, which
// builds the notes, counted apart), the tempo segments and the section
// index made again in the frames after it included.
void frameAtTheLimits(benchmark::State& state) {
  Game g;
  auto song = game::Song::conversionChecks(game::Song::loadFromJsonRAW(chartAtTheLimits(state.range(0))));
  if (!song) {
    state.SkipWithError("the chart at the limits was refused");
    return;
  }
  const size_t events = song.events().size(), sections = song.sections().size();
  // Every frame after the set-up, and those once the music started (the
  // countdown's first frames make the tempo segments and the indexes).
  std::vector<double> samples, playing;
  size_t notesAndPieces = 0, judged = 0;
  double worstUs = 0, worstAtMs = 0;  // and the song position after it
  for (auto _ : state) {
    auto start = Clock::now();
    auto screen = g.open(song, true);
    state.counters["setup_ms"] = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    notesAndPieces = screen->unspawnNotes.size() + (screen->notes ? screen->notes->length : 0);
    const double frameMs = 1000.0 / 240;
    // Until every note has been played, and a second past (or the frames
    // asked for).
    const int64_t frames = state.range(1);
    while (!screen->endingSong && (!screen->unspawnNotes.empty() || (screen->notes && screen->notes->length > 0) ||
                                   game::Conductor::songPosition < 1000) &&
           (frames == 0 || static_cast<int64_t>(samples.size()) < frames)) {
      const bool started = screen->songStarted;
      start = Clock::now();
      g.frameAt(g.realMs + frameMs);
      samples.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
      if (started) playing.push_back(samples.back());
      if (samples.back() > worstUs) {
        worstUs = samples.back();
        worstAtMs = game::Conductor::songPosition;
      }
    }
    judged = static_cast<size_t>(game::PlayState::sicks + game::PlayState::goods + game::PlayState::bads +
                                 game::PlayState::shits);
    state.counters["misses"] = game::PlayState::misses;
  }
  state.counters["frames"] = static_cast<double>(samples.size());
  state.counters["notes_and_pieces"] = static_cast<double>(notesAndPieces);
  state.counters["judged"] = static_cast<double>(judged);
  state.counters["events"] = static_cast<double>(events);
  state.counters["sections"] = static_cast<double>(sections);
  state.counters["segments"] = static_cast<double>(game::TimingStruct::AllTimings.size());
  state.counters["p50_us"] = percentile(samples, 0.5);
  state.counters["p99_us"] = percentile(samples, 0.99);
  state.counters["max_us"] = percentile(samples, 1.0);
  state.counters["playing_p99_us"] = percentile(playing, 0.99);
  state.counters["playing_max_us"] = percentile(playing, 1.0);
  state.counters["worst_at_ms"] = worstAtMs;
}

// An eighth, a quarter, half and all of each count, through every note;
// then all of them over the first 10 s of play only.
BENCHMARK(frameAtTheLimits)
    ->Args({1, 0})
    ->Args({2, 0})
    ->Args({4, 0})
    ->Args({8, 0})
    ->Args({8, 2400})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Judgement error over a 3-minute song at 240 frames per second.
void judgementError(benchmark::State& state) {
  for (auto _ : state) {
    Game g;
    pxe::PxG::save->data.set("fpsCap", 240);
    const double bpm = 120;
    auto song = generatedChart(360, 500, bpm);
    // Only the player's notes, a tap each.
    for (game::SectionData section : song.sections()) section.set("mustHitSection", true);
    auto screen = g.open(song, false);
    // Three minutes of music in place of the tree's short song.
    std::vector<int16_t> tone(8000 * 185);
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<int16_t>(8000 * std::sin(i * 0.3));
    pxe::PxG::sound->music->loadEmbedded(kit::Sound::fromPcm(tone, 1, 8000));
    const double frameMs = 1000.0 / 240;
    // The key-downs, one per note, at the note's time plus an error within
    // -30..+30 ms; the device position that corresponds is the music's.
    std::vector<std::shared_ptr<game::Note>> taps;
    if (screen->notes) screen->notes->forEachAlive([&](const auto& n) { taps.push_back(n); });
    taps.insert(taps.end(), screen->unspawnNotes.begin(), screen->unspawnNotes.end());
    std::erase_if(taps, [](const auto& n) { return !n->mustPress || n->isSustainNote; });
    std::sort(taps.begin(), taps.end(), [](const auto& a, const auto& b) { return a->strumTime < b->strumTime; });

    std::vector<double> errors, drift;
    size_t next = 0, judged = 0;
    auto& music = pxe::PxG::sound->music;
    int lane = 0;
    const int keys[4] = {37, 40, 38, 39};
    while (!screen->endingSong && g.realMs < 200000) {
      // Real time of the next frame; a key-down due before it arrives first.
      const double nextFrame = g.realMs + frameMs;
      if (screen->songStarted && music && music->playing() && next < taps.size()) {
        const auto& note = taps[next];
        // Spread evenly over the frame's phase (the notes sit on the frame grid).
        const double trueOffset = -30 + 60.0 * std::fmod(static_cast<double>(next) * 0.6180339887, 1.0);
        // The device's position now and at the next frame.
        const double audioNow = music->_channel->position();
        const double due = note->strumTime + trueOffset;
        if (audioNow + (nextFrame - g.realMs) >= due) {
          const size_t before = screen->saveNotes.size();
          // Delivered at its own audio time, between frames.
          const double wait = std::max(0.0, due - audioNow);
          kit::Audio::advanceTime(wait);
          g.realMs += wait;
          kit::KeyboardEvent down(kit::KeyboardEvent::KEY_DOWN), up(kit::KeyboardEvent::KEY_UP);
          lane = note->noteData;
          down.keyCode = up.keyCode = keys[lane];
          g.stage->dispatchEvent(down);
          g.stage->dispatchEvent(up);
          if (screen->saveNotes.size() > before) {
            errors.push_back(screen->saveNotes.back()[3] - trueOffset);
            ++judged;
          }
          ++next;
          continue;
        }
      }
      g.frameAt(nextFrame);
      if (screen->songStarted && music && music->_channel)
        drift.push_back(game::Conductor::songPosition - music->_channel->position());
    }
    std::vector<double> absDrift;
    for (double d : drift) absDrift.push_back(std::abs(d));
    state.counters["notes_judged"] = static_cast<double>(judged);
    state.counters["err_p50_ms"] = percentile(errors, 0.5);
    state.counters["err_p01_ms"] = percentile(errors, 0.01);
    state.counters["err_p99_ms"] = percentile(errors, 0.99);
    state.counters["err_min_ms"] = percentile(errors, 0);
    state.counters["err_max_ms"] = percentile(errors, 1);
    state.counters["clock_drift_p50_ms"] = percentile(absDrift, 0.5);
    state.counters["clock_drift_p99_ms"] = percentile(absDrift, 0.99);
    state.counters["clock_drift_max_ms"] = percentile(absDrift, 1);
  }
}
BENCHMARK(judgementError)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
