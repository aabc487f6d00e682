#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/display/DisplayObject.h"
#include "platform/geom/Geom.h"

namespace kit {
class Bitmap;
class BitmapData;
class PointerTargets;
class Stage;
class TextField;
}  // namespace kit

namespace pxe {

class PxSystemButton;

// A panel of the debugger overlay: a dark header with a title and an
// optional icon, a translucent body, a shadow line under it, an optional
// resize grip and an optional close button. Dragged by its header and
// resized by its grip, brought to the front when pressed (unless built with
// alwaysOnTop false), its size kept between a minimum and a maximum and its
// place inside optional bounds. A window without a close button takes a
// number and reads from the global save slot's "windowSettings" list
// whether it starts visible; the list is made (ten trues) when missing.
//
// Whoever makes a window adds it to the display list and takes it off.
class Window : public kit::Sprite {
  KIT_CLASS(Window)
  explicit Window(const std::string& title = "", std::shared_ptr<kit::BitmapData> icon = nullptr, double width = 0,
                  double height = 0, bool resizable = true, std::optional<kit::Rectangle> bounds = std::nullopt,
                  bool closable = false, bool alwaysOnTop = true);
  ~Window() override;

  // How many windows without a close button have been built.
  static int32_t windowAmount;

  std::optional<kit::Point> minSize;
  std::optional<kit::Point> maxSize;

  void reposition(double x, double y);
  void resize(double width, double height);
  void updateSize();
  void updateBounds(std::optional<kit::Rectangle> bounds);
  void bound();
  void loadSaveData();
  void onMouseDown(kit::Event& event);
  void onMouseMove(kit::Event& event);
  void onMouseUp(kit::Event& event);
  // Destroys the window; it stays in its parent.
  void close();
  // Takes the decorations down and removes every listener the window added.
  virtual void destroy();

  int32_t _width = 0, _height = 0;
  std::optional<kit::Rectangle> _bounds;
  std::shared_ptr<kit::Bitmap> _background, _header, _shadow, _handle, _icon;
  std::shared_ptr<kit::TextField> _title;
  std::shared_ptr<PxSystemButton> _closeButton;
  bool _overHeader = false, _overHandle = false;
  std::optional<kit::Point> _drag;
  bool _dragging = false, _resizing = false;
  bool _resizable = true, _closable = false, _alwaysOnTop = true;
  int32_t _id = 0;

 private:
  // Wires the mouse once the window is on a stage.
  void init();
  void unwire();

  kit::Stage* stage_ = nullptr;
  std::weak_ptr<void> stageAlive_;
  std::shared_ptr<kit::PointerTargets> pointer_;
  kit::EventDispatcher::ListenerId addedId_ = 0, moveId_ = 0, upId_ = 0, downId_ = 0;
};

// Builds an object of a window class from the eight window arguments.
template <class W>
std::shared_ptr<W> makeWindowFromArgs(const std::vector<kit::Value>& args);

}  // namespace pxe
