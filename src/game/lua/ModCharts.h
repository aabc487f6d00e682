#pragma once

#include <memory>

namespace pxe {
class LinearMotion;
class PxObject;
}  // namespace pxe

namespace game {

// Endless bobbing motions for scenery and menu sprites.
class ModCharts {
 public:
  ModCharts() = delete;

  // Back and forth for ever between 60 pixels below the object and where it
  // stands, `duration` seconds each way, easing in and out.
  static std::shared_ptr<pxe::LinearMotion> bounceLoop11(const std::shared_ptr<pxe::PxObject>& object,
                                                         double duration);
  // The same between 20 pixels below the object and where it stands.
  static std::shared_ptr<pxe::LinearMotion> bounceLoop4(const std::shared_ptr<pxe::PxObject>& object,
                                                        double duration);
  // The same between 400 pixels above the object and where it stands.
  static std::shared_ptr<pxe::LinearMotion> bounceLoop2(const std::shared_ptr<pxe::PxObject>& object,
                                                        double duration);
};

}  // namespace game
