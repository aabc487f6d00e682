#include "game/chart/TimingStruct.h"

#include <algorithm>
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

namespace {
double beatAt(const TimingStruct* t, double ms) {
  if (!t) return -1;
  return (ms / 1000 - t->startTime) * (t->bpm / 60) + t->startBeat;
}
double timeAt(const TimingStruct* t, double beat) {
  if (!t) return -1000;
  return ((beat - t->startBeat) / (t->bpm / 60) + t->startTime) * 1000;
}
}  // namespace

double TimingStruct::getBeatFromTime(double ms) { return beatAt(getTimingAtTimestamp(ms).get(), ms); }

double TimingStruct::getTimeFromBeat(double beat) { return timeAt(getTimingAtBeat(beat).get(), beat); }

// The first match in list order is the segment a binary search finds when
// both ends of the segments never go down along the list: every segment
// before the first one that ends at or after the point ends before it, and
// none after it starts at or before the point unless it does.
TimingLookup::TimingLookup() {
  const auto& all = TimingStruct::AllTimings;
  for (size_t i = 1; i < all.size(); ++i) {
    const TimingStruct &a = *all[i - 1], &b = *all[i];
    if (!(a.startBeat <= b.startBeat && a.endBeat <= b.endBeat)) beatsInOrder_ = false;
    if (!(a.startTime <= b.startTime && a.startTime + a.length <= b.startTime + b.length)) timesInOrder_ = false;
  }
}

std::shared_ptr<TimingStruct> TimingLookup::atBeat(double beat) const {
  if (!beatsInOrder_ || std::isnan(beat)) return TimingStruct::getTimingAtBeat(beat);
  const auto& all = TimingStruct::AllTimings;
  auto it = std::lower_bound(all.begin(), all.end(), beat, [](const auto& t, double b) { return t->endBeat < b; });
  if (it == all.end() || !((*it)->startBeat <= beat)) return nullptr;
  return *it;
}

std::shared_ptr<TimingStruct> TimingLookup::atTimestamp(double ms) const {
  if (!timesInOrder_ || std::isnan(ms)) return TimingStruct::getTimingAtTimestamp(ms);
  const auto& all = TimingStruct::AllTimings;
  // [start, end): the first segment whose end lies beyond the time.
  auto it = std::upper_bound(all.begin(), all.end(), ms,
                             [](double m, const auto& t) { return m < (t->startTime + t->length) * 1000; });
  if (it == all.end() || !(ms >= (*it)->startTime * 1000)) return nullptr;
  return *it;
}

double TimingLookup::beatFromTime(double ms) const { return beatAt(atTimestamp(ms).get(), ms); }

double TimingLookup::timeFromBeat(double beat) const { return timeAt(atBeat(beat).get(), beat); }

}  // namespace game
