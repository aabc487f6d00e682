#include "pxe/animation/PxAnimation.h"

#include <algorithm>

#include "pxe/PxG.h"
#include "pxe/animation/PxAnimationController.h"
#include "pxe/math/PxRandom.h"

namespace pxe {

KIT_BIND(PxAnimation, PxBaseAnimation, "pxe.animation.PxAnimation") {
  b.property("frameRate", &PxAnimation::frameRate, &PxAnimation::set_frameRate);
  b.property("curFrame", &PxAnimation::curFrame, &PxAnimation::set_curFrame);
  b.readOnly("numFrames", &PxAnimation::numFrames);
  b.field("delay", &PxAnimation::delay);
  b.field("finished", &PxAnimation::finished);
  b.field("paused", &PxAnimation::paused);
  b.field("looped", &PxAnimation::looped);
  b.field("reversed", &PxAnimation::reversed);
  b.field("flipX", &PxAnimation::flipX);
  b.field("flipY", &PxAnimation::flipY);
  b.custom(
      "frames",
      [](const PxAnimation& a) {
        if (!a.frames) return kit::Value();
        kit::ValueArray out(a.frames->begin(), a.frames->end());
        return kit::Value(std::move(out));
      },
      [](PxAnimation& a, const kit::Value& v) {
        auto array = v.asArray();
        if (!array) return;
        auto list = std::make_shared<std::vector<int>>();
        for (const auto& entry : *array) list->push_back(entry.asInt());
        a.frames = std::move(list);
      });
  b.method("play", [](PxAnimation& a, const std::vector<kit::Value>& args) {
    auto at = [&](size_t i) { return i < args.size() ? args[i] : kit::Value(); };
    a.play(at(0).asBool(false), at(1).asBool(false), at(2).asInt(0));
    return kit::Value();
  });
  b.method("stop", &PxAnimation::stop);
  b.method("pause", &PxAnimation::pause);
  b.method("finish", &PxAnimation::finish);
  b.method("update", &PxAnimation::update);
}

PxAnimation::PxAnimation(PxAnimationController* parent, std::string name, FrameList frames, double frameRate,
                         bool looped, bool flipX, bool flipY)
    : PxBaseAnimation(parent, std::move(name)),
      looped(looped),
      flipX(flipX),
      flipY(flipY),
      frames(frames ? std::move(frames) : std::make_shared<std::vector<int>>()) {
  set_frameRate(frameRate);
}

std::shared_ptr<PxAnimation> PxAnimation::lent(PxAnimationController* parent, const std::string& name,
                                               const std::shared_ptr<const std::vector<int>>& frames,
                                               double frameRate, bool looped, bool flipX, bool flipY) {
  auto made = std::make_shared<PxAnimation>(parent, name, std::const_pointer_cast<std::vector<int>>(frames), frameRate,
                                            looped, flipX, flipY);
  made->lentList_ = made->frames.get();
  return made;
}

const PxAnimation::FrameList& PxAnimation::ownFrames() {
  if (frames && frames.get() == lentList_) frames = std::make_shared<std::vector<int>>(*frames);
  lentList_ = nullptr;
  return frames;
}

double PxAnimation::set_frameRate(double value) {
  frameRate_ = value;
  // NaN fails the test as well and gives an animation that never advances.
  delay = value > 0 ? 1.0 / value : 0.0;
  return value;
}

int PxAnimation::set_curFrame(int frame) {
  const int last = numFrames() - 1;
  // Playing order: counted from the end when reversed, so that stepping
  // past either end shows up as "beyond last".
  const long long position = reversed ? static_cast<long long>(last) - frame : frame;
  if (last < 0) {
    curFrame_ = 0;
  } else if (position < 0) {
    curFrame_ = PxG::random->int_(0, last);
  } else if (!looped && position > last) {
    finished = true;
    curFrame_ = reversed ? 0 : last;
  } else {
    // A looped animation keeps a position outside its list; it shows index 0.
    curFrame_ = frame;
  }
  set_curIndex(curFrame_ >= 0 && curFrame_ <= last ? (*frames)[curFrame_] : 0);
  if (finished) reportFinish();
  return frame;
}

void PxAnimation::play(bool force, bool reversed, int frame) {
  if (!force && !finished) {
    paused = false;
    if (reversed == this->reversed) {
      finished = false;
      return;
    }
  }
  paused = false;
  this->reversed = reversed;
  _frameTimer = 0;
  finished = delay == 0;

  const int last = numFrames() - 1;
  if (frame < 0) {
    set_curFrame(PxG::random->int_(0, std::max(last, 0)));
  } else {
    frame = std::min(frame, last);
    set_curFrame(reversed ? last - frame : frame);
  }
  // Only a zero-rate animation is finished here. The setter has reported it
  // already; this second report is long-standing behaviour that finish
  // handlers are written against, so it stays.
  if (finished) reportFinish();
}

void PxAnimation::stop() {
  finished = true;
  paused = true;
}

void PxAnimation::pause() { paused = true; }

void PxAnimation::finish() {
  stop();
  set_curFrame(reversed ? 0 : numFrames() - 1);
}

void PxAnimation::step() {
  // A frame or finish callback may drop the last owner of this animation.
  auto keepAlive = weak_from_this().lock();
  while (_frameTimer > delay && !finished) {
    _frameTimer -= delay;
    const int last = numFrames() - 1;
    if (reversed)
      set_curFrame(looped && curFrame_ == 0 ? last : curFrame_ - 1);
    else
      set_curFrame(looped && curFrame_ == last ? 0 : curFrame_ + 1);
    // A callback may have destroyed this animation.
    if (!frames) return;
  }
}

void PxAnimation::reportFinish() {
  if (!parent || !parent->finishCallback) return;
  // Copies: the callback may replace itself or destroy this animation.
  auto callback = parent->finishCallback;
  std::string reported = name;
  callback(reported);
}

void PxAnimation::destroy() {
  frames = nullptr;
  PxBaseAnimation::destroy();
}

}  // namespace pxe
