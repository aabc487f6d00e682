#pragma once

#include <memory>
#include <vector>

#include "pxe/PxBasic.h"

namespace pxe {

// The engine plug-ins, updated and drawn every step independently of the
// state: the timer manager, then the tween manager.
class PluginFrontEnd {
 public:
  PluginFrontEnd();

  std::vector<std::shared_ptr<PxBasic>> list;

  // Appends the plug-in unless one with the same simple class name is there.
  template <class T>
  std::shared_ptr<T> add(std::shared_ptr<T> plugin) {
    addBasic(plugin);
    return plugin;
  }

 private:
  void addBasic(const std::shared_ptr<PxBasic>& plugin);
};

}  // namespace pxe
