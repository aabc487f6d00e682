#pragma once

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace pxe {
class PxAtlasFrames;
class PxGraphic;
}  // namespace pxe

namespace game {

// The antagonist's twelve big sprite sheets, decoded once by a loader
// thread (with helper threads, so that the sheets decode side by side) and
// kept in the engine's graphic cache for the whole run (persistent, never
// dropped when nobody uses them). The preloading and title screens start a
// cache and watch `loaded` and `progress`; the character builder cuts frames
// from it with fromSparrow.
//
// Threads: the loader and its helpers write the maps, `numba`, `progress`
// and `loaded` (stored last, once every helper is done), the frame loop
// reads the counters and calls fromSparrow; the graphic map is guarded by
// the cache's own lock. The loader thread shares ownership of its cache, so
// replacing cachedInstance while it runs is safe.
class CachedFrames : public std::enable_shared_from_this<CachedFrames> {
 public:
  struct Sheet {
    const char* key;
    const char* path;  // below "images/" of the library "mirelok"
  };
  static constexpr int SHEET_COUNT = 12;
  static const std::array<Sheet, SHEET_COUNT> SHEETS;

  CachedFrames() = default;
  ~CachedFrames();
  CachedFrames(const CachedFrames&) = delete;
  CachedFrames& operator=(const CachedFrames&) = delete;

  std::atomic<bool> loaded{false};
  std::atomic<double> progress{0};  // percent, two decimals
  std::atomic<int> numba{0};        // sheets done, loaded or not

  // The current cache; each loadEverything makes a new one.
  static inline std::shared_ptr<CachedFrames> cachedInstance;
  // A new cache in cachedInstance, with its loader started.
  static void loadEverything();

  // Starts the loader thread and returns at once.
  void loadFrames();
  // Loads one sheet and stores it under `id`. A sheet that cannot be had is
  // logged and stored nowhere.
  void load(const std::string& id, const std::string& path);
  // The graphic stored under `id`, or null.
  std::shared_ptr<pxe::PxGraphic> get(const std::string& id);
  // The atlas frames of the sheet under `id`, described by the Sparrow file
  // "images/<xmlName>.xml" of library "mirelok"; each sheet is cut once and
  // later calls get the same frames. Null for a sheet not loaded.
  std::shared_ptr<pxe::PxAtlasFrames> fromSparrow(const std::string& id, const std::string& xmlName);

  std::map<std::string, std::string> toBeLoaded();

  // Waits for this cache's loader to end.
  void join();
  // Asks every loader still running to stop after its current sheet and
  // waits for them (the program's exit, before the engine goes).
  static void stopLoaders();

 private:
  void loaderBody();
  void countLoaded();

  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<pxe::PxGraphic>> cachedGraphics_;
  std::map<std::string, std::string> toBeLoaded_;
  std::mutex countMutex_;
  std::mutex threadMutex_;
  std::thread loader_;
  std::atomic<bool> stop_{false};
};

}  // namespace game
