#pragma once

#include <memory>
#include <vector>

#include "platform/geom/Geom.h"
#include "pxe/PxSprite.h"
#include "pxe/util/PxListener.h"

namespace pxe {

// An endless background: one picture repeated across the screen
// horizontally, vertically or both, with optional gaps, scrolling with the
// camera by the scroll factor. The tiled area is one step larger than the
// game area in each repeated direction, so any scroll still covers it.
class PxBackdrop : public PxSprite {
  KIT_CLASS(PxBackdrop)
  explicit PxBackdrop(const PxGraphicAsset& graphic = {}, double scrollX = 1, double scrollY = 1, bool repeatX = true,
                      bool repeatY = true, int spaceX = 0, int spaceY = 0);
  ~PxBackdrop() override;

  // The top-left of the first copy on screen while drawing; the tile cursor while rebuilding.
  kit::Point _ppoint;
  // Distance between copies, unscaled: the picture's size plus the gap.
  int _scrollW = 0;
  int _scrollH = 0;
  bool _repeatX = true;
  bool _repeatY = true;
  int _spaceX = 0;
  int _spaceY = 0;
  std::shared_ptr<PxFrame> _tileFrame;
  // Tile mode: x, y of every copy.
  std::vector<double> _tileInfo;
  int _numTiles = 0;
  // Tile mode: each copy is scaled up by one screen pixel so seams do not show.
  bool useScaleHack = true;

  // Every argument after the graphic is ignored.
  PxSprite& loadGraphic(const PxGraphicAsset& graphic, bool animated = false, int frameWidth = 0,
                        int frameHeight = 0, bool unique = false, const std::string& key = {}) override;
  // Rebuilds the tiled picture (blit mode) or the list of copies (tile mode).
  void regenGraphic();
  // Moves one use of the cache from the old frame's graphic to the new one's.
  void setTileFrame(std::shared_ptr<PxFrame> frame);
  void scaleCallback(PxPoint& scale);
  void onGameResize(int width, int height);

  void draw() override;
  void destroy() override;

 private:
  // The copy position of `p` along one axis: within (-step, 0] when repeated.
  static double firstCopy(double p, double step, bool repeat);

  PxListener<int, int> resizeListener_;
};

}  // namespace pxe
