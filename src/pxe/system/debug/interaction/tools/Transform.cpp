#include "pxe/system/debug/interaction/tools/Transform.h"

#include <cmath>

#include "platform/gfx/Graphics.h"
#include "platform/text/TextField.h"
#include "pxe/PxG.h"
#include "pxe/PxCamera.h"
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
constexpr double kLineThickness = 0.9;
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
  stopAction();
  if (PxG::signals) {
    PxG::signals->preStateSwitch.add(this, &Transform::onPreStateSwitch);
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

namespace {
constexpr double kReach = 4;
const char* const kMarkerCursors[] = {"transformRotate", "transformScaleX", "transformScaleXY", "transformScaleY"};
constexpr double kDegrees = 180 / 3.14159265358979323846;
}  // namespace

void Transform::placeMarkers() {
  const double left = _target->x() - PxG::camera->scroll->x(), top = _target->y() - PxG::camera->scroll->y();
  const double right = left + _target->width(), bottom = top + _target->height();
  _markers[0]->set(left, top);
  _markers[1]->set(right, top);
  _markers[2]->set(right, bottom);
  _markers[3]->set(left, bottom);
}

int Transform::markerAt(double x, double y) const {
  for (size_t i = 0; i < _markers.size(); ++i)
    if (std::abs(_markers[i]->x() - x) <= kReach && std::abs(_markers[i]->y() - y) <= kReach)
      return static_cast<int>(i);
  return -1;
}

void Transform::update() {
  if (!_target) return;
  const bool pressed = _brain->pointerPressed;
  const double x = _brain->pxePointer->x() - PxG::camera->scroll->x();
  const double y = _brain->pxePointer->y() - PxG::camera->scroll->y();
  placeMarkers();
  if (pressed && !wasPressed_) {
    _actionMarker = markerAt(x, y);
    _actionHappening = _actionMarker >= 0;
    startX_ = x;
    startY_ = y;
    startScaleX_ = _target->scale->x();
    startScaleY_ = _target->scale->y();
    startWidth_ = _target->width();
    startHeight_ = _target->height();
    startAngle_ = _target->angle();
  }
  if (_actionHappening && pressed) act(x, y);
  if (!pressed && _actionHappening) stopAction();
  wasPressed_ = pressed;

  // The cursor tells what a press here would do.
  const int over = _actionHappening ? _actionMarker : markerAt(x, y);
  const std::string wanted = over >= 0 ? kMarkerCursors[over] : "";
  if (cursorInUse != wanted) {
    cursorInUse = wanted;
    _brain->updateCustomCursors();
  }
}

void Transform::act(double x, double y) {
  const double left = _markers[0]->x(), top = _markers[0]->y();
  if (_actionMarker == 0) {
    const double cx = left + startWidth_ / 2, cy = top + startHeight_ / 2;
    const double turn = std::atan2(y - cy, x - cx) - std::atan2(startY_ - cy, startX_ - cx);
    _target->set_angle(startAngle_ + turn * kDegrees);
    return;
  }
  // A sprite without size has nothing to scale by.
  const bool scaleX = (_actionMarker == 1 || _actionMarker == 2) && startWidth_ > 0;
  const bool scaleY = (_actionMarker == 2 || _actionMarker == 3) && startHeight_ > 0;
  if (scaleX) _target->scale->set_x(startScaleX_ * (x - left) / startWidth_);
  if (scaleY) _target->scale->set_y(startScaleY_ * (y - top) / startHeight_);
  const double keepX = _target->x(), keepY = _target->y();
  _target->updateHitbox();
  // Scaling keeps the upper left corner where it is.
  _target->set_x(keepX);
  _target->set_y(keepY);
  placeMarkers();
}

void Transform::draw() {
  kit::Graphics* gfx = _brain->getDebugGraphics();
  if (!gfx || !_target || !isActive()) return;
  drawTargetAreaOutline(*gfx);
  drawMarkers(*gfx);
  _brain->drawDebugGraphicsToCamera();
}

void Transform::drawTargetAreaOutline(kit::Graphics& gfx) {
  gfx.lineStyle(kLineThickness, kMarkerColor & 0xFFFFFF, 1);
  gfx.moveTo(_markers[0]->x(), _markers[0]->y());
  for (const auto& m : _markers) gfx.lineTo(m->x(), m->y());
  gfx.lineTo(_markers[0]->x(), _markers[0]->y());
}

void Transform::drawMarkers(kit::Graphics& gfx) {
  gfx.lineStyle(kLineThickness, kMarkerColor & 0xFFFFFF, 1);
  gfx.beginFill(kMarkerColor & 0xFFFFFF, 1);
  for (size_t i = 0; i < _markers.size(); ++i) {
    const double x = _markers[i]->x(), y = _markers[i]->y();
    if (i == 0)
      gfx.drawCircle(x, y, kCircleRadius);
    else
      gfx.drawRect(x - kSquareSize / 2, y - kSquareSize / 2, kSquareSize, kSquareSize);
  }
  gfx.endFill();
}

}  // namespace pxe
