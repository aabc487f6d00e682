#pragma once

#include <memory>
#include <vector>

#include "pxe/system/debug/interaction/tools/Tool.h"

namespace kit {
class Graphics;
}

namespace pxe {

class PxPoint;
class PxSprite;
class TooltipOverlay;

// The transform tool for one selected sprite. Activation picks the first
// selected object on screen as its target (a sprite, else none) and hides
// the window's selection outline; while active with a target it draws an
// outline through its four markers and the markers themselves. It keeps
// four extra cursors (rotating and scaling) and a tooltip of its own. A
// state switch drops the target.
//
// While active, the markers sit on the target's corners on screen: the
// circle at the upper left turns the sprite about its centre, the squares at
// the upper right, lower right and lower left scale it in x, in both and in
// y, so that the dragged corner follows the pointer. Over a marker the
// cursor shows what a drag does.
class Transform : public Tool {
  KIT_CLASS(Transform)
  Transform() = default;

  Tool& init(Interaction& brain) override;
  void activate() override;
  void deactivate() override;
  void update() override;
  void draw() override;
  // Stops listening for state switches and drops its tooltip.
  void destroy() override;

  void stopAction();
  void drawMarkers(kit::Graphics& gfx);
  void drawTargetAreaOutline(kit::Graphics& gfx);

  bool _actionHappening = false;
  int _actionMarker = -1;
  std::shared_ptr<TooltipOverlay> _tooltip;
  // Drawing coordinates; 0 is drawn as a circle, the others as squares.
  std::vector<std::shared_ptr<PxPoint>> _markers;
  std::shared_ptr<PxSprite> _target;

 private:
  void onPreStateSwitch();
  void placeMarkers();
  // The marker within reach of a screen position, or -1.
  int markerAt(double x, double y) const;
  void act(double x, double y);
  bool listening_ = false;
  bool wasPressed_ = false;
  double startX_ = 0, startY_ = 0, startScaleX_ = 1, startScaleY_ = 1, startWidth_ = 0, startHeight_ = 0,
         startAngle_ = 0;
};

}  // namespace pxe
