/*
 * Keeps the tempo as a list of segments, each with its start in both beats and milliseconds. A
 * lookup finds the last segment begun and goes on linearly from there.
 */
#include "TempoMap.h"

#include <stdexcept>

namespace assetgen {

TempoMap::TempoMap(double bpm) { segments_.push_back({0.0, bpm, 0.0}); }

TempoMap TempoMap::fromEvents(const nlohmann::json& events) {
  // The starting segment is only a filler and is cleared, so that the first tempo event opens the
  // map and puts time zero at its own beat.
  TempoMap map(0.0);
  map.segments_.clear();
  for (const auto& e : events) {
    if (e.value("type", "") != "BPM Change") continue;
    double beat = e.value("position", 0.0), bpm = e.value("value", 0.0);
    if (map.segments_.empty())
      map.segments_.push_back({beat, bpm, 0.0});
    else
      map.change(beat, bpm);
  }
  if (map.segments_.empty()) throw std::runtime_error("chart has no tempo");
  return map;
}

void TempoMap::change(double beat, double bpm) {
  const Segment& last = segments_.back();
  // Equal beats pass, and the later change then wins the lookup.
  if (beat < last.startBeat) throw std::runtime_error("tempo changes out of order");
  // The start time is worked out under the old tempo: 4 beats at 120 bpm give 2000 ms.
  segments_.push_back({beat, bpm, msAtBeat(beat)});
}

const TempoMap::Segment& TempoMap::segmentAtBeat(double beat) const {
  size_t i = 0;
  while (i + 1 < segments_.size() && segments_[i + 1].startBeat <= beat) ++i;
  return segments_[i];
}

double TempoMap::msAtBeat(double beat) const {
  const Segment& s = segmentAtBeat(beat);
  return s.startMs + (beat - s.startBeat) * 60000.0 / s.bpm;
}

double TempoMap::beatAtMs(double ms) const {
  size_t i = 0;
  while (i + 1 < segments_.size() && segments_[i + 1].startMs <= ms) ++i;
  const Segment& s = segments_[i];
  return s.startBeat + (ms - s.startMs) * s.bpm / 60000.0;
}

double TempoMap::bpmAtBeat(double beat) const { return segmentAtBeat(beat).bpm; }

}  // namespace assetgen
