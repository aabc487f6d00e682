#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "pxe/PxSprite.h"
#include "pxe/input/IPxInput.h"
#include "pxe/input/PxInput.h"
#include "pxe/input/PxStageListeners.h"
#include "pxe/ui/PxButtonEvent.h"

namespace kit {
struct Event;
}

namespace pxe {

class PxPointer;

// The statuses a button shows; they index labelOffsets, labelAlphas and
// statusAnimations.
struct PxButtonStatus {
  static constexpr int NORMAL = 0;
  static constexpr int HIGHLIGHT = 1;
  static constexpr int PRESSED = 2;
};

// The engine's clickable sprite. It shows normal, highlighted or pressed
// through per-status animations, carries an optional label sprite drawn over
// it with a per-status offset and alpha, and reports up, down, over and out
// events. It polls the mouse buttons and touches itself every update, once
// per camera, and also listens to the stage's mouse-up so that a click is
// reported the moment the left button is released. It is an input itself:
// its own press state can be read like a key's.
//
// The label's type is given by PxTypedButton<T>; this part holds the label
// as a plain sprite. Subclasses may replace the seven virtual operations
// after graphicLoaded; a replacement of loadDefaultGraphic runs from the
// subclass's own constructor (a base constructor cannot reach it).
class PxTypedButtonBase : public PxSprite, public IPxInput {
  KIT_CLASS(PxTypedButtonBase)
  ~PxTypedButtonBase() override;

  static constexpr const char* DEFAULT_GRAPHIC = "pxe/images/ui/button.png";

  std::vector<std::shared_ptr<PxPoint>> labelOffsets;
  // Multiplied by the button's alpha to give the label's.
  std::vector<double> labelAlphas{0.8, 1.0, 0.5};
  std::vector<std::string> statusAnimations{"normal", "highlight", "pressed"};
  // A pointer already held down that moves onto the button presses it.
  bool allowSwiping = true;
  // The mouse buttons that work the button (PxMouseButtonID).
  std::vector<int> mouseButtons{-1};
  // How far, in screen pixels of the default camera, the pressing input may
  // move from where it was pressed before the press is dropped.
  double maxInputMovement = std::numeric_limits<double>::infinity();
  std::shared_ptr<PxButtonEvent> onUp, onDown, onOver, onOut;
  std::shared_ptr<PxSprite> _spriteLabel;
  // The button's own press state.
  std::unique_ptr<PxInput> input;
  // The pointer input that last pressed the button by a fresh press. Not
  // owned: a mouse replaced or a touch ended takes it away with it.
  std::weak_ptr<const IPxInput> currentInput;
  int lastStatus = -1;

  int status() const { return status_; }
  int set_status(int value);
  double set_x(double value) override;
  double set_y(double value) override;
  double set_alpha(double value) override;
  void graphicLoaded() override;

  // IPxInput: the button's own press state.
  bool justReleased() const override { return input && input->justReleased(); }
  bool pressed() const override { return input && input->pressed(); }
  bool justPressed() const override { return input && input->justPressed(); }

  virtual void loadDefaultGraphic();
  virtual void updateStatusAnimation();
  virtual void updateButton();
  virtual void onUpHandler();
  virtual void onDownHandler();
  virtual void onOverHandler();
  virtual void onOutHandler();

  // A one-frame animation, of the given frame or the last one there is.
  void setupAnimation(const std::string& animationName, int frameIndex);
  bool checkMouseOverlap();
  bool checkTouchOverlap();
  bool checkInput(const PxPointer& pointer, const std::shared_ptr<const IPxInput>& input, const std::shared_ptr<PxPoint>& justPressedPosition,
                  const std::shared_ptr<PxCamera>& camera);
  void updateStatus(const std::shared_ptr<const IPxInput>& input);
  void onUpEventListener(kit::Event& event);
  // Only setting the label or moving the button moves the label.
  void updateLabelPosition();
  void updateLabelAlpha();

  void update(double elapsed) override;
  void draw() override;
  void destroy() override;

 protected:
  PxTypedButtonBase(double x = 0, double y = 0, std::function<void()> onClick = nullptr);
  // Takes the sprite as label: it shares the button's scroll factor.
  void setSpriteLabel(std::shared_ptr<PxSprite> label);

 private:
  // Fires an event held for the call (its callback may destroy the button).
  static void fire(const std::shared_ptr<PxButtonEvent>& event);

  int status_ = PxButtonStatus::NORMAL;
  PxStageListeners listeners_;
};

// A button whose label is a T (a sprite type).
template <class T>
class PxTypedButton : public PxTypedButtonBase {
 public:
  explicit PxTypedButton(double x = 0, double y = 0, std::function<void()> onClick = nullptr)
      : PxTypedButtonBase(x, y, std::move(onClick)) {}

  std::shared_ptr<T> label() const { return label_; }
  std::shared_ptr<T> set_label(std::shared_ptr<T> value) {
    label_ = value;
    setSpriteLabel(value);
    return value;
  }

  void destroy() override {
    if (label_) label_->destroy();
    set_label(nullptr);
    PxTypedButtonBase::destroy();
  }

 private:
  std::shared_ptr<T> label_;
};

}  // namespace pxe
