/*
 * Fills a bitmap cell by cell with two colours, and either wraps it in a new sprite or blends it
 * over the pixels of an existing one. Both sprite functions first replace a size of -1 by the
 * game's and turn down an area smaller than one cell, then share createGrid for the drawing.
 */
#include "pxe/addons/display/PxGridOverlay.h"

#include <string>

#include "platform/core/Log.h"
#include "platform/gfx/BitmapData.h"
#include "pxe/PxG.h"
#include "pxe/PxSprite.h"

namespace pxe {

namespace {

void resolveSize(int& width, int& height) {
  // Only -1 stands for the game's size. A 0 stays 0, which for cells with area counts as too
  // small.
  if (width == -1) width = PxG::width;
  if (height == -1) height = PxG::height;
}

}  // namespace

std::shared_ptr<kit::BitmapData> PxGridOverlay::createGrid(int cellWidth, int cellHeight, int width, int height,
                                                           bool alternate, uint32_t color1, uint32_t color2) {
  // Besides having nothing to draw, a step of 0 would keep the loops below from ever ending.
  if (cellWidth <= 0 || cellHeight <= 0) {
    kit::logWarning("Grid cells of " + std::to_string(cellWidth) + " x " + std::to_string(cellHeight) +
                    " pixels cannot be laid out");
    return nullptr;
  }
  auto grid = std::make_shared<kit::BitmapData>(width, height, true);
  auto other = [&](uint32_t c) { return c == color1 ? color2 : color1; };
  uint32_t lastColor = color1, rowColor = color1;
  for (int y = 0; y <= height; y += cellHeight) {
    if (y > 0) {
      // After an even number of cells lastColor is back at the row's first colour, after an odd
      // number it is the other one. With cells 10 wide, a width of 35 gives four cells, so a
      // checkerboard needs the extra flip; a width of 40 gives five, so it does not, but plain
      // columns must switch back.
      if (alternate && lastColor == rowColor)
        lastColor = other(lastColor);
      else if (!alternate && lastColor != rowColor)
        lastColor = lastColor == color2 ? color1 : color2;
    }
    for (int x = 0; x <= width; x += cellWidth) {
      if (x == 0) rowColor = lastColor;
      grid->fillRect({double(x), double(y), double(cellWidth), double(cellHeight)}, lastColor);
      lastColor = other(lastColor);
    }
  }
  return grid;
}

std::shared_ptr<PxSprite> PxGridOverlay::create(int cellWidth, int cellHeight, int width, int height, bool alternate,
                                                uint32_t color1, uint32_t color2) {
  resolveSize(width, height);
  if (width < cellWidth || height < cellHeight) return nullptr;
  auto grid = createGrid(cellWidth, cellHeight, width, height, alternate, color1, color2);
  if (!grid) return nullptr;
  auto sprite = std::make_shared<PxSprite>();
  sprite->set_pixels(grid);
  sprite->dirty = true;
  return sprite;
}

std::shared_ptr<PxSprite> PxGridOverlay::overlay(const std::shared_ptr<PxSprite>& sprite, int cellWidth,
                                                 int cellHeight, int width, int height, bool alternate,
                                                 uint32_t color1, uint32_t color2) {
  resolveSize(width, height);
  if (!sprite || width < cellWidth || height < cellHeight) return nullptr;
  auto grid = createGrid(cellWidth, cellHeight, width, height, alternate, color1, color2);
  if (!grid) return nullptr;
  // A sprite without pixels is returned unchanged.
  if (auto pixels = sprite->pixels())
    pixels->copyPixels(*grid, {0, 0, double(width), double(height)}, {0, 0}, true);
  return sprite;
}

}  // namespace pxe
