#pragma once

#include <memory>
#include <vector>

#include "pxe/group/PxSpriteGroup.h"

namespace pxe {

class PxAnimation;

// An afterimage trail: a fixed number of copies of a target sprite that
// repeat its recent positions, angles, scales and frames, each copy fainter
// than the one before. Every `delay` updates it records the target's state
// at the front of its history and lays the history out over the copies,
// the newest on the first copy.
class PxTrail : public PxSpriteGroup {
  KIT_CLASS(PxTrail)
  // With a graphic the copies show it, and frames are not followed.
  explicit PxTrail(std::shared_ptr<PxSprite> target = nullptr, const PxGraphicAsset& graphic = {}, int length = 10,
                   int delay = 3, double alpha = 0.4, double difference = 0.05);
  ~PxTrail() override;

  std::shared_ptr<PxSprite> target;
  // Updates between two records.
  int delay = 3;
  bool rotationsEnabled = true;
  bool scalesEnabled = true;
  // Frames, flips and animations; only without a graphic of the trail's own.
  bool framesEnabled = true;
  int _counter = 0;
  int _trailLength = 0;
  PxGraphicAsset _graphic;
  // Alpha of the next copy made.
  double _transp = 1;
  double _difference = 0.05;
  // Histories, newest first, at most _trailLength long each.
  std::vector<std::shared_ptr<PxPoint>> _recentPositions;
  std::vector<double> _recentAngles;
  std::vector<std::shared_ptr<PxPoint>> _recentScales;
  std::vector<int> _recentFrames;
  std::vector<bool> _recentFlipX;
  std::vector<bool> _recentFlipY;
  std::vector<std::shared_ptr<PxAnimation>> _recentAnimations;
  std::shared_ptr<PxPoint> _spriteOrigin;

  // Adds copies; nothing for an amount below 1.
  void increaseLength(int amount);
  // Puts the value in front and drops what no longer fits.
  template <class T>
  void cacheValue(std::vector<T>& array, const T& value) {
    array.insert(array.begin(), value);
    if (static_cast<int>(array.size()) > _trailLength) array.resize(std::max(_trailLength, 0));
  }

  void update(double elapsed) override;
  void destroy() override;

 private:
  // The history point to reuse (the oldest, once the history is full) or a new one.
  std::shared_ptr<PxPoint> takePoint(std::vector<std::shared_ptr<PxPoint>>& history);
  void layOut();
};

}  // namespace pxe
