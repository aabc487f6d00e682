#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/EventDispatcher.h"

namespace kit {
class Stage;
}

namespace pxe {

class PxGame;

// The platform stage listeners of one input manager.
//
// Managers are made while the game object is built, before it is on a
// stage; their listeners then go onto the game's stage as soon as the game
// is added to one (or at once onto the application's stage when there is no
// game). Both the stage and the game are held weakly, so either may go
// first; remove() takes every listener off again.
class PxStageListeners {
 public:
  PxStageListeners() = default;
  ~PxStageListeners() { remove(); }
  PxStageListeners(const PxStageListeners&) = delete;
  PxStageListeners& operator=(const PxStageListeners&) = delete;

  // Registers the listener now, or once the game reaches a stage; listeners
  // of higher priority hear an event first (and may stop it).
  void add(std::string type, kit::EventDispatcher::Listener listener, int priority = 0);
  void remove();
  // The stage listened on; null while waiting for one.
  kit::Stage* stage() const;

  // The stage input listens on: the game's when it has one, else the
  // application's when there is a window, else none.
  static kit::Stage* currentStage();

 private:
  struct Entry {
    std::string type;
    kit::EventDispatcher::Listener listener;
    int priority = 0;
    kit::EventDispatcher::ListenerId id = 0;
  };
  void attach(kit::Stage& stage);
  void detachFromStage();
  void waitForStage();
  void stopWaiting();
  bool stageAlive() const { return stage_ && (!stageTracked_ || !stageAlive_.expired()); }

  std::vector<Entry> entries_;
  kit::Stage* stage_ = nullptr;
  // Objects not owned by a shared pointer cannot be watched; they are taken
  // to live as long as the listeners.
  std::weak_ptr<void> stageAlive_;
  bool stageTracked_ = false;
  PxGame* game_ = nullptr;
  std::weak_ptr<void> gameAlive_;
  bool gameTracked_ = false;
  kit::EventDispatcher::ListenerId addedId_ = 0;
};

}  // namespace pxe
