#pragma once

#include <cstdint>
#include <memory>

namespace kit {
class BitmapData;
}

namespace pxe {

class PxSprite;

// Grids of rectangular cells in two alternating colours: as a bitmap, as a
// new sprite, or drawn over a sprite's pixels. Nothing is cached; callers
// build a grid once and keep it.
//
// Every row holds floor(width / cellWidth) + 1 cells and there are
// floor(height / cellHeight) + 1 rows (the last ones clipped). With
// `alternate` each row starts with the colour the row above did not start
// with (a checkerboard); without it every row starts alike (columns).
class PxGridOverlay {
 public:
  PxGridOverlay() = delete;

  static constexpr uint32_t kColor1 = 0xFFE7E6E6;
  static constexpr uint32_t kColor2 = 0xFFD9D5D5;
  static constexpr uint32_t kOverlayColor1 = 0x88E7E6E6;
  static constexpr uint32_t kOverlayColor2 = 0x88D9D5D5;

  // A sprite at (0, 0) showing the grid; a size of -1 is the game's. Null
  // when the area is smaller than one cell.
  static std::shared_ptr<PxSprite> create(int cellWidth, int cellHeight, int width = -1, int height = -1,
                                          bool alternate = true, uint32_t color1 = kColor1,
                                          uint32_t color2 = kColor2);
  // A width x height bitmap of the grid; null (and one logged line) for
  // cells without area.
  static std::shared_ptr<kit::BitmapData> createGrid(int cellWidth, int cellHeight, int width, int height,
                                                     bool alternate, uint32_t color1, uint32_t color2);
  // Blends the grid over the sprite's pixels from their top-left corner and
  // returns the sprite; null, leaving the sprite alone, when the area is
  // smaller than one cell. The sprite is not marked dirty.
  static std::shared_ptr<PxSprite> overlay(const std::shared_ptr<PxSprite>& sprite, int cellWidth, int cellHeight,
                                           int width = -1, int height = -1, bool alternate = true,
                                           uint32_t color1 = kOverlayColor1, uint32_t color2 = kOverlayColor2);
};

}  // namespace pxe
