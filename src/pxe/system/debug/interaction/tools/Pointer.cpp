/*
 * Sets up two tools of the debug window and draws the selection rectangle of the first. Both init
 * methods join the window, then set the name, then make button and cursor, because the tooltip
 * text and the cursor's registration read the name. Drawing borrows the window's shared surface
 * and then has it put on the camera.
 */
#include "pxe/system/debug/interaction/tools/Pointer.h"

#include "platform/gfx/Graphics.h"
#include "pxe/PxCamera.h"
#include "pxe/PxG.h"
#include "pxe/math/PxPoint.h"
#include "pxe/math/PxRect.h"
#include "pxe/system/debug/DebugIcons.h"
#include "pxe/system/debug/interaction/Interaction.h"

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
    // The camera scroll comes off to get from world to camera position: x 120 with scroll 100
    // draws at 20.
    gfx->drawRect(_selectionArea->x - PxG::camera->scroll->x(), _selectionArea->y - PxG::camera->scroll->y(),
                  _selectionArea->width, _selectionArea->height);
  }
  _brain->drawDebugGraphicsToCamera();
}

Tool& Mover::init(Interaction& brain) {
  Tool::init(brain);
  // A new point, so later pointer movement does not change it.
  _lastCursorPosition = std::make_shared<PxPoint>(brain.pxePointer->x(), brain.pxePointer->y());
  _name = "Mover";
  _shortcut = "Shift";
  setButton(GraphicMoverTool::staticClass());
  setCursor(std::make_shared<GraphicMoverTool>(0, 0));
  return *this;
}

}  // namespace pxe
