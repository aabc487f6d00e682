/*
 * Ties bitmaps to cache records and decides how long their pixels live. The creators turn a source
 * into a key through the front end in PxG::bitmap, hand back the record found there or make one,
 * and note where the pixels came from so that undump can fetch them again. Records over one bitmap
 * share a process-wide count, raised in set_bitmap and lowered in destroy or the destructor. A use
 * count that falls to zero leads through removeFromCache to the cache, or straight to destroy when
 * there is no cache.
 */
#include "pxe/graphics/PxGraphic.h"

#include <filesystem>
#include <mutex>
#include <unordered_map>

#include "platform/assets/Assets.h"
#include "platform/core/Log.h"
#include "platform/gfx/BitmapData.h"
#include "platform/gfx/Shader.h"
#include "pxe/PxG.h"
#include "pxe/graphics/frames/PxFramesCollection.h"
#include "pxe/graphics/frames/PxImageFrame.h"
#include "pxe/math/PxRect.h"
#include "pxe/system/frontEnds/BitmapFrontEnd.h"
#include "pxe/util/PxDestroyUtil.h"

namespace pxe {

KIT_BIND(PxGraphic, kit::Object, "pxe.graphics.PxGraphic") {
  b.field("key", &PxGraphic::key);
  b.property("bitmap", &PxGraphic::bitmap, &PxGraphic::set_bitmap);
  b.field("width", &PxGraphic::width);
  b.field("height", &PxGraphic::height);
  b.field("assetsKey", &PxGraphic::assetsKey);
  b.custom(
      "persist", [](const PxGraphic& g) { return kit::Value(g.persist.load()); },
      [](PxGraphic& g, const kit::Value& v) { g.persist = v.asBool(); });
  b.field("isDumped", &PxGraphic::isDumped);
  b.field("unique", &PxGraphic::unique);
  b.property("useCount", &PxGraphic::useCount, &PxGraphic::set_useCount);
  b.property("destroyOnNoUse", &PxGraphic::destroyOnNoUse, &PxGraphic::set_destroyOnNoUse);
  // Bound without a setter. The const_cast is needed because reading the property may build the
  // frame on first use.
  b.custom("imageFrame", [](const PxGraphic& g) { return kit::Value(const_cast<PxGraphic&>(g).imageFrame()); });
  b.method("destroy", &PxGraphic::destroy);
  b.method("dump", &PxGraphic::dump);
  b.method("undump", &PxGraphic::undump);
  b.method("onAssetsReload", &PxGraphic::onAssetsReload);
  b.method("onContext", &PxGraphic::onContext);
}

PxGraphicAsset::PxGraphicAsset(const kit::Value& value) {
  // The object types are tried before the text form, since asString would otherwise turn a graphic
  // or bitmap into an asset id. A null value leaves the asset empty.
  if (auto g = value.as<PxGraphic>())
    graphic = std::move(g);
  else if (auto b = value.as<kit::BitmapData>())
    bitmap = std::move(b);
  else if (!value.isNull())
    assetId = value.asString();
}

namespace {

// How many live records hold each bitmap object. Records over one bitmap
// share it; the last one to be destroyed disposes the pixels.
std::mutex& holdersMutex() {
  // Allocated once and not freed, so a record destroyed during program exit can still lock it; the
  // table below is kept the same way.
  static auto* m = new std::mutex;
  return *m;
}
std::unordered_map<const kit::BitmapData*, int>& holders() {
  static auto* counts = new std::unordered_map<const kit::BitmapData*, int>;
  return *counts;
}
void holdBitmap(const kit::BitmapData* bitmap) {
  std::lock_guard<std::mutex> lock(holdersMutex());
  ++holders()[bitmap];
}
// True when no record holds the bitmap any more.
bool releaseBitmap(const kit::BitmapData* bitmap) {
  std::lock_guard<std::mutex> lock(holdersMutex());
  auto it = holders().find(bitmap);
  if (it == holders().end()) return true;
  // With two records over one bitmap, the first release takes the count from 2 to 1 and returns
  // false; the second reaches 0, drops the entry and returns true, which tells destroy to dispose
  // the pixels.
  if (--it->second > 0) return false;
  holders().erase(it);
  return true;
}

std::shared_ptr<kit::BitmapData> loadAsset(const std::string& id) {
  if (id.empty()) {
    kit::logWarning("image asset not loaded: no asset id given");
    return nullptr;
  }
  // The asset store logs ids it refuses; a missing file is ours to report,
  // an undecodable one the decoder's.
  auto path = kit::Assets::resolve(kit::Input::Picture, id);
  if (!path) return nullptr;
  std::error_code ec;
  // The error_code overload reports a file system error as false instead of throwing, so such a
  // path ends in the same warning as a missing file.
  if (!std::filesystem::is_regular_file(*path, ec)) {
    kit::logWarning("image asset not found: \"" + kit::logQuote(id) + "\"");
    return nullptr;
  }
  return kit::BitmapData::fromFile(path->string());
}

using Loader = std::function<std::shared_ptr<kit::BitmapData>()>;
using Visit = std::function<void(PxGraphic&)>;

// The shared road of creators whose pixels take time to make (decoding a
// file, running a bitmap class): look up under the cache's lock, make the
// pixels outside it so that the frame loop is not held up by a loader
// thread, then look up again and store under the lock.
std::shared_ptr<PxGraphic> cachedOrMade(const std::string& systemKey, const std::string& key, bool unique,
                                        bool cache, const Loader& load, const Visit& describe,
                                        const Visit& underLock = {}) {
  // Runs the caller's hook on found and new records alike. On the cached paths the lock is held at
  // that moment; on the path without a cache there is none to hold.
  auto handOut = [&](std::shared_ptr<PxGraphic> graphic) {
    if (graphic && underLock) underLock(*graphic);
    return graphic;
  };
  BitmapFrontEnd* frontEnd = cache ? PxG::bitmap.get() : nullptr;
  if (!frontEnd) {
    auto bitmap = load();
    return handOut(bitmap ? PxGraphic::createGraphic(std::move(bitmap), key, unique, false) : nullptr);
  }
  if (!unique) {
    // A unique key is free by construction, so only a shared key can hit.
    std::lock_guard<std::recursive_mutex> lock(frontEnd->mutex());
    if (auto cached = frontEnd->get(frontEnd->generateKey(systemKey, key))) return handOut(cached);
  }
  auto bitmap = load();
  if (!bitmap) return nullptr;
  std::lock_guard<std::recursive_mutex> lock(frontEnd->mutex());
  // The key is formed again here because the lock was free during the load: a unique key has to be
  // unused at the moment the record is stored, not when the load began.
  std::string k = frontEnd->generateKey(systemKey, key, unique);
  // Another thread may have made the same picture meanwhile; keep its record.
  if (auto cached = frontEnd->get(k)) return handOut(cached);
  auto graphic = PxGraphic::createGraphic(std::move(bitmap), k, unique, true);
  // The record is already in the cache, but the lock is still held, so a thread that looks it up
  // under the lock finds its source filled in.
  describe(*graphic);
  return handOut(graphic);
}

}  // namespace

PxGraphic::ShaderFactory& PxGraphic::shaderFactory() {
  static ShaderFactory factory;
  return factory;
}

// Reads the default once, at construction; changing defaultPersist later leaves existing records
// as they are.
PxGraphic::PxGraphic(std::string key, std::shared_ptr<kit::BitmapData> bitmap)
    : PxGraphic(std::move(key), std::move(bitmap), defaultPersist.load()) {}

PxGraphic::PxGraphic(std::string key, std::shared_ptr<kit::BitmapData> bitmap, bool persist) : key(std::move(key)) {
  this->persist = persist;
  set_bitmap(std::move(bitmap));
}

PxGraphic::~PxGraphic() {
  // A record dropped without destroy lets go of its bitmap without disposing
  // it: whoever else holds the bitmap keeps its pixels.
  if (holdsBitmap_) releaseBitmap(bitmap_.get());
}

// ---- creators ---------------------------------------------------------------

std::shared_ptr<PxGraphic> PxGraphic::createGraphic(std::shared_ptr<kit::BitmapData> bitmap, const std::string& key,
                                                    bool unique, bool cache) {
  // Does no lookup of its own: a caller that may meet a taken key has to check the cache first.
  if (!bitmap) return nullptr;
  if (unique) bitmap = bitmap->clone();
  BitmapFrontEnd* frontEnd = cache ? PxG::bitmap.get() : nullptr;
  if (!frontEnd) return std::make_shared<PxGraphic>(std::string(), std::move(bitmap));
  auto graphic = std::make_shared<PxGraphic>(key, std::move(bitmap));
  graphic->unique = unique;
  frontEnd->addGraphic(graphic);
  return graphic;
}

std::shared_ptr<PxGraphic> PxGraphic::fromAssetKey(const std::string& source, bool unique, const std::string& key,
                                                   bool cache, const std::function<void(PxGraphic&)>& underLock) {
  // The source serves both as the key to fall back on and as the id for later reloads. The lambdas
  // can capture by reference because cachedOrMade runs them before it returns.
  return cachedOrMade(
      source, key, unique, cache, [&] { return loadAsset(source); },
      [&](PxGraphic& g) { g.assetsKey = source; }, underLock);
}

std::shared_ptr<PxGraphic> PxGraphic::fromClass(std::shared_ptr<const PxBitmapClass> source, bool unique,
                                                const std::string& key, bool cache) {
  if (!source) return nullptr;
  auto make = [&]() -> std::shared_ptr<kit::BitmapData> {
    // A class without a make function is treated like one that returned null: one warning and no
    // record.
    auto bitmap = source->make ? source->make() : nullptr;
    if (!bitmap) kit::logWarning("bitmap class \"" + source->name + "\" made no picture");
    return bitmap;
  };
  return cachedOrMade(source->name, key, unique, cache, make, [&](PxGraphic& g) { g.assetsClass = source; });
}

std::shared_ptr<PxGraphic> PxGraphic::fromBitmapData(std::shared_ptr<kit::BitmapData> source, bool unique,
                                                     const std::string& key, bool cache) {
  if (!source) return nullptr;
  BitmapFrontEnd* frontEnd = cache ? PxG::bitmap.get() : nullptr;
  if (!frontEnd) return createGraphic(std::move(source), key, unique, false);
  std::lock_guard<std::recursive_mutex> lock(frontEnd->mutex());
  std::string systemKey = frontEnd->findKeyForBitmap(source);
  // A second key over a cached bitmap makes a second record. If the bitmap is cached under "a" and
  // the caller names "b", record "b" shares the pixels, their holder count becomes 2, and the
  // source of "a" is copied so that "b" can reload too.
  auto holder = systemKey.empty() ? nullptr : frontEnd->get(systemKey);
  std::string k = frontEnd->generateKey(systemKey, key, unique);
  if (auto cached = frontEnd->get(k)) return cached;
  auto graphic = createGraphic(std::move(source), k, unique, true);
  if (holder) {
    graphic->assetsKey = holder->assetsKey;
    graphic->assetsClass = holder->assetsClass;
  }
  return graphic;
}

std::shared_ptr<PxGraphic> PxGraphic::fromGraphic(std::shared_ptr<PxGraphic> source, bool unique,
                                                  const std::string& key) {
  if (!source || !unique) return source;
  BitmapFrontEnd* frontEnd = PxG::bitmap.get();
  // Starts without a mutex, so the lock is taken only when there is a cache and then lasts until
  // the new record is complete.
  std::unique_lock<std::recursive_mutex> lock;
  std::string k;
  if (frontEnd) {
    lock = std::unique_lock<std::recursive_mutex>(frontEnd->mutex());
    k = frontEnd->generateKey(source->key, key, true);
  }
  auto graphic = createGraphic(source->bitmap(), k, true, frontEnd != nullptr);
  if (!graphic) return nullptr;
  // createGraphic sets this flag only on records it caches, so the uncached copy gets it here.
  graphic->unique = true;
  graphic->assetsClass = source->assetsClass;
  graphic->assetsKey = source->assetsKey;
  return graphic;
}

std::string PxGraphic::rectangleKey(int width, int height, uint32_t color) {
  // The cast makes colours with a high alpha byte negative: a 4 x 4 rectangle of 0xFFFFFFFF gives
  // "4x4:-1", not "4x4:4294967295".
  return std::to_string(width) + "x" + std::to_string(height) + ":" + std::to_string(static_cast<int32_t>(color));
}

std::shared_ptr<PxGraphic> PxGraphic::fromRectangle(int width, int height, uint32_t color, bool unique,
                                                    const std::string& key) {
  auto make = [&] { return std::make_shared<kit::BitmapData>(width, height, true, color); };
  BitmapFrontEnd* frontEnd = PxG::bitmap.get();
  if (!frontEnd) return createGraphic(make(), {}, false, false);
  // Filling a rectangle needs no file, so the pixels are made under the lock and a single lookup
  // is enough. A unique request affects only the key, because a newly made bitmap needs no copy.
  std::lock_guard<std::recursive_mutex> lock(frontEnd->mutex());
  std::string k = frontEnd->generateKey(rectangleKey(width, height, color), key, unique);
  if (auto cached = frontEnd->get(k)) return cached;
  return createGraphic(make(), k);
}

// ---- instance ---------------------------------------------------------------

const std::shared_ptr<kit::BitmapData>& PxGraphic::set_bitmap(std::shared_ptr<kit::BitmapData> value) {
  if (!value) return bitmap_;
  // Setting the bitmap already held does not count it twice. After destroy the record still points
  // at its old bitmap but no longer holds it, so the second test makes setting that same bitmap
  // count again.
  if (value != bitmap_ || !holdsBitmap_) {
    holdBitmap(value.get());
    if (holdsBitmap_) releaseBitmap(bitmap_.get());
    holdsBitmap_ = true;
  }
  bitmap_ = std::move(value);
  width = bitmap_->width();
  height = bitmap_->height();
  return bitmap_;
}

std::shared_ptr<kit::GraphicsShader> PxGraphic::shader() {
  if (!shader_ && !destroyed_) {
    const ShaderFactory& factory = shaderFactory();
    // The factory is consulted at first use, so one installed later still reaches records whose
    // shader has not been made.
    shader_ = factory ? factory() : std::make_shared<kit::GraphicsShader>();
  }
  return shader_;
}

int32_t PxGraphic::set_useCount(int32_t value) {
  // The cache may hold the last reference: the record must outlive its own
  // removal. Taken only for a removal: every sprite given the graphic counts
  // a use here.
  std::shared_ptr<PxGraphic> self;
  // With the default flags, going from 1 to 0 removes the record; a persistent one just stores the
  // 0.
  if (value <= 0 && destroyOnNoUse_ && !persist) {
    self = std::static_pointer_cast<PxGraphic>(weak_from_this().lock());
    removeFromCache(self);
  }
  // Written after the removal, which is why self has to stay in scope until here.
  useCount_ = value;
  return value;
}

bool PxGraphic::set_destroyOnNoUse(bool value) {
  auto self = std::static_pointer_cast<PxGraphic>(weak_from_this().lock());
  // The empty-key test leaves uncached records alone: their owners hold them directly and may not
  // have counted a use yet.
  if (value && useCount_ <= 0 && !key.empty() && !persist) removeFromCache(self);
  destroyOnNoUse_ = value;
  return value;
}

void PxGraphic::removeFromCache(const std::shared_ptr<PxGraphic>& self) {
  // Without a cache, or when no shared pointer owns the record, there is nothing to take it out
  // of, so it is destroyed directly.
  if (self && PxG::bitmap)
    PxG::bitmap->remove(self);
  else
    destroy();
}

std::shared_ptr<PxImageFrame> PxGraphic::imageFrame() {
  if (!imageFrame_ && !destroyed_) {
    // Throws std::bad_weak_ptr if the record is not owned by a shared_ptr; the creators use
    // make_shared.
    auto self = std::static_pointer_cast<PxGraphic>(shared_from_this());
    int w = bitmap_ ? bitmap_->width() : 0;
    int h = bitmap_ ? bitmap_->height() : 0;
    imageFrame_ = PxImageFrame::fromRectangle(self, PxRect::get(0, 0, w, h));
  }
  return imageFrame_;
}

void PxGraphic::addFrameCollection(const std::shared_ptr<PxFramesCollection>& collection) {
  if (!collection || !collection->type || destroyed_) return;
  getFrameCollections(*collection->type).push_back(collection);
}

PxGraphic::Collections& PxGraphic::getFrameCollections(const PxFrameCollectionType& type) {
  auto it = frameCollections.find(type);
  if (it != frameCollections.end()) return it->second;
  frameCollectionTypes.push_back(type);
  // A std::map keeps references valid while other types are inserted, so a returned list can be
  // held until destroy clears the map.
  return frameCollections[type];
}

std::shared_ptr<kit::BitmapData> PxGraphic::getBitmapFromSystem() const {
  std::shared_ptr<kit::BitmapData> bitmap;
  // A class takes precedence over an asset key when both are set.
  if (assetsClass) {
    bitmap = assetsClass->make ? assetsClass->make() : nullptr;
  } else if (!assetsKey.empty()) {
    bitmap = loadAsset(assetsKey);
  }
  // The source may hand out a bitmap that others use as well, so a unique record copies it again
  // on each reload.
  if (bitmap && unique) bitmap = bitmap->clone();
  return bitmap;
}

void PxGraphic::undump() {
  // If nothing can be fetched, the record keeps the bitmap it has. The flag is cleared either way,
  // so onContext does not try again.
  if (auto bitmap = getBitmapFromSystem()) set_bitmap(std::move(bitmap));
  isDumped = false;
}

void PxGraphic::onAssetsReload() {
  if (assetsClass || !assetsKey.empty()) undump();
}

void PxGraphic::onContext() {
  if (isDumped) undump();
}

void PxGraphic::destroy() {
  if (holdsBitmap_) {
    // Cleared before the release, so that a second destroy cannot give up the same hold twice.
    holdsBitmap_ = false;
    // `bitmap_` keeps pointing at the pixels, disposed or not, as the size does.
    if (releaseBitmap(bitmap_.get())) PxDestroyUtil::dispose(bitmap_);
  }
  shader_ = nullptr;
  key.clear();
  assetsKey.clear();
  assetsClass = nullptr;
  imageFrame_ = nullptr;
  // The steps above may run again, which also lets go of a bitmap set after the first destroy; the
  // collections are torn down once.
  if (destroyed_) return;
  // Set before the collections are destroyed, so that addFrameCollection refuses new ones while
  // the lists are being walked.
  destroyed_ = true;
  for (const auto& type : frameCollectionTypes) {
    auto it = frameCollections.find(type);
    if (it != frameCollections.end()) PxDestroyUtil::destroyArray(it->second);
  }
  frameCollections.clear();
  frameCollectionTypes.clear();
}

}  // namespace pxe
