#pragma once

#include <string>

namespace kit {

class EventDispatcher;

// A platform event. Specialised events (keyboard, mouse, ...) derive from it
// and listeners downcast by type name.
struct Event {
  explicit Event(std::string t) : type(std::move(t)) {}
  virtual ~Event() = default;

  std::string type;
  EventDispatcher* target = nullptr;          // set by dispatchEvent
  EventDispatcher* currentTarget = nullptr;

  // Event type names used across the platform.
  static constexpr const char* ENTER_FRAME = "enterFrame";
  static constexpr const char* RESIZE = "resize";
  static constexpr const char* ACTIVATE = "activate";
  static constexpr const char* DEACTIVATE = "deactivate";
  static constexpr const char* ADDED = "added";
  static constexpr const char* ADDED_TO_STAGE = "addedToStage";
  static constexpr const char* REMOVED = "removed";
  static constexpr const char* REMOVED_FROM_STAGE = "removedFromStage";
  static constexpr const char* CHANGE = "change";
  static constexpr const char* COMPLETE = "complete";
  static constexpr const char* SOUND_COMPLETE = "soundComplete";
};

}  // namespace kit
