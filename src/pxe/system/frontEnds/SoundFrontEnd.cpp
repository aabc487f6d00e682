/*
 * Plays music through one reused object and effects through recycled members of a list, and holds
 * the global volume and mute. play and load take a free member, load it and let loadHelper set its
 * volume, group and playback. update advances the sounds and then reads the mute and volume keys.
 * Volume and mute come from the save slot at construction and go back through savePrefs.
 */
#include "pxe/system/frontEnds/SoundFrontEnd.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Parse.h"
#include "pxe/PxG.h"
#include "pxe/PxGame.h"
#include "pxe/input/PxInputState.h"
#include "pxe/input/PxKeyboard.h"
#include "pxe/input/keyboard/PxKey.h"
#include "pxe/system/PxSoundGroup.h"
#include "pxe/system/ui/PxSoundTray.h"

namespace pxe {

namespace {
const char* const kVolumeKey = "volume";
const char* const kMuteKey = "mute";

// A missing path equals an empty one, so two slots differ only by name or by a path that is really
// set.
bool sameSlot(const PxSave& a, const PxSave& b) { return a.name == b.name && a.path.value_or("") == b.path.value_or(""); }

void refusedPref(const char* key, const kit::Value& stored, const char* range) {
  const std::string shown = stored.isNumber() ? kit::numberText(stored.asFloat()) : kit::logQuote(stored.toJsonText());
  kit::logWarning(std::string("Save slot option \"") + key + "\" holds " + shown + ", not " + range +
                  "; it keeps its current value");
}
}  // namespace

SoundFrontEnd::SoundFrontEnd() {
  volume = 1;
  list = std::make_shared<PxTypedGroup<PxSound>>();
  defaultSoundGroup = std::make_shared<PxSoundGroup>(1);
  defaultMusicGroup = std::make_shared<PxSoundGroup>(1);
  soundTrayEnabled = true;
  muteKeys = {PxKey::ZERO, PxKey::NUMPADZERO};
  volumeDownKeys = {PxKey::MINUS, PxKey::NUMPADMINUS};
  volumeUpKeys = {PxKey::PLUS, PxKey::NUMPADPLUS};
  muted = false;
  // Comes last because stored values replace the defaults set above. No volumeHandler is assigned
  // yet, so none is called.
  loadSavedPrefs();
}

std::shared_ptr<PxSound> SoundFrontEnd::playMusic(const PxSoundAsset& source, double vol, bool looped,
                                                  std::shared_ptr<PxSoundGroup> group) {
  // The same object serves every track, so whatever is still playing is stopped before the new
  // source is loaded.
  if (!music)
    music = std::make_shared<PxSound>();
  else if (music->active())
    music->stop();
  music->loadEmbedded(source, looped);
  music->set_volume(vol);
  music->persist = true;
  music->set_group(group ? group : defaultMusicGroup);
  music->play();
  return music;
}

std::shared_ptr<PxSound> SoundFrontEnd::recycled() {
  return list->recycle(nullptr, [] { return std::make_shared<PxSound>(); });
}

std::shared_ptr<PxSound> SoundFrontEnd::play(PxSoundAsset source, double vol, bool looped,
                                             std::shared_ptr<PxSoundGroup> group, bool autoDestroy,
                                             PxCallback<> onComplete) {
  // An asset that carries only an id is first resolved to its platform sound. One with a sound or
  // a factory is used as it is.
  if (source.sound == nullptr && !source.factory && !source.id.empty()) source = PxSoundAsset(cache(source.id));
  auto sound = recycled();
  sound->loadEmbedded(source, looped, autoDestroy, std::move(onComplete));
  return loadHelper(sound, vol, std::move(group), true);
}

std::shared_ptr<PxSound> SoundFrontEnd::load(const PxSoundAsset& source, double vol, bool looped,
                                             std::shared_ptr<PxSoundGroup> group, bool autoDestroy, bool autoPlay,
                                             const std::string& url, PxCallback<> onComplete, PxCallback<> onLoad) {
  if (source.empty() && url.empty()) return nullptr;
  auto sound = recycled();
  if (!source.empty()) {
    sound->loadEmbedded(source, looped, autoDestroy, std::move(onComplete));
    loadHelper(sound, vol, std::move(group), autoPlay);
    // An embedded sound is ready at once, so onLoad runs before load returns, and only if there is
    // a sound to play.
    if (onLoad && sound->_sound) onLoad();
    return sound;
  }
  PxCallback<> loaded = onLoad;
  if (autoPlay) {
    // The callback holds the sound weakly, so a pending load does not keep it alive. onLoad still
    // runs if the sound has gone.
    std::weak_ptr<PxSound> weak = sound;
    loaded = [weak, onLoad] {
      if (auto s = weak.lock()) s->play();
      if (onLoad) onLoad();
    };
  }
  sound->loadStream(url, looped, autoDestroy, std::move(onComplete), std::move(loaded));
  // autoPlay is left out on purpose here: the loaded callback starts a streamed sound once its
  // data has arrived.
  loadHelper(sound, vol, std::move(group));
  return sound;
}

std::shared_ptr<PxSound> SoundFrontEnd::loadHelper(const std::shared_ptr<PxSound>& sound, double vol,
                                                   std::shared_ptr<PxSoundGroup> group, bool autoPlay) {
  sound->set_volume(vol);
  if (autoPlay) sound->play();
  sound->set_group(group ? group : defaultSoundGroup);
  return sound;
}

std::shared_ptr<kit::Sound> SoundFrontEnd::cache(const std::string& id) { return PxSound::soundAsset(id); }

void SoundFrontEnd::update(double elapsed) {
  if (music && music->active()) music->update(elapsed);
  if (list && list->active()) list->update(elapsed);
  // One action per update at most: mute wins over volume up, and volume up over volume down.
  if (keyReleased(muteKeys))
    toggleMuted();
  else if (keyReleased(volumeUpKeys))
    changeVolume(0.1);
  else if (keyReleased(volumeDownKeys))
    changeVolume(-0.1);
}

bool SoundFrontEnd::keyReleased(const std::vector<int>& keys) const {
  return PxG::keys && PxG::keys->checkKeyArrayState(keys, PxInputState::JUST_RELEASED);
}

double SoundFrontEnd::set_volume(double value) {
  // NaN is caught first because clamp would let it through. Other values are limited, so 1.1
  // becomes 1.
  value = std::isnan(value) ? 0 : std::clamp(value, 0.0, 1.0);
  // While muted the handler hears 0, but the requested volume is still stored for when the mute
  // ends.
  if (volumeHandler) volumeHandler(muted ? 0 : value);
  volume = value;
  return value;
}

void SoundFrontEnd::changeVolume(double amount) {
  // Any volume step ends the mute, and does so before set_volume so that the handler hears the
  // real level: muted at 0.5, a step of 0.1 reports 0.6.
  muted = false;
  set_volume(volume + amount);
  showSoundTray();
}

void SoundFrontEnd::toggleMuted() {
  muted = !muted;
  if (volumeHandler) volumeHandler(muted ? 0 : volume);
  showSoundTray();
}

void SoundFrontEnd::showSoundTray() {
  if (PxG::game && PxG::game->soundTray && soundTrayEnabled) PxG::game->soundTray->show();
}

void SoundFrontEnd::loadSavedPrefs() {
  if (!PxG::save || !PxG::save->data.isMap()) return;
  // Remember the slot the values came from: the one bound at start-up.
  if (!prefsSlot_.checkBinding() && PxG::save->name) prefsSlot_.bind(*PxG::save->name, PxG::save->path);
  kit::Value& data = PxG::save->data;
  // The slot is outside data: a value the sound tray could not have stored
  // keeps the volume as it is, says so once, and is put right in the slot.
  if (kit::Value v = data.get(kVolumeKey); !v.isNull()) {
    // NaN fails both comparisons and is refused like any value out of range.
    if (v.isNumber() && v.asFloat() >= 0 && v.asFloat() <= 1) {
      set_volume(v.asFloat());
    } else {
      refusedPref(kVolumeKey, v, "a number from 0 to 1");
      // Changes the slot's data in memory only; this method does not flush it.
      data.set(kVolumeKey, volume);
    }
  }
  if (kit::Value m = data.get(kMuteKey); !m.isNull()) {
    if (m.isBool()) {
      muted = m.asBool();
    } else {
      refusedPref(kMuteKey, m, "true or false");
      data.set(kMuteKey, muted);
    }
  }
}

void SoundFrontEnd::savePrefs() {
  auto write = [this](PxSave& slot) {
    if (!slot.data.isMap()) return;
    slot.data.set(kMuteKey, muted);
    slot.data.set(kVolumeKey, volume);
    slot.flush();
  };
  if (PxG::save) write(*PxG::save);
  // If PxG::save is still the slot read at start-up, the first write has covered it. The second is
  // needed only when the game has moved to another slot.
  if (prefsSlot_.checkBinding() && (!PxG::save || !sameSlot(prefsSlot_, *PxG::save))) write(prefsSlot_);
}

void SoundFrontEnd::destroy(bool forceDestroy) {
  // playMusic marks the music persistent, so it survives unless forceDestroy is set.
  if (music && (forceDestroy || !music->persist)) {
    destroySound(music);
    music = nullptr;
  }
  if (!list || !list->members) return;
  // Works on a copy of the member array, so destroying a sound cannot disturb the iteration.
  auto members = *list->members;
  for (auto& sound : members)
    if (sound && (forceDestroy || !sound->persist)) destroySound(sound);
}

void SoundFrontEnd::destroySound(const std::shared_ptr<PxSound>& sound) {
  // The sound leaves both default groups before it is destroyed, so neither keeps a reference to
  // it.
  defaultMusicGroup->remove(sound);
  defaultSoundGroup->remove(sound);
  sound->destroy();
}

void SoundFrontEnd::onFocusLost() {
  if (music) music->onFocusLost();
  if (!list || !list->members) return;
  for (auto& sound : *list->members)
    if (sound) sound->onFocusLost();
}

void SoundFrontEnd::onFocus() {
  if (music) music->onFocus();
  if (!list || !list->members) return;
  for (auto& sound : *list->members)
    if (sound) sound->onFocus();
}

}  // namespace pxe
