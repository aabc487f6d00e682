#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/Stage.h"

union SDL_Event;

namespace kit {

struct WindowConfig {
  std::string title = "Game";
  int width = 1280;
  int height = 720;
  bool resizable = true;
  bool fullscreen = false;
  bool vsync = false;
  bool hidden = false;            // tests keep the window off screen
  bool forceSoftware = false;     // skip the GL context (tests of the blit path)
  double frameRate = 60;
  uint32_t background = 0xFF000000;
};

// Draws the stage into the window once per frame. The GL renderer and the
// software compositor implement it.
class StageRenderer {
 public:
  virtual ~StageRenderer() = default;
  virtual void render(Stage& stage) = 0;
};

// The application and its one window: SDL video, the GL 3.3 core context
// (or none, in software mode), the stage, and the frame pacing loop.
class Application {
 public:
  // The application's meta data ("name", "company", "version" ...), set
  // before init. init names the program to the system by "name" (what the
  // desktop and its sound mixer show).
  static void setMeta(const std::string& key, const std::string& value);
  // Empty when not set.
  static std::string meta(const std::string& key);

  // Creates the window; false (and a logged reason) when no window can be made.
  static bool init(const WindowConfig& config);
  static void shutdown();
  static bool isInitialized();

  static Stage& stage();
  // "opengl" when a GL context was made, "software" otherwise.
  static const std::string& renderContextType();
  // init installs the renderer that suits the context (platform/gfx/FrameRenderer.h).
  static void setRenderer(std::unique_ptr<StageRenderer> renderer);
  static StageRenderer* renderer();

  // Raw SDL events go to hooks first (the input layer); a hook that answers
  // true consumes the event.
  using EventHook = std::function<bool(const SDL_Event&)>;
  static int addEventHook(EventHook hook);
  static void removeEventHook(int id);

  // Runs frames until quit is requested: events, posted main-thread tasks,
  // "enterFrame", render, present, then sleep to the stage's frame rate.
  static void run();
  // One frame of the loop without pacing (tests drive frames this way).
  static void frame();
  static void requestQuit();
  static bool quitRequested();
  // Runs `task` once, right after the next frame has been presented (what
  // that frame drew is then on screen).
  static void afterPresent(std::function<void()> task);

  // Window operations.
  static void setTitle(const std::string& title);
  static void setFullscreen(bool fullscreen);
  static bool isFullscreen();
  static void windowSize(int& width, int& height);
  static void drawableSize(int& width, int& height);
  static void setWindowPosition(int x, int y);
  static void windowPosition(int& x, int& y);
  static void resizeWindow(int width, int height);
  static void swap();
  static void* sdlWindow();
  static void* glContext();
};

}  // namespace kit
