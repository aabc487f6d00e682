#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "uikit/PxUIState.h"

namespace game {

class Controls;
struct TimingStruct;

// The base of every game screen: turns the beat clock's song position into
// whole steps and beats each frame and calls stepHit and beatHit as they go
// by, applies the saved frame-rate cap, cycles the frame-rate counter
// through rainbow colours, and keeps what the reduced-scenery mode removes.
class MusicBeatState : public uikit::PxUIState {
  KIT_CLASS(MusicBeatState)
  explicit MusicBeatState(std::shared_ptr<pxe::TransitionData> transIn = nullptr,
                          std::shared_ptr<pxe::TransitionData> transOut = nullptr);
  ~MusicBeatState() override;

  // The highest saved cap update applies on its own; create applies any.
  static constexpr double UPDATE_CAP_LIMIT = 290;

  double lastBeat = 0;
  double lastStep = 0;
  int32_t curStep = 0;
  int32_t curBeat = 0;
  double curDecimalBeat = 0;
  // Everything added while the "optimize" setting is on.
  std::vector<std::shared_ptr<pxe::PxBasic>> assets;
  // Violet, indigo, blue, green, yellow, orange, red.
  std::array<uint32_t, 7> array = {0xFF9400D3, 0xFF4B0082, 0xFF0000FF, 0xFF00FF00,
                                   0xFFFFFF00, 0xFFFF7F00, 0xFFFF0000};
  int32_t skippedFrames = 0;
  // The next rainbow colour, shared by every beat-aware screen.
  static inline int32_t currentColor = 0;

  // Player one's action set.
  std::shared_ptr<Controls> controls() const;

  void create() override;
  void update(double elapsed) override;
  Member add(Member object) override;
  // With "optimize" on, takes every recorded object out of the state.
  void clean();

  virtual void stepHit();
  virtual void beatHit() {}
  void updateBeat();
  // The step of the song position by the beat clock's tempo-change map.
  int32_t updateCurStep() const;

  // Opens a web page; a text that does not start with "http://" or
  // "https://" gets "http://" in front.
  static void fancyOpenURL(const std::string& url);

 protected:
  // The tempo segment that holds a song time (ms), as TimingStruct finds it;
  // a screen that keeps an index of the segments finds it faster.
  virtual std::shared_ptr<TimingStruct> segmentAtTime(double ms) const;
  // The tempo segments the base set-up leaves: none, so that no earlier
  // song's tempo reaches a screen without a chart. A screen that builds them
  // from its own chart before the base set-up runs keeps them.
  virtual void resetTempoSegments();

 private:
  void updateStep();
  void updateCounterColor();
  void updateFrameRateCap();
};

}  // namespace game
