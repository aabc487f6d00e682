#include "platform/presence/Presence.h"

namespace kit {
namespace {

struct State {
  std::recursive_mutex mutex;
  bool started = false;
  bool readyPending = false;
  std::string applicationId;
  PresenceHandlers handlers;
  PresenceRecord current;
  std::vector<Presence::Call> calls;
  std::vector<PresenceRecord> updates;
};

State& state() {
  static State s;
  return s;
}

}  // namespace

void Presence::start(const std::string& applicationId, PresenceHandlers handlers) {
  std::lock_guard lock(state().mutex);
  auto& s = state();
  s.calls.push_back(Call::Start);
  s.started = true;
  s.readyPending = true;
  s.applicationId = applicationId;
  s.handlers = std::move(handlers);
  s.current = {};
}

void Presence::runCallbacks() {
  std::function<void()> ready;
  {
    std::lock_guard lock(state().mutex);
    auto& s = state();
    s.calls.push_back(Call::RunCallbacks);
    if (s.started && s.readyPending) {
      s.readyPending = false;
      ready = s.handlers.onReady;
    }
  }
  // Outside the lock: the handler updates the presence.
  if (ready) ready();
}

void Presence::update(const PresenceRecord& presence) {
  std::lock_guard lock(state().mutex);
  auto& s = state();
  s.calls.push_back(Call::Update);
  if (!s.started) return;
  s.current = presence;
  s.updates.push_back(presence);
}

void Presence::shutdown() {
  std::lock_guard lock(state().mutex);
  auto& s = state();
  s.calls.push_back(Call::Shutdown);
  s.started = false;
  s.readyPending = false;
  s.handlers = {};
}

bool Presence::started() {
  std::lock_guard lock(state().mutex);
  return state().started;
}

std::string Presence::applicationId() {
  std::lock_guard lock(state().mutex);
  return state().applicationId;
}

PresenceRecord Presence::current() {
  std::lock_guard lock(state().mutex);
  return state().current;
}

std::vector<Presence::Call> Presence::calls() {
  std::lock_guard lock(state().mutex);
  return state().calls;
}

std::vector<PresenceRecord> Presence::updates() {
  std::lock_guard lock(state().mutex);
  return state().updates;
}

void Presence::reset() {
  std::lock_guard lock(state().mutex);
  auto& s = state();
  s.started = s.readyPending = false;
  s.applicationId.clear();
  s.handlers = {};
  s.current = {};
  s.calls.clear();
  s.updates.clear();
}

}  // namespace kit
