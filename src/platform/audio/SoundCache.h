#pragma once

#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/audio/Sound.h"

namespace kit {

// Sounds by asset id, loaded once. Safe to use from loader threads and the
// frame loop at once: callers asking for an id that is being loaded wait for
// that load and get the same Sound.
class SoundCache {
 public:
  // The one shared by the whole program; emptied when the asset root
  // changes, as its ids then name other files.
  static SoundCache& shared();

  // The cached sound of an asset id, loading it first when needed. Missing
  // or damaged audio gives an empty sound (logged once, then cached).
  std::shared_ptr<Sound> get(const std::string& id);
  // The cached sound, or null without loading.
  std::shared_ptr<Sound> find(const std::string& id);
  bool contains(const std::string& id);
  void put(const std::string& id, std::shared_ptr<Sound> sound);
  void remove(const std::string& id);
  void clear();
  // The audio device's buffers held by the sounds it keeps: one for each
  // short sound played since it was loaded, kept for as long as the cache
  // keeps the sound, so bounded by the distinct ids asked for.
  size_t deviceBuffers();

 private:
  std::mutex mutex_;
  std::map<std::string, std::shared_future<std::shared_ptr<Sound>>> entries_;
};

}  // namespace kit
