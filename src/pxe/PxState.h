#pragma once

#include <functional>
#include <memory>

#include "pxe/group/PxTypedGroup.h"
#include "pxe/util/PxSignal.h"

namespace pxe {

class PxSubState;

// One screen of the game: a member group with life-cycle hooks and a chain of
// sub-states opened over it. Opening and closing are requests carried out
// right after the state's own update.
class PxState : public PxTypedGroup<PxBasic> {
  KIT_CLASS(PxState)
  explicit PxState(int32_t maxSize = 0);
  ~PxState() override;

  using SubStateSignal = PxSignal1<std::shared_ptr<PxSubState>>;

  bool persistentUpdate = false;
  bool persistentDraw = true;
  bool destroySubStates = true;
  std::shared_ptr<PxSubState> subState;
  std::shared_ptr<PxSubState> _requestedSubState;
  bool _requestSubStateReset = false;

  virtual void create() {}
  virtual void openSubState(std::shared_ptr<PxSubState> subState);
  virtual void closeSubState();
  // Asked before a switch is requested; a transition may answer false.
  virtual bool switchTo(const std::shared_ptr<PxState>& nextState) { return true; }
  virtual void onResize(int width, int height) {}
  virtual uint32_t get_bgColor() const;
  virtual uint32_t set_bgColor(uint32_t value);
  uint32_t bgColor() const { return get_bgColor(); }

  void onFocus() {}
  void onFocusLost() {}

  // Updates this state and the chain of sub-states over it.
  void tryUpdate(double elapsed);
  void resetSubState();

  void draw() override;
  void destroy() override;

  SubStateSignal& subStateOpened();
  SubStateSignal& subStateClosed();

 protected:
  std::shared_ptr<SubStateSignal> _subStateOpened;
  std::shared_ptr<SubStateSignal> _subStateClosed;
};

class PxBGSprite;

// An overlay screen opened over a state (pause, game over, results, ...).
class PxSubState : public PxState {
  KIT_CLASS(PxSubState)
  explicit PxSubState(uint32_t bgColor = 0);
  ~PxSubState() override;

  std::function<void()> openCallback;
  std::function<void()> closeCallback;

  uint32_t get_bgColor() const override { return _bgColor; }
  uint32_t set_bgColor(uint32_t value) override;
  void draw() override;
  void destroy() override;
  // Asks the parent to close this sub-state.
  void close();

  std::shared_ptr<PxBGSprite> _bgSprite;
  std::weak_ptr<PxState> _parentState;
  uint32_t _bgColor = 0;
  bool _created = false;
};

}  // namespace pxe
