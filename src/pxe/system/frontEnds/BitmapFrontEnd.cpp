/*
 * Maps string keys to shared graphic records and destroys records as they are removed. Creation is
 * handed to PxGraphic's factory functions, while look-up, key making and removal work on the map
 * under one recursive mutex, which lets locked methods call each other. Passes over the records
 * walk a snapshot from entries, so the map can change meanwhile.
 */
#include "pxe/system/frontEnds/BitmapFrontEnd.h"

#include <algorithm>

#include "platform/core/Parallel.h"
#include "pxe/graphics/PxGraphic.h"

namespace pxe {

using Lock = std::lock_guard<std::recursive_mutex>;

BitmapFrontEnd::BitmapFrontEnd() { reset(); }

BitmapFrontEnd::~BitmapFrontEnd() = default;

// The first source that is set wins, in the order record, bitmap, class, asset id; an empty asset
// id gives null.
std::shared_ptr<PxGraphic> BitmapFrontEnd::add(const PxGraphicAsset& graphic, bool unique, const std::string& key) {
  if (graphic.graphic) return PxGraphic::fromGraphic(graphic.graphic, unique, key);
  if (graphic.bitmap) return PxGraphic::fromBitmapData(graphic.bitmap, unique, key);
  if (graphic.bitmapClass) return PxGraphic::fromClass(graphic.bitmapClass, unique, key);
  if (graphic.assetId.empty()) return nullptr;
  return PxGraphic::fromAssetKey(graphic.assetId, unique, key);
}

std::vector<std::shared_ptr<PxGraphic>> BitmapFrontEnd::addAll(const std::vector<std::string>& assetIds,
                                                               const std::function<void(PxGraphic&)>& underLock) {
  // One decode per picture: a repeated id waits for the first one's record.
  std::vector<std::string> distinct;
  for (const auto& id : assetIds)
    if (!id.empty() && std::find(distinct.begin(), distinct.end(), id) == distinct.end()) distinct.push_back(id);
  std::vector<std::shared_ptr<PxGraphic>> made(distinct.size());
  // Each task writes only its own slot of a vector sized beforehand, so the tasks need no lock for
  // their results.
  kit::parallelFor(distinct.size(), [&](size_t i) { made[i] = PxGraphic::fromAssetKey(distinct[i], false, {}, true, underLock); });
  std::vector<std::shared_ptr<PxGraphic>> graphics;
  graphics.reserve(assetIds.size());
  for (const auto& id : assetIds) {
    auto it = std::find(distinct.begin(), distinct.end(), id);
    // Spreads the results over the original list: ids a, b, a decode as a, b and return three
    // entries, the first and third being the same record. An empty id is not in distinct, so it
    // yields null.
    graphics.push_back(it == distinct.end() ? nullptr : made[size_t(it - distinct.begin())]);
  }
  return graphics;
}

std::shared_ptr<PxGraphic> BitmapFrontEnd::create(int width, int height, uint32_t color, bool unique,
                                                  const std::string& key) {
  return PxGraphic::fromRectangle(width, height, color, unique, key);
}

std::shared_ptr<PxGraphic> BitmapFrontEnd::get(const std::string& key) const {
  Lock lock(mutex_);
  auto it = _cache.find(key);
  // A record destroyed without being removed still sits under its old key;
  // it counts as absent so that creators make a live one in its place.
  if (it == _cache.end() || !it->second || it->second->isDestroyed()) return nullptr;
  return it->second;
}

bool BitmapFrontEnd::checkCache(const std::string& key) const { return get(key) != nullptr; }

void BitmapFrontEnd::addGraphic(const std::shared_ptr<PxGraphic>& graphic) {
  if (!graphic || graphic->key.empty()) return;
  Lock lock(mutex_);
  // A record replaced here is not destroyed, only no longer cached; other holders can go on using
  // it.
  _cache[graphic->key] = graphic;
}

std::string BitmapFrontEnd::generateKey(const std::string& systemKey, const std::string& userKey, bool unique) {
  const std::string& key = userKey.empty() ? systemKey : userKey;
  if (unique || key.empty()) return getUniqueKey(key);
  return key;
}

// Finds a free key without reserving it, so a caller that will insert under it must hold mutex()
// across both steps. With "pixels" and "pixels5" taken and the counter at 4, it tries pixels5,
// returns pixels6 and leaves the counter at 6.
std::string BitmapFrontEnd::getUniqueKey(const std::string& baseKey) {
  std::string base = baseKey.empty() ? std::string("pixels") : baseKey;
  Lock lock(mutex_);
  if (!get(base)) return base;
  int32_t i = _lastUniqueKeyIndex;
  std::string candidate;
  do {
    ++i;
    candidate = base + std::to_string(i);
  } while (get(candidate));
  _lastUniqueKeyIndex = i;
  return candidate;
}

std::string BitmapFrontEnd::findKeyForBitmap(const std::shared_ptr<kit::BitmapData>& bitmap) const {
  if (!bitmap) return {};
  Lock lock(mutex_);
  for (const auto& [key, graphic] : _cache)
    if (graphic && !graphic->isDestroyed() && graphic->bitmap() == bitmap) return key;
  return {};
}

void BitmapFrontEnd::remove(const std::shared_ptr<PxGraphic>& graphic) {
  if (!graphic) return;
  {
    Lock lock(mutex_);
    // Only this record's own entry goes: a record that was replaced under
    // its key must not take its successor out of the cache.
    auto it = graphic->key.empty() ? _cache.end() : _cache.find(graphic->key);
    if (it != _cache.end() && it->second == graphic) removeKey(graphic->key);
  }
  graphic->destroy();
}

void BitmapFrontEnd::removeByKey(const std::string& key) {
  if (key.empty()) return;
  std::shared_ptr<PxGraphic> graphic;
  {
    Lock lock(mutex_);
    graphic = get(key);
    // Erased even when get returned null, which clears out a destroyed record left under the key.
    removeKey(key);
  }
  if (graphic) graphic->destroy();
}

void BitmapFrontEnd::removeKey(const std::string& key) {
  // The platform keeps no bitmap cache of its own, so the cache entry is the
  // only reference to drop here.
  Lock lock(mutex_);
  _cache.erase(key);
}

void BitmapFrontEnd::removeIfNoUse(const std::shared_ptr<PxGraphic>& graphic) {
  if (graphic && graphic->useCount() == 0 && !graphic->persist) remove(graphic);
}

void BitmapFrontEnd::clearCache() {
  Lock lock(mutex_);
  for (const auto& [key, graphic] : entries()) {
    if (graphic->persist || graphic->useCount() >= 1) continue;
    // The snapshot holds its own copy of the key and a reference to the record, so both remain
    // valid after the erase.
    removeKey(key);
    graphic->destroy();
  }
}

void BitmapFrontEnd::reset() {
  Lock lock(mutex_);
  for (const auto& [key, graphic] : entries()) {
    removeKey(key);
    graphic->destroy();
  }
  // Drops entries with a null record, which the snapshot leaves out.
  _cache.clear();
}

void BitmapFrontEnd::onAssetsReload() {
  // Reloading decodes files: done outside the lock so that loaders are not held up.
  for (const auto& entry : entries()) entry.second->onAssetsReload();
}

void BitmapFrontEnd::onContext() {
  // The snapshot's references keep the records alive during the pass, even if one is removed from
  // the cache meanwhile.
  for (const auto& entry : entries()) entry.second->onContext();
}

std::vector<std::string> BitmapFrontEnd::keys() const {
  Lock lock(mutex_);
  std::vector<std::string> out;
  out.reserve(_cache.size());
  for (const auto& entry : _cache) out.push_back(entry.first);
  return out;
}

size_t BitmapFrontEnd::size() const {
  Lock lock(mutex_);
  return _cache.size();
}

int32_t BitmapFrontEnd::lastUniqueKeyIndex() const {
  Lock lock(mutex_);
  return _lastUniqueKeyIndex;
}

std::vector<std::pair<std::string, std::shared_ptr<PxGraphic>>> BitmapFrontEnd::entries() const {
  Lock lock(mutex_);
  std::vector<std::pair<std::string, std::shared_ptr<PxGraphic>>> out;
  out.reserve(_cache.size());
  for (const auto& entry : _cache)
    if (entry.second) out.push_back(entry);
  return out;
}

}  // namespace pxe
