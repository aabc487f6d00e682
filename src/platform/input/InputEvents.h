#pragma once

namespace kit {

// Turns SDL's input events into the platform's own: keyboard, mouse, touch
// and text events on the stage, and game-input devices (GameInput). The only
// place that reads SDL input events.
//
// Events are handled as the application polls them at the start of a frame,
// on the frame-loop thread, in the order SDL queued them.
class InputEvents {
 public:
  // Starts listening to the application's events; call after
  // Application::init. Opens the game controllers and joysticks already
  // plugged in. Calling it again does nothing, unless the application was
  // shut down and started again since, in which case it follows the new one.
  // False while the application is not running.
  static bool attach();
  // Stops listening and disconnects the devices SDL reported.
  static void detach();
  static bool isAttached();
};

}  // namespace kit
