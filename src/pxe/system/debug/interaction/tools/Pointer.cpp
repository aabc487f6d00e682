#include "pxe/system/debug/interaction/tools/Pointer.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/Graphics.h"
#include "pxe/PxObject.h"
#include "pxe/PxCamera.h"
#include "pxe/PxG.h"
#include "pxe/math/PxPoint.h"
#include "pxe/math/PxRect.h"
#include "pxe/system/debug/DebugIcons.h"
#include "pxe/group/PxTypedGroup.h"
#include "pxe/system/debug/interaction/Interaction.h"
#include "pxe/system/debug/interaction/tools/Eraser.h"

namespace pxe {

namespace {
constexpr double kLineThickness = 0.9;
constexpr uint32_t kSelectionColor = 0xBB0000;
}  // namespace

KIT_BIND(Pointer, Tool, "pxe.system.debug.interaction.tools.Pointer") {
  b.field("_selectionHappening", &Pointer::_selectionHappening);
}

KIT_BIND(Mover, Tool, "pxe.system.debug.interaction.tools.Mover") {}

Pointer::Pointer() : _selectionArea(std::make_shared<PxRect>()) {}

Tool& Pointer::init(Interaction& brain) {
  Tool::init(brain);
  _name = "Pointer";
  setButton(GraphicCursorCross::staticClass());
  setCursor(std::make_shared<GraphicCursorCross>(0, 0));
  return *this;
}

void Pointer::draw() {
  kit::Graphics* gfx = _brain->getDebugGraphics();
  if (!gfx) return;
  if (_selectionHappening) {
    gfx->lineStyle(kLineThickness, kSelectionColor, 1);
    gfx->drawRect(_selectionArea->x - PxG::camera->scroll->x(), _selectionArea->y - PxG::camera->scroll->y(),
                  _selectionArea->width, _selectionArea->height);
  }
  _brain->drawDebugGraphicsToCamera();
}

void Pointer::update() {
  const bool pressed = _brain->pointerPressed;
  const double px = _brain->pxePointer->x(), py = _brain->pxePointer->y();
  if (pressed && !wasPressed_) {
    startX_ = px;
    startY_ = py;
    _selectionHappening = true;
  }
  if (_selectionHappening) {
    _selectionArea->x = std::min(startX_, px);
    _selectionArea->y = std::min(startY_, py);
    _selectionArea->width = std::abs(px - startX_);
    _selectionArea->height = std::abs(py - startY_);
  }
  if (!pressed && _selectionHappening) {
    select();
    _selectionHappening = false;
  }
  wasPressed_ = pressed;
}

void Pointer::select() {
  constexpr double kClick = 2;
  auto& selected = *_brain->selectedItems;
  if (!_brain->keyPressed(Eraser::SHIFT)) selected.clear();
  const PxRect& area = *_selectionArea;
  auto objects = _brain->objectsOnScreen();
  auto touches = [&area](const PxObject& o) {
    return o.x() <= area.x + area.width && o.x() + o.width() >= area.x && o.y() <= area.y + area.height &&
           o.y() + o.height() >= area.y;
  };
  if (area.width < kClick && area.height < kClick) {
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
      if (touches(**it)) {
        selected.add(*it);
        break;
      }
    return;
  }
  for (const auto& o : objects)
    if (touches(*o)) selected.add(o);
}

Tool& Mover::init(Interaction& brain) {
  Tool::init(brain);
  _lastCursorPosition = std::make_shared<PxPoint>(brain.pxePointer->x(), brain.pxePointer->y());
  _name = "Mover";
  _shortcut = "Shift";
  setButton(GraphicMoverTool::staticClass());
  setCursor(std::make_shared<GraphicMoverTool>(0, 0));
  return *this;
}

void Mover::update() {
  const double px = _brain->pxePointer->x(), py = _brain->pxePointer->y();
  const double dx = px - _lastCursorPosition->x(), dy = py - _lastCursorPosition->y();
  if (_brain->pointerPressed && (dx != 0 || dy != 0)) {
    auto& selected = *_brain->selectedItems;
    for (int32_t i = 0; i < selected.length; ++i)
      if (auto* o = dynamic_cast<PxObject*>(selected.at(i).get())) {
        o->set_x(o->x() + dx);
        o->set_y(o->y() + dy);
      }
  }
  _lastCursorPosition->set(px, py);
}

}  // namespace pxe
