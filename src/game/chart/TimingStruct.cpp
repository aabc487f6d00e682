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

void TimingStruct::clearTimings() {
  AllTimings = {};
  ++changes_;
}

void TimingStruct::addTiming(double startBeat, double bpm, double endBeat, double offset) {
  AllTimings.push_back(std::make_shared<TimingStruct>(startBeat, bpm, endBeat, offset));
  ++changes_;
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
  ++changes_;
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
FirstSpanIndex::FirstSpanIndex(const std::vector<Span>& spans) {
  for (const Span& s : spans)
    if (!std::isnan(s.low) && !std::isnan(s.high)) {
      ends_.push_back(s.low);
      ends_.push_back(s.high);
    }
  std::sort(ends_.begin(), ends_.end());
  ends_.erase(std::unique(ends_.begin(), ends_.end()), ends_.end());
  // Slot 2k + 1 is end k; slot 2k the stretch just before it.
  slots_ = 2 * ends_.size() + 1;
  tree_.assign(4 * slots_, -1);
  for (size_t i = 0; i < spans.size(); ++i) {
    const Span& s = spans[i];
    if (std::isnan(s.low) || std::isnan(s.high)) continue;  // holds nothing
    const size_t a = slotOf(s.low);
    const size_t b = s.highIncluded ? slotOf(s.high) : slotOf(s.high) - 1;
    if (a <= b && b < slots_) cover(1, 0, slots_ - 1, a, b, static_cast<int64_t>(i));
  }
}

// The slot of an end (exactly one of them), or of the stretch that holds x.
size_t FirstSpanIndex::slotOf(double x) const {
  auto it = std::lower_bound(ends_.begin(), ends_.end(), x);
  const size_t k = static_cast<size_t>(it - ends_.begin());
  return it != ends_.end() && *it == x ? 2 * k + 1 : 2 * k;
}

void FirstSpanIndex::cover(size_t node, size_t from, size_t to, size_t a, size_t b, int64_t span) {
  if (b < from || to < a) return;
  if (a <= from && to <= b) {
    // Spans come in list order: the first one to cover a node stays.
    if (tree_[node] < 0) tree_[node] = span;
    return;
  }
  const size_t mid = from + (to - from) / 2;
  cover(2 * node, from, mid, a, b, span);
  cover(2 * node + 1, mid + 1, to, a, b, span);
}

int64_t FirstSpanIndex::first(double x) const {
  if (std::isnan(x) || ends_.empty()) return -1;
  const size_t slot = slotOf(x);
  int64_t best = -1;
  size_t node = 1, from = 0, to = slots_ - 1;
  while (true) {
    if (tree_[node] >= 0 && (best < 0 || tree_[node] < best)) best = tree_[node];
    if (from == to) return best;
    const size_t mid = from + (to - from) / 2;
    if (slot <= mid) {
      node = 2 * node;
      to = mid;
    } else {
      node = 2 * node + 1;
      from = mid + 1;
    }
  }
}

TimingLookup::TimingLookup() {
  const auto& all = TimingStruct::AllTimings;
  for (size_t i = 1; i < all.size(); ++i) {
    const TimingStruct &a = *all[i - 1], &b = *all[i];
    if (!(a.startBeat <= b.startBeat && a.endBeat <= b.endBeat)) beatsInOrder_ = false;
    if (!(a.startTime <= b.startTime && a.startTime + a.length <= b.startTime + b.length)) timesInOrder_ = false;
  }
  // The spans as the lookups of TimingStruct compare them.
  if (!beatsInOrder_) {
    std::vector<FirstSpanIndex::Span> spans;
    spans.reserve(all.size());
    for (const auto& t : all) spans.push_back({t->startBeat, t->endBeat, true});
    beats_ = std::make_shared<const FirstSpanIndex>(spans);
  }
  if (!timesInOrder_) {
    std::vector<FirstSpanIndex::Span> spans;
    spans.reserve(all.size());
    for (const auto& t : all) spans.push_back({t->startTime * 1000, (t->startTime + t->length) * 1000, false});
    times_ = std::make_shared<const FirstSpanIndex>(spans);
  }
}

std::shared_ptr<TimingStruct> TimingLookup::atBeat(double beat) const {
  if (beats_) {
    const int64_t i = beats_->first(beat);
    return i < 0 ? nullptr : TimingStruct::AllTimings[static_cast<size_t>(i)];
  }
  if (std::isnan(beat)) return TimingStruct::getTimingAtBeat(beat);
  const auto& all = TimingStruct::AllTimings;
  auto it = std::lower_bound(all.begin(), all.end(), beat, [](const auto& t, double b) { return t->endBeat < b; });
  if (it == all.end() || !((*it)->startBeat <= beat)) return nullptr;
  return *it;
}

std::shared_ptr<TimingStruct> TimingLookup::atTimestamp(double ms) const {
  if (times_) {
    const int64_t i = times_->first(ms);
    return i < 0 ? nullptr : TimingStruct::AllTimings[static_cast<size_t>(i)];
  }
  if (std::isnan(ms)) return TimingStruct::getTimingAtTimestamp(ms);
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
