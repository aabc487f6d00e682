#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/Event.h"

namespace kit {

// Listeners by event type. A listener added or removed while an event is
// being dispatched takes effect from the next dispatch; a listener removed
// during dispatch is not called afterwards in that dispatch.
class EventDispatcher {
 public:
  using Listener = std::function<void(Event&)>;
  using ListenerId = uint64_t;

  EventDispatcher() = default;
  EventDispatcher(const EventDispatcher&) = delete;
  EventDispatcher& operator=(const EventDispatcher&) = delete;
  virtual ~EventDispatcher() = default;

  // Listeners of one type run in descending priority, then in order added.
  ListenerId addEventListener(const std::string& type, Listener listener, int priority = 0);
  void removeEventListener(const std::string& type, ListenerId id);
  void removeAllListeners(const std::string& type);
  bool hasEventListener(const std::string& type) const;
  size_t listenerCount(const std::string& type) const;
  // Calls the listeners of the event's type; returns true when any listened.
  bool dispatchEvent(Event& event);
  bool dispatchEvent(const std::string& type) {
    Event e(type);
    return dispatchEvent(e);
  }

 private:
  // Shared with dispatches in progress: a removed listener is flagged, not
  // cleared, so a listener that removes itself keeps running intact.
  struct Slot {
    Listener fn;
    bool removed = false;
  };
  struct Entry {
    ListenerId id;
    int priority;
    std::shared_ptr<Slot> slot;
  };
  std::map<std::string, std::vector<Entry>> listeners_;
  ListenerId nextId_ = 1;
};

}  // namespace kit
