#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/display/DisplayObject.h"
#include "pxe/util/IPxDestroyable.h"

namespace kit {
class BitmapData;
class ClassInfo;
}  // namespace kit

namespace pxe {

class Interaction;
class PxSystemButton;
class TooltipOverlay;

// A tool of the debugger's interaction window: its name, an optional
// shortcut label, an optional toggle button in the window and an optional
// cursor picture, which the window shows while the tool is active.
class Tool : public kit::Sprite, public IPxDestroyable {
  KIT_CLASS(Tool)
  Tool() = default;
  ~Tool() override;

  // Joins the window (the window calls it as it adds the tool).
  virtual Tool& init(Interaction& brain);
  virtual void draw() {}
  virtual void activate() {}
  virtual void deactivate() {}
  // Takes the button's tooltip away.
  void destroy() override;

  // The brain's active tool is this one and the brain window is visible.
  bool isActive() const;
  const std::string& getName() const { return _name; }
  void onButtonClicked();

  std::shared_ptr<PxSystemButton> button;
  std::shared_ptr<kit::BitmapData> cursor;
  // The registered cursor to show while active; empty means the tool's own.
  std::optional<std::string> cursorInUse = std::string();
  std::string _name = "(Unknown tool)";
  std::optional<std::string> _shortcut;
  Interaction* _brain = nullptr;

 protected:
  // A toggle button whose picture is an instance of `iconClass`.
  void setButton(const kit::ClassInfo& iconClass);
  void setCursor(std::shared_ptr<kit::BitmapData> icon);

 private:
  std::shared_ptr<TooltipOverlay> buttonTooltip_;
};

}  // namespace pxe
