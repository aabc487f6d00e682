#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/display/DisplayObject.h"

namespace pxe {

class PxState;
class PxSoundTray;

// Creates the first state (and any state created by class).
using PxStateFactory = std::function<std::shared_ptr<PxState>()>;
using PxSoundTrayFactory = std::function<std::shared_ptr<PxSoundTray>()>;

// The root display object of the engine and the owner of the frame loop: on
// every platform frame it measures the time, runs zero or more fixed updates
// (or one update of measured length), and draws once. It also owns the
// current and the requested state, switches between them at the start of an
// update, and reacts to focus changes and resizing.
class PxGame : public kit::Sprite {
  KIT_CLASS(PxGame)
  PxGame(int gameWidth = 0, int gameHeight = 0, PxStateFactory initialState = nullptr, double zoom = 1.0,
         int updateFramerate = 60, int drawFramerate = 60, bool skipSplash = false, bool startFullscreen = false);
  ~PxGame() override;

  int32_t focusLostFramerate = 10;
  std::shared_ptr<PxSoundTray> soundTray;
  int32_t ticks = 0;
  bool filtersEnabled = true;
  bool _gameJustStarted = false;
  PxStateFactory _initialState;
  std::shared_ptr<PxState> _state;
  int32_t _total = 0;
  int32_t _startTime = 0;
  double _accumulator = 0;
  double _elapsedMS = 0;
  double _stepMS = 0;
  double _stepSeconds = 0;
  double _maxAccumulation = 0;
  bool _lostFocus = false;
  std::vector<std::shared_ptr<kit::BitmapFilter>> _filters;
  bool hasFilters = false;  // `_filters` is set (an empty set still replaces the game's filters)
  std::shared_ptr<kit::Sprite> _inputContainer;
  PxSoundTrayFactory _customSoundTray;
  bool _skipSplash = false;
  bool _startFullscreen = false;
  std::shared_ptr<PxState> _requestedState;
  bool _resetGame = false;
  std::function<int32_t()> getTimer;

  // Start-up, normally run when the game is added to the stage.
  void create();
  void onEnterFrame();
  void step();
  void update();
  void updateElapsed();
  void updateInput();
  void draw();
  void switchState();
  void resizeGame(int width, int height);
  void onResize();
  void onFocus();
  void onFocusLost();
  // Dispatches postGameStart and clears the just-started flag.
  void gameStart();

  bool onStage() const { return stage() != nullptr; }

 private:
  void startGame();
  std::vector<std::pair<std::string, kit::EventDispatcher::ListenerId>> stageListeners_;
  kit::EventDispatcher::ListenerId addedListener_ = 0;
};

}  // namespace pxe
