/*
 * Registers Shape and creates its Graphics at construction, so graphics() has one to return.
 */
#include "platform/display/Shape.h"

#include "platform/gfx/Graphics.h"

namespace kit {

KIT_BIND(Shape, DisplayObject, "kit.display.Shape") {}

Shape::Shape() : graphics_(std::make_unique<Graphics>()) {}
Shape::~Shape() = default;

}  // namespace kit
