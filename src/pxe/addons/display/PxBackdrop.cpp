/*
 * Tiles one picture over an area larger than the game and slides that area so it seems endless.
 * Loading a graphic fixes the unscaled step between copies and calls regenGraphic, which either
 * paints every copy into one bitmap (blit mode) or records the offset of each copy (tile mode).
 * Drawing folds each camera's scroll into a single step, then places the bitmap or the recorded
 * copies from there. A change of scale or game size reruns regenGraphic through callbacks, which
 * do nothing until a tile frame is set.
 */
#include "pxe/addons/display/PxBackdrop.h"

#include <cmath>

#include "platform/gfx/BitmapData.h"
#include "pxe/PxCamera.h"
#include "pxe/PxG.h"
#include "pxe/graphics/PxGraphic.h"
#include "pxe/graphics/frames/PxImageFrame.h"
#include "pxe/graphics/tile/PxDrawQuadsItem.h"
#include "pxe/math/PxCallbackPoint.h"
#include "pxe/system/frontEnds/BitmapFrontEnd.h"
#include "pxe/system/frontEnds/SignalFrontEnd.h"

namespace pxe {

KIT_BIND(PxBackdrop, PxSprite, "pxe.addons.display.PxBackdrop") {
  b.field("useScaleHack", &PxBackdrop::useScaleHack);
  b.method("regenGraphic", &PxBackdrop::regenGraphic);
}

PxBackdrop::PxBackdrop(const PxGraphicAsset& graphic, double scrollX, double scrollY, bool repeatX, bool repeatY,
                       int spaceX, int spaceY)
    : PxSprite(0, 0), _repeatX(repeatX), _repeatY(repeatY), _spaceX(spaceX), _spaceY(spaceY) {
  // The plain scale point is replaced by one that reports changes, so setting the scale rebuilds
  // the tiling. This has to come before loadGraphic, because regenGraphic reads the scale.
  if (scale) scale->put();
  scale = std::make_shared<PxCallbackPoint>([this](PxPoint& p) { scaleCallback(p); });
  scale->set(1, 1);
  scrollFactor->set(scrollX, scrollY);
  if (!graphic.empty()) loadGraphic(graphic);
  // The listener is kept in a member because the same object is needed to take it off the signal
  // again.
  resizeListener_ = [this](int w, int h) { onGameResize(w, h); };
  if (PxG::signals) PxG::signals->gameResized.add(resizeListener_);
}

PxBackdrop::~PxBackdrop() {
  // The listener captures this, so it must leave the signal before the object goes. After
  // destroy() it is already null and nothing is left to remove.
  if (PxG::signals && resizeListener_) PxG::signals->gameResized.remove(resizeListener_);
}

PxSprite& PxBackdrop::loadGraphic(const PxGraphicAsset& graphic, bool, int, int, bool, const std::string&) {
  auto g = PxG::bitmap ? PxG::bitmap->add(graphic) : nullptr;
  if (!g) return *this;
  auto image = g->imageFrame();
  setTileFrame(image ? image->frame() : nullptr);
  if (!_tileFrame) return *this;
  // A picture 64 wide with a gap of 10 gives a step of 74.
  _scrollW = int(_tileFrame->sourceSize->x() + _spaceX);
  _scrollH = int(_tileFrame->sourceSize->y() + _spaceY);
  regenGraphic();
  return *this;
}

void PxBackdrop::setTileFrame(std::shared_ptr<PxFrame> newFrame) {
  // The new frame's graphic is counted before the old one is released. If both frames share a
  // graphic with one use, the count goes 1, 2, 1 and never touches 0.
  if (newFrame)
    if (auto g = newFrame->parent()) g->set_useCount(g->useCount() + 1);
  if (_tileFrame)
    if (auto g = _tileFrame->parent()) g->set_useCount(g->useCount() - 1);
  _tileFrame = std::move(newFrame);
}

void PxBackdrop::scaleCallback(PxPoint&) {
  if (_tileFrame) regenGraphic();
}

void PxBackdrop::onGameResize(int, int) {
  if (_tileFrame) regenGraphic();
}

void PxBackdrop::regenGraphic() {
  if (!_tileFrame) return;
  // A negative scale must still give a positive step, or the loops below would not advance.
  const double sx = std::fabs(scale->x()), sy = std::fabs(scale->y());
  const int w0 = int(_scrollW * sx), h0 = int(_scrollH * sy);
  // With a step of 100 and a game 640 wide the area is 740, which gives eight copies at 0 to 700.
  // Without repetition the area is exactly one step, so the loop makes a single copy.
  const int w = w0 + (_repeatX ? PxG::width : 0);
  const int h = h0 + (_repeatY ? PxG::height : 0);
  std::shared_ptr<kit::BitmapData> copy;
  kit::Matrix m;
  if (PxG::renderBlit) {
    // The bitmap is kept while its size still fits, so the copies of the previous pass have to be
    // cleared from it.
    if (!graphic() || graphic()->width != w || graphic()->height != h) makeGraphic(w, h, 0x00000000, true);
    pixels()->fillRect(pixels()->rect(), 0x00000000);
    m.scale(sx, sy);
    copy = _tileFrame->paint();
  } else {
    _tileInfo.clear();
    _numTiles = 0;
    frameWidth = w;
    set_width(w);
    frameHeight = h;
    set_height(h);
  }
  // A step shrunk to nothing (scale 0, or a picture without size) would
  // never leave the loop below: such a backdrop has no copies.
  if (w0 > 0 && h0 > 0) {
    for (_ppoint.y = 0; _ppoint.y < h; _ppoint.y += h0) {
      for (_ppoint.x = 0; _ppoint.x < w; _ppoint.x += w0) {
        if (PxG::renderBlit) {
          pixels()->draw(*copy, m);
          // In blit mode the matrix translation follows the tile cursor: one step right per copy,
          // then back to 0 and one step down at the end of a row.
          m.tx += w0;
        } else {
          _tileInfo.push_back(_ppoint.x);
          _tileInfo.push_back(_ppoint.y);
          ++_numTiles;
        }
      }
      m.tx = 0;
      m.ty += h0;
    }
  }
  _ppoint = {0, 0};
  if (PxG::renderBlit) {
    if (copy) copy->dispose();
    dirty = true;
    calcFrame();
  }
}

// fmod keeps the sign of p, so a positive remainder is moved back one step. With a step of 100,
// 130 gives 30 and then -70, while -130 gives -30 and stays. Starting at or left of the edge
// leaves no uncovered strip before the first copy.
double PxBackdrop::firstCopy(double p, double step, bool repeat) {
  if (!repeat || step <= 0) return p;
  double r = std::fmod(p, step);
  return r > 0 ? r - step : r;
}

void PxBackdrop::draw() {
  auto cams = get_cameras();
  if (!cams) return;
  for (const auto& camera : *cams) {
    if (!camera || !camera->visible() || !camera->exists()) continue;
    const double ssw = _scrollW * std::fabs(scale->x()), ssh = _scrollH * std::fabs(scale->y());
    // A scroll factor of 0.5 moves the backdrop by half the camera's scroll, and 0 pins it to the
    // screen.
    _ppoint.x = firstCopy((x() - offset->x()) - camera->scroll->x() * scrollFactor->x(), ssw, _repeatX);
    _ppoint.y = firstCopy((y() - offset->y()) - camera->scroll->y() * scrollFactor->y(), ssh, _repeatY);
    if (PxG::renderBlit) {
      if (!graphic()) return;
      if (dirty) calcFrame();
      // The copies and their scale are already painted into the bitmap, so one copy of the whole
      // of it is enough.
      kit::Rectangle whole{0, 0, double(graphic()->width), double(graphic()->height)};
      camera->copyPixels(_frame.get(), framePixels, &whole, _ppoint);
      continue;
    }
    if (!_tileFrame) return;
    const bool colored = alpha() != 1 || (color() & 0xFFFFFF) != 0xFFFFFF;
    const auto& ct = colorTransform;
    const bool hasColorOffsets =
        ct.redOffset != 0 || ct.greenOffset != 0 || ct.blueOffset != 0 || ct.alphaOffset != 0;
    auto& batch = camera->startQuadBatch(_tileFrame->parent(), colored, hasColorOffsets);
    _tileFrame->prepareMatrix(_matrix, PxFrameAngle::ANGLE_0, false, false);
    double scaleX = scale->x(), scaleY = scale->y();
    if (useScaleHack) {
      // For a picture 100 wide under a total camera scale of 2 this adds 0.005, which is half a
      // game pixel or one screen pixel.
      scaleX += 1 / (_tileFrame->sourceSize->x() * camera->totalScaleX);
      scaleY += 1 / (_tileFrame->sourceSize->y() * camera->totalScaleY);
    }
    _matrix.scale(scaleX, scaleY);
    // The translation left by the frame's own matrix is saved, since each copy overwrites tx and
    // ty with its own position.
    const double tx = _matrix.tx, ty = _matrix.ty;
    for (int j = 0; j < _numTiles; ++j) {
      _matrix.tx = tx + _ppoint.x + _tileInfo[2 * j];
      _matrix.ty = ty + _ppoint.y + _tileInfo[2 * j + 1];
      batch.addQuad(*_tileFrame, _matrix, &colorTransform);
    }
  }
}

void PxBackdrop::destroy() {
  _tileInfo.clear();
  _numTiles = 0;
  if (auto callbackScale = std::dynamic_pointer_cast<PxCallbackPoint>(scale)) callbackScale->destroy();
  // Gives back the use of the graphic counted in setTileFrame. With no tile frame left, a late
  // scale or resize callback has no effect.
  setTileFrame(nullptr);
  if (PxG::signals && resizeListener_) PxG::signals->gameResized.remove(resizeListener_);
  resizeListener_ = nullptr;
  PxSprite::destroy();
}

}  // namespace pxe
