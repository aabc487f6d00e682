/*
 * Runs the tool panel of the debugger: it holds the tools, follows the pointer and the keys for
 * them, and swaps the game's cursor for the active tool's. setActiveTool decides which tool is on,
 * and with it the cursors and whether the engine's mouse is enabled. Stage events update the
 * pointer and key state as they arrive, while drawing waits for postDraw, where the tools draw
 * first and the selected objects are outlined after them. Showing the debugger saves the engine's
 * cursor settings and hiding it puts them back.
 */
#include "pxe/system/debug/interaction/Interaction.h"

#include <cmath>

#include "platform/display/Bitmap.h"
#include "platform/gfx/BitmapData.h"
#include "platform/gfx/Graphics.h"
#include "platform/input/InputEvent.h"
#include "platform/input/PointerTargets.h"
#include "pxe/PxCamera.h"
#include "pxe/PxG.h"
#include "pxe/PxObject.h"
#include "pxe/group/PxTypedGroup.h"
#include "pxe/input/PxMouse.h"
#include "pxe/input/PxPointer.h"
#include "pxe/input/PxStageListeners.h"
#include "pxe/math/PxPoint.h"
#include "pxe/system/debug/DebugIcons.h"
#include "pxe/system/debug/PxDebugger.h"
#include "pxe/system/debug/interaction/tools/Eraser.h"
#include "pxe/system/debug/interaction/tools/Pointer.h"
#include "pxe/system/debug/interaction/tools/Transform.h"
#include "pxe/system/frontEnds/DebuggerFrontEnd.h"
#include "pxe/system/frontEnds/SignalFrontEnd.h"
#include "pxe/system/scaleModes/BaseScaleMode.h"
#include "pxe/system/ui/PxSystemButton.h"
#include "pxe/util/PxSpriteUtil.h"

namespace pxe {

namespace {

constexpr int kButtonsPerLine = 2;
constexpr int kButtonSpacing = 25;
constexpr int kButtonMargin = 10;
constexpr double kLineThickness = 0.9;
constexpr uint32_t kOutlineColor = 0xFF0000;

PxMouse* engineMouse() { return PxG::mouse().get(); }

}  // namespace

KIT_BIND(Interaction, Window, "pxe.system.debug.interaction.Interaction") {
  b.constructor([](const std::vector<kit::Value>& args) {
    return std::make_shared<Interaction>(args.empty() ? nullptr : args[0].as<kit::Sprite>());
  });
  b.field("pointerJustPressed", &Interaction::pointerJustPressed);
  b.field("pointerJustReleased", &Interaction::pointerJustReleased);
  b.field("pointerPressed", &Interaction::pointerPressed);
  b.field("shouldDrawItemsSelection", &Interaction::shouldDrawItemsSelection);
  b.method("keyPressed", &Interaction::keyPressed);
  b.method("isActive", &Interaction::isActive);
  b.method("isInUse", &Interaction::isInUse);
}

Interaction::Interaction(std::shared_ptr<kit::Sprite> container)
    : Window("Tools", std::make_shared<GraphicInteractive>(0, 0), 40, 25, false) {
  _pxePointer = std::make_unique<PxPointer>();
  pxePointer = std::make_shared<PxPoint>(0, 0);
  selectedItems = std::make_shared<PxTypedGroup<PxBasic>>();

  reposition(2, 100);
  _container = container;
  // Made before the tools are added, because registerCustomCursor puts its sprites into it and a
  // tool may call that from init.
  _customCursor = std::make_shared<kit::Sprite>();
  _customCursor->mouseEnabled = false;
  if (container) container->addChild(_customCursor);

  addTool(std::make_shared<Pointer>());
  addTool(std::make_shared<Mover>());
  addTool(std::make_shared<Eraser>());
  addTool(std::make_shared<Transform>());

  if (PxG::signals) PxG::signals->postDraw.add(this, &Interaction::postDraw);
  if (PxG::debugger) PxG::debugger->visibilityChanged.add(this, &Interaction::handleDebuggerVisibilityChanged);
  signalsAdded_ = true;

  stageListeners_ = std::make_unique<PxStageListeners>();
  auto on = [this](const char* type, void (Interaction::*fn)(kit::Event&)) {
    stageListeners_->add(type, [this, fn](kit::Event& e) { (this->*fn)(e); });
  };
  on(kit::MouseEvent::MOUSE_MOVE, &Interaction::updateMouse);
  on(kit::MouseEvent::MOUSE_DOWN, &Interaction::handleMouseClick);
  on(kit::MouseEvent::MOUSE_UP, &Interaction::handleMouseClick);
  on(kit::KeyboardEvent::KEY_DOWN, &Interaction::handleKeyEvent);
  on(kit::KeyboardEvent::KEY_UP, &Interaction::handleKeyEvent);
  // The pointer targets tell the layer when the pointer enters or leaves it.
  if (kit::Stage* s = PxStageListeners::currentStage()) pointer_ = kit::PointerTargets::of(*s);
  // Without a container the cursor layer has no parent and hovering over the debugger is not
  // tracked.
  if (container) {
    auto inDebugger = [this](kit::Event& e) { handleMouseInDebugger(e); };
    containerOverId_ = container->addEventListener(kit::MouseEvent::MOUSE_OVER, inDebugger);
    containerOutId_ = container->addEventListener(kit::MouseEvent::MOUSE_OUT, inDebugger);
  }
}

// Once this destructor has finished, a virtual call from the base class can no longer reach the
// override, so the tools, signals and listeners of this class are taken down here.
Interaction::~Interaction() { destroy(); }

void Interaction::addTool(const std::shared_ptr<Tool>& tool) {
  tool->init(*this);
  _tools.push_back(tool);
  if (!tool->button) return;
  const int n = countToolsWithUIButton();
  const int lines = static_cast<int>(std::ceil(n * 0.5));
  const int slot = n / lines;
  tool->button->x = slot * kButtonSpacing - 15;
  tool->button->y = lines * 20;
  addChild(tool->button);
  resize(std::min(n, kButtonsPerLine) * kButtonSpacing + kButtonMargin, lines * kButtonSpacing + kButtonMargin);
}

// Passing the tool that is already on turns it off, and null turns off whatever is on. The toggled
// state of a button runs the other way round: it is set to true when its tool goes off and to
// false when it comes on.
void Interaction::setActiveTool(const std::shared_ptr<Tool>& value) {
  if (activeTool) {
    // Held: deactivating may change the active tool.
    std::shared_ptr<Tool> old = activeTool;
    old->deactivate();
    if (old->button) old->button->set_toggled(true);
  }
  if (value && value == activeTool) {
    activeTool = nullptr;
    setSystemCursorVisibility(true);
  } else {
    activeTool = value;
    if (activeTool) {
      std::shared_ptr<Tool> now = activeTool;
      setToolsCursorVisibility(true);
      if (now->button) now->button->set_toggled(false);
      now->activate();
      updateCustomCursors();
    } else {
      setSystemCursorVisibility(true);
    }
  }
  // The engine's mouse is disabled while a tool is in use, so that the tool's clicks do not also
  // act on the game. This comes last because isInUse reads the activeTool settled above.
  if (PxMouse* m = engineMouse()) m->enabled = !isInUse();
}

// The name is the key: the sprite stays hidden until updateCustomCursors finds that it matches the
// cursor the active tool asks for. A null icon registers nothing.
void Interaction::registerCustomCursor(const std::string& name, const std::shared_ptr<kit::BitmapData>& icon) {
  if (!icon) return;
  auto sprite = std::make_shared<kit::Sprite>();
  sprite->visible = false;
  sprite->name = name;
  sprite->addChild(std::make_shared<kit::Bitmap>(icon));
  _customCursor->addChild(sprite);
}

bool Interaction::keyPressed(int key) const {
  // Looked up with find, so asking about a key that was never pressed answers false and adds no
  // entry.
  auto it = _keysDown.find(key);
  return it != _keysDown.end() && it->second;
}

bool Interaction::isActive() const { return PxG::debugger && PxG::debugger->visible && visible; }

bool Interaction::isInUse() const { return isActive() && activeTool != nullptr; }

kit::Graphics* Interaction::getDebugGraphics() {
  // Only a blitting engine has a surface of the overlay's own to put on the
  // camera; in tile mode the tools and outlines draw nothing.
  if (!PxG::camera || !PxG::renderBlit) return nullptr;
  kit::Graphics& gfx = PxSpriteUtil::flashGfx();
  // The canvas is shared and wiped at each call, so a drawing has to be copied with
  // drawDebugGraphicsToCamera before the next call.
  gfx.clear();
  return &gfx;
}

void Interaction::drawDebugGraphicsToCamera() {
  if (PxG::renderBlit && PxG::camera && PxG::camera->buffer)
    PxG::camera->buffer->draw(*PxSpriteUtil::flashGfxSprite());
}

int Interaction::countToolsWithUIButton() const {
  int n = 0;
  for (const auto& t : _tools) n += t->button != nullptr;
  return n;
}

bool Interaction::belongsToDebugger(const kit::DisplayObject* object) {
  for (const kit::DisplayObject* o = object; o; o = o->parent())
    if (dynamic_cast<const PxDebugger*>(o)) return true;
  return false;
}

void Interaction::updateMouse(kit::Event& event) {
  auto& e = static_cast<kit::MouseEvent&>(event);
  double scaleX = 1, scaleY = 1;
  if (PxG::scaleMode && PxG::scaleMode->scale) {
    scaleX = PxG::scaleMode->scale->x();
    scaleY = PxG::scaleMode->scale->y();
  }
  double offsetX = 0, offsetY = 0;
  if (activeTool && activeTool->cursor) {
    // Half the cursor's size divided by the scale: a cursor 16 wide at scale 2 shifts by 4. The
    // drawn cursor and pxePointer both get this shift.
    offsetX = activeTool->cursor->width() / scaleX * 0.5;
    offsetY = activeTool->cursor->height() / scaleY * 0.5;
  }
  _customCursor->x = e.stageX + offsetX;
  _customCursor->y = e.stageY + offsetY;
  // Stage pixels become game pixels: at scale 2 a stageX of 200 gives 100, with fractions cut off.
  // Both values have to be set before updatePositions, because the pointer's x and y are read
  // right after it.
  _pxePointer->_globalScreenX = static_cast<int>(e.stageX / scaleX);
  _pxePointer->_globalScreenY = static_cast<int>(e.stageY / scaleY);
  _pxePointer->updatePositions();
  pxePointer->set(_pxePointer->x + offsetX, _pxePointer->y + offsetY);
}

void Interaction::handleMouseClick(kit::Event& event) {
  const bool down = event.type == kit::MouseEvent::MOUSE_DOWN;
  // Only presses on the debugger are ignored. A release counts wherever it happens, so a drag
  // begun in the game and let go over a panel still clears pointerPressed.
  if (down && belongsToDebugger(dynamic_cast<kit::DisplayObject*>(event.target))) return;
  pointerJustPressed = down;
  pointerJustReleased = event.type == kit::MouseEvent::MOUSE_UP;
  if (pointerJustPressed)
    pointerPressed = true;
  else if (pointerJustReleased)
    pointerPressed = false;
}

void Interaction::handleKeyEvent(kit::Event& event) {
  const int code = static_cast<kit::KeyboardEvent&>(event).keyCode;
  if (event.type == kit::KeyboardEvent::KEY_DOWN) {
    _keysDown[code] = true;
  } else if (event.type == kit::KeyboardEvent::KEY_UP) {
    _keysDown[code] = false;
    _keysUp[code] = _turn;
  }
}

// Records whether the pointer is over the container; updateCustomCursors, when it runs, picks the
// system cursor if it is.
void Interaction::handleMouseInDebugger(kit::Event& event) {
  if (!isActive()) return;
  if (event.type == kit::MouseEvent::MOUSE_OVER)
    _debuggerInteraction = true;
  else if (event.type == kit::MouseEvent::MOUSE_OUT)
    _debuggerInteraction = false;
  event.stopPropagation();
}

// The settings are taken when the debugger appears, before a tool chosen in it changes them, and
// given back when it goes.
void Interaction::handleDebuggerVisibilityChanged() {
  if (PxG::debugger && PxG::debugger->visible)
    saveSystemCursorInfo();
  else
    restoreSystemCursor();
}

void Interaction::saveSystemCursorInfo() {
  if (PxMouse* m = engineMouse()) {
    _wasMouseVisible = m->visible();
    _wasUsingSystemCursor = m->useSystemCursor();
  }
}

void Interaction::restoreSystemCursor() {
  if (PxMouse* m = engineMouse()) {
    m->set_useSystemCursor(_wasUsingSystemCursor);
    m->set_visible(_wasMouseVisible);
  }
  if (_customCursor) _customCursor->visible = false;
}

void Interaction::postDraw() {
  if (!isActive()) return;
  // Held: a tool's draw may change the list.
  auto tools = _tools;
  for (const auto& t : tools) t->draw();
  if (shouldDrawItemsSelection) drawItemsSelection();
}

void Interaction::drawItemsSelection() {
  kit::Graphics* gfx = getDebugGraphics();
  // A canvas that is not null also means PxG::camera is set, which the scroll below relies on.
  if (!gfx) return;
  const auto& scroll = PxG::camera->scroll;
  for (int32_t i = 0; selectedItems && i < selectedItems->length; ++i) {
    auto* member = dynamic_cast<PxObject*>(selectedItems->at(i).get());
    if (!member || !member->scrollFactor || !member->isOnScreen(PxG::camera)) continue;
    gfx->lineStyle(kLineThickness, kOutlineColor, 1);
    // World to camera position: an object at x 120 with the camera scrolled to 100 is outlined at
    // 20.
    gfx->drawRect(member->x() - scroll->x(), member->y() - scroll->y(), member->width(), member->height());
  }
  drawDebugGraphicsToCamera();
}

// The system cursor goes off whichever status is given. Hiding also hides each cursor sprite, so
// that no old one reappears when the layer is shown again.
void Interaction::setToolsCursorVisibility(bool status) {
  if (PxMouse* m = engineMouse()) m->set_useSystemCursor(false);
  _customCursor->visible = status;
  if (!status)
    for (const auto& c : _customCursor->children()) c->visible = false;
}

void Interaction::setSystemCursorVisibility(bool status) {
  if (PxMouse* m = engineMouse()) m->set_useSystemCursor(status);
  _customCursor->visible = !status;
}

void Interaction::updateCustomCursors() {
  if (!activeTool || _debuggerInteraction || !activeTool->cursor) {
    if (PxMouse* m = engineMouse()) m->set_useSystemCursor(true);
    return;
  }
  // Three cases: an empty cursorInUse picks the cursor named after the tool, a filled one names
  // the cursor itself, and an absent one leaves all cursor sprites hidden.
  const std::optional<std::string> name =
      activeTool->cursorInUse && activeTool->cursorInUse->empty() ? activeTool->getName() : activeTool->cursorInUse;
  for (const auto& c : _customCursor->children()) c->visible = name && c->name == *name;
  if (PxMouse* m = engineMouse(); m && m->visible()) m->set_visible(false);
}

// Signals and listeners go first, since updateMouse and postDraw use members that are cleared
// further down. An explicit call is followed by another from the destructor; signalsAdded_, the
// reset _container and the nulled pointers let that pass skip what is already done.
void Interaction::destroy() {
  if (signalsAdded_) {
    if (PxG::signals) PxG::signals->postDraw.remove(this, &Interaction::postDraw);
    if (PxG::debugger) PxG::debugger->visibilityChanged.remove(this, &Interaction::handleDebuggerVisibilityChanged);
    signalsAdded_ = false;
  }
  if (stageListeners_) stageListeners_->remove();
  if (auto container = _container.lock()) {
    container->removeEventListener(kit::MouseEvent::MOUSE_OVER, containerOverId_);
    container->removeEventListener(kit::MouseEvent::MOUSE_OUT, containerOutId_);
  }
  containerOverId_ = containerOutId_ = 0;
  _container.reset();
  if (_customCursor) {
    if (auto* p = _customCursor->parent()) p->removeChild(_customCursor.get());
    _customCursor = nullptr;
  }
  activeTool = nullptr;
  // Moved out first, so that a tool's destroy finds _tools already empty.
  auto tools = std::move(_tools);
  _tools.clear();
  for (const auto& t : tools) t->destroy();
  // The state owns the selected objects: they are let go, not destroyed.
  if (selectedItems) selectedItems->clear();
  selectedItems = nullptr;
  pxePointer = nullptr;
  _keysDown.clear();
  _keysUp.clear();
  pointer_ = nullptr;
  Window::destroy();
}

}  // namespace pxe
