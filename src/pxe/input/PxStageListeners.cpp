/*
 * Keeps listener entries and moves them on and off a stage; an entry whose id is 0 is not
 * registered at the moment. add registers at once when a stage is known, otherwise it waits for
 * the game's added-to-stage event, whose handler attaches the entries gathered until then. remove
 * ends the wait, takes the listeners off and forgets the entries.
 */
#include "pxe/input/PxStageListeners.h"

#include "platform/app/Application.h"
#include "platform/display/Stage.h"
#include "pxe/PxG.h"
#include "pxe/PxGame.h"

namespace pxe {

kit::Stage* PxStageListeners::currentStage() {
  // A game without a stage answers null here, not the application's stage, so that add waits for
  // the game.
  if (PxG::game) return PxG::game->stage();
  if (kit::Application::isInitialized()) return &kit::Application::stage();
  return nullptr;
}

void PxStageListeners::add(std::string type, kit::EventDispatcher::Listener listener, int priority) {
  entries_.push_back({std::move(type), std::move(listener), priority, 0});
  if (stageAlive()) {
    Entry& e = entries_.back();
    e.id = stage_->addEventListener(e.type, e.listener, e.priority);
    return;
  }
  if (kit::Stage* s = currentStage())
    attach(*s);
  else
    waitForStage();
}

void PxStageListeners::attach(kit::Stage& stage) {
  // Detaching zeroes the ids, so the loop below registers the old entries again on the new stage.
  if (stage_ != &stage) detachFromStage();
  stage_ = &stage;
  stageAlive_ = stage.weak_from_this();
  stageTracked_ = !stageAlive_.expired();
  for (auto& e : entries_)
    if (e.id == 0) e.id = stage.addEventListener(e.type, e.listener, e.priority);
}

void PxStageListeners::detachFromStage() {
  if (stageAlive())
    for (auto& e : entries_)
      if (e.id != 0) stage_->removeEventListener(e.type, e.id);
  for (auto& e : entries_) e.id = 0;
  stage_ = nullptr;
}

void PxStageListeners::waitForStage() {
  // One wait serves all entries, so a second add while waiting registers nothing more on the game.
  if (addedId_ != 0 || !PxG::game) return;
  PxGame* game = PxG::game;
  game_ = game;
  gameAlive_ = game->weak_from_this();
  gameTracked_ = !gameAlive_.expired();
  addedId_ = game->addEventListener(kit::Event::ADDED_TO_STAGE, [this, game](kit::Event&) {
    kit::Stage* s = game->stage();
    if (!s) return;
    attach(*s);
    stopWaiting();
  });
}

void PxStageListeners::stopWaiting() {
  // The game is still being built while managers are made, so it may not be
  // watchable yet; it unregisters itself from PxG when it goes.
  bool gameAlive = gameTracked_ ? !gameAlive_.expired() : PxG::game == game_;
  if (addedId_ != 0 && gameAlive) game_->removeEventListener(kit::Event::ADDED_TO_STAGE, addedId_);
  addedId_ = 0;
  game_ = nullptr;
}

void PxStageListeners::remove() {
  stopWaiting();
  detachFromStage();
  entries_.clear();
}

kit::Stage* PxStageListeners::stage() const { return stageAlive() ? stage_ : nullptr; }

}  // namespace pxe
