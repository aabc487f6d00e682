/*
 * Finds the axis-aligned box that a display object and its visible descendants cover, in a chosen
 * space. getBounds builds the matrix from the object's space to the target's, and contentBounds
 * recurses with it, putting each child's local matrix in front. Rectangles are transformed before
 * they are united, so a rotated part adds the box around its corners.
 */
#include "platform/gfx/DisplayBounds.h"

#include <algorithm>

#include "platform/display/DisplayObject.h"
#include "platform/gfx/BitmapData.h"
#include "platform/gfx/Graphics.h"

namespace kit {

Rectangle transformedBounds(const Rectangle& r, const Matrix& m) {
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  bool first = true;
  for (auto [x, y] : {std::pair{r.x, r.y}, {r.right(), r.y}, {r.x, r.bottom()}, {r.right(), r.bottom()}}) {
    Point p = m.transformPoint(x, y);
    if (first) {
      minX = maxX = p.x, minY = maxY = p.y, first = false;
      continue;
    }
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
  }
  return {minX, minY, maxX - minX, maxY - minY};
}

namespace {

// An empty accumulator takes the rectangle as it is; starting from a zero rectangle would wrongly
// pull the origin into the result.
void unite(std::optional<Rectangle>& acc, const Rectangle& r) {
  if (!acc) {
    acc = r;
    return;
  }
  double l = std::min(acc->x, r.x), t = std::min(acc->y, r.y);
  double rt = std::max(acc->right(), r.right()), b = std::max(acc->bottom(), r.bottom());
  acc = Rectangle{l, t, rt - l, b - t};
}

}  // namespace

std::optional<Rectangle> contentBounds(DisplayObject& object, const Matrix& toSpace) {
  std::optional<Rectangle> out;
  if (Graphics* g = object.displayGraphics(); g && !g->empty()) {
    Rectangle r = g->bounds();
    if (r.width > 0 || r.height > 0) unite(out, transformedBounds(r, toSpace));
  }
  if (auto bmp = object.displayBitmap(); bmp && bmp->width() > 0 && bmp->height() > 0)
    unite(out, transformedBounds(bmp->rect(), toSpace));
  if (auto* c = dynamic_cast<DisplayObjectContainer*>(&object)) {
    for (auto& child : c->children()) {
      if (!child->visible) continue;
      Matrix m = child->localMatrix();
      m.concat(toSpace);
      if (auto r = contentBounds(*child, m)) unite(out, *r);
    }
  }
  // Clipping comes after the children are united, because the scroll rectangle limits them as well
  // as the object's own content.
  if (out && object.scrollRect) {
    Rectangle clipped = out->intersection(transformedBounds(*object.scrollRect, toSpace));
    if (clipped.isEmpty()) return std::nullopt;
    out = clipped;
  }
  return out;
}

Rectangle getBounds(DisplayObject& object, DisplayObject* targetSpace) {
  Matrix m = object.concatenatedMatrix();
  if (targetSpace) {
    Matrix inv = targetSpace->concatenatedMatrix();
    inv.invert();
    m.concat(inv);
  }
  auto r = contentBounds(object, m);
  if (!r) {
    // An object that draws nothing still has a place: its origin, with zero size.
    Point p = m.transformPoint(0, 0);
    return {p.x, p.y, 0, 0};
  }
  return *r;
}

}  // namespace kit
