#pragma once

#include <memory>
#include <vector>

namespace pxe {

class PxSound;

// A volume shared by a set of sounds (the music, the effects ...). A sound
// is in at most one group; PxSound::set_group, add and remove keep both
// sides in step.
class PxSoundGroup : public std::enable_shared_from_this<PxSoundGroup> {
 public:
  explicit PxSoundGroup(double volume = 1);

  // Members in the order they joined, each once.
  std::vector<std::shared_ptr<PxSound>> sounds;

  double volume() const { return volume_; }
  // Not clamped: a group may make its members louder than their own volume.
  // Members hear the change at once.
  double set_volume(double value);

  // False when the sound is already a member (or null).
  bool add(const std::shared_ptr<PxSound>& sound);
  // False when the sound is not a member.
  bool remove(const std::shared_ptr<PxSound>& sound);
  bool contains(const PxSound* sound) const;

 private:
  friend class PxSound;
  void drop(const PxSound* sound);

  double volume_;
};

}  // namespace pxe
