/*
 * Turns pointer state into button statuses and events. Each update tests the mouse buttons, then
 * the touches, against the button; a hit goes through checkInput to updateStatus, which may press
 * or highlight, and updateButton then settles release and leaving. A stage mouse-up listener can
 * finish a click between updates. The handlers change the status and press state before they fire
 * their event, because a callback may destroy the button. The status picks the animation and the
 * label's offset and alpha.
 */
#include "pxe/ui/PxTypedButton.h"

#include <algorithm>
#include <cmath>

#include "platform/display/Event.h"
#include "platform/input/InputEvent.h"
#include "pxe/PxCamera.h"
#include "pxe/PxG.h"
#include "pxe/animation/PxAnimationController.h"
#include "pxe/input/PxMouse.h"
#include "pxe/input/PxTouchManager.h"
#include "pxe/input/mouse/PxMouseButton.h"
#include "pxe/input/touch/PxTouch.h"

namespace pxe {

KIT_BIND(PxTypedButtonBase, PxSprite, "pxe.ui.PxTypedButton") {
  // Writes by name go through set_status too, so the label's alpha follows them.
  b.property("status", &PxTypedButtonBase::status, &PxTypedButtonBase::set_status);
  b.field("allowSwiping", &PxTypedButtonBase::allowSwiping);
  b.field("maxInputMovement", &PxTypedButtonBase::maxInputMovement);
  b.readOnly("justReleased", &PxTypedButtonBase::justReleased);
  b.readOnly("pressed", &PxTypedButtonBase::pressed);
  b.readOnly("justPressed", &PxTypedButtonBase::justPressed);
}

PxTypedButtonBase::PxTypedButtonBase(double x, double y, std::function<void()> onClick) : PxSprite(x, y) {
  labelOffsets = {PxPoint::get(0, 0), PxPoint::get(0, 0), PxPoint::get(0, 1)};
  loadDefaultGraphic();
  onUp = std::make_shared<PxButtonEvent>(std::move(onClick));
  onDown = std::make_shared<PxButtonEvent>();
  onOver = std::make_shared<PxButtonEvent>();
  onOut = std::make_shared<PxButtonEvent>();
  set_status(PxButtonStatus::NORMAL);
  // A button is a UI element: fixed on the screen whatever the scroll.
  scrollFactor->set(0, 0);
  // The listener captures this, so destroy() has to remove it.
  listeners_.add(kit::MouseEvent::MOUSE_UP, [this](kit::Event& e) { onUpEventListener(e); });
  input = std::make_unique<PxInput>(0);
}

PxTypedButtonBase::~PxTypedButtonBase() = default;

void PxTypedButtonBase::loadDefaultGraphic() { loadGraphic(DEFAULT_GRAPHIC, true, 80, 20); }

void PxTypedButtonBase::graphicLoaded() {
  PxSprite::graphicLoaded();
  setupAnimation("normal", PxButtonStatus::NORMAL);
  setupAnimation("highlight", PxButtonStatus::HIGHLIGHT);
  setupAnimation("pressed", PxButtonStatus::PRESSED);
}

void PxTypedButtonBase::setupAnimation(const std::string& animationName, int frameIndex) {
  // Clamps to the frames there are: with two frames PRESSED (2) uses frame 1, and with none the
  // index is 0.
  frameIndex = std::max(0, std::min(frameIndex, numFrames - 1));
  animation->add(animationName, std::vector<int>{frameIndex});
}

// A status outside statusAnimations plays no animation instead of indexing past the end.
void PxTypedButtonBase::updateStatusAnimation() {
  if (status_ >= 0 && status_ < int(statusAnimations.size()))
    animation->play(statusAnimations[status_]);
  else
    animation->play(std::nullopt);
}

// ---- the poll ------------------------------------------------------------------------------

void PxTypedButtonBase::update(double elapsed) {
  // Event callbacks may destroy the button in the middle of its update.
  auto self = shared_from_this();
  PxSprite::update(elapsed);
  if (visible()) {
    updateButton();
    // destroy() clears input, so a null here means a callback has torn the button down and the
    // animation must not be touched.
    if (!input) return;
    // lastStatus starts at -1, so the first visible update plays an animation even for NORMAL.
    if (status_ != lastStatus) {
      updateStatusAnimation();
      lastStatus = status_;
    }
  }
  if (input) input->update();
}

// The overlap checks come first because they may set currentInput and the status. A release over
// the button fires up, whose handler restores NORMAL, so out does not normally follow. Leaving the
// button fires out but keeps currentInput, so a pointer that returns still held can complete its
// click.
void PxTypedButtonBase::updateButton() {
  bool overlap = checkMouseOverlap();
  if (!overlap) overlap = checkTouchOverlap();
  auto pressing = currentInput.lock();
  if (pressing && pressing->justReleased() && overlap) onUpHandler();
  if (status_ != PxButtonStatus::NORMAL && (!overlap || (pressing && pressing->justReleased()))) onOutHandler();
}

bool PxTypedButtonBase::checkMouseOverlap() {
  const auto& mouse = PxG::mouse();
  auto cams = get_cameras();
  if (!mouse || !cams) return false;
  bool overlap = false;
  // Does not stop at the first hit, since checkInput also updates the status for the input it is
  // given.
  for (const auto& camera : *cams) {
    for (int id : mouseButtons) {
      auto button = PxMouseButton::getByID(id);
      if (button && checkInput(*mouse, button, button->justPressedPosition, camera)) overlap = true;
    }
  }
  return overlap;
}

bool PxTypedButtonBase::checkTouchOverlap() {
  auto cams = get_cameras();
  if (!PxG::touches || !cams) return false;
  bool overlap = false;
  for (const auto& camera : *cams) {
    // Iterates over a copy, so a callback that changes the touch list cannot invalidate the loop.
    auto touches = PxG::touches->list;
    for (const auto& touch : touches)
      if (touch && checkInput(*touch, touch, touch->justPressedPosition, camera)) overlap = true;
  }
  return overlap;
}

bool PxTypedButtonBase::checkInput(const PxPointer& pointer, const std::shared_ptr<const IPxInput>& pointerInput,
                                   const std::shared_ptr<PxPoint>& justPressedPosition,
                                   const std::shared_ptr<PxCamera>& camera) {
  // The default infinite limit skips this measurement. With a limit of 10, a press at (100, 50)
  // now at (112, 50) has moved 12, so it is dropped and this check counts as no overlap. Only the
  // input that pressed the button is subject to the limit.
  if (std::isfinite(maxInputMovement) && justPressedPosition) {
    auto now = pointer.getScreenPosition(nullptr, PxPoint::weak());
    if (justPressedPosition->distanceTo(now) > maxInputMovement && pointerInput == currentInput.lock()) {
      currentInput.reset();
      return false;
    }
  }
  pointer.getWorldPosition(camera, _point);
  if (!overlapsPoint(_point, true, camera)) return false;
  updateStatus(pointerInput);
  return true;
}

// Called only for an input over the button. A fresh press always counts and becomes currentInput;
// otherwise only a NORMAL button reacts, so hovering does not fire over again on every update. A
// press swiped in leaves currentInput as it was.
void PxTypedButtonBase::updateStatus(const std::shared_ptr<const IPxInput>& pointerInput) {
  if (pointerInput->justPressed()) {
    currentInput = pointerInput;
    onDownHandler();
  } else if (status_ == PxButtonStatus::NORMAL) {
    if (allowSwiping && pointerInput->pressed())
      onDownHandler();
    else
      onOverHandler();
  }
}

// ---- status changes ------------------------------------------------------------------------

void PxTypedButtonBase::fire(const std::shared_ptr<PxButtonEvent>& event) {
  // The parameter refers to the button's own member, which destroy() sets to null during the
  // callback; the copy keeps the event alive until its fire() returns.
  if (auto held = event) held->fire();
}

void PxTypedButtonBase::onUpHandler() {
  set_status(PxButtonStatus::NORMAL);
  if (input) input->release();
  // Cleared before the event fires, so the same release is not reported again by the poll.
  currentInput.reset();
  fire(onUp);
}

void PxTypedButtonBase::onDownHandler() {
  set_status(PxButtonStatus::PRESSED);
  if (input) input->press();
  fire(onDown);
}

void PxTypedButtonBase::onOverHandler() {
  // Without an enabled mouse, as with touch alone, there is no highlight and no over event.
  if (PxG::mouse() && PxG::mouse()->enabled) {
    set_status(PxButtonStatus::HIGHLIGHT);
    fire(onOver);
  } else {
    set_status(PxButtonStatus::NORMAL);
  }
}

void PxTypedButtonBase::onOutHandler() {
  set_status(PxButtonStatus::NORMAL);
  if (input) input->release();
  fire(onOut);
}

void PxTypedButtonBase::onUpEventListener(kit::Event&) {
  // Only a button still PRESSED reacts. onUpHandler sets it to NORMAL and forgets the input, so
  // the next poll finds nothing left to release.
  if (visible() && exists() && active() && status_ == PxButtonStatus::PRESSED) {
    auto self = shared_from_this();
    onUpHandler();
  }
}

// ---- label ---------------------------------------------------------------------------------

void PxTypedButtonBase::setSpriteLabel(std::shared_ptr<PxSprite> label) {
  // The label gives its own scroll point back and then uses the button's very object, so later
  // changes to the button's scroll factor reach it too.
  if (label && label->scrollFactor != scrollFactor) {
    if (label->scrollFactor) label->scrollFactor->put();
    label->scrollFactor = scrollFactor;
  }
  _spriteLabel = std::move(label);
  updateLabelPosition();
}

void PxTypedButtonBase::updateLabelPosition() {
  if (!_spriteLabel || status_ < 0 || status_ >= int(labelOffsets.size()) || !labelOffsets[status_]) return;
  const auto& offset = labelOffsets[status_];
  // Rounding down comes before the offset: with pixelPerfectPosition, x 10.6 and offset -1 give 9.
  _spriteLabel->set_x((pixelPerfectPosition ? std::floor(x()) : x()) + offset->x());
  _spriteLabel->set_y((pixelPerfectPosition ? std::floor(y()) : y()) + offset->y());
}

// For example, a button at alpha 0.5 gives its label 0.4 in NORMAL, where the factor is 0.8.
void PxTypedButtonBase::updateLabelAlpha() {
  if (_spriteLabel && status_ >= 0 && status_ < int(labelAlphas.size()))
    _spriteLabel->set_alpha(alpha() * labelAlphas[status_]);
}

// Any value is accepted; the label code ignores one outside its tables. The animation changes only
// at the next visible update.
int PxTypedButtonBase::set_status(int value) {
  status_ = value;
  updateLabelAlpha();
  return status_;
}

double PxTypedButtonBase::set_x(double value) {
  PxSprite::set_x(value);
  updateLabelPosition();
  return x();
}

double PxTypedButtonBase::set_y(double value) {
  PxSprite::set_y(value);
  updateLabelPosition();
  return y();
}

double PxTypedButtonBase::set_alpha(double value) {
  PxSprite::set_alpha(value);
  updateLabelAlpha();
  return alpha();
}

// ---- drawing and teardown --------------------------------------------------------------------

void PxTypedButtonBase::draw() {
  PxSprite::draw();
  if (_spriteLabel && _spriteLabel->visible()) {
    // Set before each draw, so the label follows the button's current camera choice.
    _spriteLabel->set_cameras(ownCameras());
    _spriteLabel->draw();
  }
}

// Only lets go of the label; PxTypedButton<T>::destroy has destroyed it before calling this. The
// offsets are given back to their pool before the list is emptied.
void PxTypedButtonBase::destroy() {
  _spriteLabel = nullptr;
  for (auto* event : {&onUp, &onDown, &onOver, &onOut}) {
    if (*event) (*event)->destroy();
    *event = nullptr;
  }
  for (auto& p : labelOffsets)
    if (p) p->put();
  labelOffsets.clear();
  labelAlphas.clear();
  currentInput.reset();
  input = nullptr;
  listeners_.remove();
  PxSprite::destroy();
}

}  // namespace pxe
