#include "platform/audio/SoundCache.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/assets/Assets.h"

namespace kit {

SoundCache& SoundCache::shared() {
  static SoundCache cache;
  // A streamed sound reads its file as it plays, and a decoded one is what
  // its file held: under another root both are another asset's.
  static const bool dropsWithTheRoot = [] {
    Assets::onRootChange([] { cache.clear(); });
    return true;
  }();
  (void)dropsWithTheRoot;
  return cache;
}

std::shared_ptr<Sound> SoundCache::get(const std::string& id) {
  std::promise<std::shared_ptr<Sound>> promise;
  std::shared_future<std::shared_ptr<Sound>> pending;
  {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(id);
    if (it != entries_.end())
      pending = it->second;
    else
      entries_.emplace(id, promise.get_future().share());
  }
  // Waiting and loading happen outside the lock, so other ids go on loading.
  if (pending.valid()) return pending.get();
  try {
    auto sound = Sound::fromAsset(id);
    promise.set_value(sound);
    return sound;
  } catch (...) {
    promise.set_exception(std::current_exception());
    remove(id);
    throw;
  }
}

std::shared_ptr<Sound> SoundCache::find(const std::string& id) {
  std::shared_future<std::shared_ptr<Sound>> pending;
  {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(id);
    if (it == entries_.end()) return nullptr;
    pending = it->second;
  }
  return pending.get();
}

bool SoundCache::contains(const std::string& id) {
  std::lock_guard lock(mutex_);
  return entries_.count(id) > 0;
}

void SoundCache::put(const std::string& id, std::shared_ptr<Sound> sound) {
  std::promise<std::shared_ptr<Sound>> ready;
  ready.set_value(std::move(sound));
  std::lock_guard lock(mutex_);
  entries_[id] = ready.get_future().share();
}

void SoundCache::remove(const std::string& id) {
  std::lock_guard lock(mutex_);
  entries_.erase(id);
}

void SoundCache::clear() {
  decltype(entries_) dropped;
  {
    std::lock_guard lock(mutex_);
    dropped.swap(entries_);
  }
  // The sounds nobody else holds go here, their device buffers with them,
  // outside the lock that loader threads wait on.
}

size_t SoundCache::deviceBuffers() {
  std::vector<std::shared_ptr<Sound>> sounds;
  {
    std::lock_guard lock(mutex_);
    for (const auto& [id, entry] : entries_) {
      // A load still running has made no buffer yet, and one that failed none.
      if (entry.wait_for(std::chrono::seconds(0)) != std::future_status::ready) continue;
      try {
        if (auto sound = entry.get()) sounds.push_back(std::move(sound));
      } catch (...) {
      }
    }
  }
  // One sound may be kept under two ids.
  std::sort(sounds.begin(), sounds.end());
  sounds.erase(std::unique(sounds.begin(), sounds.end()), sounds.end());
  return static_cast<size_t>(
      std::count_if(sounds.begin(), sounds.end(), [](const auto& s) { return s->holdsDeviceBuffer(); }));
}

}  // namespace kit
