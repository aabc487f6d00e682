#include "platform/audio/Audio.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio/AudioDevice.h"
#include "platform/audio/SoundChannel.h"
#include "platform/core/MainThread.h"

namespace kit {
namespace {
constexpr auto kTick = std::chrono::milliseconds(5);
}  // namespace

struct Audio::Service {
  std::mutex mutex;
  std::condition_variable wake;
  std::vector<std::shared_ptr<SoundChannel>> incoming;  // guarded by mutex
  // Owned by the audio thread (by advanceTime's caller in manual time).
  std::vector<std::shared_ptr<SoundChannel>> active;
  std::atomic<int> count{0};
  std::thread thread;
  bool stopping = false;
  bool exitHookInstalled = false;
  std::atomic<bool> manual{false};
  std::atomic<double> manualMs{0};  // whole steps add up exactly
  std::atomic<bool> manualDevice{false};  // manual time on a device that advanceTime mixes
  double framesOwed = 0;                  // of the device's mix, below one frame
};

// Never destroyed, so that it is still there for the exit hook.
Audio::Service& Audio::service() {
  static auto* s = new Service;
  return *s;
}

void Audio::serviceChannels(Service& s) {
  {
    std::lock_guard lock(s.mutex);
    for (auto& c : s.incoming) s.active.push_back(std::move(c));
    s.incoming.clear();
  }
  for (auto& c : s.active) {
    SoundChannel::Tick tick = c->service();
    if (tick == SoundChannel::Tick::Playing) continue;
    // Channels that are over go back to the frame-loop thread, so that
    // their listeners (and whatever those hold) are released there.
    if (tick == SoundChannel::Tick::Ended)
      postToMainThread([c = std::move(c)] { c->deliverComplete(); });
    else
      postToMainThread([c = std::move(c)] {});
    --s.count;
  }
  std::erase(s.active, nullptr);
}

// The audio thread: services the channels every few milliseconds; sleeps
// while nothing plays.
void Audio::run(Service& s) {
  for (;;) {
    {
      std::unique_lock lock(s.mutex);
      s.wake.wait(lock, [&] { return s.stopping || !s.incoming.empty() || !s.active.empty(); });
      if (s.stopping) return;
    }
    serviceChannels(s);
    std::unique_lock lock(s.mutex);
    if (s.wake.wait_for(lock, kTick, [&] { return s.stopping; })) return;
  }
}

void Audio::track(std::shared_ptr<SoundChannel> channel) {
  auto& s = service();
  std::lock_guard lock(s.mutex);
  if (!s.exitHookInstalled) {
    s.exitHookInstalled = true;
    // Exit hooks run in reverse order of registration, and the main-thread
    // queue is made on first use: making it first keeps it alive until the
    // audio thread, which posts to it, has been joined.
    postToMainThread([] {});
    std::atexit([] { Audio::shutdown(); });
  }
  s.incoming.push_back(std::move(channel));
  ++s.count;
  if (s.manual) return;
  if (!s.thread.joinable()) s.thread = std::thread([&s] { run(s); });
  s.wake.notify_one();
}

void Audio::shutdown() {
  auto& s = service();
  {
    std::lock_guard lock(s.mutex);
    s.stopping = true;
  }
  s.wake.notify_all();
  if (s.thread.joinable()) s.thread.join();
  std::vector<std::shared_ptr<SoundChannel>> left;
  {
    std::lock_guard lock(s.mutex);
    s.stopping = false;
    left = std::move(s.active);
    for (auto& c : s.incoming) left.push_back(std::move(c));
    s.incoming.clear();
    s.active.clear();
  }
  for (auto& c : left) c->halt();
  s.count = 0;
  left.clear();
  AudioDevice::close();
}

bool Audio::hasDevice() { return (!manualTime() || service().manualDevice) && AudioDevice::open(); }

void Audio::setDeviceName(std::optional<std::string> name) { AudioDevice::setDeviceName(std::move(name)); }

int Audio::activeChannels() { return service().count; }

void Audio::useManualTime(bool on, bool throughDevice) {
  shutdown();
  auto& s = service();
  s.manual = on;
  s.manualMs = 0;
  s.manualDevice = on && throughDevice;
  s.framesOwed = 0;
  AudioDevice::setLoopback(s.manualDevice);
}

void Audio::advanceTime(double ms) {
  auto& s = service();
  if (!s.manual) return;
  s.manualMs = s.manualMs + ms;
  if (!s.manualDevice) {
    serviceChannels(s);
    return;
  }
  // Mixed in slices well inside a stream's queued audio, each followed by
  // the service a playing device gets, so that streams never run dry.
  constexpr int64_t slice = AudioDevice::kLoopbackRate / 50;
  s.framesOwed += std::max(0.0, ms) * AudioDevice::kLoopbackRate / 1000.0;
  while (s.framesOwed >= 1) {
    const int64_t frames = std::min<int64_t>(slice, static_cast<int64_t>(s.framesOwed));
    s.framesOwed -= static_cast<double>(frames);
    if (!AudioDevice::render(frames)) s.framesOwed = 0;
    serviceChannels(s);
  }
}

bool Audio::manualTime() { return service().manual; }

double Audio::clockSeconds() {
  if (manualTime()) return service().manualMs / 1000.0;
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace kit
