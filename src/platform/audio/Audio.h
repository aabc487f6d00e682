#pragma once

#include <memory>
#include <optional>
#include <string>

namespace kit {

class SoundChannel;

// The sound system as a whole: the output device (opened on first play) and
// the audio thread that feeds streamed sounds, notices the end of every
// channel and hands "soundComplete" to the frame-loop thread.
class Audio {
 public:
  // Stops every channel (without completion events), joins the audio thread
  // and closes the device. Playing again afterwards starts everything anew.
  // Also runs at process exit.
  static void shutdown();
  // True when sounds reach a device; false when they play silently.
  static bool hasDevice();
  // The output device to open next time (none = the system's default);
  // takes effect after shutdown().
  static void setDeviceName(std::optional<std::string> name);
  // Channels that have not yet ended or been stopped and released.
  static int activeChannels();

  // For tests of the code above this layer: sounds play silently and their
  // time moves only by advanceTime(), which also notices the channels that
  // have ended (their "soundComplete" then waits for the frame loop's tasks,
  // as usual). Switching either way shuts the sound system down first.
  // With `throughDevice` sounds play on an output device whose mixing
  // advanceTime() drives (real sources and buffers, streams decoded as they
  // are heard, the mix dropped), so runs faster than real time still use
  // the whole sound path.
  static void useManualTime(bool on, bool throughDevice = false);
  static void advanceTime(double ms);

 private:
  friend class Sound;
  friend class SoundChannel;
  struct Service;
  static Service& service();
  static void track(std::shared_ptr<SoundChannel> channel);
  static void run(Service& s);
  static void serviceChannels(Service& s);
  static bool manualTime();
  // Seconds on the clock that silent channels follow.
  static double clockSeconds();
};

}  // namespace kit
