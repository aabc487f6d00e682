#pragma once

#include <memory>
#include <string>

#include "pxe/group/PxSpriteGroup.h"

namespace uikit {

// A named group of widgets. Members are added at positions local to the
// group and keep world coordinates afterwards (the sprite-group rule), so a
// page built at (10, 10) inside a menu at (680, 20) draws at (690, 30).
class PxUIGroup : public pxe::PxSpriteGroup {
  KIT_CLASS(PxUIGroup)
  explicit PxUIGroup(double x = 0, double y = 0);
  ~PxUIGroup() override;

  // How screens and routers tell widgets apart.
  std::string name;
};

// A page of widgets, usually one tab of a tab menu.
class PxUI : public PxUIGroup {
  KIT_CLASS(PxUI)
  explicit PxUI(std::shared_ptr<PxUIGroup> parent = nullptr);
  ~PxUI() override;

  std::shared_ptr<PxUIGroup> parent() const { return parent_.lock(); }

 private:
  std::weak_ptr<PxUIGroup> parent_;
};

}  // namespace uikit
