/*
 * Keeps the one OpenAL device and context of the process, and hands out sources and buffers as
 * plain numbers, with 0 meaning none. open() must succeed before anything can be created; the sets
 * record what is alive so that close() can delete it all. Each close() also raises the generation,
 * which lets a buffer's owner release it late without touching a newer device. Opening, closing,
 * creating, deleting and rendering hold the state's mutex, while the calls that steer a source go
 * straight to OpenAL's current context.
 */
#include "platform/audio/AudioDevice.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <numbers>
#include <set>
#include <vector>

#include "platform/core/Log.h"

namespace kit {
namespace {

// The mutex guards the fields, except that the two atomics are also read without it, by
// generation() and setPan().
struct DeviceState {
  std::mutex mutex;
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  bool failed = false;  // the last open failed; not retried until close()
  std::optional<std::string> name;
  bool loopback = false;
  LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
  std::vector<int16_t> mix;  // what render() mixes, dropped
  std::atomic<uint64_t> generation{1};
  std::atomic<bool> stereoAngles{false};
  std::set<ALuint> buffers;
  std::set<ALuint> sources;
};

// Never destroyed: sounds held in static caches release their buffers during
// static destruction, after the device is gone.
DeviceState& state() {
  static auto* s = new DeviceState;
  return *s;
}

ALenum formatFor(int channels) { return channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16; }

// A loopback device and its context, 16-bit stereo; false when the library
// has none. Called under the state's lock.
bool openLoopback(DeviceState& s) {
  if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") != ALC_TRUE) return false;
  auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  s.renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  if (!open || !s.renderSamples) return false;
  s.device = open(nullptr);
  if (!s.device) return false;
  // Key and value pairs ended by 0. The format must match what render() provides room for: 16-bit
  // samples, two a frame.
  const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT,
                               ALC_FREQUENCY, AudioDevice::kLoopbackRate, 0};
  s.context = alcCreateContext(s.device, attributes);
  return s.context != nullptr;
}

}  // namespace

bool AudioDevice::open() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  if (s.context) return true;
  if (s.failed) return false;
  // The result of openLoopback() is not needed: it leaves its outcome in `device` and `context`,
  // and a device left without a context is closed below.
  if (s.loopback)
    openLoopback(s);
  else if ((s.device = alcOpenDevice(s.name ? s.name->c_str() : nullptr)))
    s.context = alcCreateContext(s.device, nullptr);
  if (s.device) {
    if (!s.context || !alcMakeContextCurrent(s.context)) {
      if (s.context) alcDestroyContext(s.context);
      alcCloseDevice(s.device);
      s.context = nullptr;
      s.device = nullptr;
    }
  }
  if (!s.context) {
    // Remembered so that later plays neither try the device nor log again; close() clears it,
    // which is also when a new device name gets its chance.
    s.failed = true;
    std::string which = s.loopback ? " (loopback)" : s.name ? " \"" + *s.name + "\"" : "";
    logWarning("audio: no output device" + which + " could be opened; sounds play silently");
    return false;
  }
  // Extensions are asked of the current context, so this has to follow alcMakeContextCurrent().
  s.stereoAngles = alIsExtensionPresent("AL_EXT_STEREO_ANGLES") == AL_TRUE;
  const ALCchar* spec = alcGetString(s.device, ALC_DEVICE_SPECIFIER);
  logInfo(std::string("audio: output device \"") + (spec ? spec : "?") + "\"");
  return true;
}

void AudioDevice::close() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  if (s.context) {
    // Sources go first because OpenAL refuses to delete a buffer still attached to one. The
    // context must outlive both deletions, and the device must outlive the context.
    for (ALuint src : s.sources) {
      alSourceStop(src);
      alSourcei(src, AL_BUFFER, 0);
      alDeleteSources(1, &src);
    }
    for (ALuint buf : s.buffers) alDeleteBuffers(1, &buf);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(s.context);
    alcCloseDevice(s.device);
  }
  s.sources.clear();
  s.buffers.clear();
  s.context = nullptr;
  s.device = nullptr;
  s.failed = false;
  // Raised even when nothing was open; buffer numbers handed out before this point no longer match
  // in deleteBuffer().
  ++s.generation;
}

void AudioDevice::setDeviceName(std::optional<std::string> name) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.name = std::move(name);
}

uint64_t AudioDevice::generation() { return state().generation; }

void AudioDevice::setLoopback(bool on) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  // Only read by the next open(). Change it while the device is closed, as Audio::useManualTime()
  // does, since render() takes the flag as describing the open device.
  s.loopback = on;
}

bool AudioDevice::render(int64_t frames) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  if (!s.context || !s.loopback || frames <= 0) return false;
  // Two samples a frame for the stereo mix: 960 frames need 1920.
  s.mix.resize(static_cast<size_t>(frames) * 2);
  s.renderSamples(s.device, s.mix.data(), static_cast<ALCsizei>(frames));
  return true;
}

size_t AudioDevice::liveSources() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  return s.sources.size();
}

size_t AudioDevice::liveBuffers() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  return s.buffers.size();
}

uint32_t AudioDevice::createBuffer(const int16_t* samples, int64_t frames, int channels, int sampleRate) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  if (!s.context || frames <= 0) return 0;
  // Clears an error left by an earlier call, so that the checks below speak for this buffer alone.
  alGetError();
  ALuint buf = 0;
  alGenBuffers(1, &buf);
  if (alGetError() != AL_NO_ERROR) return 0;
  // The size is in bytes, 2 a sample: 1000 stereo frames are 4000.
  alBufferData(buf, formatFor(channels), samples, static_cast<ALsizei>(frames * channels * 2), sampleRate);
  if (alGetError() != AL_NO_ERROR) {
    alDeleteBuffers(1, &buf);
    return 0;
  }
  s.buffers.insert(buf);
  return buf;
}

bool AudioDevice::fillBuffer(uint32_t buffer, const int16_t* samples, int64_t frames, int channels,
                             int sampleRate) {
  if (frames <= 0) return false;
  alBufferData(buffer, formatFor(channels), samples, static_cast<ALsizei>(frames * channels * 2), sampleRate);
  return true;
}

void AudioDevice::deleteBuffer(uint32_t buffer, uint64_t generation) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  // A new device may reuse an old number, so the generation is compared before the set is
  // searched. erase() also makes a second deletion do nothing.
  if (buffer == 0 || generation != s.generation || !s.buffers.erase(buffer)) return;
  ALuint b = buffer;
  alDeleteBuffers(1, &b);
}

uint32_t AudioDevice::createSource() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  if (!s.context) return 0;
  alGetError();
  ALuint src = 0;
  alGenSources(1, &src);
  if (alGetError() != AL_NO_ERROR) return 0;
  // Sounds are not placed in space: they sit at the listener, panned only.
  alSourcei(src, AL_SOURCE_RELATIVE, AL_TRUE);
  alSourcef(src, AL_ROLLOFF_FACTOR, 0.0f);
  s.sources.insert(src);
  return src;
}

void AudioDevice::deleteSource(uint32_t source) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  // erase() doubles as the check that the source is still alive; after close() has emptied the
  // set, a late call ends here.
  if (source == 0 || !s.sources.erase(source)) return;
  ALuint src = source;
  alSourceStop(src);
  alSourcei(src, AL_BUFFER, 0);
  alDeleteSources(1, &src);
}

void AudioDevice::setGain(uint32_t source, double gain) { alSourcef(source, AL_GAIN, static_cast<float>(gain)); }

void AudioDevice::setPan(uint32_t source, double pan, int channels) {
  if (channels == 1) {
    // A mono source on the unit circle in front of the listener.
    float x = static_cast<float>(pan);
    // Depth follows from the pan to keep the distance at 1: pan 0 gives (0, 0, -1) and pan 0.6
    // gives z = -0.8. The max() keeps a pan beyond 1 from taking the root of a negative number.
    alSource3f(source, AL_POSITION, x, 0.0f, -std::sqrt(std::max(0.0f, 1.0f - x * x)));
    return;
  }
  // Without the extension a stereo sound keeps its own balance and the pan has no effect.
  if (!state().stereoAngles) return;
  // Both channels swing towards the panned side; the far one travels further
  // so that a full pan puts them together at that side.
  constexpr double sixth = std::numbers::pi / 6, third = std::numbers::pi / 3;
  // Angles are in radians, positive to the left. Pan 0 gives 30 and -30 degrees; pan 1 gives 30 -
  // 120 and -30 - 60, both -90; pan -1 gives 90 for both.
  double left = sixth - pan * (pan >= 0 ? 2 * third : third);
  double right = -sixth - pan * (pan >= 0 ? third : 2 * third);
  float angles[2] = {static_cast<float>(left), static_cast<float>(right)};
  alSourcefv(source, AL_STEREO_ANGLES, angles);
}

void AudioDevice::setPitch(uint32_t source, double pitch) { alSourcef(source, AL_PITCH, static_cast<float>(pitch)); }

void AudioDevice::attachBuffer(uint32_t source, uint32_t buffer) {
  alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
}

void AudioDevice::setSampleOffset(uint32_t source, int64_t frame) {
  alSourcei(source, AL_SAMPLE_OFFSET, static_cast<ALint>(frame));
}

void AudioDevice::queueBuffer(uint32_t source, uint32_t buffer) {
  ALuint b = buffer;
  alSourceQueueBuffers(source, 1, &b);
}

int AudioDevice::unqueueProcessed(uint32_t source, uint32_t* out, int max) {
  ALint processed = 0;
  alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
  // Never more than `out` has room for; processed buffers beyond `max` stay queued for a later
  // call.
  int n = std::min<int>(processed, max);
  if (n <= 0) return 0;
  static_assert(sizeof(ALuint) == sizeof(uint32_t));
  alSourceUnqueueBuffers(source, n, reinterpret_cast<ALuint*>(out));
  return n;
}

void AudioDevice::play(uint32_t source) { alSourcePlay(source); }

void AudioDevice::stop(uint32_t source) {
  alSourceStop(source);
  // Detaching also empties a stream's queue. It follows the stop because OpenAL does not let a
  // playing source change its buffer.
  alSourcei(source, AL_BUFFER, 0);
}

int64_t AudioDevice::sampleOffset(uint32_t source) {
  ALint off = 0;
  // For a queued source OpenAL counts from the start of the oldest buffer still queued, so the
  // value drops when processed buffers are unqueued.
  alGetSourcei(source, AL_SAMPLE_OFFSET, &off);
  return off;
}

bool AudioDevice::isPlaying(uint32_t source) {
  // Starts as stopped, so a query that fails reads as not playing.
  ALint st = AL_STOPPED;
  alGetSourcei(source, AL_SOURCE_STATE, &st);
  return st == AL_PLAYING;
}

}  // namespace kit
