#pragma once

#include "platform/core/Object.h"

namespace game {

// The type of GlobalVideo's second slot, which nothing fills.
class VideoHandler : public kit::Object {
  KIT_CLASS(VideoHandler)
};

}  // namespace game
