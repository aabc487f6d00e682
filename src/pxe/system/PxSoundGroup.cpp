/*
 * Holds a volume and the sounds it applies to, while each sound keeps a weak link back; add and
 * remove both finish in PxSound::set_group, which calls drop on the group being left.
 */
#include "pxe/system/PxSoundGroup.h"

#include <algorithm>

#include "pxe/system/PxSound.h"

namespace pxe {

PxSoundGroup::PxSoundGroup(double volume) : volume_(volume) {}

double PxSoundGroup::set_volume(double value) {
  volume_ = value;
  // A copy: a member's update may not change the list, but stay safe.
  auto members = sounds;
  for (auto& sound : members) sound->updateTransform();
  return value;
}

bool PxSoundGroup::add(const std::shared_ptr<PxSound>& sound) {
  if (!sound || contains(sound.get())) return false;
  sounds.push_back(sound);
  // The list is filled first, so set_group finds the sound present and does not append it again.
  sound->set_group(shared_from_this());
  return true;
}

bool PxSoundGroup::remove(const std::shared_ptr<PxSound>& sound) {
  if (!sound || !contains(sound.get())) return false;
  sound->set_group(nullptr);
  return true;
}

bool PxSoundGroup::contains(const PxSound* sound) const {
  return std::any_of(sounds.begin(), sounds.end(), [sound](const auto& s) { return s.get() == sound; });
}

void PxSoundGroup::drop(const PxSound* sound) {
  std::erase_if(sounds, [sound](const auto& s) { return s.get() == sound; });
}

}  // namespace pxe
