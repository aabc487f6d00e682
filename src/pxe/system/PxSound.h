#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/audio/SoundTransform.h"
#include "platform/display/EventDispatcher.h"
#include "pxe/PxBasic.h"
#include "pxe/util/PxCallback.h"

namespace kit {
class Sound;
class SoundChannel;
}  // namespace kit

namespace pxe {

class PxObject;
class PxSoundGroup;
class PxTween;

// What a sound is loaded from: a decoded platform sound, a "sound class"
// (a factory making one), or an asset id. Empty when none is given.
struct PxSoundAsset {
  using Factory = std::function<std::shared_ptr<kit::Sound>()>;

  PxSoundAsset() = default;
  PxSoundAsset(std::nullptr_t) {}
  PxSoundAsset(std::shared_ptr<kit::Sound> s) : sound(std::move(s)) {}
  PxSoundAsset(std::string assetId) : id(std::move(assetId)) {}
  PxSoundAsset(const char* assetId) : id(assetId ? assetId : "") {}
  PxSoundAsset(Factory f) : factory(std::move(f)) {}

  bool empty() const { return !sound && id.empty() && !factory; }

  std::shared_ptr<kit::Sound> sound;
  std::string id;
  Factory factory;
};

// One playable sound: a decoded platform sound and, while audio is playing,
// the channel playing it. It keeps its own position in milliseconds, mixes
// its volume with the global volume and mute and with its group's volume,
// loops by restarting itself when the audio ends, can stop at an end time,
// fades with a number tween, and pauses and resumes with the window's focus.
//
// `active` is true exactly while a channel plays, so the owner list updates
// only playing sounds. Positions, lengths, loop and end times are in ms.
class PxSound : public PxBasic {
  KIT_CLASS(PxSound)
  PxSound();
  ~PxSound() override;

  // Used only by the distance attenuation.
  double x = 0, y = 0;
  // The front end keeps the sound on a state switch.
  bool persist = false;
  // From the comments of a streamed sound.
  std::string name;
  std::string artist;
  double amplitude = 0;
  double amplitudeLeft = 0;
  double amplitudeRight = 0;
  // At the end of the audio (not looping) the sound resets itself entirely.
  bool autoDestroy = false;
  // Called every time the audio ends or reaches the end time, loops included.
  PxCallback<> onComplete;
  bool looped = false;
  double loopTime = 0;
  // When present, the sound ends as soon as its position reaches it.
  std::optional<double> endTime = 0;
  std::shared_ptr<PxTween> fadeTween;

  std::shared_ptr<kit::Sound> _sound;
  // Present exactly while audio plays. Callers may set its pitch.
  std::shared_ptr<kit::SoundChannel> _channel;
  std::optional<kit::SoundTransform> _transform;
  bool _paused = false;
  double _volume = 1;
  double _time = 0;
  double _length = 0;
  double _volumeAdjust = 1;
  // Distance attenuation; nothing sets these in the game.
  std::weak_ptr<PxObject> _target;
  double _radius = 0;
  bool _proximityPan = false;
  bool _alreadyPaused = false;

  double volume() const { return _volume; }
  double set_volume(double value);
  double time() const { return _time; }
  double set_time(double value);
  double length() const { return _length; }
  bool playing() const { return _channel != nullptr; }
  std::shared_ptr<PxSoundGroup> group() const { return group_.lock(); }
  std::shared_ptr<PxSoundGroup> set_group(std::shared_ptr<PxSoundGroup> value);

  void reset();
  PxSound& loadEmbedded(const PxSoundAsset& source, bool looped = false, bool autoDestroy = false,
                        PxCallback<> onComplete = nullptr);
  // `url` must name a local file (a path or a file:// URL); nothing is
  // fetched over the network.
  PxSound& loadStream(const std::string& url, bool looped = false, bool autoDestroy = false,
                      PxCallback<> onComplete = nullptr, PxCallback<> onLoad = nullptr);
  PxSound& init(bool looped = false, bool autoDestroy = false, PxCallback<> onComplete = nullptr);
  PxSound& play(bool forceRestart = false, double startTime = 0, std::optional<double> endTime = std::nullopt);
  PxSound& pause();
  PxSound& resume();
  PxSound& stop();
  // Durations in seconds.
  PxSound& fadeIn(double duration = 1, double from = 0, double to = 1, PxCallback<PxTween&> onComplete = nullptr);
  PxSound& fadeOut(double duration = 1, double to = 0, PxCallback<PxTween&> onComplete = nullptr);
  // The update function of fades.
  void volumeTween(double value);
  void updateTransform();
  void onFocusLost();
  void onFocus();
  void cleanup(bool destroySound, bool resetPosition = true);
  void startSound(double startTime);
  // The end of the audio (from the channel) or of the end time (from update).
  void stopped();

  void destroy() override;
  void kill() override;
  void update(double elapsed) override;

  // The cached platform sound of an asset id, when the id names sound or
  // music audio in the asset store; null otherwise, without a message.
  static std::shared_ptr<kit::Sound> soundAsset(const std::string& id);

 private:
  void stopChannel();
  void gotID3();
  PxSound& fade(double from, double to, double duration, PxCallback<PxTween&> completed);
  std::shared_ptr<PxSound> self();

  std::weak_ptr<PxSoundGroup> group_;
  kit::EventDispatcher::ListenerId channelListener_ = 0;
  kit::EventDispatcher::ListenerId id3Listener_ = 0;
  kit::EventDispatcher::ListenerId completeListener_ = 0;
};

}  // namespace pxe
