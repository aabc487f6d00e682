/*
 * Turns mouse events on a sprite into clicks, with an optional toggle look. A press sets a flag,
 * and a release with that flag set flips the toggled state and runs the handler, while hovering
 * only shifts alpha. The constructor stores each listener's id so that destroy can remove them
 * all.
 */
#include "pxe/system/ui/PxSystemButton.h"

#include <algorithm>

#include "platform/display/Bitmap.h"
#include "platform/gfx/BitmapData.h"
#include "platform/input/InputEvent.h"

namespace pxe {

KIT_BIND(PxSystemButton, kit::Sprite, "pxe.system.ui.PxSystemButton") {
  b.property("toggled", &PxSystemButton::toggled, &PxSystemButton::set_toggled);
  b.field("enabled", &PxSystemButton::enabled);
  b.field("toggleMode", &PxSystemButton::toggleMode);
  b.constructor([](const std::vector<kit::Value>& args) {
    // Missing script arguments read as null, which leaves the button without icon or handler and
    // with toggling off.
    auto at = [&args](size_t i) { return i < args.size() ? args[i] : kit::Value(); };
    std::function<void()> handler;
    if (at(1).isFunction()) handler = [fn = at(1)] { fn(); };
    return std::make_shared<PxSystemButton>(at(0).as<kit::BitmapData>(), handler, at(2).asBool());
  });
}

PxSystemButton::PxSystemButton(std::shared_ptr<kit::BitmapData> icon, std::function<void()> handler, bool toggle) {
  if (icon) changeIcon(std::move(icon));
  upHandler = std::move(handler);
  toggleMode = toggle;
  auto listen = [this](const char* type, void (PxSystemButton::*fn)(kit::Event&)) {
    ids_.emplace_back(type, addEventListener(type, [this, fn](kit::Event& e) { (this->*fn)(e); }));
  };
  listen(kit::MouseEvent::MOUSE_UP, &PxSystemButton::onMouseUp);
  listen(kit::MouseEvent::MOUSE_DOWN, &PxSystemButton::onMouseDown);
  listen(kit::MouseEvent::MOUSE_OUT, &PxSystemButton::onMouseOut);
  listen(kit::MouseEvent::MOUSE_OVER, &PxSystemButton::onMouseOver);
}

PxSystemButton::~PxSystemButton() = default;

bool PxSystemButton::set_toggled(bool value) {
  // Only a toggle button shows its state, dimmed to 0.3 when on. Other buttons flip toggled_ on
  // each click without any visible change.
  if (toggleMode) alpha = value ? 0.3 : 1.0;
  toggled_ = value;
  return value;
}

void PxSystemButton::changeIcon(std::shared_ptr<kit::BitmapData> icon) {
  // The old bitmap has to be removed before _icon is overwritten, as its pointer identifies the
  // child.
  if (_icon) removeChild(_icon.get());
  _icon = std::make_shared<kit::Bitmap>(std::move(icon));
  addChild(_icon);
}

void PxSystemButton::onMouseDown(kit::Event&) { _mouseDown = true; }

void PxSystemButton::onMouseUp(kit::Event&) {
  // A release counts only after a press on this button, so dragging in from elsewhere does not
  // click it.
  if (!enabled || !_mouseDown) return;
  // State and flag are settled before the handler runs, and nothing touches the button afterwards.
  set_toggled(!toggled_);
  _mouseDown = false;
  if (upHandler) {
    // The handler may destroy the button (a window's close button does).
    auto handler = upHandler;
    handler();
  }
}

// The platform keeps alpha unbounded; a button's lies between 0 and 1.
void PxSystemButton::onMouseOver(kit::Event&) {
  // Hovering takes a normal button from 1 to 0.8, and onMouseOut adds the 0.2 back.
  if (enabled) alpha = std::clamp(alpha - 0.2, 0.0, 1.0);
}

void PxSystemButton::onMouseOut(kit::Event&) {
  if (enabled) alpha = std::clamp(alpha + 0.2, 0.0, 1.0);
}

void PxSystemButton::destroy() {
  // The listeners capture this, so they are removed here to stop later events from reaching a
  // destroyed button.
  for (auto [type, id] : ids_) removeEventListener(type, id);
  ids_.clear();
  _icon = nullptr;
  // Releases whatever the handler captured. onMouseUp runs a copy, so this is allowed even from
  // inside the handler.
  upHandler = nullptr;
}

}  // namespace pxe
