/*
 * Keeps a static list of tooltip boxes and the layer that shows them. add() and set_container()
 * together let boxes and layer arrive in either order, and a small registered class makes the
 * layer reachable by name.
 */
#include "pxe/system/debug/Tooltip.h"

#include <algorithm>

#include "platform/display/DisplayObject.h"
#include "pxe/system/debug/TooltipOverlay.h"

namespace pxe {

std::shared_ptr<kit::Sprite> Tooltip::_container;
std::vector<std::shared_ptr<TooltipOverlay>> Tooltip::_tooltips;

namespace {

// The registry's face of the static layer, so that a host can set it by name.
class TooltipRegistry : public kit::Object {
  KIT_CLASS(TooltipRegistry)
};

KIT_BIND(TooltipRegistry, kit::Object, "pxe.system.debug.Tooltip") {
  b.staticProperty(
      "_container", [] { return kit::Value(Tooltip::container()); },
      [](const kit::Value& v) { Tooltip::set_container(v.as<kit::Sprite>()); });
}

}  // namespace

// Without a layer the box is only listed and stays parentless until set_container() picks it up.
// The list owns the box, so it lives on until remove() even if its element is gone.
std::shared_ptr<TooltipOverlay> Tooltip::add(const std::shared_ptr<kit::Sprite>& element, const std::string& text) {
  auto tooltip = std::make_shared<TooltipOverlay>(element, text);
  if (_container) _container->addChild(tooltip);
  _tooltips.push_back(tooltip);
  return tooltip;
}

void Tooltip::remove(const std::shared_ptr<TooltipOverlay>& tooltip) {
  if (!tooltip) return;
  tooltip->destroy();
  _tooltips.erase(std::remove(_tooltips.begin(), _tooltips.end(), tooltip), _tooltips.end());
}

void Tooltip::set_container(std::shared_ptr<kit::Sprite> layer) {
  _container = std::move(layer);
  if (!_container) return;
  // Only parentless boxes are added; those already in a layer stay there.
  for (const auto& t : _tooltips)
    if (!t->parent()) _container->addChild(t);
}

}  // namespace pxe
