/*
 * Records the state of a target sprite at intervals and shows the older states on a row of copies.
 * Each record goes to the front of several parallel histories, where index i belongs to the i-th
 * copy, and layOut then applies them all. Copies stay hidden until a record reaches them, so a new
 * trail grows by one copy per record. The trail length limits the histories and is raised together
 * with the number of copies.
 */
#include "pxe/addons/effects/PxTrail.h"

#include "pxe/animation/PxAnimation.h"
#include "pxe/animation/PxAnimationController.h"

namespace pxe {

KIT_BIND(PxTrail, PxBaseSpriteGroup, "pxe.addons.effects.PxTrail") {
  b.field("delay", &PxTrail::delay);
  b.field("rotationsEnabled", &PxTrail::rotationsEnabled);
  b.field("scalesEnabled", &PxTrail::scalesEnabled);
  b.field("framesEnabled", &PxTrail::framesEnabled);
  b.method("increaseLength", &PxTrail::increaseLength);
}

PxTrail::PxTrail(std::shared_ptr<PxSprite> target, const PxGraphicAsset& graphic, int length, int delay,
                 double alpha, double difference)
    : PxSpriteGroup(0, 0),
      target(std::move(target)),
      delay(delay),
      _graphic(graphic),
      _transp(alpha),
      _difference(difference) {
  // A copy of the origin is taken once, so later changes to the target's origin do not reach the
  // trail.
  _spriteOrigin = this->target ? this->target->origin->copyTo() : PxPoint::get();
  increaseLength(length);
  // Copies added later take this flag from the group in increaseLength.
  set_solid(false);
}

PxTrail::~PxTrail() = default;

void PxTrail::increaseLength(int amount) {
  if (amount < 1) return;
  _trailLength += amount;
  for (int i = 0; i < amount; ++i) {
    auto copy = std::make_shared<PxSprite>(0, 0);
    if (!_graphic.empty())
      copy->loadGraphic(_graphic);
    else if (target)
      copy->loadGraphicFromSprite(*target);
    // Hidden until layOut has a position for it; otherwise it would show at 0, 0.
    copy->set_exists(false);
    add(copy);
    copy->set_alpha(_transp);
    // The value carries over between calls, so copies added later go on fading from where the last
    // one stopped. An alpha of 0.4 and a difference of 0.05 give 0.4, 0.35, 0.3 and so on.
    _transp -= _difference;
    copy->set_solid(solid());
    if (copy->alpha() <= 0) copy->kill();
  }
}

std::shared_ptr<PxPoint> PxTrail::takePoint(std::vector<std::shared_ptr<PxPoint>>& history) {
  // The caller puts the point back in front, so a full history keeps its length without new
  // points. The trail length must be at least 1, as update checks, or an empty history would reach
  // back().
  if (static_cast<int>(history.size()) < _trailLength) return PxPoint::get();
  auto reused = history.back();
  history.pop_back();
  return reused;
}

void PxTrail::update(double elapsed) {
  ++_counter;
  // With a delay of 3, every third update records. Without a target the counter keeps rising, so
  // the first update that has one records at once if the delay has passed.
  if (_counter >= delay && _trailLength >= 1 && target) {
    _counter = 0;
    auto position = takePoint(_recentPositions);
    // The target's offset is taken off here, so the copies follow where its picture appears and
    // not its bare position.
    position->set(target->x() - target->offset->x(), target->y() - target->offset->y());
    _recentPositions.insert(_recentPositions.begin(), position);
    if (rotationsEnabled) cacheValue(_recentAngles, target->angle());
    if (scalesEnabled) {
      auto s = takePoint(_recentScales);
      s->set(target->scale->x(), target->scale->y());
      _recentScales.insert(_recentScales.begin(), s);
    }
    if (framesEnabled && _graphic.empty() && target->animation) {
      cacheValue(_recentFrames, target->animation->frameIndex());
      cacheValue(_recentFlipX, target->flipX());
      cacheValue(_recentFlipY, target->flipY());
      cacheValue(_recentAnimations, target->animation->curAnim());
    }
    layOut();
  }
  PxSpriteGroup::update(elapsed);
}

void PxTrail::layOut() {
  const size_t count = _recentPositions.size();
  for (size_t i = 0; i < count && _sprites && i < _sprites->size(); ++i) {
    const auto& copy = (*_sprites)[i];
    if (!copy) continue;
    copy->set_x(_recentPositions[i]->x());
    copy->set_y(_recentPositions[i]->y());
    if (rotationsEnabled) {
      // A history can be shorter than the positions, for instance when rotations were switched on
      // later. Copies beyond its end get angle 0, and the frame and flip values below fall back in
      // the same way.
      copy->set_angle(i < _recentAngles.size() ? _recentAngles[i] : 0);
      copy->origin->copyFrom(_spriteOrigin);
    }
    if (scalesEnabled && i < _recentScales.size())
      copy->scale->set(_recentScales[i]->x(), _recentScales[i]->y());
    if (framesEnabled && _graphic.empty() && copy->animation) {
      copy->animation->set_frameIndex(i < _recentFrames.size() ? _recentFrames[i] : 0);
      copy->set_flipX(i < _recentFlipX.size() && _recentFlipX[i]);
      copy->set_flipY(i < _recentFlipY.size() && _recentFlipY[i]);
      // The copy plays its own animation of the recorded one's name: handing
      // it the target's animation object would restart and drive the
      // target's own animation from every copy.
      const auto& recorded = i < _recentAnimations.size() ? _recentAnimations[i] : nullptr;
      auto own = recorded ? copy->animation->getByName(recorded->name) : nullptr;
      // Assigned only when it differs, so an animation already current is not set again at every
      // record. A missing record or an unknown name clears it.
      if (own != copy->animation->curAnim()) copy->animation->set_curAnim(own);
    }
    copy->set_exists(true);
  }
}

void PxTrail::destroy() {
  // The points are given back before the vectors drop them. The base destroy comes last, once the
  // target and histories are released.
  for (auto& p : _recentPositions)
    if (p) p->put();
  for (auto& p : _recentScales)
    if (p) p->put();
  _recentPositions.clear();
  _recentAngles.clear();
  _recentScales.clear();
  _recentFrames.clear();
  _recentFlipX.clear();
  _recentFlipY.clear();
  _recentAnimations.clear();
  if (_spriteOrigin) _spriteOrigin->put();
  _spriteOrigin = nullptr;
  target = nullptr;
  _graphic = {};
  PxSpriteGroup::destroy();
}

}  // namespace pxe
