#pragma once

#include <memory>
#include <string>
#include <vector>

namespace kit {
class Sprite;
}

namespace pxe {

class TooltipOverlay;

// The debugger's tooltips: makes a box for an element and keeps every box
// in one layer, which the overlay's host sets (by name or here). Boxes made
// before a layer exists join it when it is set.
class Tooltip {
 public:
  Tooltip() = delete;

  static std::shared_ptr<TooltipOverlay> add(const std::shared_ptr<kit::Sprite>& element, const std::string& text);
  // Takes a box out of the layer and the list, and stops it watching its owner.
  static void remove(const std::shared_ptr<TooltipOverlay>& tooltip);

  static const std::shared_ptr<kit::Sprite>& container() { return _container; }
  static void set_container(std::shared_ptr<kit::Sprite> layer);
  static const std::vector<std::shared_ptr<TooltipOverlay>>& tooltips() { return _tooltips; }

 private:
  static std::shared_ptr<kit::Sprite> _container;
  static std::vector<std::shared_ptr<TooltipOverlay>> _tooltips;
};

}  // namespace pxe
