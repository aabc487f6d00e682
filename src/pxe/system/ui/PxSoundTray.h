#pragma once

#include <memory>
#include <vector>

#include "platform/display/DisplayObject.h"

namespace kit {
class Bitmap;
class TextField;
}  // namespace kit

namespace pxe {

// The volume overlay: a translucent box with "VOLUME" and ten bars, the lit
// ones giving the volume in tenths. It drops in at the top of the game when
// the volume keys are used, beeps, stays a second, slides up and, once out
// of view, saves the volume and mute. A platform sprite above the cameras,
// so it keeps moving while the game is paused.
class PxSoundTray : public kit::Sprite {
  KIT_CLASS(PxSoundTray)
  PxSoundTray();

  // The frame loop calls update only while set.
  bool active = false;
  // Seconds left before the tray slides away.
  double _timer = 0;
  std::vector<std::shared_ptr<kit::Bitmap>> _bars;
  int _width = 80;
  double _defaultScale = 2.0;

  void show(bool silent = false);
  void update(double ms);
  // Centres the tray horizontally on the stage.
  void screenCenter();

  // The tray's height on its parent (its scale included).
  double height();
  // Bars lit for the current global volume and mute.
  static int litBars();

 private:
  void beep();
  std::shared_ptr<kit::TextField> label_;
};

}  // namespace pxe
