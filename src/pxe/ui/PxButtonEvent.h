#pragma once

#include <functional>
#include <memory>

#include "pxe/util/IPxDestroyable.h"

namespace pxe {

class PxSound;

// One event of a button (up, down, over, out): a callback and a sound.
class PxButtonEvent : public IPxDestroyable {
 public:
  explicit PxButtonEvent(std::function<void()> callback = nullptr, std::shared_ptr<PxSound> sound = nullptr);
  ~PxButtonEvent() override = default;

  std::function<void()> callback;
  std::shared_ptr<PxSound> sound;

  // The callback first (it may destroy the button), then the sound from its
  // start even when it is playing.
  void fire();
  void destroy() override;
};

}  // namespace pxe
