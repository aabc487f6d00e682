/*
 * Keeps listeners per event type in running order and calls them from a copy of the list. Each
 * entry shares its Slot with dispatches in progress, so removal sets a flag that the running loop
 * checks, while the stored list changes at once.
 */
#include "platform/display/EventDispatcher.h"

#include <algorithm>

#include "platform/core/ListSnapshot.h"

namespace kit {

EventDispatcher::ListenerId EventDispatcher::addEventListener(const std::string& type, Listener listener,
                                                              int priority) {
  auto& list = listeners_[type];
  ListenerId id = nextId_++;
  // Stops at the first lower priority, so equals keep the order added: 0 joined to 5, 0, -1 goes
  // after the existing 0.
  auto pos = std::find_if(list.begin(), list.end(), [&](const Entry& e) { return e.priority < priority; });
  list.insert(pos, Entry{id, priority, std::make_shared<Slot>(Slot{std::move(listener)})});
  return id;
}

void EventDispatcher::removeEventListener(const std::string& type, ListenerId id) {
  auto it = listeners_.find(type);
  if (it == listeners_.end()) return;
  auto& list = it->second;
  list.erase(std::remove_if(list.begin(), list.end(),
                            [&](const Entry& e) {
                              if (e.id != id) return false;
                              e.slot->removed = true;  // a dispatch in progress skips it
                              return true;
                            }),
             list.end());
}

void EventDispatcher::removeAllListeners(const std::string& type) {
  auto it = listeners_.find(type);
  if (it == listeners_.end()) return;
  for (auto& e : it->second) e.slot->removed = true;
  listeners_.erase(it);
}

bool EventDispatcher::hasEventListener(const std::string& type) const { return listenerCount(type) > 0; }

size_t EventDispatcher::listenerCount(const std::string& type) const {
  auto it = listeners_.find(type);
  return it == listeners_.end() ? 0 : it->second.size();
}

bool EventDispatcher::dispatchEvent(Event& event) {
  auto it = listeners_.find(event.type);
  // With no listeners the event is left untouched, target included.
  if (it == listeners_.end() || it->second.empty()) return false;
  if (!event.target) event.target = this;
  event.currentTarget = this;
  // Snapshot, so that listeners may add or remove listeners while we run.
  ListSnapshot<std::shared_ptr<Slot>> snapshot;
  // Shared slots keep each function alive if its entry is erased; `it` is not used once listeners
  // run, as removal may invalidate it.
  for (const auto& e : it->second) snapshot.push_back(e.slot);
  for (const auto& slot : snapshot) {
    if (event.isImmediatePropagationStopped()) break;
    // An empty std::function would throw if called.
    if (!slot->removed && slot->fn) slot->fn(event);
  }
  return true;
}

}  // namespace kit
