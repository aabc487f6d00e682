#include "game/shell/CachedFrames.h"

#include <algorithm>
#include <vector>

#include "game/shell/HelperFunctions.h"
#include "game/shell/Paths.h"
#include "platform/core/Log.h"
#include "platform/core/Parallel.h"
#include "pxe/graphics/PxGraphic.h"
#include "pxe/graphics/frames/PxAtlasFrames.h"

namespace game {

const std::array<CachedFrames::Sheet, CachedFrames::SHEET_COUNT> CachedFrames::SHEETS = {{
    {"left", "characters/Mirk/Left"},
    {"right", "characters/Mirk/right"},
    {"up", "characters/Mirk/Up"},
    {"BleatWorkPlzIfuckingwaste3hours", "characters/Mirk/Rage"},
    {"altmove", "characters/Mirk/Cool"},
    {"down", "characters/Mirk/Down"},
    {"idle", "characters/Mirk/Idle"},
    {"idle2", "characters/Mirelok_Big/Idle"},
    {"down2", "characters/Mirelok_Big/Down"},
    {"left2", "characters/Mirelok_Big/Left"},
    {"up2", "characters/Mirelok_Big/Up"},
    {"right2", "characters/Mirelok_Big/right"},
}};

namespace {

std::mutex& loadersMutex() {
  static std::mutex m;
  return m;
}
std::vector<std::weak_ptr<CachedFrames>>& loaders() {
  static std::vector<std::weak_ptr<CachedFrames>> list;
  return list;
}

// Marks a sheet persistent and kept when unused. The graphic cache runs it
// with its lock held, in the same section that found or inserted the sheet,
// so that a state switch's cache clearing never sees it unprotected.
void protect(pxe::PxGraphic& graphic) {
  graphic.persist = true;
  graphic.set_destroyOnNoUse(false);
}

}  // namespace

CachedFrames::~CachedFrames() {
  // The last owner may be the loader thread itself, ending.
  if (loader_.joinable()) {
    if (loader_.get_id() == std::this_thread::get_id())
      loader_.detach();
    else
      loader_.join();
  }
}

void CachedFrames::loadEverything() {
  cachedInstance = std::make_shared<CachedFrames>();
  cachedInstance->loadFrames();
}

void CachedFrames::loadFrames() {
  {
    std::lock_guard lock(loadersMutex());
    std::erase_if(loaders(), [](const auto& weak) { return weak.expired(); });
    loaders().push_back(weak_from_this());
  }
  std::lock_guard lock(threadMutex_);
  if (loader_.joinable()) return;
  loader_ = std::thread([self = shared_from_this()] { self->loaderBody(); });
}

void CachedFrames::loaderBody() {
  {
    std::lock_guard lock(mutex_);
    for (const auto& sheet : SHEETS) toBeLoaded_[sheet.key] = sheet.path;
  }
  const auto sheets = toBeLoaded();
  const std::vector<std::pair<std::string, std::string>> rows(sheets.begin(), sheets.end());
  // The sheets are large and independent: they decode side by side, on half
  // the processors, so that the frame loop (decoding its own pictures) and
  // the song loader are not crowded out.
  kit::parallelFor(
      rows.size(),
      [&](size_t i) {
        if (stop_.load()) return;
        load(rows[i].first, rows[i].second);
        countLoaded();
      },
      std::max(1u, std::thread::hardware_concurrency() / 2));
  if (stop_.load()) return;
  loaded.store(true, std::memory_order_release);
}

void CachedFrames::countLoaded() {
  // Under a lock, so that two sheets finishing at once never leave the
  // percentage behind the count.
  std::lock_guard lock(countMutex_);
  const int done = numba.load(std::memory_order_relaxed) + 1;
  numba.store(done, std::memory_order_release);
  // The row count, not the map's size: readers on other threads use it.
  progress.store(HelperFunctions::truncateFloat(static_cast<double>(done) / SHEET_COUNT * 100, 2),
                 std::memory_order_release);
}

void CachedFrames::load(const std::string& id, const std::string& path) {
  const std::string assetId = Paths::image(path, "mirelok");
  // Decoded on this thread, outside the cache's lock, so that the frame loop
  // is never held up.
  auto graphic = pxe::PxGraphic::fromAssetKey(assetId, false, {}, true, protect);
  if (!graphic) {
    // Counted all the same, so that whoever waits for `loaded` gets it.
    kit::logWarning("character sheet \"" + kit::logQuote(id) + "\" not loaded: \"" + kit::logQuote(assetId) + "\" cannot be read");
    return;
  }
  std::lock_guard lock(mutex_);
  cachedGraphics_[id] = std::move(graphic);
}

std::shared_ptr<pxe::PxGraphic> CachedFrames::get(const std::string& id) {
  std::lock_guard lock(mutex_);
  auto it = cachedGraphics_.find(id);
  return it == cachedGraphics_.end() ? nullptr : it->second;
}

std::shared_ptr<pxe::PxAtlasFrames> CachedFrames::fromSparrow(const std::string& id, const std::string& xmlName) {
  auto graphic = get(id);
  if (!graphic) return nullptr;
  // The engine's reader gives back the frames the graphic already carries.
  return pxe::PxAtlasFrames::fromSparrow(graphic, Paths::getPath("images/" + xmlName + ".xml", "TEXT", "mirelok"));
}

std::map<std::string, std::string> CachedFrames::toBeLoaded() {
  std::lock_guard lock(mutex_);
  return toBeLoaded_;
}

void CachedFrames::join() {
  std::thread loader;
  {
    std::lock_guard lock(threadMutex_);
    if (!loader_.joinable() || loader_.get_id() == std::this_thread::get_id()) return;
    loader = std::move(loader_);
  }
  loader.join();
}

void CachedFrames::stopLoaders() {
  std::vector<std::shared_ptr<CachedFrames>> running;
  {
    std::lock_guard lock(loadersMutex());
    for (const auto& weak : loaders())
      if (auto cache = weak.lock()) running.push_back(cache);
    loaders().clear();
  }
  for (const auto& cache : running) cache->stop_.store(true);
  for (const auto& cache : running) cache->join();
}

}  // namespace game
