/*
 * Holds the engine's process-wide state and the calls that build it, retune it and take it down.
 * The game's constructor calls init, which runs setup, picks the render method and registers the
 * input devices; the frame rates are set next, because their setters write the step and the
 * backlog cap into the game. Each game start calls reset to restore the default timing, and state
 * changes are kept as requests that the game's update carries out.
 */
#include "pxe/PxG.h"

#include <cmath>
#include <cstdlib>

#include "platform/app/Application.h"
#include "platform/display/Stage.h"
#include "pxe/PxCamera.h"
#include "pxe/PxGame.h"
#include "pxe/PxObject.h"
#include "pxe/PxState.h"
#include "pxe/input/PxGamepadManager.h"
#include "pxe/input/PxKeyboard.h"
#include "pxe/input/PxMouse.h"
#include "pxe/input/PxTouchManager.h"
#include "pxe/math/PxMath.h"
#include "pxe/math/PxRandom.h"
#include "pxe/math/PxRect.h"
#include "pxe/system/frontEnds/BitmapFrontEnd.h"
#include "pxe/system/frontEnds/CameraFrontEnd.h"
#include "pxe/system/frontEnds/DebuggerFrontEnd.h"
#include "pxe/system/frontEnds/InputFrontEnd.h"
#include "pxe/system/frontEnds/PluginFrontEnd.h"
#include "pxe/system/frontEnds/SignalFrontEnd.h"
#include "pxe/system/frontEnds/SoundFrontEnd.h"
#include "pxe/system/frontEnds/VCRFrontEnd.h"
#include "pxe/system/scaleModes/RatioScaleMode.h"
#include "pxe/tweens/PxTween.h"
#include "pxe/util/PxSave.h"
#include "pxe/util/PxTimer.h"

namespace pxe {

const PxVersion PxG::VERSION{1, 0, 0};

std::string PxVersion::toString() const {
  std::string text = std::string(BANNER) + " " + std::to_string(major) + "." + std::to_string(minor) + "." +
                     std::to_string(patch);
  if (!sha.empty()) text += "@" + sha.substr(0, 7);
  return text;
}

// Not owned: init stores the pointer, and shutdown or the game's own destructor sets it back to
// null.
PxGame* PxG::game = nullptr;
int32_t PxG::width = 0, PxG::height = 0;
int32_t PxG::initialWidth = 0, PxG::initialHeight = 0;
double PxG::initialZoom = 0;
double PxG::elapsed = 0;
double PxG::timeScale = 1.0;
// In seconds, before timeScale; it applies when fixedTimestep is off, since the game's accumulator
// cap bounds the fixed loop.
double PxG::maxElapsed = 0.1;
bool PxG::fixedTimestep = true;
bool PxG::autoPause = true;
PxRenderMethod PxG::renderMethod = PxRenderMethod::BLITTING;
bool PxG::renderBlit = false, PxG::renderTile = false;
std::shared_ptr<PxRect> PxG::worldBounds;
int32_t PxG::worldDivisions = 6;
std::shared_ptr<BaseScaleMode> PxG::scaleMode;
std::shared_ptr<PxSave> PxG::save;
std::shared_ptr<PxRandom> PxG::random;
std::vector<std::shared_ptr<PxSwipe>> PxG::swipes;
std::shared_ptr<InputFrontEnd> PxG::inputs;
std::shared_ptr<PxKeyboard> PxG::keys;
std::shared_ptr<PxTouchManager> PxG::touches;
std::shared_ptr<PxGamepadManager> PxG::gamepads;
std::shared_ptr<DebuggerFrontEnd> PxG::debugger;
std::shared_ptr<BitmapFrontEnd> PxG::bitmap;
std::shared_ptr<CameraFrontEnd> PxG::cameras;
std::shared_ptr<PxCamera> PxG::camera;
std::shared_ptr<SignalFrontEnd> PxG::signals;
std::shared_ptr<PluginFrontEnd> PxG::plugins;
std::shared_ptr<VCRFrontEnd> PxG::vcr;
std::shared_ptr<SoundFrontEnd> PxG::sound;
int32_t PxG::updateFramerate_ = 0, PxG::drawFramerate_ = 0;
std::shared_ptr<PxMouse> PxG::mouse_;

// Gives an empty string before the application exists, which initRenderMethod takes as blitting.
std::function<std::string()> PxG::renderContextType = [] {
  return kit::Application::isInitialized() ? kit::Application::renderContextType() : std::string();
};

// A non-null signals marks that setup has run; shutdown clears it, so the next init builds
// everything anew.
void PxG::setup() {
  if (signals) return;
  signals = std::make_shared<SignalFrontEnd>();
  debugger = std::make_shared<DebuggerFrontEnd>();
  bitmap = std::make_shared<BitmapFrontEnd>();
  cameras = std::make_shared<CameraFrontEnd>();
  inputs = std::make_shared<InputFrontEnd>();
  scaleMode = std::make_shared<RatioScaleMode>();
  save = std::make_shared<PxSave>();
  random = std::make_shared<PxRandom>();
  worldBounds = PxRect::get(0, 0, 0, 0);
  elapsed = 0;
  timeScale = 1.0;
  maxElapsed = 0.1;
  fixedTimestep = true;
  autoPause = true;
  worldDivisions = 6;
}

// Empties the front ends while they all still exist, then drops the pointers. The game is
// forgotten, not deleted.
void PxG::shutdown() {
  if (cameras) cameras->reset(nullptr, false);
  if (sound) sound->destroy(true);
  if (bitmap) bitmap->reset();
  camera = nullptr;
  PxCamera::_defaultCameras = std::make_shared<PxCameraList>();
  game = nullptr;
  keys = nullptr;
  mouse_ = nullptr;
  touches = nullptr;
  gamepads = nullptr;
  plugins = nullptr;
  PxTimer::globalManager = nullptr;
  PxTween::globalManager = nullptr;
  vcr = nullptr;
  sound = nullptr;
  signals = nullptr;
  debugger = nullptr;
  bitmap = nullptr;
  cameras = nullptr;
  inputs = nullptr;
  scaleMode = nullptr;
  save = nullptr;
  random = nullptr;
  worldBounds = nullptr;
  swipes.clear();
  width = height = initialWidth = initialHeight = 0;
  updateFramerate_ = drawFramerate_ = 0;
}

// setup comes first because the scale mode, inputs and save slot are used below. The mouse is
// given the game's input container, so the game must create that before calling init.
void PxG::init(PxGame* g, int32_t w, int32_t h, double zoom) {
  setup();
  game = g;
  width = std::abs(w);
  height = std::abs(h);
  initRenderMethod();
  initialWidth = width;
  initialHeight = height;
  PxCamera::defaultZoom = zoom;
  initialZoom = zoom;
  if (kit::Application::isInitialized())
    scaleMode->onMeasure(kit::Application::stage().stageWidth, kit::Application::stage().stageHeight);
  keys = inputs->add(std::make_shared<PxKeyboard>());
  set_mouse(std::make_shared<PxMouse>(g ? g->_inputContainer : nullptr));
  touches = inputs->add(std::make_shared<PxTouchManager>());
  gamepads = inputs->add(std::make_shared<PxGamepadManager>());
  save->bind("pxe");
  plugins = std::make_shared<PluginFrontEnd>();
  vcr = std::make_shared<VCRFrontEnd>();
  sound = std::make_shared<SoundFrontEnd>();
}

void PxG::reset() {
  random->resetInitialSeed();
  bitmap->reset();
  inputs->reset();
  if (sound) sound->destroy(true);
  elapsed = 0;
  timeScale = 1.0;
  maxElapsed = 0.1;
  autoPause = true;
  fixedTimestep = true;
  // Leaves a margin of 10 pixels on every side: a 640 by 480 game gets a rectangle starting at
  // -10, -10 that is 660 wide and 500 high.
  worldBounds->set(-10, -10, width + 20, height + 20);
  worldDivisions = 6;
}

// A context type other than the three named here falls back to blitting. The two flags are derived
// from renderMethod, so assigning renderMethod alone would leave them stale.
void PxG::initRenderMethod() {
  renderMethod = PxRenderMethod::BLITTING;
  std::string type = renderContextType ? renderContextType() : std::string();
  if (type == "opengl" || type == "opengles" || type == "webgl") renderMethod = PxRenderMethod::DRAW_TILES;
  renderBlit = renderMethod == PxRenderMethod::BLITTING;
  renderTile = renderMethod == PxRenderMethod::DRAW_TILES;
  PxObject::defaultPixelPerfectPosition = renderBlit;
}

// The stored rate keeps its sign but the step does not: 60 and -60 both give 16.67 ms.
int32_t PxG::set_updateFramerate(int32_t value) {
  updateFramerate_ = value;
  if (game) {
    // A rate of 0 would make the step infinite; treat it as one update per second.
    game->_stepMS = std::fabs(1000.0 / (value == 0 ? 1 : value));
    game->_stepSeconds = game->_stepMS / 1000.0;
    // With a cap below one step the fixed loop could never reach a step. At 10 updates per second
    // the step is 100 ms, so a smaller cap rises to 100.
    if (game->_maxAccumulation < game->_stepMS) game->_maxAccumulation = game->_stepMS;
  }
  return value;
}

int32_t PxG::set_drawFramerate(int32_t value) {
  drawFramerate_ = std::abs(value);
  if (game) {
    if (kit::Stage* stage = game->stage()) stage->frameRate = drawFramerate_;
    // A rate of 0 would make the cap infinite; keep it at one step.
    game->_maxAccumulation = drawFramerate_ == 0 ? game->_stepMS : 2000.0 / drawFramerate_ - 1;
    if (game->_maxAccumulation < game->_stepMS) game->_maxAccumulation = game->_stepMS;
  }
  return value;
}

bool PxG::set_fullscreen(bool value) {
  if (kit::Application::isInitialized()) kit::Application::setFullscreen(value);
  return value;
}

// The first mouse is added; a later one replaces it in the input list. If replace returns null,
// the current mouse stays and is returned.
std::shared_ptr<PxMouse> PxG::set_mouse(std::shared_ptr<PxMouse> newMouse) {
  if (!mouse_) {
    mouse_ = inputs->add(newMouse);
    return mouse_;
  }
  auto replaced = inputs->replace(mouse_, newMouse);
  if (!replaced) return mouse_;
  auto old = mouse_;
  mouse_ = std::static_pointer_cast<PxMouse>(replaced);
  old->destroy();
  return newMouse;
}

std::shared_ptr<kit::DisplayObject> PxG::addChildBelowMouse(std::shared_ptr<kit::DisplayObject> child,
                                                            int32_t indexModifier) {
  if (!game) return child;
  // Inserting at the container's own index pushes the container up, so with a modifier of 0 the
  // child lands beneath it.
  int index = game->getChildIndex(game->_inputContainer.get());
  double i = PxMath::maxAdd(index, indexModifier, game->numChildren(), 0);
  game->addChildAt(child, static_cast<int>(i));
  return child;
}

// Records a request for the game's next update, so a state that calls this is not destroyed in the
// middle of its own update. The current state can refuse through switchTo, which leaves the
// earlier request in place.
void PxG::switchState(std::shared_ptr<PxState> nextState) {
  if (!game) return;
  auto current = game->_state;
  if (!current || current->switchTo(nextState)) game->_requestedState = std::move(nextState);
}

// Builds a new object of the current state's class, so values held in the old object are not
// carried over. If creation yields no PxState, nothing is requested.
void PxG::resetState() {
  auto current = state();
  if (!current) return;
  auto fresh = std::dynamic_pointer_cast<PxState>(current->classInfo().create());
  if (fresh) switchState(fresh);
}

std::shared_ptr<PxState> PxG::state() { return game ? game->_state : nullptr; }

}  // namespace pxe
