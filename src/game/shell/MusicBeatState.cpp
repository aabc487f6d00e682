/*
 * Derives step and beat from the song position on each update, before the base class updates. With
 * fewer than two tempo segments the beat clock's own tempo counts; otherwise the segment holding
 * the position does, and its tempo is written back to the shared clock. The same update also
 * drives the counter's colour and the saved frame-rate cap from the settings.
 */
#include "game/shell/MusicBeatState.h"

#include "game/chart/Conductor.h"
#include "game/chart/TimingStruct.h"
#include "game/settings/PlayerSettings.h"
#include "game/settings/SaveSlotData.h"
#include "game/shell/Main.h"
#include "game/shell/StepAdvance.h"
#include "platform/app/Browser.h"
#include "platform/core/Regex.h"

namespace game {

KIT_BIND(MusicBeatState, uikit::PxUIState, "game.shell.MusicBeatState") {
  b.field("lastBeat", &MusicBeatState::lastBeat);
  b.field("lastStep", &MusicBeatState::lastStep);
  b.field("curStep", &MusicBeatState::curStep);
  b.field("curBeat", &MusicBeatState::curBeat);
  b.field("curDecimalBeat", &MusicBeatState::curDecimalBeat);
  b.field("skippedFrames", &MusicBeatState::skippedFrames);
  b.method("stepHit", &MusicBeatState::stepHit);
  b.method("beatHit", &MusicBeatState::beatHit);
  b.method("clean", &MusicBeatState::clean);
}

MusicBeatState::MusicBeatState(std::shared_ptr<pxe::TransitionData> transIn,
                               std::shared_ptr<pxe::TransitionData> transOut)
    : uikit::PxUIState(std::move(transIn), std::move(transOut)) {}

MusicBeatState::~MusicBeatState() = default;

// Null until player one exists.
std::shared_ptr<Controls> MusicBeatState::controls() const {
  return PlayerSettings::player1 ? PlayerSettings::player1->controls : nullptr;
}

void MusicBeatState::resetTempoSegments() { TimingStruct::clearTimings(); }

void MusicBeatState::create() {
  resetTempoSegments();
  kit::Value cap = SaveSlotData::get("fpsCap");
  if (cap.isNumber()) Main::setFPSCap(cap.asFloat());
  uikit::PxUIState::create();
}

void MusicBeatState::update(double elapsed) {
  updateStep();
  updateCounterColor();
  updateFrameRateCap();
  uikit::PxUIState::update(elapsed);
}

void MusicBeatState::updateStep() {
  const double pos = Conductor::songPosition;
  // Before the song starts only the decimal beat is reset; step and beat keep their values and no
  // hit is raised.
  if (pos < 0) {
    curDecimalBeat = 0;
    return;
  }
  if (TimingStruct::AllTimings.size() < 2) {
    // At 120 bpm and 3000 ms this is 2 * 3 = beat 6.
    curDecimalBeat = Conductor::bpm / 60 * (pos / 1000);
    // No whole step means no advance; the counters stay as they are.
    if (auto next = wholeStep(pos / Conductor::stepCrochet)) advanceToStep(*this, *next);
    if (Conductor::bpm != 0) Conductor::crochet = 60 / Conductor::bpm * 1000;
    return;
  }
  // A gap between segments leaves step, beat and clock as they are.
  auto segment = segmentAtTime(pos);
  if (!segment || segment->bpm == 0) return;
  const double b = segment->bpm;
  Conductor::crochet = 60 / b * 1000;
  // Segment times are in seconds, the position in milliseconds. For 150 bpm from 8 s, beat 16 and
  // step 64, position 10000 gives crochet 400, beat 2 * 2.5 + 16 = 21 and step 2000 / 100 + 64 =
  // 84.
  curDecimalBeat = (pos / 1000 - segment->startTime) * (b / 60) + segment->startBeat;
  if (auto next = wholeStep((pos - segment->startTime * 1000) / (60 / b * 1000 * 0.25) + segment->startStep))
    advanceToStep(*this, *next);
}

void MusicBeatState::updateCounterColor() {
  // Six updates are skipped between changes. While the setting is off the count keeps rising, so
  // switching it on shows a colour at once.
  if (SaveSlotData::readBool("fpsRain") && skippedFrames >= 6) {
    // The index is shared between screens and may stand one past the end, so it wraps before use.
    if (currentColor >= static_cast<int32_t>(array.size())) currentColor = 0;
    Main::changeFPSColor(array[currentColor]);
    currentColor++;
    skippedFrames = 0;
  } else {
    skippedFrames++;
  }
}

void MusicBeatState::updateFrameRateCap() {
  // Read on each update, so a changed setting takes effect without reopening the screen.
  kit::Value cap = SaveSlotData::get("fpsCap");
  if (cap.isNumber() && cap.asFloat() <= UPDATE_CAP_LIMIT && cap.asFloat() != Main::getFPSCap())
    Main::setFPSCap(cap.asFloat());
}

MusicBeatState::Member MusicBeatState::add(Member object) {
  // Recorded before the move below empties the pointer. Objects added while the setting is off are
  // unknown to clean.
  if (SaveSlotData::readBool("optimize")) assets.push_back(object);
  return uikit::PxUIState::add(std::move(object));
}

void MusicBeatState::clean() {
  if (!SaveSlotData::readBool("optimize")) return;
  for (const auto& object : assets) remove(object, true);
}

void MusicBeatState::stepHit() {
  if (curStep % 4 == 0) beatHit();
}

void MusicBeatState::updateBeat() {
  lastBeat = curBeat;
  // Floor, not truncation: step 7 is beat 1, and step -1 is beat -1 rather than 0.
  curBeat = static_cast<int32_t>(std::floor(curStep / 4.0));
}

std::shared_ptr<TimingStruct> MusicBeatState::segmentAtTime(double ms) const {
  return TimingStruct::getTimingAtTimestamp(ms);
}

int32_t MusicBeatState::updateCurStep() const { return Conductor::stepAt(Conductor::songPosition); }

void MusicBeatState::fancyOpenURL(const std::string& url) {
  static const kit::Regex scheme("^https?://");
  kit::openURL(scheme.test(url) ? url : "http://" + url, "_blank");
}

}  // namespace game
