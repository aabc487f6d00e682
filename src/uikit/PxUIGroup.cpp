#include "uikit/PxUIGroup.h"

namespace uikit {

KIT_BIND(PxUIGroup, pxe::PxBaseSpriteGroup, "uikit.PxUIGroup") { b.field("name", &PxUIGroup::name); }

PxUIGroup::PxUIGroup(double x, double y) : pxe::PxSpriteGroup(x, y) {}
PxUIGroup::~PxUIGroup() = default;

KIT_BIND(PxUI, PxUIGroup, "uikit.PxUI") {}

PxUI::PxUI(std::shared_ptr<PxUIGroup> parent) : parent_(parent) {}
PxUI::~PxUI() = default;

}  // namespace uikit
