#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "pxe/graphics/PxGraphicAsset.h"

namespace kit {
class BitmapData;
}

namespace pxe {

class PxGraphic;

// The graphic cache, reached as PxG::bitmap: graphic records by key, so that
// a picture used by many sprites is decoded and uploaded once. It forms keys,
// drops records by key or when nobody uses them, empties itself between
// states and refreshes records when assets reload or the context is rebuilt.
//
// Keys are strings; an empty key means "none". Every operation takes one
// lock, which loader threads take as well when they create graphics; the
// creators of PxGraphic hold it (mutex()) across look-up and insertion.
class BitmapFrontEnd {
 public:
  BitmapFrontEnd();
  ~BitmapFrontEnd();
  BitmapFrontEnd(const BitmapFrontEnd&) = delete;
  BitmapFrontEnd& operator=(const BitmapFrontEnd&) = delete;

  // The graphic of a picture: a record goes to PxGraphic::fromGraphic, a
  // bitmap to fromBitmapData, a bitmap class to fromClass and an asset id to
  // fromAssetKey, all cached. Null when no graphic can be made.
  std::shared_ptr<PxGraphic> add(const PxGraphicAsset& graphic, bool unique = false, const std::string& key = {});
  // add() for several asset ids at once: the pictures not cached yet decode
  // side by side on several threads (a screen that needs many large
  // pictures waits for the slowest, not for the sum). The graphics come back
  // in the order of the ids, null where none can be made. `underLock` runs
  // on each record as PxGraphic::fromAssetKey runs it.
  std::vector<std::shared_ptr<PxGraphic>> addAll(const std::vector<std::string>& assetIds,
                                                 const std::function<void(PxGraphic&)>& underLock = {});
  // A bitmap of the size filled with the colour (PxGraphic::fromRectangle).
  std::shared_ptr<PxGraphic> create(int width, int height, uint32_t color, bool unique = false,
                                    const std::string& key = {});

  std::shared_ptr<PxGraphic> get(const std::string& key) const;
  bool checkCache(const std::string& key) const;
  // Stores the record under its own key, replacing any other; a record
  // without a key is not stored.
  void addGraphic(const std::shared_ptr<PxGraphic>& graphic);

  // The user key when given, else the system key; made unique (see
  // getUniqueKey) when `unique` is set or there is no key at all.
  std::string generateKey(const std::string& systemKey, const std::string& userKey, bool unique = false);
  // The base key when nothing is cached under it; otherwise the base followed
  // by the next free number. The counter is shared by every base and never
  // goes back, so the suffixes of a run only grow.
  std::string getUniqueKey(const std::string& baseKey = "pixels");
  // The key of a cached record over this very bitmap object; empty when none.
  std::string findKeyForBitmap(const std::shared_ptr<kit::BitmapData>& bitmap) const;

  // Takes the record out of the cache (when it has a key) and destroys it.
  void remove(const std::shared_ptr<PxGraphic>& graphic);
  // Takes whatever is cached under the key out and destroys it.
  void removeByKey(const std::string& key);
  // Drops the key from the cache without destroying anything.
  void removeKey(const std::string& key);
  // remove, when the use count is exactly 0 and the record is not persistent.
  void removeIfNoUse(const std::shared_ptr<PxGraphic>& graphic);
  // Removes every record that is neither persistent nor in use (use count
  // below 1); each state switch runs it.
  void clearCache();
  // Removes and destroys every record, persistent ones too.
  void reset();

  // Reloads the pixels of every cached record that came from an asset or a
  // bitmap class; the asset library's "change" event calls it.
  void onAssetsReload();
  // Restores the pixels of every cached record whose pixels were dumped; the
  // stage resize calls it in tile mode.
  void onContext();

  // The cached keys, in no particular order.
  std::vector<std::string> keys() const;
  size_t size() const;
  int32_t lastUniqueKeyIndex() const;

  std::recursive_mutex& mutex() const { return mutex_; }

 private:
  // The cache's entries at this moment, so that passes may change the map.
  std::vector<std::pair<std::string, std::shared_ptr<PxGraphic>>> entries() const;

  mutable std::recursive_mutex mutex_;
  std::unordered_map<std::string, std::shared_ptr<PxGraphic>> _cache;
  int32_t _lastUniqueKeyIndex = 0;
};

}  // namespace pxe
