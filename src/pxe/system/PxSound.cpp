/*
 * Takes one platform sound through loading, playing, pausing and ending. The load functions reset
 * everything, store the new sound and finish in init, which makes the object exist so that play
 * accepts it. Playback begins in startSound, which opens a channel, and ends in stopChannel. While
 * a channel is open, update follows its position; the end is reported either by the channel's
 * event or by the end time, and both lead to stopped, which loops or cleans up. Listeners and
 * fades hold weak pointers, so they reach only an object owned by a shared_ptr.
 */
#include "pxe/system/PxSound.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/assets/Assets.h"
#include "platform/audio/Sound.h"
#include "platform/audio/SoundCache.h"
#include "platform/audio/SoundChannel.h"
#include "pxe/PxG.h"
#include "pxe/PxObject.h"
#include "pxe/system/PxSoundGroup.h"
#include "pxe/system/frontEnds/SoundFrontEnd.h"
#include "pxe/tweens/PxTween.h"

namespace pxe {

KIT_BIND(PxSound, PxBasic, "pxe.system.PxSound") {
  b.field("x", &PxSound::x);
  b.field("y", &PxSound::y);
  b.field("persist", &PxSound::persist);
  b.field("name", &PxSound::name);
  b.field("artist", &PxSound::artist);
  b.field("autoDestroy", &PxSound::autoDestroy);
  b.field("looped", &PxSound::looped);
  b.field("loopTime", &PxSound::loopTime);
  b.property("volume", &PxSound::volume, &PxSound::set_volume);
  b.property("time", &PxSound::time, &PxSound::set_time);
  b.readOnly("length", &PxSound::length);
  b.readOnly("playing", &PxSound::playing);
}

namespace {

// Asset ids may name their library first ("shared:assets/shared/x.ogg");
// the store itself knows only paths. One letter before the colon is a drive.
std::string storePath(const std::string& id) {
  size_t colon = id.find(':');
  // A colon at index 1, as in "C:/a.ogg", leaves the id whole. So does a prefix holding other
  // characters, such as a slash.
  if (colon == std::string::npos || colon < 2) return id;
  bool libraryName = std::all_of(id.begin(), id.begin() + static_cast<std::ptrdiff_t>(colon), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
  });
  return libraryName ? id.substr(colon + 1) : id;
}

bool isAudioFile(const std::string& path) {
  auto dot = path.rfind('.');
  if (dot == std::string::npos) return false;
  std::string ext = path.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == "ogg";
}

}  // namespace

// The extension is tested in any letter case, and a refused id gives null. A PxSound loaded with
// null has length 0, and startSound does nothing for it.
std::shared_ptr<kit::Sound> PxSound::soundAsset(const std::string& id) {
  std::string path = storePath(id);
  if (!isAudioFile(path) || !kit::Assets::exists(path)) return nullptr;
  return kit::SoundCache::shared().get(path);
}

PxSound::PxSound() { reset(); }

PxSound::~PxSound() {
  // A channel still playing would otherwise play on with no owner.
  stopChannel();
  if (_sound && id3Listener_) _sound->removeEventListener(kit::Sound::ID3, id3Listener_);
  if (_sound && completeListener_) _sound->removeEventListener(kit::Event::COMPLETE, completeListener_);
}

// Null while no shared_ptr owns the object, as during construction and destruction.
std::shared_ptr<PxSound> PxSound::self() { return std::static_pointer_cast<PxSound>(weak_from_this().lock()); }

void PxSound::reset() {
  // destroy comes first because it empties the transform that is rebuilt below. Group membership
  // is left alone, but the volume returns to 1, so a volume set before loading is lost.
  destroy();
  x = y = 0;
  _time = 0;
  _paused = false;
  _volume = 1;
  _volumeAdjust = 1;
  looped = false;
  loopTime = 0;
  endTime = 0;
  _target.reset();
  _radius = 0;
  _proximityPan = false;
  amplitude = amplitudeLeft = amplitudeRight = 0;
  autoDestroy = false;
  set_visible(false);
  if (!_transform) _transform.emplace();
  _transform->pan = 0;
}

PxSound& PxSound::loadEmbedded(const PxSoundAsset& source, bool loop, bool destroyAtEnd, PxCallback<> completed) {
  if (source.empty()) return *this;
  // Has to precede the assignment, since the reset drops the current sound. An empty source has
  // already returned, leaving that sound untouched.
  cleanup(true);
  if (source.sound)
    _sound = source.sound;
  else if (source.factory)
    _sound = source.factory();
  else
    _sound = soundAsset(source.id);
  return init(loop, destroyAtEnd, std::move(completed));
}

PxSound& PxSound::loadStream(const std::string& url, bool loop, bool destroyAtEnd, PxCallback<> completed,
                             PxCallback<> onLoad) {
  cleanup(true);
  _sound = std::make_shared<kit::Sound>();
  // A strong pointer in the listeners would form a cycle, as this object owns the sound that holds
  // them.
  std::weak_ptr<PxSound> weak = self();
  id3Listener_ = _sound->addEventListener(kit::Sound::ID3, [weak](kit::Event&) {
    if (auto s = weak.lock()) s->gotID3();
  });
  completeListener_ = _sound->addEventListener(kit::Event::COMPLETE, [weak, onLoad](kit::Event& e) {
    // Removing this listener destroys this closure: take what it holds first.
    auto s = weak.lock();
    auto loadedCallback = onLoad;
    auto* loaded = dynamic_cast<kit::Sound*>(e.target);
    if (!s || !loaded) return;
    // Only this load's listener; the sound may have been reloaded meanwhile.
    if (loaded == s->_sound.get()) {
      loaded->removeEventListener(kit::Event::COMPLETE, s->completeListener_);
      s->completeListener_ = 0;
      s->_length = loaded->length();
      if (loadedCallback) loadedCallback();
    }
  });
  // Both listeners are in place before loading starts, so no event raised during the call is
  // missed.
  _sound->load(url);
  return init(loop, destroyAtEnd, std::move(completed));
}

PxSound& PxSound::init(bool loop, bool destroyAtEnd, PxCallback<> completed) {
  looped = loop;
  autoDestroy = destroyAtEnd;
  updateTransform();
  set_exists(true);
  onComplete = std::move(completed);
  _length = _sound ? _sound->length() : 0;
  // Holds only until play, which replaces it with its own argument.
  endTime = _length;
  return *this;
}

PxSound& PxSound::play(bool forceRestart, double startTime, std::optional<double> end) {
  if (!exists()) return *this;
  if (forceRestart)
    cleanup(false, true);
  else if (playing())
    return *this;
  // A paused sound ignores startTime. Paused at 1200, play(false, 500) goes on from 1200, while
  // play(true, 500) clears the pause first and starts at 500.
  startSound(_paused ? _time : startTime);
  endTime = end;
  return *this;
}

PxSound& PxSound::pause() {
  if (!_channel) return *this;
  // Read before cleanup discards the channel. A second pause finds no channel and keeps the saved
  // position.
  _time = _channel->position();
  _paused = true;
  cleanup(false, false);
  return *this;
}

PxSound& PxSound::resume() {
  // Unlike play, this keeps the end time.
  if (_paused) startSound(_time);
  return *this;
}

PxSound& PxSound::stop() {
  // With autoDestroy set this is a full reset, so the sound must be loaded again before it can
  // play. onComplete is not called.
  cleanup(autoDestroy, true);
  return *this;
}

PxSound& PxSound::fadeOut(double duration, double to, PxCallback<PxTween&> completed) {
  return fade(_volume, to, duration, std::move(completed));
}

PxSound& PxSound::fadeIn(double duration, double from, double to, PxCallback<PxTween&> completed) {
  // play continues a paused sound from its position and removes any end time.
  if (!playing()) play();
  return fade(from, to, duration, std::move(completed));
}

PxSound& PxSound::fade(double from, double to, double duration, PxCallback<PxTween&> completed) {
  // Two running fades would both write the volume.
  if (fadeTween) fadeTween->cancel();
  TweenOptions options;
  options.onComplete = std::move(completed);
  std::weak_ptr<PxSound> weak = self();
  fadeTween = PxTween::num(from, to, duration, options, [weak](double v) {
    if (auto s = weak.lock()) s->volumeTween(v);
  });
  return *this;
}

// Returns the value as given, not as stored: 1.5 is stored as 1 and returned as 1.5.
double PxSound::set_volume(double value) {
  // NaN would reach the device as silence anyway; keep the stored value usable.
  _volume = std::isnan(value) ? 0 : std::clamp(value, 0.0, 1.0);
  updateTransform();
  return value;
}

void PxSound::volumeTween(double value) { set_volume(value); }

double PxSound::set_time(double value) {
  if (playing()) {
    cleanup(false, true);
    startSound(value);
  }
  // For a paused sound this is where it will resume.
  _time = value;
  return value;
}

std::shared_ptr<PxSoundGroup> PxSound::set_group(std::shared_ptr<PxSoundGroup> value) {
  auto old = group_.lock();
  if (old == value) return value;
  // Leaving a group may drop the group's reference, possibly the last one.
  auto keep = self();
  group_ = value;
  if (old) old->drop(this);
  // PxSoundGroup::add lists the sound before calling here, so the check prevents a second entry.
  if (value && !value->contains(this) && keep) value->sounds.push_back(keep);
  updateTransform();
  return value;
}

void PxSound::updateTransform() {
  // A sound destroyed by a state switch has no transform until it is reset;
  // a recycled one may be given a volume or a group before that.
  if (!_transform) _transform.emplace();
  double mute = PxG::sound && PxG::sound->muted ? 0 : 1;
  double global = PxG::sound ? PxG::sound->volume : 1;
  auto g = group_.lock();
  double groupVolume = g ? g->volume() : 1;
  // With global 0.5, group 0.8, own volume 0.5 and no attenuation the result is 0.2.
  _transform->volume = mute * global * groupVolume * _volume * _volumeAdjust;
  if (_channel) _channel->set_soundTransform(*_transform);
}

void PxSound::onFocusLost() {
  // Noted before pause sets the flag, so that onFocus restarts only what the focus loss paused.
  _alreadyPaused = _paused;
  pause();
}

void PxSound::onFocus() {
  if (!_alreadyPaused && _paused) startSound(_time);
}

void PxSound::cleanup(bool destroySound, bool resetPosition) {
  if (destroySound) {
    reset();
    return;
  }
  stopChannel();
  set_active(false);
  if (resetPosition) {
    _time = 0;
    _paused = false;
  }
}

void PxSound::stopChannel() {
  if (!_channel) return;
  // The field is cleared and the listener removed before the channel stops, so stopping it cannot
  // lead into stopped.
  auto channel = std::move(_channel);
  _channel = nullptr;
  channel->removeEventListener(kit::Event::SOUND_COMPLETE, channelListener_);
  channelListener_ = 0;
  channel->stop();
}

void PxSound::startSound(double startTime) {
  if (!_sound) return;
  _time = startTime;
  _paused = false;
  if (!_transform) _transform.emplace();
  stopChannel();
  _channel = _sound->play(_time, 0, *_transform);
  if (_channel) {
    std::weak_ptr<PxSound> weak = self();
    channelListener_ = _channel->addEventListener(kit::Event::SOUND_COMPLETE, [weak](kit::Event&) {
      if (auto s = weak.lock()) s->stopped();
    });
    set_active(true);
  } else {
    set_active(false);
    // Without a channel the sound counts as nonexistent, and play refuses it until init runs
    // again.
    set_exists(false);
  }
}

void PxSound::stopped() {
  // The callback may drop the last outside reference.
  auto keep = self();
  // Runs before looped is read, so the callback can still end the loop.
  if (onComplete) onComplete();
  if (looped) {
    // When the end time was reached the channel is still open, and play would return at once. play
    // also overwrites endTime, which is why it is put back afterwards.
    cleanup(false, true);
    auto kept = endTime;
    play(false, loopTime);
    endTime = kept;
  } else {
    cleanup(autoDestroy, true);
  }
}

void PxSound::gotID3() {
  if (!_sound) return;
  name = _sound->title();
  artist = _sound->artist();
  _sound->removeEventListener(kit::Sound::ID3, id3Listener_);
  id3Listener_ = 0;
}

void PxSound::destroy() {
  _transform.reset();
  set_exists(false);
  set_active(false);
  _target.reset();
  name.clear();
  artist.clear();
  stopChannel();
  if (_sound) {
    // The platform sound may have other owners and outlive this object, so its listeners are taken
    // off before it is released.
    if (id3Listener_) _sound->removeEventListener(kit::Sound::ID3, id3Listener_);
    if (completeListener_) _sound->removeEventListener(kit::Event::COMPLETE, completeListener_);
  }
  id3Listener_ = completeListener_ = 0;
  _sound = nullptr;
  onComplete = nullptr;
  // A fade still running ends on its own; the sound no longer keeps it.
  fadeTween = nullptr;
  PxBasic::destroy();
}

void PxSound::kill() {
  PxBasic::kill();
  cleanup(false, true);
}

void PxSound::update(double elapsed) {
  if (!_channel) return;
  _time = _channel->position();
  double factor = 1;
  if (auto target = _target.lock(); target && _radius != 0) {
    double dx = x - target->x(), dy = y - target->y();
    // At radius 200, a distance of 50 gives 0.75, and 200 or more gives 0.
    factor = 1 - std::clamp(std::hypot(dx, dy) / _radius, 0.0, 1.0);
    if (_proximityPan && _transform) _transform->pan = std::clamp((x - target->x()) / _radius, -1.0, 1.0);
  }
  _volumeAdjust = factor;
  updateTransform();
  double applied = _transform->volume;
  if (applied > 0) {
    // Divides the applied volume out of the peaks: a peak of 0.2 at volume 0.5 reads 0.4. A volume
    // of 0 takes the other branch.
    amplitudeLeft = _channel->leftPeak() / applied;
    amplitudeRight = _channel->rightPeak() / applied;
    amplitude = (amplitudeLeft + amplitudeRight) * 0.5;
  } else {
    amplitude = amplitudeLeft = amplitudeRight = 0;
  }
  // Kept last, since stopped may close the channel or reset the whole object.
  if (endTime && _time >= *endTime) stopped();
}

}  // namespace pxe
