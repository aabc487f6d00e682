#pragma once

namespace kit {

// The system pointer: cursor visibility and where the pointer was last seen.
class Mouse {
 public:
  static void show();
  static void hide();
  static bool isVisible();

  // The pointer's latest position in stage pixels, from the latest mouse
  // event; (0, 0) before the first one.
  static double stageX();
  static double stageY();
  // Recorded by the platform's input events as the pointer moves.
  static void setPosition(double x, double y);
};

}  // namespace kit
