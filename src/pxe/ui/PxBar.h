#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/geom/Geom.h"
#include "pxe/PxSprite.h"
#include "pxe/ui/PxBarFillDirection.h"

namespace pxe {

class PxImageFrame;

// A sprite that shows a number between a minimum and a maximum as a partly
// filled bar: the empty image whole, and over it the part of the filled
// image that matches the value, moving in whole steps (numDivisions over the
// bar's length) in one of eight directions. A bar can follow a numeric
// variable of another object by name, calls back when a value lands on
// either end, and can kill itself when it empties.
//
// Tile mode: the sprite's frame is the empty image and a copy of the filled
// image's frame, clipped to the filled part, is drawn over it; the images
// live in the graphic cache under keys of their size and colours, so equal
// bars share them. Blit mode: the bar composes its own pixels from two
// bitmaps whenever the value changes.
class PxBar : public PxSprite {
  KIT_CLASS(PxBar)
  // Throws std::invalid_argument when max is not above min.
  explicit PxBar(double x = 0, double y = 0, PxBarFillDirection direction = PxBarFillDirection::LEFT_TO_RIGHT,
                 int width = 100, int height = 10, const std::shared_ptr<kit::Object>& parentRef = nullptr,
                 const std::string& variable = "", double min = 0, double max = 100, bool showBorder = false);
  ~PxBar() override;

  // When false, each update moves the bar to its parent's position plus
  // positionOffset (none counts as (0, 0)).
  bool fixedPosition = true;
  double pxPerPercent = 1;
  std::shared_ptr<PxPoint> positionOffset;
  bool killOnEmpty = false;
  double min = 0;
  double max = 100;
  double range = 100;
  // Value per percent.
  double pct = 1;
  std::function<void()> emptyCallback;
  std::function<void()> filledCallback;
  // The object whose variable the bar follows; only referenced.
  std::weak_ptr<kit::Object> parent;
  std::string parentVariable;
  int barWidth = 100;
  int barHeight = 10;
  bool _fillHorizontal = true;
  // Tile mode: the filled image's frame clipped to the filled part, and that part rounded.
  std::shared_ptr<PxFrame> _frontFrame;
  std::shared_ptr<PxRect> _filledPxRect;
  // Blit mode: the two images and where they land.
  std::shared_ptr<kit::BitmapData> _emptyBar;
  std::shared_ptr<kit::BitmapData> _filledBar;
  kit::Rectangle _emptyBarRect;
  kit::Point _zeroOffset;
  kit::Point _filledBarPoint;
  // The filled part in the filled image's coordinates.
  kit::Rectangle _filledBarRect;
  int _maxPercent = 100;

  // ---- value and range ---------------------------------------------------------------
  double value() const { return value_; }
  // Clamps into min..max, calls the end callbacks on every set that lands on
  // an end, redraws, and returns the value asked for.
  double set_value(double value);
  // The fill in whole percent.
  double percent() const;
  int numDivisions() const { return numDivisions_; }
  // 0 or less means 100.
  int set_numDivisions(int value);
  PxBarFillDirection fillDirection() const { return fillDirection_; }
  // Applies at the next redraw of the filled part.
  PxBarFillDirection set_fillDirection(PxBarFillDirection direction);
  void setRange(double min, double max);
  void updateValueFromParent();
  void updateBar();
  void updateEmptyBar();
  void updateFilledBar();

  // ---- images (each returns the bar) ---------------------------------------------------
  PxBar& createFilledBar(uint32_t empty, uint32_t fill, bool showBorder = false, uint32_t border = 0xFFFFFFFF);
  PxBar& createColoredEmptyBar(uint32_t empty, bool showBorder = false, uint32_t border = 0xFFFFFFFF);
  PxBar& createColoredFilledBar(uint32_t fill, bool showBorder = false, uint32_t border = 0xFFFFFFFF);
  PxBar& createGradientBar(const std::vector<uint32_t>& empty, const std::vector<uint32_t>& fill, int chunkSize = 1,
                           int rotation = 180, bool showBorder = false, uint32_t border = 0xFFFFFFFF);
  PxBar& createGradientEmptyBar(const std::vector<uint32_t>& empty, int chunkSize = 1, int rotation = 180,
                                bool showBorder = false, uint32_t border = 0xFFFFFFFF);
  PxBar& createGradientFilledBar(const std::vector<uint32_t>& fill, int chunkSize = 1, int rotation = 180,
                                 bool showBorder = false, uint32_t border = 0xFFFFFFFF);
  PxBar& createImageBar(const PxGraphicAsset& empty = {}, const PxGraphicAsset& fill = {},
                        uint32_t emptyBackground = 0xFF000000, uint32_t fillBackground = 0xFF00FF00);
  PxBar& createImageEmptyBar(const PxGraphicAsset& empty = {}, uint32_t emptyBackground = 0xFF000000);
  PxBar& createImageFilledBar(const PxGraphicAsset& fill = {}, uint32_t fillBackground = 0xFF00FF00);
  // Tile mode: the filled image; null in blit mode.
  std::shared_ptr<PxImageFrame> frontFrames() const;
  std::shared_ptr<PxImageFrame> set_frontFrames(std::shared_ptr<PxImageFrame> frames);

  // ---- the sprite --------------------------------------------------------------------
  void update(double elapsed) override;
  void draw() override;
  void destroy() override;
  // Ignored in tile mode.
  std::shared_ptr<kit::BitmapData> set_pixels(std::shared_ptr<kit::BitmapData> bitmap) override;
  std::string toString() const override;

 private:
  // Installs a picture made for the bar: as the sprite's frames (empty) or
  // the filled frames (tile mode, cached under `key`), or as one of the two
  // bitmaps (blit mode).
  void useImage(bool filled, const std::string& key, const std::function<std::shared_ptr<kit::BitmapData>()>& make);
  // Blit mode: a fresh transparent picture of the bar's size when the
  // sprite has none of that size.
  void ensureOwnPixels();

  double value_ = 0;
  int numDivisions_ = 100;
  PxBarFillDirection fillDirection_ = PxBarFillDirection::LEFT_TO_RIGHT;
  std::shared_ptr<PxImageFrame> frontFrames_;
};

}  // namespace pxe
