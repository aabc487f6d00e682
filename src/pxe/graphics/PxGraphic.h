#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "pxe/graphics/PxGraphicAsset.h"
#include "pxe/graphics/frames/PxFrameCollectionType.h"

namespace kit {
class BitmapData;
class GraphicsShader;
}  // namespace kit

namespace pxe {

class PxFramesCollection;
class PxImageFrame;

// One bitmap as the engine knows it: the key it is cached under in
// PxG::bitmap, where its pixels came from (so they can be fetched again), a
// use count that removes it when nobody uses it any more, a persistence flag
// that keeps it across state switches, the frame collections cut from it and
// its default quad shader.
//
// Records are made only by the static creators, which look the key up in the
// cache first. Keys are strings; an empty key means "none".
//
// Several records may hold the same bitmap object (a bitmap registered under
// a second key, or records made without caching). The pixels are disposed
// when the last of them is destroyed, so destroying one never leaves another
// drawing freed memory.
//
// Threads: the creators may run on loader threads (they go through the
// cache's lock and decode outside it); `persist`, the use count and
// `destroyOnNoUse` may be written from there too. Everything else (frame
// collections, the shader, destroy) belongs to the frame-loop thread.
class PxGraphic : public kit::Object {
  KIT_CLASS(PxGraphic)
  using Collections = std::vector<std::shared_ptr<PxFramesCollection>>;
  using ShaderFactory = std::function<std::shared_ptr<kit::GraphicsShader>()>;

  // `persist` defaults to defaultPersist when not given.
  PxGraphic(std::string key, std::shared_ptr<kit::BitmapData> bitmap);
  PxGraphic(std::string key, std::shared_ptr<kit::BitmapData> bitmap, bool persist);
  ~PxGraphic() override;
  PxGraphic(const PxGraphic&) = delete;
  PxGraphic& operator=(const PxGraphic&) = delete;

  // The persist value of every record made from now on; the preloading
  // screen sets it from the "cacheImages" setting.
  static inline std::atomic<bool> defaultPersist{false};

  // Makes each record's default shader. The quad-batch code installs the
  // engine's quad shader here; until then records get the platform's
  // standard graphics shader.
  static ShaderFactory& shaderFactory();

  // ---- creators --------------------------------------------------------
  // Each forms its key with PxG::bitmap->generateKey (the key argument wins
  // over the source's own key; `unique` makes the key unique), returns the
  // record cached under it, or makes the bitmap and a record and caches it.
  // With `cache` false the record gets no key and the cache is not touched.

  // A record over `bitmap` (a private copy when `unique`). Null for a null bitmap.
  static std::shared_ptr<PxGraphic> createGraphic(std::shared_ptr<kit::BitmapData> bitmap, const std::string& key,
                                                  bool unique = false, bool cache = true);
  // The picture of an image asset; null (and one logged line) when it is
  // missing or cannot be decoded. `underLock`, when given, runs on the record
  // returned, found or made, while the cache's lock is still held: a loader
  // thread marks a record persistent there before a state switch's cache
  // clearing on the frame loop can drop it.
  static std::shared_ptr<PxGraphic> fromAssetKey(const std::string& source, bool unique = false,
                                                 const std::string& key = {}, bool cache = true,
                                                 const std::function<void(PxGraphic&)>& underLock = {});
  // A record over a bitmap; a bitmap some cached record holds already gives
  // that record (unless a key argument names another key).
  static std::shared_ptr<PxGraphic> fromBitmapData(std::shared_ptr<kit::BitmapData> source, bool unique = false,
                                                   const std::string& key = {}, bool cache = true);
  // One record per bitmap class, keyed by the class's name.
  static std::shared_ptr<PxGraphic> fromClass(std::shared_ptr<const PxBitmapClass> source, bool unique = false,
                                              const std::string& key = {}, bool cache = true);
  // The source itself; with `unique`, a cached record over a copy of its pixels.
  static std::shared_ptr<PxGraphic> fromGraphic(std::shared_ptr<PxGraphic> source, bool unique = false,
                                                const std::string& key = {});
  // A bitmap of the size filled with the colour, cached under
  // "<width>x<height>:<colour as a signed 32-bit decimal>".
  static std::shared_ptr<PxGraphic> fromRectangle(int width, int height, uint32_t color, bool unique = false,
                                                  const std::string& key = {});
  // The cache key fromRectangle uses ("10x20:-65536" for 10 x 20 opaque red).
  static std::string rectangleKey(int width, int height, uint32_t color);

  // ---- fields ------------------------------------------------------------
  // The key this record is cached under; empty when uncached or destroyed.
  std::string key;
  int32_t width = 0;
  int32_t height = 0;
  // Where the pixels came from, so that they can be fetched again.
  std::string assetsKey;
  std::shared_ptr<const PxBitmapClass> assetsClass;
  // A persistent record outlives its users and every state switch.
  std::atomic<bool> persist{false};
  // Set when the pixels were dropped from memory; onContext reloads them.
  bool isDumped = false;
  // The record owns a private copy of its pixels; reloads copy them too.
  bool unique = false;
  // Every collection kind with collections, in order of first registration.
  std::vector<PxFrameCollectionType> frameCollectionTypes;
  std::map<PxFrameCollectionType, Collections> frameCollections;

  const std::shared_ptr<kit::BitmapData>& bitmap() const { return bitmap_; }
  // Ignores null; otherwise takes the bitmap and its size. The old bitmap is
  // let go, not disposed.
  const std::shared_ptr<kit::BitmapData>& set_bitmap(std::shared_ptr<kit::BitmapData> value);

  // Made on first use (on the frame-loop thread); null after destroy.
  std::shared_ptr<kit::GraphicsShader> shader();
  void set_shader(std::shared_ptr<kit::GraphicsShader> value) { shader_ = std::move(value); }

  int32_t useCount() const { return useCount_.load(); }
  // Storing 0 or less removes and destroys the record at once, unless it is
  // persistent or destroyOnNoUse is off.
  int32_t set_useCount(int32_t value);
  bool destroyOnNoUse() const { return destroyOnNoUse_.load(); }
  // Turning it on while nobody uses the record removes an unprotected cached
  // record at once.
  bool set_destroyOnNoUse(bool value);

  // The whole-bitmap frame collection, made on first use.
  std::shared_ptr<PxImageFrame> imageFrame();

  // Registers a collection under its type (collections without a type, and
  // any made over a destroyed record, are not registered).
  void addFrameCollection(const std::shared_ptr<PxFramesCollection>& collection);
  // The collections of a type; an empty list is made (and the type listed)
  // when there are none.
  Collections& getFrameCollections(const PxFrameCollectionType& type);

  // A fresh bitmap from the class or asset this record came from (a copy
  // when unique); null when there is neither or the asset is gone.
  std::shared_ptr<kit::BitmapData> getBitmapFromSystem() const;
  void undump();
  void dump() {}
  void onAssetsReload();
  void onContext();

  // Disposes the pixels (unless another record still holds them), destroys
  // every frame collection and clears the key. Safe to call twice. It does
  // not take the record out of the cache; BitmapFrontEnd::remove does both.
  void destroy();
  bool isDestroyed() const { return destroyed_; }

 private:
  // `self` is this record's own pointer, held by the caller so that the
  // record outlives the cache letting go of it.
  void removeFromCache(const std::shared_ptr<PxGraphic>& self);

  std::shared_ptr<kit::BitmapData> bitmap_;
  bool holdsBitmap_ = false;
  std::shared_ptr<kit::GraphicsShader> shader_;
  std::shared_ptr<PxImageFrame> imageFrame_;
  std::atomic<int32_t> useCount_{0};
  std::atomic<bool> destroyOnNoUse_{true};
  bool destroyed_ = false;
};

}  // namespace pxe
