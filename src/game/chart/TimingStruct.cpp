#include "game/chart/TimingStruct.h"

#include <cmath>

#include "game/chart/Event.h"

namespace game {

std::vector<std::shared_ptr<TimingStruct>> TimingStruct::AllTimings;

TimingStruct::TimingStruct(double startBeat, double bpm, double endBeat, double offset)
    : bpm(bpm),
      startBeat(startBeat),
      endBeat(endBeat == -1 ? std::numeric_limits<double>::infinity() : endBeat),
      startTime(offset) {}

void TimingStruct::clearTimings() { AllTimings = {}; }

void TimingStruct::addTiming(double startBeat, double bpm, double endBeat, double offset) {
  AllTimings.push_back(std::make_shared<TimingStruct>(startBeat, bpm, endBeat, offset));
}

void TimingStruct::appendSegment(double startBeat, double bpm, double offset) {
  addTiming(startBeat, bpm, std::numeric_limits<double>::infinity(), offset);
  if (AllTimings.size() < 2) return;
  TimingStruct& prev = *AllTimings[AllTimings.size() - 2];
  TimingStruct& next = *AllTimings.back();
  prev.endBeat = startBeat;
  prev.length = (startBeat - prev.startBeat) / (prev.bpm / 60);
  // Kept in this order of operations: charts saved with these step numbers
  // must keep matching them, floating-point error included.
  double step = (60 / prev.bpm) * 1000 * 0.25;
  double steps = std::floor(((startBeat / (prev.bpm / 60)) * 1000) / step);
  next.startStep = std::fabs(steps) < 2147483647.0 ? static_cast<int32_t>(steps) : 0;  // NaN fails too
  next.startTime = prev.startTime + prev.length;
}

void TimingStruct::rebuildFromEvents(const std::vector<Event>& events) {
  clearTimings();
  for (const Event& e : events)
    if (e.type == "BPM Change") appendSegment(e.position, e.value, 0);
}

std::shared_ptr<TimingStruct> TimingStruct::getTimingAtTimestamp(double ms) {
  for (const auto& t : AllTimings)
    if (ms >= t->startTime * 1000 && ms < (t->startTime + t->length) * 1000) return t;
  return nullptr;
}

std::shared_ptr<TimingStruct> TimingStruct::getTimingAtBeat(double beat) {
  for (const auto& t : AllTimings)
    if (t->startBeat <= beat && beat <= t->endBeat) return t;
  return nullptr;
}

double TimingStruct::getBeatFromTime(double ms) {
  auto t = getTimingAtTimestamp(ms);
  if (!t) return -1;
  return (ms / 1000 - t->startTime) * (t->bpm / 60) + t->startBeat;
}

double TimingStruct::getTimeFromBeat(double beat) {
  auto t = getTimingAtBeat(beat);
  if (!t) return -1000;
  return ((beat - t->startBeat) / (t->bpm / 60) + t->startTime) * 1000;
}

}  // namespace game
