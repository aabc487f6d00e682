/*
 * Runs one tile through a strip of frames: start arms a delay, update counts it down, onTime
 * begins the moving animation, and onFinishAnim settles the tile on its resting picture. The
 * pending status waits in _newStatus and becomes status only when the delay is over.
 */
#include "pxe/addons/transition/PxTransitionSprite.h"

#include <numeric>

#include "pxe/addons/transition/TransitionGraphics.h"
#include "pxe/animation/PxAnimationController.h"
#include "pxe/graphics/PxGraphic.h"

namespace pxe {

KIT_BIND(PxTransitionSprite, PxSprite, "pxe.addons.transition.PxTransitionSprite") {
  b.field("_delay", &PxTransitionSprite::_delay);
  b.method("onTime", &PxTransitionSprite::onTime);
}

namespace {

const char* animationFor(EffectStatus status) {
  switch (status) {
    case EffectStatus::IN:
      return "in";
    case EffectStatus::OUT:
      return "out";
    case EffectStatus::EMPTY:
    case EffectStatus::UNSET:
      return "empty";
    case EffectStatus::FULL:
      return "full";
  }
  return nullptr;
}

}  // namespace

PxTransitionSprite::PxTransitionSprite(double x, double y, double delay, const PxGraphicAsset& graphic,
                                       int graphicWidth, int graphicHeight, int frameRate)
    : PxSprite(x, y) {
  PxGraphicAsset picture = graphic;
  // The built-in picture has its own frame size, so the caller's width and height are overridden
  // along with it.
  if (picture.empty()) {
    picture = PxGraphic::fromClass(TransitionGraphics::tileDiamond());
    graphicWidth = graphicHeight = 32;
  }
  _delay = delay;
  loadGraphic(picture, true, graphicWidth, graphicHeight);
  if (const auto& g = this->graphic()) {
    // Every tile of every transition shares it; keep it between transitions.
    g->persist = true;
    g->set_destroyOnNoUse(false);
  }
  // With six frames, "empty" is 0, "in" is 1 to 4, "full" is 5 and "out" is 4 to 1. Two frames or
  // fewer leave nothing in between, which setStatus handles.
  const int n = numFrames;
  std::vector<int> in(std::max(0, n - 2));
  std::iota(in.begin(), in.end(), 1);
  std::vector<int> out(in.rbegin(), in.rend());
  animation->add("empty", std::vector<int>{0}, 0, false);
  animation->add("in", in, frameRate, false);
  animation->add("full", std::vector<int>{n - 1}, 0, false);
  animation->add("out", out, frameRate, false);
  // The callback is set after this call, so nothing play does here can reach onFinishAnim while
  // status still has its initial IN.
  animation->play("full");
  animation->finishCallback = [this](const std::string& name) { onFinishAnim(name); };
  status = EffectStatus::FULL;
}

PxTransitionSprite::~PxTransitionSprite() = default;

void PxTransitionSprite::update(double elapsed) {
  PxSprite::update(elapsed);
  if (!_starting) return;
  // With a delay of 0.1 and frames of 0.016 seconds, six frames give 0.096 and the seventh starts
  // the animation.
  _count += elapsed;
  if (_count >= _delay) onTime();
}

void PxTransitionSprite::start(EffectStatus newStatus) {
  _newStatus = newStatus;
  _starting = true;
  _finished = false;
  _count = 0;
}

void PxTransitionSprite::setStatus(EffectStatus newStatus) {
  const char* name = animationFor(newStatus);
  auto anim = name ? animation->getByName(name) : nullptr;
  // A strip too short for its in-between frames, or a frame rate that never
  // moves, could never finish its animation and would hold the whole
  // transition: such a tile settles at once instead.
  if ((newStatus == EffectStatus::IN || newStatus == EffectStatus::OUT) && (!anim || anim->frameRate() <= 0)) {
    // Recurses once at most, because FULL and EMPTY never meet the condition above.
    setStatus(newStatus == EffectStatus::IN ? EffectStatus::FULL : EffectStatus::EMPTY);
    return;
  }
  animation->finishCallback = [this](const std::string& n) { onFinishAnim(n); };
  if (name)
    animation->play(std::string(name));
  else
    animation->play(std::nullopt);
  status = newStatus;
}

void PxTransitionSprite::onTime() {
  _starting = false;
  _count = 0;
  setStatus(_newStatus);
  _newStatus = EffectStatus::UNSET;
}

void PxTransitionSprite::onFinishAnim(const std::string&) {
  if (_finished) return;
  // Set before setStatus plays the resting picture, so a finish reported for that one is ignored.
  // Only start clears it.
  _finished = true;
  if (status == EffectStatus::IN)
    setStatus(EffectStatus::FULL);
  else if (status == EffectStatus::OUT)
    setStatus(EffectStatus::EMPTY);
}

}  // namespace pxe
