#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "platform/core/Value.h"

namespace kit {
class BitmapData;
}

namespace pxe {

class PxGraphic;

// A kind of picture that makes its own pixels, such as a picture built into
// the program. Its dotted name is the cache key of the graphic made from it,
// so there is one such graphic per class.
struct PxBitmapClass {
  std::string name;
  std::function<std::shared_ptr<kit::BitmapData>()> make;
};

// Whatever the graphic cache accepts as a picture: a graphic record, a
// platform bitmap, a bitmap class or an asset id. It converts implicitly
// from each, so that `PxG::bitmap->add("images/logo.png")` and
// `add(someGraphic)` both read naturally. At most one member is set.
struct PxGraphicAsset {
  std::shared_ptr<PxGraphic> graphic;
  std::shared_ptr<kit::BitmapData> bitmap;
  std::shared_ptr<const PxBitmapClass> bitmapClass;
  std::string assetId;

  PxGraphicAsset() = default;
  PxGraphicAsset(std::nullptr_t) {}
  PxGraphicAsset(std::string id) : assetId(std::move(id)) {}
  PxGraphicAsset(const char* id) : assetId(id ? id : "") {}
  PxGraphicAsset(std::shared_ptr<PxGraphic> g) : graphic(std::move(g)) {}
  PxGraphicAsset(std::shared_ptr<kit::BitmapData> b) : bitmap(std::move(b)) {}
  PxGraphicAsset(std::shared_ptr<const PxBitmapClass> c) : bitmapClass(std::move(c)) {}
  PxGraphicAsset(std::shared_ptr<PxBitmapClass> c) : bitmapClass(std::move(c)) {}
  // A value reached by name: a graphic or bitmap object, or anything else
  // in its text form as an asset id.
  PxGraphicAsset(const kit::Value& value);

  bool empty() const { return !graphic && !bitmap && !bitmapClass && assetId.empty(); }
};

}  // namespace pxe
