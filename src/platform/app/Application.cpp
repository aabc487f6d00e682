/*
 * Owns the window, its OpenGL context or the software fallback, the stage and the renderer in one
 * static state, and runs the frame loop on them. init builds these in order and shutdown takes
 * them down, after which init may be called again. In between, run repeats frame, which passes on
 * input, runs queued tasks, lets the stage update, draws and presents. Quitting is a flag that the
 * loop reads between frames.
 */
#include "platform/app/Application.h"

#include <SDL2/SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <map>
#include <thread>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/core/Log.h"
#include "platform/core/MainThread.h"
#include "platform/gfx/FrameRenderer.h"
#include "platform/storage/SharedObject.h"

namespace kit {
namespace {

struct AppState {
  bool initialized = false;
  SDL_Window* window = nullptr;
  SDL_GLContext gl = nullptr;
  std::string contextType = "software";
  std::shared_ptr<Stage> stage;
  std::unique_ptr<StageRenderer> renderer;
  std::map<int, Application::EventHook> hooks;
  int nextHook = 1;
  bool quit = false;
  bool focused = true;
  uint32_t background = 0xFF000000;
  std::vector<std::function<void()>> afterPresent;
};

AppState& app() {
  static AppState s;
  return s;
}

// Outlives init and shutdown: it is set before the window exists.
std::map<std::string, std::string>& metaData() {
  static std::map<std::string, std::string> meta;
  return meta;
}

// Gives the stage the size that is drawn to. With OpenGL that is in pixels: a 1280x720 window on a
// display scaled by 2 can give a stage of 2560x1440. In software it is the window size. Needs the
// window and the stage to exist.
void syncStageSize() {
  auto& a = app();
  int w = 0, h = 0;
  if (a.gl)
    SDL_GL_GetDrawableSize(a.window, &w, &h);
  else
    SDL_GetWindowSize(a.window, &w, &h);
  a.stage->resize(w, h);
}

void handleEvent(const SDL_Event& e) {
  auto& a = app();
  auto hooks = a.hooks;  // a hook may remove itself
  // Hooks run in the order they were added, as ids grow. The first to return true swallows the
  // event: later hooks and the handling below, even of SDL_QUIT, are skipped.
  for (auto& [id, hook] : hooks)
    if (hook(e)) return;
  switch (e.type) {
    case SDL_QUIT: a.quit = true; break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED: syncStageSize(); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          // The flag lets a repeated focus event through without a second ACTIVATE.
          if (!a.focused) {
            a.focused = true;
            a.stage->dispatchEvent(Event::ACTIVATE);
          }
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          if (a.focused) {
            a.focused = false;
            a.stage->dispatchEvent(Event::DEACTIVATE);
          }
          break;
        default: break;
      }
      break;
    default: break;
  }
}

// When the X server goes away, Xlib's default answer is exit(): static
// objects are then destroyed while the audio and loader threads still use
// them, and the game ends in a segmentation fault. Instead, the game writes
// its save slots, says what happened and ends at once. Xlib is reached
// through the copy SDL loaded, so the game does not link it itself.
[[noreturn]] int displayLost(void*) {
  logError("The connection to the display server was lost; the game ends.");
  SharedObject::flushAll();
  // _Exit runs no static destructors and no atexit handlers, so whatever must be saved has to be
  // written before it.
  std::_Exit(1);
}

void watchDisplayConnection() {
  // The driver is known once SDL_Init has run; before that it is null and nothing would be
  // installed.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::strcmp(driver, "x11") != 0) return;
  // RTLD_NOLOAD yields a handle when the library is already in the process and null otherwise; it
  // never loads a copy.
  void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (!xlib) return;
  using IOErrorHandler = int (*)(void*);
  auto setHandler = reinterpret_cast<IOErrorHandler (*)(IOErrorHandler)>(dlsym(xlib, "XSetIOErrorHandler"));
  if (setHandler) setHandler(&displayLost);
  dlclose(xlib);  // still loaded by SDL
}

}  // namespace

void Application::setMeta(const std::string& key, const std::string& value) { metaData()[key] = value; }

// Empty for a key that was not set; find, unlike the index operator, adds no entry for it.
std::string Application::meta(const std::string& key) {
  auto it = metaData().find(key);
  return it == metaData().end() ? std::string() : it->second;
}

bool Application::init(const WindowConfig& config) {
  auto& a = app();
  // A second call keeps the existing window and ignores its config.
  if (a.initialized) return true;
  // The hint has to be in place before SDL_Init, so the name must be set with setMeta before init.
  if (const std::string name = meta("name"); !name.empty()) SDL_SetHint(SDL_HINT_APP_NAME, name.c_str());
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER | SDL_INIT_TIMER) != 0) {
    logError(std::string("cannot start the video system: ") + SDL_GetError());
    return false;
  }
  watchDisplayConnection();
  uint32_t flags = SDL_WINDOW_ALLOW_HIGHDPI;
  if (config.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (config.hidden) flags |= SDL_WINDOW_HIDDEN;
  if (config.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;

  if (!config.forceSoftware) {
    // SDL reads these attributes when it creates the window and the context, so they come before
    // both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    a.window = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, config.width,
                                config.height, flags | SDL_WINDOW_OPENGL);
    if (a.window) {
      a.gl = SDL_GL_CreateContext(a.window);
      if (a.gl) {
        SDL_GL_MakeCurrent(a.window, a.gl);
        SDL_GL_SetSwapInterval(config.vsync ? 1 : 0);
        a.contextType = "opengl";
      } else {
        logWarning(std::string("no OpenGL 3.3 context, drawing in software: ") + SDL_GetError());
        // This window was made for OpenGL. Dropping it and clearing the pointer sends control to
        // the block below, which makes a plain one.
        SDL_DestroyWindow(a.window);
        a.window = nullptr;
      }
    }
  }
  // Reached with no window when software was asked for, the OpenGL window failed or its context
  // failed.
  if (!a.window) {
    a.window = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, config.width,
                                config.height, flags);
    a.contextType = "software";
  }
  if (!a.window) {
    logError(std::string("cannot create the window: ") + SDL_GetError());
    // Undoes SDL_Init, so a later init starts afresh.
    SDL_Quit();
    return false;
  }
  a.background = config.background;
  a.stage = std::make_shared<Stage>();
  a.stage->frameRate = config.frameRate;
  a.stage->color = config.background;
  // A quit requested before init is forgotten here.
  a.quit = false;
  // Starting as focused means that the window's first focus event sends no ACTIVATE.
  a.focused = true;
  a.initialized = true;
  // Must follow the creation of the stage and the choice of context, since it uses both.
  syncStageSize();
  a.renderer = createStageRenderer();
  return true;
}

void Application::shutdown() {
  auto& a = app();
  if (!a.initialized) return;
  Audio::shutdown();
  // The renderer goes while the OpenGL context still exists, as any GL objects it holds can be
  // freed only then.
  a.renderer.reset();
  if (a.stage) a.stage->removeChildren();
  a.stage.reset();
  a.hooks.clear();
  a.afterPresent.clear();
  if (a.gl) SDL_GL_DeleteContext(a.gl);
  if (a.window) SDL_DestroyWindow(a.window);
  a.gl = nullptr;
  a.window = nullptr;
  a.initialized = false;
  SDL_Quit();
}

bool Application::isInitialized() { return app().initialized; }
// Valid only between a successful init and shutdown; there is no stage to refer to outside them.
Stage& Application::stage() { return *app().stage; }
const std::string& Application::renderContextType() { return app().contextType; }
// Replaces the renderer made by init; with null, frames still run but draw nothing.
void Application::setRenderer(std::unique_ptr<StageRenderer> r) { app().renderer = std::move(r); }
StageRenderer* Application::renderer() { return app().renderer.get(); }

int Application::addEventHook(EventHook hook) {
  auto& a = app();
  // Ids are not reused, even after shutdown, so a stale id cannot remove a newer hook.
  int id = a.nextHook++;
  a.hooks[id] = std::move(hook);
  return id;
}

void Application::removeEventHook(int id) { app().hooks.erase(id); }

void Application::frame() {
  auto& a = app();
  if (!a.initialized) return;
  // Events are drained before the tasks and ENTER_FRAME, so both see the input of this frame.
  SDL_Event e;
  while (SDL_PollEvent(&e)) handleEvent(e);
  runMainThreadTasks();
  a.stage->dispatchEvent(Event::ENTER_FRAME);
  if (a.renderer) a.renderer->render(*a.stage);
  swap();
  // A task may add another one for the frame after.
  auto presented = std::move(a.afterPresent);
  // A moved-from vector has no guaranteed content; clearing it makes sure no task runs twice.
  a.afterPresent.clear();
  for (auto& task : presented) task();
}

void Application::run() {
  using clock = std::chrono::steady_clock;
  auto& a = app();
  auto next = clock::now();
  while (a.initialized && !a.quit) {
    frame();
    // Read anew each frame, so a changed rate applies at once. The floor of 1 keeps a rate of 0
    // from dividing by zero.
    double rate = std::max(1.0, a.stage ? a.stage->frameRate : 60.0);
    // Counts from the last due time, not from now, so small delays do not add up. At 60 frames a
    // second, a frame begun at 0 ms and done at 5 sleeps until 16.7; one done at 40 moves the due
    // time to 40, and the one after is due at 56.7.
    next += std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / rate));
    auto now = clock::now();
    if (next > now)
      std::this_thread::sleep_until(next);
    else
      next = now;  // behind: do not try to catch up
  }
}

// The current frame is still finished; run sees the flag before the next one.
void Application::requestQuit() { app().quit = true; }
void Application::afterPresent(std::function<void()> task) { app().afterPresent.push_back(std::move(task)); }
bool Application::quitRequested() { return app().quit; }

void Application::setTitle(const std::string& title) {
  if (app().window) SDL_SetWindowTitle(app().window, title.c_str());
}

void Application::setFullscreen(bool fullscreen) {
  auto& a = app();
  if (!a.window) return;
  SDL_SetWindowFullscreen(a.window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  a.stage->displayState = fullscreen ? StageDisplayState::FullScreen : StageDisplayState::Normal;
  // Sizes the stage now rather than when the size event is polled.
  syncStageSize();
}

bool Application::isFullscreen() {
  // The desktop fullscreen value contains the SDL_WINDOW_FULLSCREEN bit, so this test covers both
  // kinds.
  return app().window && (SDL_GetWindowFlags(app().window) & SDL_WINDOW_FULLSCREEN) != 0;
}

void Application::windowSize(int& w, int& h) {
  w = h = 0;
  if (app().window) SDL_GetWindowSize(app().window, &w, &h);
}

// Follows the same choice as syncStageSize; both values are 0 without a window.
void Application::drawableSize(int& w, int& h) {
  w = h = 0;
  if (!app().window) return;
  if (app().gl)
    SDL_GL_GetDrawableSize(app().window, &w, &h);
  else
    SDL_GetWindowSize(app().window, &w, &h);
}

void Application::setWindowPosition(int x, int y) {
  if (app().window) SDL_SetWindowPosition(app().window, x, y);
}

void Application::windowPosition(int& x, int& y) {
  x = y = 0;
  if (app().window) SDL_GetWindowPosition(app().window, &x, &y);
}

void Application::resizeWindow(int w, int h) {
  if (!app().window) return;
  SDL_SetWindowSize(app().window, w, h);
  syncStageSize();
}

void Application::swap() {
  auto& a = app();
  // In software mode there are no GL buffers to swap, so this does nothing.
  if (a.gl) SDL_GL_SwapWindow(a.window);
}

void* Application::sdlWindow() { return app().window; }
// Null in software mode as well as before init and after shutdown.
void* Application::glContext() { return app().gl; }

}  // namespace kit
