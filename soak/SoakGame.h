#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "pxe/PxG.h"
#include "pxe/PxState.h"

// The whole game as the program starts it (window, asset libraries, the
// document root with the preloading screen), in a hidden window, driven one
// platform frame at a time: every frame moves the engine's timer on, runs
// the posted work, updates, draws and presents. On the stepped clock (the
// default) each frame moves the timer and the sound clock on by the same
// hand-set step; on the real clock the timer follows the wall clock and the
// sound plays on its own audio thread, on the output device (a null device
// in a soak). Keys are fed to the stage as the window's keyboard events are.
class SoakGame {
 public:
  // `tree`: the generated asset tree, which becomes the working folder (the
  // game reads its assets and videos from there). The window is drawn every
  // `drawEvery` frames (never for 0).
  SoakGame(const std::filesystem::path& tree, int frameMs, int drawEvery = 1);
  ~SoakGame();
  SoakGame(const SoakGame&) = delete;
  SoakGame& operator=(const SoakGame&) = delete;

  // False when no window could be made.
  bool started() const { return started_; }

  // One platform frame: on the stepped clock one engine update in the
  // menus, `frameMs` on the play screen; on the real clock the wall time
  // since the last frame (at least a few milliseconds).
  void frame();
  // Switches between the stepped clock and the real one; the sound system
  // starts anew (what plays stops). The engine's timer runs on from where it
  // was either way.
  void useRealClock(bool on);
  bool realClock() const { return realClock_; }
  void tap(int key);
  void seconds(double s);
  // Frames until the condition holds, for at most `seconds` of game time
  // (on the real clock, a minute at least);
  // with `realTime`, of wall time, each frame also waiting a little for what
  // runs on real time beside the game (video players, picture loaders).
  bool until(const std::function<bool()>& condition, double seconds, bool realTime = false);
  // `drawn` frames, each drawn (the renderer lets go of drawing layers
  // unused for a while), or a second when the window is never drawn.
  void settle(int drawn);
  // The window was asked to close (Ctrl-C, a termination signal): frames
  // stop, and waits give up.
  bool interrupted() const;
  // The current screen and the sub-screen over it, by class.
  std::string where() const;

  template <class S>
  std::shared_ptr<S> current() const {
    return std::dynamic_pointer_cast<S>(pxe::PxG::state());
  }

  // Milliseconds of game time since the start (on the real clock, wall time).
  int64_t clockMs() const { return clockMs_; }
  int64_t frames() const { return frames_; }

 private:
  std::filesystem::path previousDir_;
  class EveryNthFrame;
  int frameMs_;
  int drawEvery_;
  EveryNthFrame* renderer_ = nullptr;  // owned by the application
  int64_t clockMs_ = 0;
  int64_t frames_ = 0;
  int32_t timerBase_ = 0;
  bool started_ = false;
  bool realClock_ = false;
  std::chrono::steady_clock::time_point lastFrame_;
};
