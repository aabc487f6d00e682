/*
 * Runs the frame loop: each stage frame measures the time passed, turns it into updates and then
 * draws once. Construction prepares the global state; being added to the stage triggers create,
 * which starts the game, brings in the first state and hooks the stage events. A state change is
 * stored in _requestedState and swapped in near the start of an update. Losing focus with
 * autoPause on halts updates and drawing until focus returns.
 */
#include "pxe/PxGame.h"

#include <algorithm>

#include "platform/app/Application.h"
#include "platform/core/Timer.h"
#include "platform/display/Stage.h"
#include "pxe/PxCamera.h"
#include "pxe/PxG.h"
#include "pxe/PxState.h"
#include "pxe/system/PxSplash.h"
#include "pxe/system/frontEnds/BitmapFrontEnd.h"
#include "pxe/system/frontEnds/CameraFrontEnd.h"
#include "pxe/system/frontEnds/InputFrontEnd.h"
#include "pxe/system/frontEnds/PluginFrontEnd.h"
#include "pxe/system/frontEnds/SignalFrontEnd.h"
#include "pxe/system/frontEnds/SoundFrontEnd.h"
#include "pxe/system/frontEnds/VCRFrontEnd.h"
#include "pxe/system/scaleModes/BaseScaleMode.h"
#include "pxe/graphics/tile/PxDrawBaseItem.h"
#include "pxe/system/ui/PxSoundTray.h"
#include "pxe/input/PxSwipe.h"
#include "pxe/util/PxArrayUtil.h"

namespace pxe {

KIT_BIND(PxGame, kit::Sprite, "pxe.PxGame") {
  b.field("focusLostFramerate", &PxGame::focusLostFramerate);
  b.field("ticks", &PxGame::ticks);
  b.field("filtersEnabled", &PxGame::filtersEnabled);
  b.field("_resetGame", &PxGame::_resetGame);
}

// Order matters: PxG::init needs the input container, the rate setters need PxG::game, and the
// draw rate's cap is compared with the step that the update rate sets. A size of 0 takes the
// stage's size when the application is running.
PxGame::PxGame(int gameWidth, int gameHeight, PxStateFactory initialState, double zoom, int updateFramerate,
               int drawFramerate, bool skipSplash, bool startFullscreen) {
  getTimer = [] { return kit::getTimer(); };
  _customSoundTray = [] { return std::make_shared<PxSoundTray>(); };
  _startFullscreen = startFullscreen;
  _inputContainer = std::make_shared<kit::Sprite>();
  if (kit::Application::isInitialized()) {
    if (gameWidth == 0) gameWidth = kit::Application::stage().stageWidth;
    if (gameHeight == 0) gameHeight = kit::Application::stage().stageHeight;
  }
  PxG::init(this, gameWidth, gameHeight, zoom);
  PxG::set_updateFramerate(updateFramerate);
  PxG::set_drawFramerate(drawFramerate);
  // Starts with one full step banked, so the first fixed-step frame updates at once.
  _accumulator = _stepMS;
  _skipSplash = skipSplash;
  _initialState = initialState ? std::move(initialState) : PxStateFactory([] { return std::make_shared<PxState>(); });
  addedListener_ = addEventListener(kit::Event::ADDED_TO_STAGE, [this](kit::Event&) { create(); });
}

// The stage listeners capture this, so they must go before the object does. PxG::game is cleared
// if it still points here, which spares a newer game.
PxGame::~PxGame() {
  if (kit::Stage* s = stage())
    for (auto& [type, id] : stageListeners_) s->removeEventListener(type, id);
  if (PxG::game == this) PxG::game = nullptr;
}

void PxGame::create() {
  kit::Stage* s = stage();
  if (!s) return;
  removeEventListener(kit::Event::ADDED_TO_STAGE, addedListener_);
  _startTime = getTimer();
  // Puts _total on the same scale as ticks, so the first frame's elapsed time counts from here.
  _total = getTimer() - _startTime;
  PxG::set_fullscreen(_startFullscreen);
  s->noScale = true;
  s->alignTopLeft = true;
  s->frameRate = PxG::drawFramerate();
  addChild(_inputContainer);
  soundTray = _customSoundTray ? _customSoundTray() : nullptr;
  if (soundTray) addChild(soundTray);
  stageListeners_.push_back(
      {kit::Event::DEACTIVATE, s->addEventListener(kit::Event::DEACTIVATE, [this](kit::Event&) { onFocusLost(); })});
  stageListeners_.push_back(
      {kit::Event::ACTIVATE, s->addEventListener(kit::Event::ACTIVATE, [this](kit::Event&) { onFocus(); })});
  // The first state is in place before the frame listener is added, so onEnterFrame does not start
  // with an empty _state.
  startGame();
  switchState();
  stageListeners_.push_back({kit::Event::ENTER_FRAME, s->addEventListener(kit::Event::ENTER_FRAME,
                                                                           [this](kit::Event&) { onEnterFrame(); })});
  stageListeners_.push_back(
      {kit::Event::RESIZE, s->addEventListener(kit::Event::RESIZE, [this](kit::Event&) { onResize(); })});
  resizeGame(s->stageWidth, s->stageHeight);
}

// The splash takes the first start and keeps the initial factory in nextState; setting _skipSplash
// sends later resets straight to the initial state.
void PxGame::startGame() {
  PxG::signals->preGameReset.dispatch();
  if (!_skipSplash && !PxSplash::nextState) {
    PxSplash::nextState = _initialState;
    _requestedState = std::make_shared<PxSplash>();
    _skipSplash = true;
  } else {
    _requestedState = _initialState();
    _gameJustStarted = !PxSplash::nextState;
  }
  // Runs after the initial state's constructor but before its create, so timing settings changed
  // in the constructor return to their defaults, while those changed in create last.
  PxG::reset();
  PxG::signals->postGameReset.dispatch();
}

void PxGame::onEnterFrame() {
  ticks = getTimer() - _startTime;
  _elapsedMS = ticks - _total;
  _total = ticks;

  // Comes before the pause checks, so an active tray keeps moving while the game is paused.
  if (soundTray && soundTray->active) soundTray->update(_elapsedMS);
  // _total has already advanced, so the time spent without focus is not caught up later.
  if (_lostFocus && PxG::autoPause) return;
  // While paused, a frame passes for a requested step or a pending state switch.
  if (PxG::vcr && PxG::vcr->paused) {
    if (PxG::vcr->stepRequested)
      PxG::vcr->stepRequested = false;
    else if (_state == _requestedState)
      return;
  }

  if (PxG::fixedTimestep) {
    // The cap drops time the game cannot catch up on: with a cap of 65.67 ms and a step of 16.67,
    // a 200 ms frame runs three steps and carries 15.67 ms over.
    _accumulator = std::min(_maxAccumulation, _accumulator + _elapsedMS);
    while (_accumulator >= _stepMS) {
      step();
      _accumulator -= _stepMS;
    }
  } else {
    step();
  }
  draw();
}

void PxGame::step() {
  if (_resetGame) {
    startGame();
    _resetGame = false;
  }
  update();
}

void PxGame::update() {
  if (!_state || !_state->active() || !_state->exists()) {
    // No state yet (or a gone one): only a pending switch can move on.
    if (_state || !_requestedState) return;
  }
  if (_state != _requestedState) switchState();
  updateElapsed();
  PxG::signals->preUpdate.dispatch();
  updateInput();
  if (PxG::sound) PxG::sound->update(PxG::elapsed);
  if (PxG::plugins) {
    auto& list = PxG::plugins->list;
    // The size is read on every turn, so a plug-in added during an update is reached in the same
    // pass.
    for (size_t i = 0; i < list.size(); ++i) {
      auto p = list[i];
      if (p && p->exists() && p->active()) p->update(PxG::elapsed);
    }
  }
  _state->tryUpdate(PxG::elapsed);
  // Cameras update after the state, so following uses the positions of this step.
  if (PxG::cameras) PxG::cameras->update(PxG::elapsed);
  PxG::signals->postUpdate.dispatch();
  PxArrayUtil::clearArray(PxG::swipes);
  // Rewritten on every update, so a value assigned straight to filters does not last; change
  // _filters and hasFilters instead.
  filters = filtersEnabled && hasFilters ? _filters : std::vector<std::shared_ptr<kit::BitmapFilter>>{};
}

void PxGame::updateElapsed() {
  if (PxG::fixedTimestep) {
    PxG::elapsed = PxG::timeScale * _stepSeconds;
  } else {
    PxG::elapsed = PxG::timeScale * (_elapsedMS / 1000.0);
    // The limit is scaled as well, so it caps real time: a 250 ms frame at timeScale 0.5 gives
    // 0.125 s, cut to 0.1 * 0.5 = 0.05 s.
    double max = PxG::maxElapsed * PxG::timeScale;
    if (PxG::elapsed > max) PxG::elapsed = max;
  }
}

void PxGame::updateInput() {
  if (PxG::inputs) PxG::inputs->update();
}

void PxGame::draw() {
  if (!_state || !_state->visible() || !_state->exists()) return;
  PxG::signals->preDraw.dispatch();
  if (PxG::renderTile) PxDrawBaseItem::drawCalls = 0;
  PxG::cameras->lock();
  if (PxG::plugins)
    for (size_t i = 0; i < PxG::plugins->list.size(); ++i) {
      auto p = PxG::plugins->list[i];
      if (p && p->exists() && p->visible()) p->draw();
    }
  _state->draw();
  // In blit mode sprites have already painted into the camera buffers; in tile mode the batches
  // gathered since lock are handed over here, before unlock.
  if (PxG::renderTile) PxG::cameras->render();
  PxG::cameras->unlock();
  PxG::signals->postDraw.dispatch();
}

// Needs a non-null _requestedState. The old state is destroyed before the bitmap cache is cleared,
// and _state is assigned before create, so PxG::state() already gives the new state there.
void PxGame::switchState() {
  PxG::cameras->reset();
  PxG::inputs->onStateSwitch();
  if (PxG::sound) PxG::sound->destroy(false);
  PxG::signals->preStateSwitch.dispatch();
  if (_state) _state->destroy();
  PxG::bitmap->clearCache();
  _state = _requestedState;
  if (_gameJustStarted) PxG::signals->preGameStart.dispatch();
  PxG::signals->preStateCreate.dispatch(_state);
  _state->create();
  if (_gameJustStarted) gameStart();
  PxG::signals->postStateSwitch.dispatch();
}

void PxGame::gameStart() {
  PxG::signals->postGameStart.dispatch();
  _gameJustStarted = false;
}

// The scale mode measures first because the later steps depend on its result; cameras resize
// before the signal, so listeners see their new size.
void PxGame::resizeGame(int width, int height) {
  PxG::scaleMode->onMeasure(width, height);
  if (_state) _state->onResize(width, height);
  PxG::cameras->resize();
  PxG::signals->gameResized.dispatch(width, height);
  if (soundTray) soundTray->screenCenter();
}

void PxGame::onResize() {
  kit::Stage* s = stage();
  if (!s) return;
  if (PxG::renderTile) PxG::bitmap->onContext();
  resizeGame(s->stageWidth, s->stageHeight);
}

// The signal and the state hear of the loss even with autoPause off; the lower frame rate, sound
// and input handling apply when it is on.
void PxGame::onFocusLost() {
  _lostFocus = true;
  PxG::signals->focusLost.dispatch();
  if (_state) _state->onFocusLost();
  if (!PxG::autoPause) return;
  if (kit::Stage* s = stage()) s->frameRate = focusLostFramerate;
  if (PxG::sound) PxG::sound->onFocusLost();
  for (auto& input : PxG::inputs->list) input->onFocusLost();
}

void PxGame::onFocus() {
  _lostFocus = false;
  PxG::signals->focusGained.dispatch();
  if (_state) _state->onFocus();
  if (!PxG::autoPause) return;
  if (kit::Stage* s = stage()) s->frameRate = PxG::drawFramerate();
  if (PxG::sound) PxG::sound->onFocus();
  for (auto& input : PxG::inputs->list) input->onFocus();
}

}  // namespace pxe
