#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/display/DisplayObject.h"
#include "platform/geom/Geom.h"

namespace kit {
class Bitmap;
class TextField;
}  // namespace kit

namespace pxe {

// A small text box of the debugger: a dark box with a shadow line under it
// and a text. It shows itself next to the pointer when the pointer enters
// its owner and hides when it leaves; a box without owner shows only when
// told to.
class TooltipOverlay : public kit::Sprite {
  KIT_CLASS(TooltipOverlay)
  explicit TooltipOverlay(std::shared_ptr<kit::Sprite> target = nullptr, const std::string& text = "",
                          double width = 0, double height = 0);
  ~TooltipOverlay() override;

  std::shared_ptr<kit::TextField> textField;
  std::weak_ptr<kit::Sprite> owner;
  // Fixed size of the text area; 0 or less fits the text.
  kit::Point maxSize;

  // A shown box comes to the front of its parent and onto the stage.
  void setVisible(bool value);
  void updateSize();
  void ensureOnScreen();
  void handleMouseEvents(kit::Event& event);
  // Stops watching the owner and leaves the display list.
  void destroy();

  int32_t _width = 0, _height = 0;
  std::shared_ptr<kit::Bitmap> _background, _shadow;

 private:
  kit::EventDispatcher::ListenerId overId_ = 0, outId_ = 0;
};

}  // namespace pxe
