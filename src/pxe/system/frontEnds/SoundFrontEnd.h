#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pxe/group/PxTypedGroup.h"
#include "pxe/system/PxSound.h"
#include "pxe/util/PxSave.h"

namespace kit {
class Sound;
}

namespace pxe {

class PxSoundGroup;

// The engine's sound service, PxG::sound: the music, the list of effects
// (recycled once they end), the global volume and mute that every sound
// mixes in, the default groups, and the mute and volume keys that show the
// volume overlay.
class SoundFrontEnd {
 public:
  SoundFrontEnd();

  // Created by the first playMusic; kept across state switches.
  std::shared_ptr<PxSound> music;
  bool muted = false;
  // Told the effective volume (0 while muted) on every volume or mute change.
  std::function<void(double)> volumeHandler;
  std::vector<int> volumeUpKeys;
  std::vector<int> volumeDownKeys;
  std::vector<int> muteKeys;
  bool soundTrayEnabled = true;
  std::shared_ptr<PxSoundGroup> defaultMusicGroup;
  std::shared_ptr<PxSoundGroup> defaultSoundGroup;
  // Effects and every sound the game registers; never holds the music.
  std::shared_ptr<PxTypedGroup<PxSound>> list;
  // 0..1; written through set_volume. Playing sounds hear it at their next update.
  double volume = 1;

  // Loads and plays looping music in the one music object (persistent).
  std::shared_ptr<PxSound> playMusic(const PxSoundAsset& music, double volume = 1, bool looped = true,
                                     std::shared_ptr<PxSoundGroup> group = nullptr);
  // Plays a sound at once through a recycled member of the list.
  std::shared_ptr<PxSound> play(PxSoundAsset sound, double volume = 1, bool looped = false,
                                std::shared_ptr<PxSoundGroup> group = nullptr, bool autoDestroy = true,
                                PxCallback<> onComplete = nullptr);
  // A recycled member loaded with a sound, or with a local file when only
  // `url` is given; null when neither is.
  std::shared_ptr<PxSound> load(const PxSoundAsset& sound = {}, double volume = 1, bool looped = false,
                                std::shared_ptr<PxSoundGroup> group = nullptr, bool autoDestroy = false,
                                bool autoPlay = false, const std::string& url = "", PxCallback<> onComplete = nullptr,
                                PxCallback<> onLoad = nullptr);
  std::shared_ptr<PxSound> loadHelper(const std::shared_ptr<PxSound>& sound, double volume,
                                      std::shared_ptr<PxSoundGroup> group, bool autoPlay = false);
  // The cached platform sound of a sound or music asset; null otherwise.
  // Safe on loader threads: it touches only the platform's sound cache.
  static std::shared_ptr<kit::Sound> cache(const std::string& id);

  void update(double elapsed);
  double set_volume(double value);
  void changeVolume(double amount);
  void toggleMuted();
  void showSoundTray();
  // Reads "volume" and "mute" from the slot PxG::save is bound to.
  void loadSavedPrefs();
  // Writes "mute" and "volume" into the slot PxG::save is bound to and into
  // the slot they were first read from, so that the next start finds them.
  void savePrefs();
  void destroy(bool forceDestroy = false);
  void destroySound(const std::shared_ptr<PxSound>& sound);
  void onFocusLost();
  void onFocus();

 private:
  std::shared_ptr<PxSound> recycled();
  bool keyReleased(const std::vector<int>& keys) const;

  // The slot read at start-up (the engine's own); the game may rebind
  // PxG::save to another one later.
  PxSave prefsSlot_;
};

}  // namespace pxe
