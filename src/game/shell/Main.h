#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/display/DisplayObject.h"
#include "pxe/PxGame.h"

namespace kit {
class FPS;
class TextField;
}

namespace game {

class WebmHandler;

// The document root: a display container on the root of the display list
// that, once on the stage, sizes the game area, creates the engine's game
// with the preloading screen as first state, starts chat presence and puts
// the frame-rate counter above the game. The frame-rate services the rest of
// the game calls (setFPSCap, toggleFPS, ...) act on the one document root.
class Main : public kit::Sprite {
  KIT_CLASS(Main)
  Main();
  ~Main() override;

  int32_t gameWidth = 1280;
  int32_t gameHeight = 720;
  // The title screen by default; setupGame always replaces it by Caching.
  pxe::PxStateFactory initialState;
  // -1: computed from the stage size.
  double zoom = -1;
  int32_t framerate = 120;
  bool skipSplash = true;
  bool startFullscreen = false;
  std::shared_ptr<pxe::PxGame> game;
  std::shared_ptr<kit::FPS> fpsCounter;

  // The play screen and the main menu put the engine's watermark words in
  // their texts while this is on; the settings store the saved choice here.
  static inline bool watermarks = true;
  // A webm player slot that nothing in the game fills.
  static inline std::shared_ptr<WebmHandler> webmHandler;

  // Creates the document root and adds it to `container` (the platform's
  // root container when none is given). The game starts when it reaches a
  // stage.
  static std::shared_ptr<Main> main(kit::DisplayObjectContainer* container = nullptr);
  // The document root last created, or null.
  static Main* root();

  void init();
  void setupGame();

  struct GameArea {
    int32_t width;
    int32_t height;
    double zoom;
  };
  // The zoom that fits the game area into the stage (the smaller of the two
  // ratios) and the game area that fills the stage at that zoom, each side
  // taken up to the next whole pixel.
  static GameArea fitGameArea(int stageWidth, int stageHeight, int gameWidth, int gameHeight);

  // A message no message box could show (see kit::alert), in the game's own
  // text over the game and the counter, for kNoticeMs of the game's clock;
  // a later one takes its place. Alerts raised on any thread come here on
  // the frame loop's thread.
  void showNotice(const std::string& title, const std::string& message);
  static constexpr int32_t kNoticeMs = 10000;
  // The shown notice, or null while none is shown.
  std::shared_ptr<kit::TextField> noticeText() const;

  // ---- frame-rate services ------------------------------------------------
  // The platform stage's frame rate; the engine's update rate stays.
  static void setFPSCap(double cap);
  static double getFPSCap();
  // Shows or hides the counter (nothing before the counter exists).
  static void toggleFPS(bool fpsEnabled);
  // The counter's text colour (its red, green and blue).
  static void changeFPSColor(uint32_t color);
  // The counter's frames per second; 0 without a counter.
  static double getFPS();

 private:
  static kit::Stage* capStage();
  int32_t now() const;
  void hideNoticeWhenDue();
  kit::EventDispatcher::ListenerId addedListener_ = 0;
  std::shared_ptr<kit::Sprite> notice_;
  std::shared_ptr<kit::TextField> noticeText_;
  int32_t noticeShownAt_ = 0;
  kit::EventDispatcher::ListenerId noticeFrameListener_ = 0;
};

}  // namespace game
