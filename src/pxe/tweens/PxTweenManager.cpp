/*
 * Keeps tweens in an unordered list, advances the active ones on each update and ends the finished
 * ones after that pass. The factories set a tween up, which starts it, and then list it; a
 * one-shot end, a cancel or a state switch takes it out again. Callbacks can change the list while
 * it is being walked, so the loops go by index and hold a shared pointer to the current tween, or
 * work on a list set aside beforehand.
 */
#include "pxe/tweens/PxTweenManager.h"

#include "platform/core/Object.h"
#include "pxe/PxG.h"
#include "pxe/PxObject.h"
#include "pxe/system/frontEnds/SignalFrontEnd.h"

namespace pxe {

KIT_BIND(PxTweenManager, PxBasic, "pxe.tweens.PxTweenManager") {}

PxTweenManager::PxTweenManager() {
  visible_ = false;
  // Remembered so that stopListening() unsubscribes from this same front end even if PxG::signals
  // has changed since; the weak pointer tells whether it still exists.
  _signals = PxG::signals;
  if (PxG::signals) PxG::signals->preStateSwitch.add(this, &PxTweenManager::clear);
}

// The signal was given a raw `this`, so the subscription must not outlive the manager.
PxTweenManager::~PxTweenManager() { stopListening(); }

void PxTweenManager::stopListening() {
  if (auto signals = _signals.lock()) signals->preStateSwitch.remove(this, &PxTweenManager::clear);
  _signals.reset();
}

std::shared_ptr<PxTweenManager> PxTweenManager::self() {
  return std::static_pointer_cast<PxTweenManager>(shared_from_this());
}

std::shared_ptr<VarTween> PxTweenManager::tween(std::shared_ptr<kit::Object> object, PxTweenValues values,
                                                double duration, TweenOptions options) {
  auto t = std::make_shared<VarTween>(std::move(options), self());
  // A bad values record throws here: the tween is never listed, so it never runs.
  t->tween(std::move(object), std::move(values), duration);
  // Added without a start request, because the set-up call above has already started it.
  return add(t);
}

std::shared_ptr<NumTween> PxTweenManager::num(double fromValue, double toValue, double duration, TweenOptions options,
                                              PxNumTweenFunction tweenFunction) {
  auto t = std::make_shared<NumTween>(std::move(options), self());
  t->tween(fromValue, toValue, duration, std::move(tweenFunction));
  return add(t);
}

std::shared_ptr<LinearMotion> PxTweenManager::linearMotion(std::shared_ptr<PxObject> object, double fromX,
                                                           double fromY, double toX, double toY,
                                                           double durationOrSpeed, bool useDuration,
                                                           TweenOptions options) {
  auto t = std::make_shared<LinearMotion>(std::move(options), self());
  t->setObject(std::move(object));
  t->setMotion(fromX, fromY, toX, toY, durationOrSpeed, useDuration);
  return add(t);
}

void PxTweenManager::addTween(const std::shared_ptr<PxTween>& tween, bool start) {
  _tweens.push_back(tween);
  if (start) tween->start();
}

void PxTweenManager::remove(PxTween* tween, bool destroy) {
  if (!tween) return;
  // Held while it is destroyed and unlisted: the list may own the last reference.
  std::shared_ptr<PxTween> keep = tween->weak_from_this().lock();
  tween->set_active(false);
  if (destroy) tween->destroy();
  for (size_t i = 0; i < _tweens.size(); ++i) {
    if (_tweens[i].get() != tween) continue;
    // Filling the hole avoids shifting the list but changes its order: removing B from A, B, C, D
    // leaves A, D, C.
    _tweens[i] = std::move(_tweens.back());
    _tweens.pop_back();
    return;
  }
}

void PxTweenManager::clear() {
  std::vector<std::shared_ptr<PxTween>> old;
  // The member list is already empty while the old tweens are destroyed, so anything that touches
  // it meanwhile cannot upset the loop below.
  old.swap(_tweens);
  for (const auto& tween : old) {
    tween->set_active(false);
    tween->destroy();
  }
}

void PxTweenManager::update(double elapsed) {
  // Made on first need only, so a pass in which nothing finishes allocates nothing.
  std::vector<std::shared_ptr<PxTween>> finished;
  // The length is read on every step: tweens made during the pass are updated in it.
  for (size_t i = 0; i < _tweens.size(); ++i) {
    // A copy, not a reference: a callback may remove this tween or make the list reallocate during
    // its update.
    std::shared_ptr<PxTween> tween = _tweens[i];
    if (!tween->active()) continue;
    tween->update(elapsed);
    // A run is not collected twice: finish() leaves the tween inactive, or restarts it, which
    // clears `finished`.
    if (tween->finished) finished.push_back(std::move(tween));
  }
  for (const auto& tween : finished) tween->finish();
}

void PxTweenManager::destroy() {
  PxBasic::destroy();
  // Clears the stored front end too, so the destructor's later call finds nothing left to do.
  stopListening();
}

// Cancels whole tweens: with the path "x", a tween of both x and alpha stops driving alpha as
// well. Chains start as they do at a normal end.
void PxTweenManager::cancelTweensOf(const kit::Object* object, const std::vector<std::string>& fieldPaths) {
  forEachTweensOf(object, fieldPaths, [](PxTween& tween) { tween.cancel(); });
}

void PxTweenManager::forEachTweensOf(const kit::Object* object, const std::vector<std::string>& fieldPaths,
                                     const std::function<void(PxTween&)>& function) {
  if (!object) throw PxTweenError("Cannot cancel tween variables of an object that is null.");

  // Walking from the end stays valid while `function` removes tweens: a
  // removal only moves the last entry, which has been visited already.
  auto eachFromLast = [&](auto&& visit) {
    for (size_t i = _tweens.size(); i-- > 0;) {
      // One call may remove several tweens, leaving the index past the new end; the walk then
      // counts down until it is back in range. A chained tween that a cancel adds is not visited:
      // cancelling B in A, B with N chained gives A, B, N, then A, N, and the walk goes on at A.
      if (i >= _tweens.size()) continue;
      std::shared_ptr<PxTween> tween = _tweens[i];
      visit(tween);
    }
  };

  if (fieldPaths.empty()) {
    eachFromLast([&](const std::shared_ptr<PxTween>& tween) {
      if (tween->isTweenOf(object)) function(*tween);
    });
    return;
  }

  struct Target {
    std::shared_ptr<kit::Object> owner;  // keeps a member object alive while it is compared
    const kit::Object* object;
    std::string field;
  };
  // Paths are resolved once, before any tween is touched, into the object that owns the last
  // field: "scale.x" becomes the scale object and "x", the same form in which VarTween stores its
  // targets.
  std::vector<Target> targets;
  for (const std::string& path : fieldPaths) {
    std::shared_ptr<kit::Object> owner;
    const kit::Object* target = object;
    size_t start = 0;
    bool resolved = true;
    for (size_t dot; (dot = path.find('.', start)) != std::string::npos; start = dot + 1) {
      kit::Value member = target->getProperty(std::string_view(path).substr(start, dot - start));
      if (!member.isObject()) {
        // A path that leads through something other than an object is dropped silently, and the
        // other paths still count.
        resolved = false;
        break;
      }
      owner = member.asObject();
      target = owner.get();
    }
    // The owner stays null for a path without dots; the target is then the caller's object.
    if (resolved) targets.push_back({owner, target, path.substr(start)});
  }

  eachFromLast([&](const std::shared_ptr<PxTween>& tween) {
    for (const Target& t : targets) {
      if (tween->isTweenOf(t.object, t.field)) {
        function(*tween);
        // Stops at the first match, so a tween that drives several of the given fields is handed
        // over once.
        return;
      }
    }
  });
}

}  // namespace pxe
