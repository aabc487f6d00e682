#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/DisplayObject.h"

namespace pxe {

class PxGame;
class PxState;
class PxCamera;
class PxRect;
class PxRandom;
class PxSave;
class PxSwipe;
class PxKeyboard;
class PxMouse;
class PxTouchManager;
class PxGamepadManager;
class BaseScaleMode;
class InputFrontEnd;
class DebuggerFrontEnd;
class BitmapFrontEnd;
class CameraFrontEnd;
class SignalFrontEnd;
class PluginFrontEnd;
class VCRFrontEnd;
class SoundFrontEnd;

enum class PxRenderMethod { BLITTING = 0, DRAW_TILES = 1 };

// The engine's version; its text is the banner word and the number, with
// the first seven characters of the source revision when one is set.
struct PxVersion {
  static constexpr const char* BANNER = "PXE";
  // The source revision; empty unless a build sets it.
  static inline std::string sha;

  int32_t major = 1, minor = 0, patch = 0;
  // "PXE 1.0.0", or "PXE 1.0.0@abcdef0" with a revision.
  std::string toString() const;
};

// The engine's global access point: timing settings, the game area, the
// render mode and the front ends through which all code reaches cameras,
// graphics, sound, input, plug-ins, signals, the save slot and the random
// generator. Statics only; everything belongs to the frame-loop thread.
class PxG {
 public:
  PxG() = delete;

  static const PxVersion VERSION;

  static PxGame* game;
  static int32_t width, height;
  static int32_t initialWidth, initialHeight;
  static double initialZoom;
  static double elapsed;
  static double timeScale;
  static double maxElapsed;
  static bool fixedTimestep;
  static bool autoPause;
  static PxRenderMethod renderMethod;
  static bool renderBlit, renderTile;
  static std::shared_ptr<PxRect> worldBounds;
  static int32_t worldDivisions;

  static std::shared_ptr<BaseScaleMode> scaleMode;
  static std::shared_ptr<PxSave> save;
  static std::shared_ptr<PxRandom> random;
  static std::vector<std::shared_ptr<PxSwipe>> swipes;

  static std::shared_ptr<InputFrontEnd> inputs;
  static std::shared_ptr<PxKeyboard> keys;
  static std::shared_ptr<PxTouchManager> touches;
  static std::shared_ptr<PxGamepadManager> gamepads;
  static std::shared_ptr<DebuggerFrontEnd> debugger;
  static std::shared_ptr<BitmapFrontEnd> bitmap;
  static std::shared_ptr<CameraFrontEnd> cameras;
  static std::shared_ptr<PxCamera> camera;
  static std::shared_ptr<SignalFrontEnd> signals;
  static std::shared_ptr<PluginFrontEnd> plugins;
  static std::shared_ptr<VCRFrontEnd> vcr;
  static std::shared_ptr<SoundFrontEnd> sound;

  static int32_t updateFramerate() { return updateFramerate_; }
  static int32_t set_updateFramerate(int32_t value);
  static int32_t drawFramerate() { return drawFramerate_; }
  static int32_t set_drawFramerate(int32_t value);
  static bool set_fullscreen(bool value);
  static const std::shared_ptr<PxMouse>& mouse() { return mouse_; }
  static std::shared_ptr<PxMouse> set_mouse(std::shared_ptr<PxMouse> newMouse);

  // Creates the front ends that exist before any game does; idempotent.
  static void setup();
  static void init(PxGame* game, int32_t width, int32_t height, double zoom);
  static void reset();
  static void initRenderMethod();
  // The render context type read by initRenderMethod; the platform's by default.
  static std::function<std::string()> renderContextType;

  static std::shared_ptr<kit::DisplayObject> addChildBelowMouse(std::shared_ptr<kit::DisplayObject> child,
                                                                int32_t indexModifier = 0);
  static void switchState(std::shared_ptr<PxState> nextState);
  static void resetState();
  static std::shared_ptr<PxState> state();

  // Drops the game and every front end created by init (tests tear down
  // between games; the program itself never calls it).
  static void shutdown();

 private:
  static int32_t updateFramerate_, drawFramerate_;
  static std::shared_ptr<PxMouse> mouse_;
};

}  // namespace pxe
