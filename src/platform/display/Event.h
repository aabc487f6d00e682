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

  // A listener may keep the rest of the listeners from seeing the event.
  // Events reach one dispatcher only (no bubbling), so stopPropagation alone
  // lets the current dispatcher's remaining listeners run.
  void stopPropagation() { propagationStopped_ = true; }
  void stopImmediatePropagation() { propagationStopped_ = immediateStopped_ = true; }
  bool isPropagationStopped() const { return propagationStopped_; }
  bool isImmediatePropagationStopped() const { return immediateStopped_; }
  // Asks the platform to skip its own default action for the event, if any.
  void preventDefault() { defaultPrevented_ = true; }
  bool isDefaultPrevented() const { return defaultPrevented_; }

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

 private:
  bool propagationStopped_ = false;
  bool immediateStopped_ = false;
  bool defaultPrevented_ = false;
};

}  // namespace kit
