#include "pxe/ui/PxButtonEvent.h"

#include "pxe/system/PxSound.h"

namespace pxe {

PxButtonEvent::PxButtonEvent(std::function<void()> callback, std::shared_ptr<PxSound> sound)
    : callback(std::move(callback)), sound(std::move(sound)) {}

void PxButtonEvent::fire() {
  // Both are held for the call: the callback may destroy the button and
  // with it this event.
  auto call = callback;
  if (call) call();
  if (auto s = sound) s->play(true);
}

void PxButtonEvent::destroy() {
  callback = nullptr;
  if (sound) sound->destroy();
  sound = nullptr;
}

}  // namespace pxe
