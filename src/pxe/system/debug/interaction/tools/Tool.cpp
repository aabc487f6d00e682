/*
 * Gives the tools a link to their window, a toggle button with a tooltip, and a registered cursor.
 * A subclass calls init first and sets its name and shortcut before setButton and setCursor, which
 * read them. A click goes through onButtonClicked to the window, which decides the active tool.
 */
#include "pxe/system/debug/interaction/tools/Tool.h"

#include "platform/gfx/BitmapData.h"
#include "pxe/system/debug/Tooltip.h"
#include "pxe/system/debug/interaction/Interaction.h"
#include "pxe/system/ui/PxSystemButton.h"

namespace pxe {

KIT_BIND(Tool, kit::Sprite, "pxe.system.debug.interaction.tools.Tool") {
  b.field("_name", &Tool::_name);
  b.method("getName", &Tool::getName);
  b.method("isActive", &Tool::isActive);
}

Tool::~Tool() = default;

Tool& Tool::init(Interaction& brain) {
  _brain = &brain;
  return *this;
}

void Tool::destroy() {
  Tooltip::remove(buttonTooltip_);
  buttonTooltip_ = nullptr;
  if (button) button->destroy();
}

bool Tool::isActive() const { return _brain && _brain->activeTool.get() == this && _brain->visible; }

void Tool::onButtonClicked() {
  if (_brain) _brain->setActiveTool(std::static_pointer_cast<Tool>(shared_from_this()));
}

void Tool::setButton(const kit::ClassInfo& iconClass) {
  auto icon = std::dynamic_pointer_cast<kit::BitmapData>(iconClass.create({kit::Value(0), kit::Value(0)}));
  // The tool owns the button, so the callback captures a plain this; a shared pointer would keep
  // both alive in a cycle.
  button = std::make_shared<PxSystemButton>(icon, [this] { onButtonClicked(); }, true);
  button->set_toggled(true);
  std::string text = _name;
  // Mover with the shortcut Shift reads "Mover (Shift)".
  if (_shortcut) text += " (" + *_shortcut + ")";
  buttonTooltip_ = Tooltip::add(button, text);
}

void Tool::setCursor(std::shared_ptr<kit::BitmapData> icon) {
  cursor = std::move(icon);
  _brain->registerCustomCursor(_name, cursor);
}

}  // namespace pxe
