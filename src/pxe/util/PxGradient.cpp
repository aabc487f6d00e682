/*
 * Turns a list of colours into a linear gradient fill and renders it to a bitmap, either smooth or
 * in bands. The fill's matrix, ratios and opacities are computed first, then a rectangle is filled
 * with them and drawn into a new bitmap. For bands the rectangle is one row high per band and is
 * stretched afterwards. The overlay renders such a bitmap as a temporary and blends it into one
 * the caller already has.
 */
#include "pxe/util/PxGradient.h"

#include <algorithm>
#include <numbers>

#include "platform/display/Shape.h"
#include "platform/gfx/BitmapData.h"
#include "platform/gfx/Graphics.h"

namespace pxe {

namespace {
// A band height of 0 rows would divide by zero; one row is a smooth gradient.
uint32_t usableChunk(uint32_t chunkSize) { return std::max<uint32_t>(chunkSize, 1); }
}  // namespace

// The three lists of a fill are matched by position, so alpha and ratio follow the order of the
// colours.
PxGradient::Description PxGradient::createGradientMatrix(uint32_t width, uint32_t height,
                                                         const std::vector<uint32_t>& colors, uint32_t chunkSize,
                                                         int rotation) {
  Description d;
  // The box is measured in bands, not rows: a height of 100 with a chunk size of 5 gives a box 20
  // high. The rotation comes in degrees and is converted to radians.
  d.matrix.createGradientBox(width, double(height) / usableChunk(chunkSize), rotation * std::numbers::pi / 180, 0,
                             0);
  // The top byte is the opacity: 0x80 is 128, which gives about 0.502.
  for (uint32_t c : colors) d.alpha.push_back(double(c >> 24) / 255);
  if (colors.size() <= 2) {
    d.ratio = {0, 255};
    return d;
  }
  // Integer division rounds the step down, so the last ratio is pushed as 255 outside the loop.
  // Five colours give a step of 63 and the ratios 0, 63, 126, 189, 255.
  int step = 255 / static_cast<int>(colors.size() - 1);
  d.ratio.push_back(0);
  for (size_t i = 1; i + 1 < colors.size(); ++i) d.ratio.push_back(static_cast<int>(i) * step);
  d.ratio.push_back(255);
  return d;
}

std::shared_ptr<kit::BitmapData> PxGradient::createGradientBitmapData(uint32_t width, uint32_t height,
                                                                      const std::vector<uint32_t>& colors,
                                                                      uint32_t chunkSize, int rotation,
                                                                      bool interpolate) {
  // Raised before the matrix is built, so that box, rectangle and bitmap all work from the same
  // size.
  width = std::max<uint32_t>(width, 1);
  height = std::max<uint32_t>(height, 1);
  chunkSize = usableChunk(chunkSize);
  Description d = createGradientMatrix(width, height, colors, chunkSize, rotation);

  kit::Shape shape;
  shape.graphics().beginGradientFill(kit::GradientType::Linear, colors, d.alpha, d.ratio, d.matrix,
                                     kit::SpreadMethod::Pad,
                                     interpolate ? kit::InterpolationMethod::RGB : kit::InterpolationMethod::LinearRGB,
                                     0);
  shape.graphics().drawRect(0, 0, width, double(height) / chunkSize);

  auto result = std::make_shared<kit::BitmapData>(static_cast<int>(width), static_cast<int>(height), true, 0);
  if (chunkSize == 1) {
    result->draw(shape);
    return result;
  }
  // Banded: the gradient at one row per band, each row stretched over a
  // band; the rows below the last whole band take the last colour.
  int bands = static_cast<int>(height / chunkSize);
  kit::BitmapData band(static_cast<int>(width), bands, true, 0);
  band.draw(shape);
  kit::Matrix stretch;
  stretch.scale(1, chunkSize);
  result->draw(band, stretch, nullptr, kit::BlendMode::Normal, nullptr, false);
  // With a height of 10 and a chunk size of 3 there are 3 bands reaching row 9, and the fill
  // covers the one row left.
  double reached = double(bands) * chunkSize;
  result->fillRect(kit::Rectangle{0, reached, double(width), double(height) - reached},
                   colors.empty() ? 0 : colors.back());
  return result;
}

std::shared_ptr<kit::BitmapData> PxGradient::overlayGradientOnBitmapData(std::shared_ptr<kit::BitmapData> dest,
                                                                         uint32_t width, uint32_t height,
                                                                         const std::vector<uint32_t>& colors,
                                                                         int destX, int destY, uint32_t chunkSize,
                                                                         int rotation, bool interpolate) {
  if (!dest) return dest;
  // Limiting the size before rendering compresses the gradient instead of cropping it: a height of
  // 400 over a 100-row dest still runs through all its colours within 100 rows.
  width = std::min<uint32_t>(width, static_cast<uint32_t>(dest->width()));
  height = std::min<uint32_t>(height, static_cast<uint32_t>(dest->height()));
  auto source = createGradientBitmapData(width, height, colors, chunkSize, rotation, interpolate);
  dest->copyPixels(*source, source->rect(), kit::Point{double(destX), double(destY)}, true);
  source->dispose();
  return dest;
}

}  // namespace pxe
