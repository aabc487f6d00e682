/*
 * Marks one selected sprite with an outline and four handles. Activation chooses the target and
 * silences the window's own selection outline, and deactivation brings that outline back. Drawing
 * works from the markers, and only while a target is set and the tool is active.
 */
#include "pxe/system/debug/interaction/tools/Transform.h"

#include "platform/gfx/Graphics.h"
#include "platform/text/TextField.h"
#include "pxe/PxG.h"
#include "pxe/PxSprite.h"
#include "pxe/group/PxTypedGroup.h"
#include "pxe/math/PxPoint.h"
#include "pxe/system/debug/DebugIcons.h"
#include "pxe/system/debug/Tooltip.h"
#include "pxe/system/debug/TooltipOverlay.h"
#include "pxe/system/debug/interaction/Interaction.h"
#include "pxe/system/frontEnds/SignalFrontEnd.h"

namespace pxe {

namespace {
constexpr double kMarkerLineThickness = 0.9;
constexpr uint32_t kMarkerColor = 0xFFFF00FF;
constexpr double kCircleRadius = 2.7;
constexpr double kSquareSize = 3;
constexpr int kMarkers = 4;
}  // namespace

KIT_BIND(Transform, Tool, "pxe.system.debug.interaction.tools.Transform") {
  b.field("_actionHappening", &Transform::_actionHappening);
  b.field("_actionMarker", &Transform::_actionMarker);
}

Tool& Transform::init(Interaction& brain) {
  Tool::init(brain);
  _name = "Transform";
  setButton(GraphicTransformTool::staticClass());
  setCursor(std::make_shared<GraphicTransformCursorDefault>(0, 0));
  brain.registerCustomCursor("transformRotate", std::make_shared<GraphicTransformCursorRotate>(0, 0));
  brain.registerCustomCursor("transformScaleX", std::make_shared<GraphicTransformCursorScaleX>(0, 0));
  brain.registerCustomCursor("transformScaleY", std::make_shared<GraphicTransformCursorScaleY>(0, 0));
  brain.registerCustomCursor("transformScaleXY", std::make_shared<GraphicTransformCursorScaleXY>(0, 0));
  _tooltip = Tooltip::add(nullptr, "");
  _tooltip->textField->set_wordWrap(false);
  for (int i = 0; i < kMarkers; ++i) _markers.push_back(std::make_shared<PxPoint>(0, 0));
  // Comes after the tooltip exists, so that it starts hidden with no marker chosen.
  stopAction();
  if (PxG::signals) {
    PxG::signals->preStateSwitch.add(this, &Transform::onPreStateSwitch);
    // Remembers that the listener was added, so destroy removes only what init registered.
    listening_ = true;
  }
  return *this;
}

void Transform::onPreStateSwitch() { _target = nullptr; }

void Transform::destroy() {
  if (listening_ && PxG::signals) PxG::signals->preStateSwitch.remove(this, &Transform::onPreStateSwitch);
  listening_ = false;
  Tooltip::remove(_tooltip);
  _tooltip = nullptr;
  Tool::destroy();
}

void Transform::stopAction() {
  _actionHappening = false;
  _actionMarker = -1;
  if (_tooltip) _tooltip->setVisible(false);
}

// The search ends at the first object that has a scroll factor and is on screen. If that object is
// no sprite, the cast leaves the target null and later sprites are not tried; null members and
// objects off screen are passed over. An empty selection returns early and leaves the window's
// outline setting as it was.
void Transform::activate() {
  _target = nullptr;
  auto& selected = _brain->selectedItems;
  if (!selected || selected->length == 0) return;
  for (int32_t i = 0; i < selected->length; ++i) {
    auto member = selected->at(i);
    auto* object = dynamic_cast<PxObject*>(member.get());
    if (!object || !object->scrollFactor || !object->isOnScreen()) continue;
    _target = std::dynamic_pointer_cast<PxSprite>(member);
    break;
  }
  _brain->shouldDrawItemsSelection = false;
}

void Transform::deactivate() { _brain->shouldDrawItemsSelection = true; }

void Transform::draw() {
  kit::Graphics* gfx = _brain->getDebugGraphics();
  if (!gfx || !_target || !isActive()) return;
  drawTargetAreaOutline(*gfx);
  drawMarkers(*gfx);
  _brain->drawDebugGraphicsToCamera();
}

void Transform::drawTargetAreaOutline(kit::Graphics& gfx) {
  // The mask drops the top byte, 0xFFFF00FF to 0xFF00FF; opacity goes in separately as 1.
  gfx.lineStyle(kMarkerLineThickness, kMarkerColor & 0xFFFFFF, 1);
  gfx.moveTo(_markers[0]->x(), _markers[0]->y());
  for (const auto& m : _markers) gfx.lineTo(m->x(), m->y());
  // Closes the shape: markers 0, 1, 2, 3 and back to 0.
  gfx.lineTo(_markers[0]->x(), _markers[0]->y());
}

void Transform::drawMarkers(kit::Graphics& gfx) {
  gfx.lineStyle(kMarkerLineThickness, kMarkerColor & 0xFFFFFF, 1);
  gfx.beginFill(kMarkerColor & 0xFFFFFF, 1);
  for (size_t i = 0; i < _markers.size(); ++i) {
    const double x = _markers[i]->x(), y = _markers[i]->y();
    // Squares are centred on their marker: at x 50 with size 3 the square spans 48.5 to 51.5.
    if (i == 0)
      gfx.drawCircle(x, y, kCircleRadius);
    else
      gfx.drawRect(x - kSquareSize / 2, y - kSquareSize / 2, kSquareSize, kSquareSize);
  }
  gfx.endFill();
}

}  // namespace pxe
