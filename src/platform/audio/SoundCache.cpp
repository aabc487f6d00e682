#include "platform/audio/SoundCache.h"

namespace kit {

SoundCache& SoundCache::shared() {
  static SoundCache cache;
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
  std::lock_guard lock(mutex_);
  entries_.clear();
}

}  // namespace kit
