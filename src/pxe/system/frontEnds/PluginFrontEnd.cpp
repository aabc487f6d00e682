/*
 * Creates the global timer and tween managers and registers them as the first plug-ins, refusing a
 * second plug-in of the same short class name.
 */
#include "pxe/system/frontEnds/PluginFrontEnd.h"

#include "pxe/tweens/PxTween.h"
#include "pxe/util/PxTimer.h"

namespace pxe {

PluginFrontEnd::PluginFrontEnd() {
  PxTimer::globalManager = std::make_shared<PxTimerManager>();
  add(PxTimer::globalManager);
  PxTween::globalManager = std::make_shared<PxTweenManager>();
  add(PxTween::globalManager);
}

void PluginFrontEnd::addBasic(const std::shared_ptr<PxBasic>& plugin) {
  if (!plugin) return;
  std::string name = plugin->classInfo().shortName();
  // A duplicate is skipped silently, and add still returns the object it was given.
  for (const auto& p : list)
    if (p && p->classInfo().shortName() == name) return;
  list.push_back(plugin);
}

}  // namespace pxe
