#pragma once

#include <memory>

#include "platform/display/DisplayObject.h"
#include "pxe/PxBasic.h"
#include "pxe/math/PxPoint.h"

namespace pxe {

// A view of the world with its own scroll, zoom and background. Sprites draw
// once per camera of their camera list.
class PxCamera : public PxBasic {
  KIT_CLASS(PxCamera)
  PxCamera(double x = 0, double y = 0, int width = 0, int height = 0, double zoom = 0);
  ~PxCamera() override;

  // The camera list of every object that has none of its own.
  static PxCameraListPtr _defaultCameras;
  // The zoom of cameras made with zoom 0.
  static double defaultZoom;

  double x = 0, y = 0;
  int width = 0, height = 0;
  double zoom = 1;
  uint32_t bgColor = 0xFF000000;
  bool useBgAlphaBlending = false;
  bool pixelPerfectRender = false;
  std::shared_ptr<PxPoint> scroll;

  // The visible rectangle in the camera's own screen coordinates.
  double viewOffsetX = 0, viewOffsetY = 0, viewOffsetWidth = 0, viewOffsetHeight = 0;

  // The display object that holds the camera's picture in the game's display list.
  std::shared_ptr<kit::Sprite> flashSprite;

  void update(double elapsed) override;
  void destroy() override;

  virtual void onResize();
  void updateViewOffsets();

  // Per-frame drawing steps driven by the camera front end.
  virtual void checkResize() {}
  virtual void clearDrawStack() {}
  virtual void fill(uint32_t color, bool blendAlpha = true, double fxAlpha = 1.0) {}
  virtual void render() {}
  virtual void drawFX() {}
};

}  // namespace pxe
