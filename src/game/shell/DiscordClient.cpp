#include "game/shell/DiscordClient.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/presence/Presence.h"

namespace game {

std::function<double()> DiscordClient::clock;
std::chrono::milliseconds DiscordClient::serviceInterval = DiscordClient::SERVICE_INTERVAL;

namespace {

struct Service {
  // Every call into the client: the presence thread and the frame loop both
  // make them. Recursive because the ready handler sends a presence from
  // inside the servicing call.
  std::recursive_mutex clientMutex;
  // The stop request, so that shutdown never waits out the two seconds.
  std::mutex stopMutex;
  std::condition_variable stopWake;
  bool stopRequested = false;
  // Servicings done since the thread started.
  int servicings = 0;
  std::thread thread;

  // A program that ends without shutdown must not leave the thread running
  // into static teardown.
  ~Service() {
    {
      std::lock_guard lock(stopMutex);
      stopRequested = true;
    }
    stopWake.notify_all();
    if (thread.joinable()) thread.join();
  }
};

Service& service() {
  // The client's own state is made first so that it outlives the thread.
  [[maybe_unused]] static const bool clientReady = (kit::Presence::started(), true);
  static Service s;
  return s;
}

double nowMs() {
  if (DiscordClient::clock) return DiscordClient::clock();
  using namespace std::chrono;
  return static_cast<double>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

void sendPresence(kit::PresenceRecord record) {
  record.largeImageKey = "icon";
  record.largeImageText = "plovikgame";
  std::lock_guard lock(service().clientMutex);
  kit::Presence::update(record);
}

void presenceThread() {
  Service& s = service();
  {
    std::lock_guard lock(s.clientMutex);
    kit::Presence::start(DiscordClient::CLIENT_ID,
                         {DiscordClient::onReady, DiscordClient::onError, DiscordClient::onDisconnected});
  }
  while (true) {
    {
      std::lock_guard lock(s.clientMutex);
      kit::Presence::runCallbacks();
    }
    std::unique_lock lock(s.stopMutex);
    // Counted under the lock the wait lets go of: whoever reads the count
    // (under the same lock) finds the thread asleep.
    ++s.servicings;
    if (s.stopWake.wait_for(lock, DiscordClient::serviceInterval, [&] { return s.stopRequested; })) return;
  }
}

}  // namespace

void DiscordClient::initialize() {
  Service& s = service();
  std::lock_guard lock(s.stopMutex);
  if (s.thread.joinable()) return;
  s.stopRequested = false;
  s.servicings = 0;
  s.thread = std::thread(presenceThread);
}

void DiscordClient::shutdown() {
  Service& s = service();
  std::thread thread;
  {
    std::lock_guard lock(s.stopMutex);
    s.stopRequested = true;
    thread = std::move(s.thread);
  }
  s.stopWake.notify_all();
  if (thread.joinable()) thread.join();
  std::lock_guard lock(s.clientMutex);
  kit::Presence::shutdown();
}

bool DiscordClient::running() {
  std::lock_guard lock(service().stopMutex);
  return service().thread.joinable();
}

int DiscordClient::servicings() {
  std::lock_guard lock(service().stopMutex);
  return service().servicings;
}

void DiscordClient::onReady() {
  kit::PresenceRecord record;
  record.details = "In the Menus";
  sendPresence(record);
}

void DiscordClient::changePresence(const std::string& details, const std::optional<std::string>& state,
                                   const std::optional<std::string>& smallImageKey, bool hasStartTimestamp,
                                   std::optional<double> endTimestamp) {
  const double start = hasStartTimestamp ? nowMs() : 0;
  double end = endTimestamp.value_or(0);
  if (end > 0) end += start;
  kit::PresenceRecord record;
  record.details = details;
  record.state = state.value_or("");
  record.smallImageKey = smallImageKey.value_or("");
  record.startTimestamp = static_cast<int64_t>(start / 1000);
  record.endTimestamp = static_cast<int64_t>(end / 1000);
  sendPresence(record);
}

}  // namespace game
