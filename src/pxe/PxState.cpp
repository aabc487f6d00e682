/*
 * Runs states as a chain linked by `subState`, where a state updates and draws before the one it
 * holds. Opening and closing are only requests, which `tryUpdate` carries out right after that
 * state's turn, so a state may ask for a swap from inside its own update. A sub-state holds a weak
 * link to its parent and closes by asking that parent for a reset.
 */
#include "pxe/PxState.h"

#include "pxe/PxCamera.h"
#include "pxe/PxG.h"
#include "pxe/system/PxBGSprite.h"
#include "pxe/system/frontEnds/CameraFrontEnd.h"
#include "pxe/system/frontEnds/InputFrontEnd.h"

namespace pxe {

KIT_BIND(PxState, PxGroup, "pxe.PxState") {
  b.field("persistentUpdate", &PxState::persistentUpdate);
  b.field("persistentDraw", &PxState::persistentDraw);
  b.field("destroySubStates", &PxState::destroySubStates);
  b.property("bgColor", &PxState::bgColor, &PxState::set_bgColor);
  b.method("openSubState", &PxState::openSubState);
  b.method("closeSubState", &PxState::closeSubState);
}

KIT_BIND(PxSubState, PxState, "pxe.PxSubState") { b.method("close", &PxSubState::close); }

PxState::PxState(int32_t maxSize) : PxTypedGroup<PxBasic>(maxSize) {}
PxState::~PxState() = default;

// A later request replaces one still waiting, and a null `s` amounts to a close.
void PxState::openSubState(std::shared_ptr<PxSubState> s) {
  _requestSubStateReset = true;
  _requestedSubState = std::move(s);
}

// Leaves `_requestedSubState` as it is, so a close after an open in the same update still opens
// the requested state.
void PxState::closeSubState() { _requestSubStateReset = true; }

uint32_t PxState::get_bgColor() const { return PxG::cameras ? PxG::cameras->get_bgColor() : 0xFF000000; }

uint32_t PxState::set_bgColor(uint32_t value) {
  if (PxG::cameras) PxG::cameras->set_bgColor(value);
  return value;
}

void PxState::tryUpdate(double elapsed) {
  // Hold a reference to each state in the chain: closing a sub-state may
  // drop the last owner while we still stand on it.
  std::shared_ptr<PxState> keep = std::static_pointer_cast<PxState>(shared_from_this());
  for (PxState* s = this; s;) {
    if (s->persistentUpdate || !s->subState) s->update(elapsed);
    if (s->_requestSubStateReset) {
      s->_requestSubStateReset = false;
      s->resetSubState();
    }
    // Read after the reset, so a sub-state opened just now gets its first update in this same
    // pass.
    keep = s->subState;
    s = keep.get();
  }
}

void PxState::resetSubState() {
  if (subState) {
    auto closing = subState;
    // Callback and signal run before `destroy`, which clears the callbacks. With
    // `destroySubStates` off the state keeps `_created`, so opening it again skips `create`.
    if (closing->closeCallback) closing->closeCallback();
    if (_subStateClosed) _subStateClosed->dispatch(closing);
    if (destroySubStates) closing->destroy();
  }
  subState = std::move(_requestedSubState);
  _requestedSubState = nullptr;
  if (subState) {
    if (!persistentUpdate && PxG::inputs) PxG::inputs->onStateSwitch();
    // Linked before `create` runs, so `close` already works from there.
    subState->_parentState = std::static_pointer_cast<PxState>(shared_from_this());
    if (!subState->_created) {
      subState->_created = true;
      subState->create();
    }
    if (subState->openCallback) subState->openCallback();
    if (_subStateOpened) _subStateOpened->dispatch(subState);
  }
}

void PxState::draw() {
  if (persistentDraw || !subState) PxTypedGroup<PxBasic>::draw();
  if (subState) subState->draw();
}

void PxState::destroy() {
  if (_subStateOpened) _subStateOpened->destroy();
  if (_subStateClosed) _subStateClosed->destroy();
  _subStateOpened = nullptr;
  _subStateClosed = nullptr;
  if (subState) {
    // Detached first, so anything run by its `destroy` finds no sub-state here.
    auto s = std::move(subState);
    subState = nullptr;
    s->destroy();
  }
  PxTypedGroup<PxBasic>::destroy();
}

PxState::SubStateSignal& PxState::subStateOpened() {
  if (!_subStateOpened) _subStateOpened = std::make_shared<SubStateSignal>();
  return *_subStateOpened;
}

PxState::SubStateSignal& PxState::subStateClosed() {
  if (!_subStateClosed) _subStateClosed = std::make_shared<SubStateSignal>();
  return *_subStateClosed;
}

PxSubState::PxSubState(uint32_t bgColor) : PxState(0) {
  // Must exist before `set_bgColor`, which passes the colour on to it.
  if (PxG::renderTile) _bgSprite = std::make_shared<PxBGSprite>();
  set_bgColor(bgColor);
}

PxSubState::~PxSubState() = default;

uint32_t PxSubState::set_bgColor(uint32_t value) {
  _bgColor = value;
  if (PxG::renderTile && _bgSprite) _bgSprite->setColor(value);
  return value;
}

// The background covers the parent, drawn earlier, and lies beneath this state's own members.
void PxSubState::draw() {
  if (PxG::renderBlit) {
    if (auto cams = get_cameras())
      for (const auto& c : *cams)
        if (c) c->fill(_bgColor, true, 1.0);
  } else if (_bgSprite) {
    _bgSprite->draw();
  }
  PxState::draw();
}

void PxSubState::destroy() {
  PxState::destroy();
  openCallback = nullptr;
  closeCallback = nullptr;
  _bgSprite = nullptr;
  _parentState.reset();
}

void PxSubState::close() {
  auto parent = _parentState.lock();
  // A sub-state already replaced must not close its successor.
  if (parent && parent->subState.get() == this) parent->closeSubState();
}

}  // namespace pxe
