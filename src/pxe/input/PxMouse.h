#pragma once

#include <memory>
#include <string>

#include "platform/display/DisplayObject.h"
#include "pxe/input/IPxInputManager.h"
#include "pxe/input/PxPointer.h"
#include "pxe/input/PxStageListeners.h"
#include "pxe/input/mouse/PxMouseButton.h"

namespace kit {
class Bitmap;
class BitmapData;
struct MouseEvent;
}  // namespace kit

namespace pxe {

class PxGraphic;

// The mouse, reached as PxG::mouse(): the pointer in game coordinates, the
// left, middle and right buttons, the wheel, and either a cursor picture of
// its own (in the game's cursor container) or the system cursor.
class PxMouse : public IPxInputManager, public PxPointer {
  KIT_CLASS(PxMouse)
  explicit PxMouse(std::shared_ptr<kit::Sprite> cursorContainer = nullptr);
  ~PxMouse() override;

  // While false, button and wheel events are ignored.
  bool enabled = true;
  // Wheel notches seen in this update; 0 when the wheel did not move.
  int wheel = 0;
  std::shared_ptr<kit::Sprite> cursorContainer;
  std::shared_ptr<PxMouseButton> _leftButton, _middleButton, _rightButton;
  std::shared_ptr<kit::Bitmap> _cursor;
  std::shared_ptr<kit::BitmapData> _cursorBitmapData;
  // The graphic cache's record of the cursor picture, when it came from the
  // cache; the cursor counts as one of its uses.
  std::shared_ptr<PxGraphic> _cursorGraphic;
  bool _wheelUsed = false;
  bool _visibleWhenFocusLost = true;
  int _prevX = 0, _prevY = 0;

  bool visible() const { return visible_; }
  bool set_visible(bool value);
  bool useSystemCursor() const { return useSystemCursor_; }
  bool set_useSystemCursor(bool value);

  // The cursor picture: a bitmap (the engine's arrow, GraphicCursor, from
  // the graphic cache when null), drawn at (xOffset, yOffset) from the
  // pointer with both scales `scale`.
  void load(std::shared_ptr<kit::BitmapData> graphic = nullptr, double scale = 1, double xOffset = 0,
            double yOffset = 0);
  // The picture of an image asset, from the graphic cache; an empty cursor
  // when there is none.
  void loadAsset(const std::string& assetId, double scale = 1, double xOffset = 0, double yOffset = 0);

  void showCursor();
  void hideCursor();
  void showSystemCursor();
  void hideSystemCursor();

  void update() override;
  void reset() override;
  void onFocus() override;
  void onFocusLost() override;
  void destroy() override;

  void onMouseWheel(kit::MouseEvent& event);
  void onMouseLeave(kit::Event& event);
  void onGameStart();

  // The pointer over the game object, in its own (unscaled) pixels.
  static kit::Point gameMousePosition();

 private:
  void placeCursor(std::shared_ptr<kit::Bitmap> cursor, double scale, double xOffset, double yOffset);
  void placeCachedCursor(std::shared_ptr<PxGraphic> graphic, double scale, double xOffset, double yOffset);
  void holdCursorGraphic(std::shared_ptr<PxGraphic> graphic);

  bool visible_ = true;
  bool useSystemCursor_ = false;
  PxStageListeners listeners_;
  bool listensToGameStart_ = false;
};

}  // namespace pxe
