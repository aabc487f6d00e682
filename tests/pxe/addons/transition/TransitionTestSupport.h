/*
 * Gives the transition tests a state that logs its life, a short way to make fade records, and a
 * guard for the static settings. The state writes each event before handing it to the base class,
 * so the log shows the order in which states were entered, updated and destroyed.
 */
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pxe/GameHarness.h"
#include "pxe/addons/transition/PxTransitionableState.h"
#include "pxe/math/PxPoint.h"
#include "pxe/math/PxRect.h"

namespace pxe::test {

// A transitionable state that writes its life into a shared log.
struct TransState : PxTransitionableState {
  // Not owned. Destroy writes to it too, so the log must outlive the state.
  std::vector<std::string>* log;
  std::string name;
  std::function<void(TransState&)> onUpdate;
  TransState(std::vector<std::string>* l, std::string n, std::shared_ptr<TransitionData> in = nullptr,
             std::shared_ptr<TransitionData> out = nullptr)
      : PxTransitionableState(std::move(in), std::move(out)), log(l), name(std::move(n)) {}
  void create() override {
    log->push_back(name + ".create");
    PxTransitionableState::create();
  }
  void update(double elapsed) override {
    log->push_back(name + ".update");
    // Runs before the base update, so whatever the hook changes is seen in the same update.
    if (onUpdate) onUpdate(*this);
    PxTransitionableState::update(elapsed);
  }
  void destroy() override {
    log->push_back(name + ".destroy");
    PxTransitionableState::destroy();
  }
};

// A zero direction, the default, fades alpha; no region is given.
inline std::shared_ptr<TransitionData> fade(double duration, double dirX = 0, double dirY = 0,
                                            uint32_t color = 0xFF000000) {
  return std::make_shared<TransitionData>("fade", color, duration, std::make_shared<PxPoint>(dirX, dirY));
}

// Clears the class-wide transition settings around a test.
struct TransitionDefaultsGuard {
  // Clears on entry as well, in case something earlier left settings behind.
  TransitionDefaultsGuard() { clear(); }
  ~TransitionDefaultsGuard() { clear(); }
  static void clear() {
    PxTransitionableState::defaultTransIn = nullptr;
    PxTransitionableState::defaultTransOut = nullptr;
    PxTransitionableState::skipNextTransIn = false;
    PxTransitionableState::skipNextTransOut = false;
  }
};

}  // namespace pxe::test
