#pragma once

#include <nlohmann/json.hpp>

#include "Canvas.h"

namespace assetgen::ShapePainter {

// Draws a picture described as data: a list of shapes painted in order, each
// later shape covering the earlier ones. Coordinates are in pixels, with pixel
// (x, y) covering the square from (x, y) to (x + 1, y + 1).
//
// Shapes (one geometry key each):
//   {"rect": [x, y, w, h]}
//   {"frame": [x, y, w, h], "width": 1}         outline inside the rectangle
//   {"line": [x0, y0, x1, y1, ...], "width": 1}  polyline with round ends
//   {"polygon": [x0, y0, x1, y1, ...]}           filled, even-odd rule
//   {"ring": [cx, cy, r], "width": 1, "gap": [fromDeg, toDeg]}
//       gap angles turn clockwise on screen from the right; the gap is left out
// Every shape may carry "colour" ("RRGGBB", white when absent), "alpha"
// (0-255, 255 when absent), "aa" (true: edges get their coverage from 16 x 16
// samples a pixel; false: a pixel takes the shape when its centre lies inside)
// and "mirror" ("x": also drawn mirrored left to right, "y": top to bottom,
// "xy": in all four quarters of the picture).
//
// Throws std::runtime_error for a shape it cannot read.
Canvas paint(const nlohmann::json& shapes, int width, int height);

}  // namespace assetgen::ShapePainter
