/*
 * Describes the transitions' built-in pictures without loading them: each accessor makes its
 * descriptor on the first call, keeps it in a function-local static and returns a reference to
 * that same object from then on. A picture is loaded only when the descriptor's loader is called.
 */
#include "pxe/addons/transition/TransitionGraphics.h"

#include "pxe/system/PxEmbeddedGraphics.h"

namespace pxe {

namespace {

// The loader keeps the bare assetId pointer as long as the descriptor lives, so callers must pass
// string literals.
std::shared_ptr<const PxBitmapClass> engineClass(const char* name, const char* assetId) {
  return std::make_shared<const PxBitmapClass>(
      PxBitmapClass{name, [assetId] { return loadEngineBitmap(assetId); }});
}

}  // namespace

const std::shared_ptr<const PxBitmapClass>& TransitionGraphics::diagonalGradient() {
  static const auto c = engineClass("pxe.addons.transition.GraphicDiagonalGradient",
                                    "pxe/images/transitions/diagonalGradient.png");
  return c;
}

const std::shared_ptr<const PxBitmapClass>& TransitionGraphics::tileSquare() {
  static const auto c =
      engineClass("pxe.addons.transition.GraphicTransTileSquare", "pxe/images/transitions/tileSquare.png");
  return c;
}

const std::shared_ptr<const PxBitmapClass>& TransitionGraphics::tileCircle() {
  static const auto c =
      engineClass("pxe.addons.transition.GraphicTransTileCircle", "pxe/images/transitions/tileCircle.png");
  return c;
}

const std::shared_ptr<const PxBitmapClass>& TransitionGraphics::tileDiamond() {
  static const auto c =
      engineClass("pxe.addons.transition.GraphicTransTileDiamond", "pxe/images/transitions/tileDiamond.png");
  return c;
}

}  // namespace pxe
