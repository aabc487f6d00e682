/*
 * Runs the sprite group's own setter first and showParts second, because the group hands the value
 * to every member and would otherwise overwrite what a widget had chosen for its parts.
 */
#include "uikit/PxUIGroup.h"

namespace uikit {

KIT_BIND(PxUIGroup, pxe::PxBaseSpriteGroup, "uikit.PxUIGroup") { b.field("name", &PxUIGroup::name); }

PxUIGroup::PxUIGroup(double x, double y) : pxe::PxSpriteGroup(x, y) {}
PxUIGroup::~PxUIGroup() = default;

bool PxUIGroup::set_visible(bool value) {
  pxe::PxSpriteGroup::set_visible(value);
  showParts();
  return visible();
}

bool PxUIGroup::set_active(bool value) {
  pxe::PxSpriteGroup::set_active(value);
  showParts();
  return active();
}

KIT_BIND(PxUI, PxUIGroup, "uikit.PxUI") {}

PxUI::PxUI(std::shared_ptr<PxUIGroup> parent) : parent_(parent) {}
PxUI::~PxUI() = default;

}  // namespace uikit
