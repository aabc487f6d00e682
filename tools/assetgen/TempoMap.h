#pragma once

#include <vector>

#include <nlohmann/json.hpp>

namespace assetgen {

// Beat <-> time for a chart whose tempo changes at given beats. Positions are
// in beats, times in milliseconds.
class TempoMap {
 public:
  struct Segment {
    double startBeat;
    double bpm;
    double startMs;
  };

  explicit TempoMap(double bpm);
  // From a chart's event list: the "BPM Change" events in order.
  static TempoMap fromEvents(const nlohmann::json& events);

  void change(double beat, double bpm);  // beats must grow
  double msAtBeat(double beat) const;
  double beatAtMs(double ms) const;
  double bpmAtBeat(double beat) const;
  const std::vector<Segment>& segments() const { return segments_; }

 private:
  const Segment& segmentAtBeat(double beat) const;
  std::vector<Segment> segments_;
};

}  // namespace assetgen
