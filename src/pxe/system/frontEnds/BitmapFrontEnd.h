#pragma once

namespace pxe {

// The graphic cache. Until graphics land it holds nothing.
class BitmapFrontEnd {
 public:
  void reset() {}
  void clearCache() {}
  void onAssetsReload() {}
  void onContext() {}
};

}  // namespace pxe
