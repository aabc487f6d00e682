#include "pxe/PxCamera.h"

#include <cmath>

#include "pxe/PxG.h"

namespace pxe {

PxCameraListPtr PxCamera::_defaultCameras = std::make_shared<PxCameraList>();
double PxCamera::defaultZoom = 1.0;

KIT_BIND(PxCamera, PxBasic, "pxe.PxCamera") {
  b.field("x", &PxCamera::x);
  b.field("y", &PxCamera::y);
  b.field("zoom", &PxCamera::zoom);
  b.field("bgColor", &PxCamera::bgColor);
  b.field("pixelPerfectRender", &PxCamera::pixelPerfectRender);
}

PxCamera::PxCamera(double x_, double y_, int width_, int height_, double zoom_) {
  x = x_;
  y = y_;
  zoom = zoom_ == 0 ? defaultZoom : zoom_;
  width = width_ <= 0 ? static_cast<int>(std::ceil(PxG::width / zoom)) : width_;
  height = height_ <= 0 ? static_cast<int>(std::ceil(PxG::height / zoom)) : height_;
  scroll = PxPoint::get(0, 0);
  flashSprite = std::make_shared<kit::Sprite>();
  pixelPerfectRender = PxG::renderBlit;
  updateViewOffsets();
}

PxCamera::~PxCamera() = default;

void PxCamera::update(double elapsed) {}

void PxCamera::destroy() {
  PxBasic::destroy();
  if (flashSprite && flashSprite->parent()) flashSprite->parent()->removeChild(flashSprite.get());
}

void PxCamera::onResize() { updateViewOffsets(); }

void PxCamera::updateViewOffsets() {
  viewOffsetX = 0.5 * width * (zoom - 1) / zoom;
  viewOffsetY = 0.5 * height * (zoom - 1) / zoom;
  viewOffsetWidth = width - viewOffsetX;
  viewOffsetHeight = height - viewOffsetY;
}

}  // namespace pxe
