/*
 * Shows a text box beside the pointer while it is over an owner element. The constructor builds
 * the parts, sizes them and hides the box before it listens to the owner. A mouse-over event sets
 * the position and calls setVisible(), which raises the box and moves it back on screen; mouse-out
 * hides it. The owner is held weakly, and destroy() undoes the listening.
 */
#include "pxe/system/debug/TooltipOverlay.h"

#include "platform/display/Bitmap.h"
#include "platform/display/Stage.h"
#include "platform/gfx/BitmapData.h"
#include "platform/gfx/DisplayBounds.h"
#include "platform/input/InputEvent.h"
#include "platform/text/TextField.h"
#include "pxe/system/debug/DebuggerUtil.h"

namespace pxe {

namespace {
constexpr int kPadding = 8;
constexpr double kPointerOffset = 10;
}  // namespace

KIT_BIND(TooltipOverlay, kit::Sprite, "pxe.system.debug.TooltipOverlay") {
  b.field("_width", &TooltipOverlay::_width);
  b.field("_height", &TooltipOverlay::_height);
  b.method("setVisible", &TooltipOverlay::setVisible);
  b.method("updateSize", &TooltipOverlay::updateSize);
}

TooltipOverlay::TooltipOverlay(std::shared_ptr<kit::Sprite> target, const std::string& text, double width,
                               double height)
    : owner(target), maxSize{width, height} {
  // The shadow and background are tiny bitmaps that updateSize() stretches, so resizing needs no
  // new pixels.
  _shadow = std::make_shared<kit::Bitmap>(std::make_shared<kit::BitmapData>(1, 2, true, 0xFF000000));
  _background = std::make_shared<kit::Bitmap>(std::make_shared<kit::BitmapData>(1, 1, true, 0xFF3A3A3A));
  textField = DebuggerUtil::createTextField(2, 1);
  textField->alpha = 0.8;
  textField->set_text(text);
  textField->set_wordWrap(true);
  addChild(_shadow);
  addChild(_background);
  addChild(textField);
  // Comes after the text is set, because an unfixed size is measured from it.
  updateSize();
  setVisible(false);
  if (target) {
    // The listeners capture a raw this, so they must be removed before the box dies; the
    // destructor does that through destroy().
    overId_ = target->addEventListener(kit::MouseEvent::MOUSE_OVER, [this](kit::Event& e) { handleMouseEvents(e); });
    outId_ = target->addEventListener(kit::MouseEvent::MOUSE_OUT, [this](kit::Event& e) { handleMouseEvents(e); });
  }
}

TooltipOverlay::~TooltipOverlay() { destroy(); }

// Fractions are dropped before the padding is added: a text 60.7 wide gives a box of 68. The
// shadow starts at the box's height and so lies just below it.
void TooltipOverlay::updateSize() {
  const double w = maxSize.x > 0 ? maxSize.x : textField->textWidth();
  const double h = maxSize.y > 0 ? maxSize.y : textField->textHeight();
  _width = static_cast<int32_t>(w) + kPadding;
  _height = static_cast<int32_t>(h) + kPadding;
  _background->scaleX = _width;
  _background->scaleY = _height;
  _shadow->scaleX = _width;
  _shadow->y = _height;
  textField->set_width(_width);
}

void TooltipOverlay::setVisible(bool value) {
  visible = value;
  if (!value) return;
  // Adding the box again moves it above its siblings. shared_from_this() requires that a
  // shared_ptr owns the box.
  if (kit::DisplayObjectContainer* p = parent())
    p->addChild(std::static_pointer_cast<kit::DisplayObject>(shared_from_this()));
  ensureOnScreen();
}

void TooltipOverlay::ensureOnScreen() {
  kit::Stage* s = stage();
  if (!s) return;
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  const kit::Rectangle measured = kit::getBounds(*this, parent());
  // With a measured width of 68 at x 790 on an 800 wide stage the offset is -58, so the box moves
  // to 732. This correction follows the clamp to 0, so a box wider than the stage ends with a
  // negative x.
  const double offsetX = x + measured.width >= s->stageWidth ? s->stageWidth - (measured.width + x) : 0;
  const double offsetY = y + measured.height >= s->stageHeight ? s->stageHeight - (measured.height + y) : 0;
  x += offsetX;
  y += offsetY;
}

void TooltipOverlay::handleMouseEvents(kit::Event& event) {
  auto& e = static_cast<kit::MouseEvent&>(event);
  if (e.type == kit::MouseEvent::MOUSE_OVER) {
    // A box already shown keeps its place when another over event arrives.
    if (visible) return;
    x = e.stageX + kPointerOffset;
    y = e.stageY + kPointerOffset;
    setVisible(true);
  } else if (e.type == kit::MouseEvent::MOUSE_OUT) {
    setVisible(false);
  }
}

// May run twice, by hand and from the destructor: the first run resets the owner and leaves the
// parent, so the second finds nothing to undo.
void TooltipOverlay::destroy() {
  if (auto o = owner.lock()) {
    o->removeEventListener(kit::MouseEvent::MOUSE_OVER, overId_);
    o->removeEventListener(kit::MouseEvent::MOUSE_OUT, outId_);
  }
  overId_ = outId_ = 0;
  owner.reset();
  if (kit::DisplayObjectContainer* p = parent()) p->removeChild(this);
}

}  // namespace pxe
