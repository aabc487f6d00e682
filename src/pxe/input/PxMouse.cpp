/*
 * Tracks the pointer, the wheel and three buttons, and decides whether the game's own cursor
 * picture or the system pointer is on show. Stage events go straight to the buttons and the wheel
 * as they arrive; update() then reads the position, moves the picture's container and ages the
 * buttons and wheel for that frame. Visibility depends on visible_ and useSystemCursor_, whose
 * setters apply a change at once. Cursor pictures are put in the container by placeCursor, and
 * cached ones are also counted as in use.
 */
#include "pxe/input/PxMouse.h"

#include "platform/display/Bitmap.h"
#include "platform/gfx/BitmapData.h"
#include "platform/input/InputEvent.h"
#include "platform/input/Mouse.h"
#include "pxe/PxG.h"
#include "pxe/graphics/PxGraphic.h"
#include "pxe/input/mouse/GraphicCursor.h"
#include "pxe/system/frontEnds/SignalFrontEnd.h"
#include "pxe/system/scaleModes/BaseScaleMode.h"
#include "pxe/util/PxDestroyUtil.h"

namespace pxe {

KIT_BIND(PxMouse, kit::Object, "pxe.input.mouse.PxMouse") {
  b.field("enabled", &PxMouse::enabled);
  b.field("wheel", &PxMouse::wheel);
  b.custom("x", [](const PxMouse& m) { return kit::Value(m.x); });
  b.custom("y", [](const PxMouse& m) { return kit::Value(m.y); });
  b.custom("screenX", [](const PxMouse& m) { return kit::Value(m.screenX); });
  b.custom("screenY", [](const PxMouse& m) { return kit::Value(m.screenY); });
  b.property("visible", &PxMouse::visible, &PxMouse::set_visible);
  b.property("useSystemCursor", &PxMouse::useSystemCursor, &PxMouse::set_useSystemCursor);
  b.method("reset", &PxMouse::reset);
  b.method("update", &PxMouse::update);
  b.method("destroy", &PxMouse::destroy);
  b.method("onFocus", &PxMouse::onFocus);
  b.method("onFocusLost", &PxMouse::onFocusLost);
  b.method("onGameStart", &PxMouse::onGameStart);
  b.method("showCursor", &PxMouse::showCursor);
  b.method("hideCursor", &PxMouse::hideCursor);
  b.method("showSystemCursor", &PxMouse::showSystemCursor);
  b.method("hideSystemCursor", &PxMouse::hideSystemCursor);
}

PxMouse::PxMouse(std::shared_ptr<kit::Sprite> container) : cursorContainer(std::move(container)) {
  // Keeps the picture under the pointer from becoming the target of the clicks.
  if (cursorContainer) cursorContainer->mouseEnabled = false;
  // The handlers hold raw button pointers, so they must be gone before the buttons are.
  auto route = [this](const char* down, const char* up, PxMouseButton* button) {
    listeners_.add(down, [button](kit::Event& e) { button->onDown(e); });
    listeners_.add(up, [button](kit::Event& e) { button->onUp(e); });
  };
  _leftButton = std::make_shared<PxMouseButton>(PxMouseButtonID::LEFT);
  route(kit::MouseEvent::MOUSE_DOWN, kit::MouseEvent::MOUSE_UP, _leftButton.get());
  _middleButton = std::make_shared<PxMouseButton>(PxMouseButtonID::MIDDLE);
  route(kit::MouseEvent::MIDDLE_MOUSE_DOWN, kit::MouseEvent::MIDDLE_MOUSE_UP, _middleButton.get());
  _rightButton = std::make_shared<PxMouseButton>(PxMouseButtonID::RIGHT);
  route(kit::MouseEvent::RIGHT_MOUSE_DOWN, kit::MouseEvent::RIGHT_MOUSE_UP, _rightButton.get());
  listeners_.add(kit::MouseEvent::MOUSE_LEAVE, [this](kit::Event& e) { onMouseLeave(e); });
  listeners_.add(kit::MouseEvent::MOUSE_WHEEL,
                 [this](kit::Event& e) { onMouseWheel(static_cast<kit::MouseEvent&>(e)); });
  if (PxG::signals) {
    PxG::signals->postGameStart.add(this, &PxMouse::onGameStart);
    // Remembers the subscription, so that destroy() and the destructor between them undo it once.
    listensToGameStart_ = true;
  }
  kit::Mouse::hide();
}

PxMouse::~PxMouse() {
  if (listensToGameStart_ && PxG::signals) PxG::signals->postGameStart.remove(this, &PxMouse::onGameStart);
}

kit::Point PxMouse::gameMousePosition() { return stageToGame(kit::Mouse::stageX(), kit::Mouse::stageY()); }

void PxMouse::update() {
  // Saved first, before this update's position is worked out.
  _prevX = x;
  _prevY = y;
  kit::Point mouse = gameMousePosition();
  double scaleX = PxG::scaleMode ? PxG::scaleMode->scale->x() : 1;
  double scaleY = PxG::scaleMode ? PxG::scaleMode->scale->y() : 1;
  _globalScreenX = toGamePixels(mouse.x, scaleX);
  _globalScreenY = toGamePixels(mouse.y, scaleY);
  updatePositions();
  if (visible_ && cursorContainer) {
    // The container takes the game position as it is, without the conversion to pixels made above.
    cursorContainer->x = mouse.x;
    cursorContainer->y = mouse.y;
  }
  for (auto* button : {_leftButton.get(), _middleButton.get(), _rightButton.get()})
    if (button) button->update();
  // A wheel event holds for the update that follows it, then the wheel rests.
  if (!_wheelUsed) wheel = 0;
  // An event with delta 3 sets the flag: the first update keeps 3 and clears the flag, the second
  // sets wheel to 0.
  _wheelUsed = false;
}

void PxMouse::reset() {
  for (auto* button : {_leftButton.get(), _middleButton.get(), _rightButton.get()})
    if (button) button->reset();
}

void PxMouse::onMouseWheel(kit::MouseEvent& event) {
  if (!enabled) return;
  _wheelUsed = true;
  wheel = event.delta;  // a later event before the update replaces it
}

void PxMouse::onMouseLeave(kit::Event& event) {
  // Only the right and middle buttons: leaving the window with the left one
  // down keeps it down until its next event.
  if (_rightButton) _rightButton->onUp(event);
  if (_middleButton) _middleButton->onUp(event);
}

// The constructor hid the pointer; this applies visible_ to the screen, loading the default
// picture if one is needed.
void PxMouse::onGameStart() { set_visible(visible_); }

bool PxMouse::set_visible(bool value) {
  // Runs even when the value is unchanged; onGameStart and onFocus count on that to apply the
  // state again.
  value ? showCursor() : hideCursor();
  visible_ = value;
  return value;
}

bool PxMouse::set_useSystemCursor(bool value) {
  value ? showSystemCursor() : hideSystemCursor();
  useSystemCursor_ = value;
  return value;
}

void PxMouse::showCursor() {
  if (useSystemCursor_) {
    kit::Mouse::show();
    return;
  }
  // The default picture is loaded here only when the game's cursor is to be shown and none has
  // been placed.
  if (!_cursor) load();
  if (cursorContainer) cursorContainer->visible = true;
  kit::Mouse::hide();
}

void PxMouse::hideCursor() {
  if (cursorContainer) cursorContainer->visible = false;
  kit::Mouse::hide();
}

void PxMouse::showSystemCursor() {
  if (cursorContainer) cursorContainer->visible = false;
  kit::Mouse::show();
}

void PxMouse::hideSystemCursor() {
  kit::Mouse::hide();
  // visible_ decides, so leaving the system cursor does not bring back a picture that was hidden.
  if (visible_ && cursorContainer) cursorContainer->visible = true;
}

void PxMouse::load(std::shared_ptr<kit::BitmapData> graphic, double scale, double xOffset, double yOffset) {
  if (!graphic) {
    placeCachedCursor(PxGraphic::fromClass(GraphicCursor::bitmapClass()), scale, xOffset, yOffset);
    return;
  }
  placeCursor(std::make_shared<kit::Bitmap>(std::move(graphic)), scale, xOffset, yOffset);
  // A caller's own bitmap has no cache record; null lets go of the one the former picture held.
  holdCursorGraphic(nullptr);
}

void PxMouse::loadAsset(const std::string& assetId, double scale, double xOffset, double yOffset) {
  placeCachedCursor(PxGraphic::fromAssetKey(assetId), scale, xOffset, yOffset);
}

void PxMouse::placeCachedCursor(std::shared_ptr<PxGraphic> graphic, double scale, double xOffset, double yOffset) {
  placeCursor(std::make_shared<kit::Bitmap>(graphic ? graphic->bitmap() : nullptr), scale, xOffset, yOffset);
  holdCursorGraphic(std::move(graphic));
}

// Counted as a use of the record, so that a state switch's cache clearing
// keeps the picture on screen; the previous picture is let go once replaced.
void PxMouse::holdCursorGraphic(std::shared_ptr<PxGraphic> graphic) {
  // Up before down: reloading the same record at count 1 goes to 2, then 1, where the other order
  // would pass through 0.
  if (graphic) graphic->set_useCount(graphic->useCount() + 1);
  if (_cursorGraphic) _cursorGraphic->set_useCount(_cursorGraphic->useCount() - 1);
  _cursorGraphic = std::move(graphic);
}

void PxMouse::placeCursor(std::shared_ptr<kit::Bitmap> cursor, double scale, double xOffset, double yOffset) {
  // The old picture must leave the container while _cursor still points to it.
  if (_cursor && cursorContainer) cursorContainer->removeChild(_cursor.get());
  _cursor = std::move(cursor);
  // Offsets are relative to the container, which follows the pointer: an xOffset of -4 draws the
  // picture 4 to its left.
  _cursor->x = xOffset;
  _cursor->y = yOffset;
  _cursor->scaleX = scale;
  _cursor->scaleY = scale;
  if (cursorContainer) cursorContainer->addChild(_cursor);
}

void PxMouse::onFocusLost() {
  // Saved first, since set_visible(false) overwrites visible_.
  _visibleWhenFocusLost = visible_;
  if (visible_) set_visible(false);
  // Comes last because hideCursor() hides the system pointer too.
  kit::Mouse::show();
}

void PxMouse::onFocus() {
  reset();
  // Order matters: with the system cursor in use this call shows the pointer even if it was hidden
  // before, and set_visible then hides it again.
  set_useSystemCursor(useSystemCursor_);
  set_visible(_visibleWhenFocusLost);
}

void PxMouse::destroy() {
  // Done before the buttons go, since the handlers point to them.
  listeners_.remove();
  cursorContainer = nullptr;
  _cursor = nullptr;
  holdCursorGraphic(nullptr);
  _leftButton = PxDestroyUtil::destroy(_leftButton);
  _middleButton = PxDestroyUtil::destroy(_middleButton);
  _rightButton = PxDestroyUtil::destroy(_rightButton);
  _cursorBitmapData = PxDestroyUtil::dispose(_cursorBitmapData);
  if (listensToGameStart_ && PxG::signals) PxG::signals->postGameStart.remove(this, &PxMouse::onGameStart);
  listensToGameStart_ = false;
}

}  // namespace pxe
