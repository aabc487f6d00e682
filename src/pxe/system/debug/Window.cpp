/*
 * Implements a debugger window that can be dragged by its header and resized by a corner handle.
 * The constructor builds and lays out the parts, and the mouse listeners are attached once the
 * window reaches a stage. Mouse moves record whether the pointer is over the header or handle, a
 * press turns that into a drag or resize, and later moves apply it until release. Size and
 * position pass through updateSize() and bound(), which keep them within optional bounds.
 */
#include "pxe/system/debug/Window.h"

#include <algorithm>
#include <cmath>

#include "platform/display/Bitmap.h"
#include "platform/display/Stage.h"
#include "platform/gfx/BitmapData.h"
#include "platform/gfx/DisplayBounds.h"
#include "platform/input/InputEvent.h"
#include "platform/input/PointerTargets.h"
#include "platform/text/TextField.h"
#include "pxe/PxG.h"
#include "pxe/system/debug/DebugIcons.h"
#include "pxe/system/debug/DebuggerUtil.h"
#include "pxe/system/debug/watch/Tracker.h"
#include "pxe/system/debug/watch/Watch.h"
#include "pxe/system/ui/PxSystemButton.h"
#include "pxe/util/PxSave.h"

namespace pxe {

namespace {

// Stands for no upper limit when a window has no bounds.
constexpr double kHuge = 1.79e308;
constexpr int kSavedWindows = 10;
constexpr const char* kSettingsKey = "windowSettings";

std::shared_ptr<kit::Bitmap> filledBitmap(int width, int height, uint32_t color) {
  return std::make_shared<kit::Bitmap>(std::make_shared<kit::BitmapData>(width, height, true, color));
}

int32_t truncated(double value) { return static_cast<int32_t>(std::trunc(value)); }

// The size as shown: a bitmap 1 pixel wide with scaleX 200 counts as 200, and one without data as
// 0. The stretched parts depend on this.
double bitmapWidth(const kit::Bitmap& b) { return b.bitmapData ? b.bitmapData->width() * b.scaleX : 0; }
double bitmapHeight(const kit::Bitmap& b) { return b.bitmapData ? b.bitmapData->height() * b.scaleY : 0; }

}  // namespace

// Builds a window class from dynamic arguments in constructor order. Bounds are taken only when
// the sixth argument is a map; a null resizable or alwaysOnTop counts as true.
template <class W>
std::shared_ptr<W> makeWindowFromArgs(const std::vector<kit::Value>& args) {
  auto at = [&args](size_t i) { return i < args.size() ? args[i] : kit::Value(); };
  std::optional<kit::Rectangle> bounds;
  if (auto m = at(5).asMap())
    bounds = kit::Rectangle{at(5).get("x").asFloat(), at(5).get("y").asFloat(), at(5).get("width").asFloat(),
                            at(5).get("height").asFloat()};
  return std::make_shared<W>(at(0).asString(), at(1).template as<kit::BitmapData>(), at(2).asFloat(), at(3).asFloat(),
                             at(4).isNull() ? true : at(4).asBool(), bounds, at(6).asBool(),
                             at(7).isNull() ? true : at(7).asBool());
}

// The template is defined in this file, so each window class that is bound through it needs an
// explicit instantiation here.
template std::shared_ptr<Window> makeWindowFromArgs<Window>(const std::vector<kit::Value>&);
template std::shared_ptr<Watch> makeWindowFromArgs<Watch>(const std::vector<kit::Value>&);
template std::shared_ptr<Tracker> makeWindowFromArgs<Tracker>(const std::vector<kit::Value>&);

// Gives the next id to windows that cannot be closed. The id is also the window's slot in the
// saved visibility list, so creation order decides which setting it reads.
int32_t Window::windowAmount = 0;

KIT_BIND(Window, kit::Sprite, "pxe.system.debug.Window") {
  b.staticField("windowAmount", &Window::windowAmount);
  b.constructor(&makeWindowFromArgs<Window>);
  b.field("_width", &Window::_width);
  b.field("_height", &Window::_height);
  b.field("_id", &Window::_id);
  b.method("reposition", &Window::reposition);
  b.method("resize", &Window::resize);
  b.method("close", &Window::close);
}

Window::Window(const std::string& title, std::shared_ptr<kit::BitmapData> icon, double width, double height,
               bool resizable, std::optional<kit::Rectangle> bounds, bool closable, bool alwaysOnTop) {
  minSize = kit::Point{50, 30};
  _width = truncated(std::abs(width));
  _height = truncated(std::abs(height));
  // Sets maxSize, which updateSize() needs further down.
  updateBounds(bounds);
  _drag = kit::Point{0, 0};
  _resizable = resizable;
  _closable = closable;
  _alwaysOnTop = alwaysOnTop;

  _shadow = filledBitmap(1, 2, 0xFF000000);
  _background = filledBitmap(1, 1, 0xDD5F5F5F);
  _header = filledBitmap(1, 15, 0xBB000000);
  _background->y = bitmapHeight(*_header);
  _title = DebuggerUtil::createTextField(2, -1);
  _title->alpha = 0.8;
  _title->set_text(title);
  addChild(_shadow);
  addChild(_background);
  addChild(_header);
  addChild(_title);

  if (icon) {
    _icon = std::make_shared<kit::Bitmap>(std::move(icon));
    _icon->x = 5;
    _icon->y = 2;
    _icon->alpha = 0.8;
    _title->x = _icon->x + bitmapWidth(*_icon) + 2;
    addChild(_icon);
  }
  if (resizable) {
    _handle = std::make_shared<kit::Bitmap>(std::make_shared<GraphicWindowHandle>());
    addChild(_handle);
  }
  if (closable) {
    _closeButton = std::make_shared<PxSystemButton>(std::make_shared<GraphicCloseButton>(), [this] { close(); });
    _closeButton->alpha = 0.8;
    addChild(_closeButton);
  } else {
    // The id must be set before loadSaveData() reads its slot, and the count rises only
    // afterwards, so the first such window gets slot 0.
    _id = windowAmount;
    loadSaveData();
    windowAmount++;
  }
  // A window given as 0 x 0 is not laid out until it is resized. If one side is given, the other
  // rises to its minimum: 0 x 100 becomes 50 x 100.
  if (_width != 0 || _height != 0) updateSize();
  bound();

  // The platform sends the frame event to the stage alone: the window
  // wires itself when it reaches a stage instead.
  addedId_ = addEventListener(kit::Event::ADDED_TO_STAGE, [this](kit::Event&) { init(); });
}

Window::~Window() { unwire(); }

void Window::init() {
  kit::Stage* s = stage();
  // The stage_ check makes the wiring happen once only.
  if (!s || stage_) return;
  removeEventListener(kit::Event::ADDED_TO_STAGE, addedId_);
  addedId_ = 0;
  stage_ = s;
  // The weak pointer tells unwire() whether the raw stage_ pointer may still be used.
  stageAlive_ = s->weak_from_this();
  pointer_ = kit::PointerTargets::of(*s);
  // Move and release are heard on the stage, so a drag goes on when the pointer outruns the
  // window; a press counts only on the window itself.
  moveId_ = s->addEventListener(kit::MouseEvent::MOUSE_MOVE, [this](kit::Event& e) { onMouseMove(e); });
  upId_ = s->addEventListener(kit::MouseEvent::MOUSE_UP, [this](kit::Event& e) { onMouseUp(e); });
  downId_ = addEventListener(kit::MouseEvent::MOUSE_DOWN, [this](kit::Event& e) { onMouseDown(e); });
}

// An id of 0 means not listening. All ids and the stage are cleared at the end, so destroy() and
// the destructor can both call this.
void Window::unwire() {
  if (addedId_) removeEventListener(kit::Event::ADDED_TO_STAGE, addedId_);
  if (downId_) removeEventListener(kit::MouseEvent::MOUSE_DOWN, downId_);
  if (stage_ && !stageAlive_.expired()) {
    stage_->removeEventListener(kit::MouseEvent::MOUSE_MOVE, moveId_);
    stage_->removeEventListener(kit::MouseEvent::MOUSE_UP, upId_);
  }
  addedId_ = downId_ = moveId_ = upId_ = 0;
  stage_ = nullptr;
  pointer_ = nullptr;
}

void Window::reposition(double px, double py) {
  x = px;
  y = py;
  bound();
}

void Window::resize(double width, double height) {
  // The sign and the fraction are dropped: -120.7 becomes 120.
  _width = truncated(std::abs(width));
  _height = truncated(std::abs(height));
  updateSize();
}

void Window::updateSize() {
  // The maximum is applied last and wins over the minimum: with bounds 40 wide and a minimum of 50
  // the width is 40. After destroy() both limits are empty and no clamping takes place.
  if (minSize && maxSize) {
    _width = truncated(std::min(std::max<double>(_width, minSize->x), maxSize->x));
    _height = truncated(std::min(std::max<double>(_height, minSize->y), maxSize->y));
  }
  if (_header) _header->scaleX = _width;
  if (_background && _header) {
    _background->scaleX = _width;
    // The background starts below the header, so it gets only the rest of the height: 85 for a
    // window of 100 with the 15 high header.
    _background->scaleY = _height - bitmapHeight(*_header);
  }
  if (_shadow) {
    _shadow->scaleX = _width;
    _shadow->y = _height;
  }
  if (_title) _title->set_width(_width - 4);
  if (_resizable && _handle) {
    _handle->x = _width - bitmapWidth(*_handle);
    _handle->y = _height - bitmapHeight(*_handle);
  }
  if (_closeButton) {
    _closeButton->x = _width - kit::getBounds(*_closeButton, this).width - 3;
    _closeButton->y = 3;
  }
}

// Changes only the limits. The window itself follows at the next resize or reposition.
void Window::updateBounds(std::optional<kit::Rectangle> bounds) {
  _bounds = bounds;
  maxSize = bounds ? kit::Point{bounds->width, bounds->height} : kit::Point{kHuge, kHuge};
}

void Window::bound() {
  if (!_bounds) return;
  // With bounds from 0 to 800 and a width of 200, x stays between 0 and 600, so 700 becomes 600.
  // The current width is used, which is why the constructor sizes the window first.
  x = std::min(std::max(x, _bounds->x), _bounds->right() - _width);
  y = std::min(std::max(y, _bounds->y), _bounds->bottom() - _height);
}

// Sets the starting visibility from the saved list. If none is stored, a list with every slot true
// is made and saved; without a save object it still serves this call. An id beyond the list, or a
// setting that is not an array, leaves the window hidden.
void Window::loadSaveData() {
  const std::shared_ptr<PxSave>& save = PxG::save;
  kit::Value settings = save ? save->data.get(kSettingsKey) : kit::Value();
  if (settings.isNull()) {
    settings = kit::Value(kit::ValueArray(kSavedWindows, kit::Value(true)));
    if (save) {
      save->data.set(kSettingsKey, settings);
      save->flush();
    }
  }
  auto list = settings.asArray();
  visible = list && _id >= 0 && _id < static_cast<int32_t>(list->size()) && (*list)[_id].asBool();
}

void Window::onMouseMove(kit::Event& event) {
  auto& e = static_cast<kit::MouseEvent&>(event);
  const kit::Point local = kit::globalToLocal(*this, e.stageX, e.stageY);
  const double mx = std::max(local.x, 0.0), my = std::max(local.y, 0.0);
  // Under a missing or hidden parent the hover flags are cleared, so a press cannot start a drag
  // or resize.
  if (!parent() || !parent()->visible) {
    _overHeader = _overHandle = false;
    return;
  }
  // An action under way is checked before the hover tests, so a fast pointer that leaves the
  // header or handle does not lose it.
  if (_dragging) {
    _overHeader = true;
    const kit::Point p = kit::globalToLocal(*parent(), e.stageX, e.stageY);
    // _drag holds the grabbed point inside the window. Grabbed at 30, with the pointer now at 180
    // in the parent, the window goes to 150.
    x = p.x - _drag->x;
    y = p.y - _drag->y;
    bound();
  } else if (_resizing) {
    _overHandle = true;
    // Here _drag is the distance from the pointer to the far corner. Grabbed at 195 in a window
    // 200 wide it is 5, so a pointer at 250 gives a width of 255.
    resize(mx + _drag->x, my + _drag->y);
  } else if (mx >= 0 && mx <= _width && my >= 0 && my <= _height) {
    _overHeader = _header && mx <= bitmapWidth(*_header) && my <= bitmapHeight(*_header);
    if (_resizable && _handle)
      _overHandle = mx >= _width - bitmapWidth(*_handle) && my >= _height - bitmapHeight(*_handle);
  } else {
    _overHeader = _overHandle = false;
  }
}

// Relies on the flags left by the last mouse move rather than testing the position again. The
// header takes precedence where both flags are set.
void Window::onMouseDown(kit::Event& event) {
  auto& e = static_cast<kit::MouseEvent&>(event);
  const kit::Point local = kit::globalToLocal(*this, e.stageX, e.stageY);
  auto toFront = [this] {
    // Despite its name, _alwaysOnTop acts only here: a press that starts a drag or resize raises
    // the window above its siblings.
    if (_alwaysOnTop && parent()) parent()->addChild(std::static_pointer_cast<kit::DisplayObject>(shared_from_this()));
  };
  if (_overHeader) {
    toFront();
    _dragging = true;
    _drag = local;
  } else if (_overHandle) {
    toFront();
    _resizing = true;
    _drag = kit::Point{_width - local.x, _height - local.y};
  }
}

void Window::onMouseUp(kit::Event&) { _dragging = _resizing = false; }

void Window::close() { destroy(); }

// Each part is removed from the display list before its pointer is dropped. updateSize() and
// bound() test for the missing parts and limits, so a later call to them does no harm.
void Window::destroy() {
  minSize.reset();
  maxSize.reset();
  _bounds.reset();
  for (auto* part : {&_shadow, &_background, &_header, &_handle}) {
    if (*part) removeChild(part->get());
    *part = nullptr;
  }
  if (_title) removeChild(_title.get());
  _title = nullptr;
  _drag.reset();
  if (_closeButton) _closeButton->destroy();
  _closeButton = nullptr;
  // Ends the mouse listening, whose handlers would otherwise read the _drag value reset above.
  unwire();
}

}  // namespace pxe
