#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "pxe/PxGame.h"
#include "pxe/PxState.h"

namespace kit {
class Graphics;
class Sprite;
class TextField;
}  // namespace kit

namespace pxe {

class PxTween;
class PxTimer;

// The engine's intro: the logo drawn part by part on black with the banner
// word below it in the colour of each new part and a short jingle, then a
// three-second fade, then a switch to the game's real first state. Drawn
// with display objects placed on the stage above the game.
class PxSplash : public PxState {
  KIT_CLASS(PxSplash)
  PxSplash();
  ~PxSplash() override;

  // The state to switch to afterwards.
  static PxStateFactory nextState;
  // Silences the jingle.
  static bool muted;

  std::shared_ptr<kit::Sprite> _sprite;
  kit::Graphics* _gfx = nullptr;
  std::shared_ptr<kit::TextField> _text;
  std::vector<double> _times;
  std::vector<uint32_t> _colors;
  std::vector<std::function<void()>> _functions;
  int _curPart = 0;
  uint32_t _cachedBgColor = 0;
  bool _cachedTimestep = false;
  bool _cachedAutoPause = false;

  void create() override;
  void onResize(int width, int height) override;
  void destroy() override;

  void timerCallback(PxTimer& timer);
  void onComplete(PxTween& tween);

  void drawGreen();
  void drawYellow();
  void drawRed();
  void drawBlue();
  void drawLightBlue();

 private:
  void removeDisplay();
};

}  // namespace pxe
