#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kit {

// The one place that talks to OpenAL. The device opens on first use; when
// none can be opened the failure is logged once and every caller falls back
// to silence (createSource answers 0). Sources and buffers are plain OpenAL
// names; 0 means "none".
//
// Thread use: open, close and the create/delete calls may come from any
// thread; the per-source calls are made under the lock of the channel that
// owns the source.
class AudioDevice {
 public:
  // True when a device is open (opening it now if needed).
  static bool open();
  // Deletes every buffer and source still alive and closes the device; the
  // next open() tries again.
  static void close();
  // The output device asked for on the next open; none = the default.
  static void setDeviceName(std::optional<std::string> name);
  // Changes on every close, so that a buffer made for an earlier device is
  // never deleted on a later one that reused its name.
  static uint64_t generation();

  // Asked for while no device is open: the next open() makes a device whose
  // mixing the program drives (OpenAL's loopback device) instead of one
  // that plays on its own. render() mixes the next `frames` frames at
  // kLoopbackRate, as an output would play them, and drops them; false when
  // no such device is open.
  static void setLoopback(bool on);
  static bool render(int64_t frames);
  static constexpr int kLoopbackRate = 48000;

  // Sources and buffers alive on the open device.
  static size_t liveSources();
  static size_t liveBuffers();

  // A buffer holding interleaved 16-bit frames (1 or 2 channels).
  static uint32_t createBuffer(const int16_t* samples, int64_t frames, int channels, int sampleRate);
  // Replaces the content of a buffer that no source holds.
  static bool fillBuffer(uint32_t buffer, const int16_t* samples, int64_t frames, int channels, int sampleRate);
  static void deleteBuffer(uint32_t buffer, uint64_t generation);

  static uint32_t createSource();
  static void deleteSource(uint32_t source);

  static void setGain(uint32_t source, double gain);
  // -1 (left) .. 1 (right); stereo sources move their two channels together.
  static void setPan(uint32_t source, double pan, int channels);
  static void setPitch(uint32_t source, double pitch);

  // A source playing one whole buffer from a frame.
  static void attachBuffer(uint32_t source, uint32_t buffer);
  static void setSampleOffset(uint32_t source, int64_t frame);
  // A source fed by a queue of buffers.
  static void queueBuffer(uint32_t source, uint32_t buffer);
  // Takes finished buffers off the queue, oldest first; returns how many.
  static int unqueueProcessed(uint32_t source, uint32_t* out, int max);

  static void play(uint32_t source);
  // Stops the source and takes every buffer off it.
  static void stop(uint32_t source);
  // Frames played from the start of the attached buffer or of the queue.
  static int64_t sampleOffset(uint32_t source);
  static bool isPlaying(uint32_t source);
};

}  // namespace kit
