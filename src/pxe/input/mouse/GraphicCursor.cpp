#include "pxe/input/mouse/GraphicCursor.h"

#include <iterator>

namespace pxe {

namespace {

constexpr int kWidth = 24;
constexpr int kHeight = 32;
constexpr uint32_t kOutline = 0xFF1A1A1A;
constexpr uint32_t kInside = 0xFFEDEDED;

// The arrow's outline, clockwise from the tip.
constexpr kit::Point kArrow[] = {{0, 0}, {17, 17}, {10.5, 17.5}, {15, 28}, {11, 30}, {6.5, 19.5}, {0, 25}};

bool insideArrow(double px, double py) {
  bool inside = false;
  for (size_t i = 0, j = std::size(kArrow) - 1; i < std::size(kArrow); j = i++) {
    const kit::Point& a = kArrow[i];
    const kit::Point& b = kArrow[j];
    if ((a.y > py) != (b.y > py) && px < (b.x - a.x) * (py - a.y) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside;
}

}  // namespace

// The picture is drawn here rather than decoded from an embedded file: the
// engine ships no binary resources.
GraphicCursor::GraphicCursor(int, int, bool transparent, uint32_t)
    : kit::BitmapData(kWidth, kHeight, transparent, 0x00000000) {
  auto inside = [](int x, int y) { return insideArrow(x + 0.5, y + 0.5); };
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      if (!inside(x, y)) continue;
      bool edge = !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
      setPixel32(x, y, edge ? kOutline : kInside);
    }
  // The tip pixel itself, which the pixel-centre test leaves out.
  setPixel32(0, 0, kOutline);
}

}  // namespace pxe
