#pragma once

#include <memory>
#include <string>

#include "pxe/group/PxSpriteGroup.h"

namespace uikit {

// A named group of widgets. Members are added at positions local to the
// group and keep world coordinates afterwards (the sprite-group rule), so a
// page built at (10, 10) inside a menu at (680, 20) draws at (690, 30).
//
// Hiding, showing, deactivating or activating a group passes the value on
// to every member (the sprite-group rule); a widget whose parts are not all
// shown at once (a check mark, a closed list, the pages of other tabs) then
// puts its own parts back through showParts, so they look and act as before.
class PxUIGroup : public pxe::PxSpriteGroup {
  KIT_CLASS(PxUIGroup)
  explicit PxUIGroup(double x = 0, double y = 0);
  ~PxUIGroup() override;

  // How screens and routers tell widgets apart.
  std::string name;

  bool set_visible(bool value) override;
  bool set_active(bool value) override;

 protected:
  // Shows and activates the widget's own parts as its state wants them,
  // within the group's own visibility and activity.
  virtual void showParts() {}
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
