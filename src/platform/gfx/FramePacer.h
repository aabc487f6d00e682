#pragma once

#include <array>

namespace kit {

// Keeps at most `framesInFlight` frames queued in the graphics driver. Each
// frame places a fence (a mark the driver signals once all before it is
// drawn) and waits for the fence of the frame that many back. A driver that
// draws slower than frames come (a software one, always) would otherwise
// queue them without end, each holding its commands and buffers.
//
// The wait is bounded: a fence that does not come in the bound (the machine
// was suspended, the device was lost) stops the waits, so that the game goes
// on, and is kept as a probe that every later frame looks at without
// waiting. Once the probe has come the driver finishes frames again, and the
// waits resume. The fences themselves are the driver's, through Fences.
class FramePacer {
 public:
  using Fence = void*;
  enum class Wait { Done, TimedOut, Failed };

  class Fences {
   public:
    virtual ~Fences() = default;
    // A fence after everything sent so far; null when none can be made.
    virtual Fence place() = 0;
    // Waits for the fence up to the pacing bound, or only looks whether it
    // has come when `look`.
    virtual Wait wait(Fence fence, bool look) = 0;
    virtual void drop(Fence fence) = 0;
  };

  // Seconds a frame waits at most, as the log line says it.
  static constexpr int kBoundSeconds = 5;
  static constexpr int kFramesInFlight = 2;

  // The frame before this one ends: places its fence and waits (or looks)
  // as the pacing stands.
  void endFrame(Fences& fences);
  // Drops every fence held (the driver is going away).
  void release(Fences& fences);

  // False while a fence has not come in the bound and frames go on unpaced.
  bool paced() const { return probe_ == nullptr; }

 private:
  // The fences of the frames before this one that the driver may still be
  // drawing, oldest first.
  std::array<Fence, kFramesInFlight - 1> fences_{};
  // The fence that did not come in the bound; null while paced.
  Fence probe_ = nullptr;
};

}  // namespace kit
