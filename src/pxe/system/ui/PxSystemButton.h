#pragma once

#include <functional>
#include <memory>

#include "platform/display/DisplayObject.h"
#include "pxe/util/IPxDestroyable.h"

namespace kit {
class Bitmap;
class BitmapData;
}  // namespace kit

namespace pxe {

// A clickable picture of the debugger: it dims while the pointer is over it,
// may work as a toggle (dimmed while toggled) and calls its handler when a
// press on it is released over it. The pointer events come from the stage's
// pointer targets, which the debugger's windows switch on.
class PxSystemButton : public kit::Sprite, public IPxDestroyable {
  KIT_CLASS(PxSystemButton)
  explicit PxSystemButton(std::shared_ptr<kit::BitmapData> icon = nullptr, std::function<void()> upHandler = nullptr,
                          bool toggleMode = false);
  ~PxSystemButton() override;

  std::function<void()> upHandler;
  bool enabled = true;
  bool toggleMode = false;

  bool toggled() const { return toggled_; }
  bool set_toggled(bool value);
  void changeIcon(std::shared_ptr<kit::BitmapData> icon);

  void onMouseDown(kit::Event& event);
  void onMouseUp(kit::Event& event);
  void onMouseOver(kit::Event& event);
  void onMouseOut(kit::Event& event);

  // Stops listening; the picture stays a child.
  void destroy() override;

  std::shared_ptr<kit::Bitmap> _icon;
  bool _mouseDown = false;

 private:
  bool toggled_ = false;
  std::vector<std::pair<const char*, kit::EventDispatcher::ListenerId>> ids_;
};

}  // namespace pxe
