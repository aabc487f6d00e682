#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "pxe/tweens/PxEase.h"
#include "pxe/tweens/PxTweenValues.h"
#include "pxe/util/IPxDestroyable.h"
#include "pxe/util/PxCallback.h"

namespace kit {
class Object;
}

namespace pxe {

class PxObject;
class PxTween;
class PxTweenManager;
class VarTween;
class NumTween;
class LinearMotion;

using PxTweenCallback = PxCallback<PxTween&>;
using PxNumTweenFunction = PxCallback<double>;

// What a tween does at the end of a run; BACKWARD combines with the others.
struct TweenType {
  static constexpr int32_t PERSIST = 1;   // ends and stays in its manager; start() runs it again
  static constexpr int32_t LOOPING = 2;   // runs again after loopDelay
  static constexpr int32_t PINGPONG = 4;  // loops, flipping direction each run
  static constexpr int32_t ONESHOT = 8;   // ends and is removed and destroyed
  static constexpr int32_t BACKWARD = 16;  // progress runs from 1 to 0
};

// Options of a new tween; every field may be left out (a missing type is
// ONESHOT). Fields in the order a designated initializer expects them.
struct TweenOptions {
  std::optional<int32_t> type{};
  PxTweenCallback onStart{};
  PxTweenCallback onUpdate{};
  PxTweenCallback onComplete{};
  PxEaseFunction ease = nullptr;
  std::optional<double> startDelay{};
  std::optional<double> loopDelay{};
};

// The error a tween raises to its caller (a bad values record, a member that
// is missing or not a number, cancelling the tweens of nothing).
class PxTweenError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A frame-driven interpolation. It counts time, waits its start delay (and a
// loop delay before later runs), turns time into eased progress `scale`,
// fires its start, update and completion callbacks, and decides what happens
// at the end of a run. Subclasses turn `scale` into effects.
//
// Tweens are made and listed by a PxTweenManager; the static entry points
// below use the global one:
//
//   PxTween::tween(sprite, {{"alpha", 0}}, 0.5, {.onComplete = done, .ease = PxEase::quadOut});
class PxTween : public std::enable_shared_from_this<PxTween>, public IPxDestroyable {
 public:
  // The tween manager of the plug-in front end; null until it exists.
  static std::shared_ptr<PxTweenManager> globalManager;
  static constexpr int32_t PINGPONG = TweenType::PINGPONG;

  explicit PxTween(TweenOptions options = {}, std::shared_ptr<PxTweenManager> manager = nullptr);
  ~PxTween() override = default;

  // The manager that updates, finishes and removes this tween.
  std::weak_ptr<PxTweenManager> manager;
  double duration = 0;
  PxEaseFunction ease = nullptr;
  PxTweenCallback onStart;
  PxTweenCallback onUpdate;
  PxTweenCallback onComplete;
  bool finished = false;
  // Eased progress of the run: 0 at its start, 1 at its end (reversed when backward).
  double scale = 0;
  bool backward = false;
  int32_t executions = 0;

  bool active() const { return active_; }
  bool set_active(bool value);
  int32_t type() const { return type_; }
  int32_t set_type(int32_t value);
  double startDelay() const { return startDelay_; }
  double set_startDelay(double value);
  double loopDelay() const { return loopDelay_; }
  double set_loopDelay(double value);
  PxTween& setDelays(double startDelay = 0, double loopDelay = 0);

  // Begins a run from time 0. A tween of zero duration is left inactive.
  PxTween& start();
  virtual void update(double elapsed);
  // End-of-run handling; called by the manager after its update pass.
  void finish();
  // Stops the tween and starts its chain.
  virtual void onEnd();
  // Ends the tween (its chain starts) and removes and destroys it, without onComplete.
  void cancel();
  void destroy() override;
  // Whether this tween drives the object (and, when given, that field).
  virtual bool isTweenOf(const kit::Object* object, std::optional<std::string_view> field = std::nullopt) const;
  // start() when active; otherwise the next activation starts it.
  void restart();
  void setVarsOnEnd();
  // Tweens to start, in order, one after another once this one ends.
  void setChain(std::vector<std::shared_ptr<PxTween>> tweens);
  void processTweenChain();
  void doNextTween(const std::shared_ptr<PxTween>& tween);

  static TweenOptions resolveTweenOptions(TweenOptions options);

  // Entry points on the global manager.
  static std::shared_ptr<VarTween> tween(std::shared_ptr<kit::Object> object, PxTweenValues values,
                                         double duration = 1.0, TweenOptions options = {});
  static std::shared_ptr<NumTween> num(double fromValue, double toValue, double duration = 1.0,
                                       TweenOptions options = {}, PxNumTweenFunction tweenFunction = nullptr);
  static std::shared_ptr<LinearMotion> linearMotion(std::shared_ptr<PxObject> object, double fromX, double fromY,
                                                    double toX, double toY, double durationOrSpeed = 1.0,
                                                    bool useDuration = true, TweenOptions options = {});
  static void cancelTweensOf(const kit::Object* object, const std::vector<std::string>& fieldPaths = {});

 protected:
  double _secondsSinceStart = 0;
  double _delayToUse = 0;
  bool _running = false;
  bool _waitingForRestart = false;
  std::vector<std::shared_ptr<PxTween>> _chainedTweens;
  std::shared_ptr<PxTween> _nextTweenInChain;

 private:
  // The end-of-run kind of a type, BACKWARD left out.
  static int32_t runKind(int32_t type);

  bool active_ = false;
  int32_t type_ = TweenType::ONESHOT;
  double startDelay_ = 0;
  double loopDelay_ = 0;
};

}  // namespace pxe

// The manager and the tween kinds come with the base, so that callers of the
// entry points above hold complete types. (Each kind includes this header
// first; a kind that builds on another kind is brought in by that one.)
#include "pxe/tweens/PxTweenManager.h"
#include "pxe/tweens/misc/NumTween.h"
#include "pxe/tweens/misc/VarTween.h"
#include "pxe/tweens/motion/Motion.h"
