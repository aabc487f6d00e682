/*
 * Registers the text type and hands its arguments to the engine text, adding no behaviour.
 */
#include "uikit/PxUIText.h"

namespace uikit {

KIT_BIND(PxUIText, pxe::PxText, "uikit.PxUIText") {}

PxUIText::PxUIText(double x, double y, double fieldWidth, std::optional<std::string> text, int size)
    : pxe::PxText(x, y, fieldWidth, std::move(text), size) {}

PxUIText::~PxUIText() = default;

}  // namespace uikit
