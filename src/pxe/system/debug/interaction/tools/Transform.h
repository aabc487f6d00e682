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
class Transform : public Tool {
  KIT_CLASS(Transform)
  Transform() = default;

  Tool& init(Interaction& brain) override;
  void activate() override;
  void deactivate() override;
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
  bool listening_ = false;
};

}  // namespace pxe
