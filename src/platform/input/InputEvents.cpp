#include "platform/input/InputEvents.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <map>
#include <utility>

#include "platform/app/Application.h"
#include "platform/core/Log.h"
#include "platform/input/GameInput.h"
#include "platform/input/InputEvent.h"
#include "platform/input/KeyTable.h"
#include "platform/input/Mouse.h"

namespace kit {
namespace {

// An open SDL device and the platform device that stands for it.
struct Pad {
  SDL_GameController* controller = nullptr;  // null for a plain joystick
  SDL_Joystick* joystick = nullptr;
  std::shared_ptr<GameInputDevice> device;
};

struct Finger {
  int id;
  bool primary;
};

// Joystick buttons and hat directions that fit the raw layout.
constexpr int kJoystickButtons = GamepadRaw::DPAD_UP - GamepadRaw::FIRST_BUTTON;

struct State {
  bool attached = false;
  int hookId = 0;
  std::weak_ptr<Object> stage;  // identifies the application session we listen to
  std::map<SDL_JoystickID, Pad> pads;
  std::map<std::pair<SDL_TouchID, SDL_FingerID>, Finger> fingers;
  int nextTouchId = 0;
  bool leftDown = false;
};

State& state() {
  static State s;
  return s;
}

template <class InputEvent>
void setModifiers(InputEvent& e, Uint16 mod) {
  e.ctrlKey = (mod & KMOD_CTRL) != 0;
  e.altKey = (mod & KMOD_ALT) != 0;
  e.shiftKey = (mod & KMOD_SHIFT) != 0;
}

// ---- keyboard and text --------------------------------------------------------

// Auto-repeat reaches the stage as further "keyDown" events with `repeat` set.
// The engine's key states and the play screen's lanes skip them, so a repeat
// is never a new press, not even of a key whose first press a text field
// took; text fields want the repeats.
void onKey(const SDL_KeyboardEvent& k) {
  bool down = k.type == SDL_KEYDOWN;
  KeyTranslation t = translateKey(k.keysym.scancode, k.keysym.sym, k.keysym.mod);
  KeyboardEvent e(down ? KeyboardEvent::KEY_DOWN : KeyboardEvent::KEY_UP);
  e.keyCode = t.keyCode;
  e.charCode = t.charCode;
  e.keyLocation = t.location;
  setModifiers(e, k.keysym.mod);
  e.repeat = down && k.repeat != 0;
  Application::stage().dispatchEvent(e);
}

void onText(const SDL_TextInputEvent& t) {
  TextEvent e(TextEvent::TEXT_INPUT);
  e.text = t.text;
  Application::stage().dispatchEvent(e);
}

// ---- mouse --------------------------------------------------------------------

// SDL reports the mouse in window coordinates; the stage counts drawable pixels.
void moveTo(int windowX, int windowY) {
  int ww = 0, wh = 0, dw = 0, dh = 0;
  Application::windowSize(ww, wh);
  Application::drawableSize(dw, dh);
  double x = ww > 0 ? static_cast<double>(windowX) * dw / ww : windowX;
  double y = wh > 0 ? static_cast<double>(windowY) * dh / wh : windowY;
  Mouse::setPosition(x, y);
}

void dispatchMouse(const char* type, int delta = 0) {
  MouseEvent e(type);
  e.stageX = Mouse::stageX();
  e.stageY = Mouse::stageY();
  e.delta = delta;
  e.buttonDown = state().leftDown;
  setModifiers(e, static_cast<Uint16>(SDL_GetModState()));
  Application::stage().dispatchEvent(e);
}

void onMouseMotion(const SDL_MouseMotionEvent& m) {
  moveTo(m.x, m.y);
  dispatchMouse(MouseEvent::MOUSE_MOVE);
}

void onMouseButton(const SDL_MouseButtonEvent& b) {
  bool down = b.type == SDL_MOUSEBUTTONDOWN;
  const char* type = nullptr;
  switch (b.button) {
    case SDL_BUTTON_LEFT:
      type = down ? MouseEvent::MOUSE_DOWN : MouseEvent::MOUSE_UP;
      state().leftDown = down;
      break;
    case SDL_BUTTON_MIDDLE: type = down ? MouseEvent::MIDDLE_MOUSE_DOWN : MouseEvent::MIDDLE_MOUSE_UP; break;
    case SDL_BUTTON_RIGHT: type = down ? MouseEvent::RIGHT_MOUSE_DOWN : MouseEvent::RIGHT_MOUSE_UP; break;
    default: return;  // side buttons have no event of their own
  }
  moveTo(b.x, b.y);
  dispatchMouse(type);
}

void onMouseWheel(const SDL_MouseWheelEvent& w) {
  int delta = w.direction == SDL_MOUSEWHEEL_FLIPPED ? -w.y : w.y;
  if (delta == 0) return;  // sideways scrolling has no event
  moveTo(w.mouseX, w.mouseY);
  dispatchMouse(MouseEvent::MOUSE_WHEEL, delta);
}

// ---- touch --------------------------------------------------------------------

void onFinger(const SDL_TouchFingerEvent& f) {
  auto& s = state();
  auto key = std::make_pair(f.touchId, f.fingerId);
  auto it = s.fingers.find(key);
  const char* type = TouchEvent::TOUCH_MOVE;
  if (f.type == SDL_FINGERDOWN) {
    type = TouchEvent::TOUCH_BEGIN;
    if (it == s.fingers.end()) {
      it = s.fingers.emplace(key, Finger{s.nextTouchId, s.fingers.empty()}).first;
      s.nextTouchId = (s.nextTouchId + 1) & 0x7fffffff;
    }
  } else {
    if (it == s.fingers.end()) return;  // a finger we never saw go down
    if (f.type == SDL_FINGERUP) type = TouchEvent::TOUCH_END;
  }
  const Stage& stage = Application::stage();
  TouchEvent e(type);
  e.touchPointID = it->second.id;
  e.isPrimaryTouchPoint = it->second.primary;
  e.stageX = f.x * stage.stageWidth;
  e.stageY = f.y * stage.stageHeight;
  e.pressure = f.pressure;
  if (f.type == SDL_FINGERUP) s.fingers.erase(it);
  Application::stage().dispatchEvent(e);
}

// ---- game controllers and joysticks -------------------------------------------

double axisValue(Sint16 v) { return v >= 0 ? v / 32767.0 : v / 32768.0; }

// Hat directions as the four d-pad buttons, in layout order (up, down, left, right).
void hatValues(Uint8 hat, double out[4]) {
  out[0] = (hat & SDL_HAT_UP) ? 1 : 0;
  out[1] = (hat & SDL_HAT_DOWN) ? 1 : 0;
  out[2] = (hat & SDL_HAT_LEFT) ? 1 : 0;
  out[3] = (hat & SDL_HAT_RIGHT) ? 1 : 0;
}

std::vector<GameInputControl> controllerControls(SDL_GameController* gc) {
  auto controls = GamepadRaw::makeControls();
  for (int a = 0; a < GamepadRaw::NUM_AXES; ++a)
    controls[a].value = axisValue(SDL_GameControllerGetAxis(gc, static_cast<SDL_GameControllerAxis>(a)));
  for (int b = GamepadRaw::FIRST_BUTTON; b < GamepadRaw::COUNT; ++b)
    controls[b].value =
        SDL_GameControllerGetButton(gc, static_cast<SDL_GameControllerButton>(b - GamepadRaw::FIRST_BUTTON));
  return controls;
}

std::vector<GameInputControl> joystickControls(SDL_Joystick* js) {
  auto controls = GamepadRaw::makeControls();
  // A joystick's fifth and sixth axes are not known to be triggers.
  controls[GamepadRaw::LEFT_TRIGGER].minValue = -1;
  controls[GamepadRaw::RIGHT_TRIGGER].minValue = -1;
  int axes = std::min(SDL_JoystickNumAxes(js), GamepadRaw::NUM_AXES);
  for (int a = 0; a < axes; ++a) controls[a].value = axisValue(SDL_JoystickGetAxis(js, a));
  int buttons = std::min(SDL_JoystickNumButtons(js), kJoystickButtons);
  for (int b = 0; b < buttons; ++b) controls[GamepadRaw::FIRST_BUTTON + b].value = SDL_JoystickGetButton(js, b);
  if (SDL_JoystickNumHats(js) > 0) {
    double dirs[4];
    hatValues(SDL_JoystickGetHat(js, 0), dirs);
    for (int d = 0; d < 4; ++d) controls[GamepadRaw::DPAD_UP + d].value = dirs[d];
  }
  return controls;
}

void openDevice(int index) {
  auto& s = state();
  SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(index);
  if (instance < 0 || s.pads.count(instance)) return;
  Pad pad;
  std::vector<GameInputControl> controls;
  const char* name = nullptr;
  if (SDL_IsGameController(index)) {
    pad.controller = SDL_GameControllerOpen(index);
    if (pad.controller) {
      pad.joystick = SDL_GameControllerGetJoystick(pad.controller);
      name = SDL_GameControllerName(pad.controller);
      controls = controllerControls(pad.controller);
    }
  } else {
    pad.joystick = SDL_JoystickOpen(index);
    if (pad.joystick) {
      name = SDL_JoystickName(pad.joystick);
      controls = joystickControls(pad.joystick);
    }
  }
  if (!pad.joystick) {
    logWarning(std::string("cannot open game controller: ") + SDL_GetError());
    return;
  }
  pad.device = GameInput::connect(name ? name : "", std::move(controls), false);
  s.pads[SDL_JoystickInstanceID(pad.joystick)] = pad;
}

void closePad(const Pad& pad) {
  if (pad.controller)
    SDL_GameControllerClose(pad.controller);
  else
    SDL_JoystickClose(pad.joystick);
}

void closeDevice(SDL_JoystickID instance) {
  auto& pads = state().pads;
  auto it = pads.find(instance);
  if (it == pads.end()) return;
  Pad pad = it->second;
  pads.erase(it);
  closePad(pad);
  if (pad.device) GameInput::disconnect(pad.device);
}

// The pad of an event, if it is of the kind (controller or plain joystick) asked.
// SDL reports a game controller's inputs twice, once as a joystick; only the
// controller's own events count for it.
GameInputDevice* padDevice(SDL_JoystickID instance, bool controller) {
  auto& pads = state().pads;
  auto it = pads.find(instance);
  if (it == pads.end() || !it->second.device || (it->second.controller != nullptr) != controller) return nullptr;
  return it->second.device.get();
}

void onDeviceEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_CONTROLLERAXISMOTION:
      if (auto* d = padDevice(e.caxis.which, true); d && e.caxis.axis < GamepadRaw::NUM_AXES)
        GameInput::report(*d, e.caxis.axis, axisValue(e.caxis.value));
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      int index = GamepadRaw::FIRST_BUTTON + e.cbutton.button;
      if (auto* d = padDevice(e.cbutton.which, true); d && index < GamepadRaw::COUNT)
        GameInput::report(*d, index, e.cbutton.state == SDL_PRESSED ? 1 : 0);
      break;
    }
    case SDL_JOYAXISMOTION:
      if (auto* d = padDevice(e.jaxis.which, false); d && e.jaxis.axis < GamepadRaw::NUM_AXES)
        GameInput::report(*d, e.jaxis.axis, axisValue(e.jaxis.value));
      break;
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
      if (auto* d = padDevice(e.jbutton.which, false); d && e.jbutton.button < kJoystickButtons)
        GameInput::report(*d, GamepadRaw::FIRST_BUTTON + e.jbutton.button, e.jbutton.state == SDL_PRESSED ? 1 : 0);
      break;
    case SDL_JOYHATMOTION:
      if (auto* d = padDevice(e.jhat.which, false); d && e.jhat.hat == 0) {
        double dirs[4];
        hatValues(e.jhat.value, dirs);
        for (int i = 0; i < 4; ++i) GameInput::report(*d, GamepadRaw::DPAD_UP + i, dirs[i]);
      }
      break;
    default: break;
  }
}

// ---- the hook -------------------------------------------------------------------

// Watches every event and consumes none, so the application and other hooks
// still see them.
bool handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: onKey(e.key); break;
    case SDL_TEXTINPUT: onText(e.text); break;
    case SDL_MOUSEMOTION: onMouseMotion(e.motion); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: onMouseButton(e.button); break;
    case SDL_MOUSEWHEEL: onMouseWheel(e.wheel); break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_LEAVE) dispatchMouse(MouseEvent::MOUSE_LEAVE);
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: onFinger(e.tfinger); break;
    case SDL_JOYDEVICEADDED: openDevice(e.jdevice.which); break;
    case SDL_CONTROLLERDEVICEADDED: openDevice(e.cdevice.which); break;
    case SDL_JOYDEVICEREMOVED: closeDevice(e.jdevice.which); break;
    case SDL_CONTROLLERDEVICEREMOVED: closeDevice(e.cdevice.which); break;
    default: onDeviceEvent(e); break;
  }
  return false;
}

// Forgets everything of the session we listened to. Its SDL handles are
// closed when `close` is set; after the application shut down SDL has already
// freed them.
void endSession(bool close) {
  auto& s = state();
  auto pads = std::move(s.pads);
  s.pads.clear();
  for (auto& [instance, pad] : pads) {
    if (close) closePad(pad);
    if (pad.device) GameInput::disconnect(pad.device);
  }
  s.fingers.clear();
  s.leftDown = false;
  s.attached = false;
}

bool sessionAlive() {
  auto& s = state();
  auto stage = s.stage.lock();
  return stage && Application::isInitialized() && stage.get() == static_cast<Object*>(&Application::stage());
}

}  // namespace

bool InputEvents::attach() {
  if (!Application::isInitialized()) return false;
  auto& s = state();
  if (s.attached) {
    if (sessionAlive()) return true;
    endSession(false);
  }
  s.hookId = Application::addEventHook(handle);
  s.stage = Application::stage().shared_from_this();
  s.attached = true;
  // Devices plugged in before now; SDL's queued "added" events for them are
  // recognised as known and skipped.
  for (int i = 0; i < SDL_NumJoysticks(); ++i) openDevice(i);
  return true;
}

void InputEvents::detach() {
  auto& s = state();
  if (!s.attached) return;
  bool alive = sessionAlive();
  if (alive) Application::removeEventHook(s.hookId);
  endSession(alive);
}

bool InputEvents::isAttached() { return state().attached && sessionAlive(); }

}  // namespace kit
