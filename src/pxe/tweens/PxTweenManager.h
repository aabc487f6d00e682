#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pxe/PxBasic.h"
#include "pxe/tweens/PxTween.h"

namespace pxe {

class SignalFrontEnd;

// Owns a list of tweens and drives them: once per update it advances every
// active tween, and only after that ends the runs that reached their end, so
// completion callbacks (which may make, cancel or chain tweens) never run in
// the middle of the pass. The global one is an engine plug-in; it drops every
// tween, without callbacks, when the state switches.
class PxTweenManager : public PxBasic {
  KIT_CLASS(PxTweenManager)
  PxTweenManager();
  ~PxTweenManager() override;

  // Factories: make, set up (which starts) and list a tween of this manager.
  // The manager must be held by a shared_ptr.
  std::shared_ptr<VarTween> tween(std::shared_ptr<kit::Object> object, PxTweenValues values, double duration = 1.0,
                                  TweenOptions options = {});
  std::shared_ptr<NumTween> num(double fromValue, double toValue, double duration = 1.0, TweenOptions options = {},
                                PxNumTweenFunction tweenFunction = nullptr);
  std::shared_ptr<LinearMotion> linearMotion(std::shared_ptr<PxObject> object, double fromX, double fromY, double toX,
                                             double toY, double durationOrSpeed = 1.0, bool useDuration = true,
                                             TweenOptions options = {});

  // Lists a tween (no duplicate check) and starts it when asked.
  template <class T>
  std::shared_ptr<T> add(std::shared_ptr<T> tween, bool start = false) {
    if (!tween) return nullptr;
    addTween(tween, start);
    return tween;
  }
  // Deactivates the tween, destroys it when asked, and unlists its first
  // occurrence (the last entry fills the hole).
  template <class T>
  std::shared_ptr<T> remove(std::shared_ptr<T> tween, bool destroy = true) {
    if (tween) remove(tween.get(), destroy);
    return tween;
  }
  void remove(PxTween* tween, bool destroy = true);
  // Deactivates and destroys every tween, without callbacks, and empties the list.
  void clear();
  void update(double elapsed) override;
  void destroy() override;

  void cancelTweensOf(const kit::Object* object, const std::vector<std::string>& fieldPaths = {});
  // Calls `function` once for each listed tween that drives the object or
  // one of the given field paths ("x", "scale.x"). Throws PxTweenError when
  // the object is null.
  void forEachTweensOf(const kit::Object* object, const std::vector<std::string>& fieldPaths,
                       const std::function<void(PxTween&)>& function);

  const std::vector<std::shared_ptr<PxTween>>& tweens() const { return _tweens; }

 private:
  void addTween(const std::shared_ptr<PxTween>& tween, bool start);
  std::shared_ptr<PxTweenManager> self();
  void stopListening();

  std::vector<std::shared_ptr<PxTween>> _tweens;
  std::weak_ptr<SignalFrontEnd> _signals;
};

}  // namespace pxe
