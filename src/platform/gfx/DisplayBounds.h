#pragma once

#include <optional>

#include "platform/geom/Geom.h"

namespace kit {

class DisplayObject;

// The area that an object's content and visible children cover (clipped by
// scroll rectangles), with `toSpace` mapping the object's own space (where
// its graphics and children live) to the space of the result. Nothing when
// nothing is drawn.
std::optional<Rectangle> contentBounds(DisplayObject& object, const Matrix& toSpace);

// The bounds of an object, itself transformed, in the space of
// `targetSpace` (the stage when null).
Rectangle getBounds(DisplayObject& object, DisplayObject* targetSpace = nullptr);

// The bounding box of a rectangle after a transform.
Rectangle transformedBounds(const Rectangle& r, const Matrix& m);

}  // namespace kit
