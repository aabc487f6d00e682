#pragma once

#include "platform/display/Event.h"

namespace kit {

// "progress" of something loading: how many bytes of how many are in.
struct ProgressEvent : Event {
  static constexpr const char* PROGRESS = "progress";

  ProgressEvent(double loaded = 0, double total = 0) : Event(PROGRESS), bytesLoaded(loaded), bytesTotal(total) {}

  double bytesLoaded;
  double bytesTotal;
};

}  // namespace kit
