#pragma once

#include <memory>
#include <string>
#include <vector>

#include "pxe/animation/PxBaseAnimation.h"

namespace pxe {

// One named sequence of frame indices of a sprite, stepped at a fixed rate.
//
// A new or stopped animation is finished and paused; play starts it. Each
// step sets curFrame (a position in `frames`), which shows the frame through
// the controller while this animation is current. A non-looped animation
// finishes one step after showing its last frame, so that frame stays up for
// a full delay; it then holds that frame and reports once to the
// controller's finishCallback. A frame rate of 0 or less never advances.
//
// `frames` is shared, not copied: animations built from one list (by
// copyFrom, or by a caller handing the same list twice) see each other's
// appends. A list lent by a shared table (see PxAnimationTable) is the
// exception: the animation takes a copy of its own before anything changes
// it or hands it on, so that no other sprite sees the change.
class PxAnimation : public PxBaseAnimation {
  KIT_CLASS(PxAnimation)
  using FrameList = std::shared_ptr<std::vector<int>>;

  PxAnimation(PxAnimationController* parent, std::string name, FrameList frames, double frameRate = 0,
              bool looped = true, bool flipX = false, bool flipY = false);
  // An animation that shows a table's list without a copy of its own.
  static std::shared_ptr<PxAnimation> lent(PxAnimationController* parent, const std::string& name,
                                           const std::shared_ptr<const std::vector<int>>& frames, double frameRate,
                                           bool looped, bool flipX, bool flipY);

  // What every update reads comes first, to share one cache line.
  // Seconds per frame: 1 / frameRate, or 0 when the rate is not positive.
  double delay = 0;
  // Time gathered towards the next step.
  double _frameTimer = 0;
  bool finished = true;
  bool paused = true;
  bool looped = true;
  bool reversed = false;
  // Mirror the sprite's frame while this animation is current.
  bool flipX = false;
  bool flipY = false;
  // Frame indices in playing order; null after destroy.
  FrameList frames;

  double frameRate() const { return frameRate_; }
  double set_frameRate(double value);
  int curFrame() const { return curFrame_; }
  // Moves to a position in `frames` (see the source for the rules at and
  // past both ends); returns the argument.
  int set_curFrame(int frame);
  int numFrames() const { return frames ? static_cast<int>(frames->size()) : 0; }
  // `frames` made this animation's own (a copy of a lent list), ready to be
  // changed or shared with others; null after destroy.
  const FrameList& ownFrames();

  // Starts from `frame` (counted from the end when reversed; negative picks
  // a random position). A running animation in the same direction only
  // resumes unless forced.
  void play(bool force = false, bool reversed = false, int frame = 0);
  // Finished and paused where it stands; no callback.
  void stop();
  void pause();
  // Jumps to the end in its direction, finished and paused.
  void finish();
  // Inline up to the first step: most updates only add to the timer.
  void update(double elapsed) {
    if (delay == 0 || finished || paused) return;
    _frameTimer += elapsed;
    if (_frameTimer > delay) step();
  }

  void destroy() override;

 private:
  // Shows the frames the timer has gathered; a callback may end the run.
  void step();
  // Calls the controller's finish callback with this animation's name.
  void reportFinish();

  double frameRate_ = 0;
  int curFrame_ = 0;
  // The lent list, while `frames` is still that list.
  const std::vector<int>* lentList_ = nullptr;
};

}  // namespace pxe
