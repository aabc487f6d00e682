/*
 * Turns the key and button names of the save slot into inputs on a fixed set of digital actions.
 * The constructor creates the actions, registers them with the set and by name, and ends in
 * loadKeyBinds, which strips the old inputs and binds anew. boundPairs translates a control into
 * actions and trigger states, and bindKeys and bindButtons attach every given key or button to
 * each of those pairs. removeDevice undoes this by walking the same actions.
 */
#include "game/settings/Controls.h"

#include <algorithm>

#include "game/settings/KeyBinds.h"
#include "pxe/input/PxInputState.h"
#include "pxe/input/gamepad/PxGamepadInputID.h"
#include "pxe/input/keyboard/PxKey.h"

namespace game {

KIT_BIND(Controls, pxe::PxActionSet, "game.settings.Controls") {
  b.method("loadKeyBinds", &Controls::loadKeyBinds);
  b.method("addDefaultGamepad", &Controls::addDefaultGamepad);
  b.method("removeKeyboard", &Controls::removeKeyboard);
}

namespace {

using pxe::PxActionDigital;
using pxe::PxGamepadInputID;
using pxe::PxInputState;
using pxe::PxKey;

int keyNamed(const std::string& saveKey) { return PxKey::fromString(KeyBinds::stored(saveKey)); }
int buttonNamed(const std::string& saveKey) { return PxGamepadInputID::fromString(KeyBinds::stored(saveKey)); }

std::shared_ptr<PxActionDigital> action(const char* name) { return std::make_shared<PxActionDigital>(name); }

}  // namespace

Controls::Controls(std::string name, std::optional<KeyboardScheme>)
    : PxActionSet(std::move(name)),
      _up(action("up")),
      _left(action("left")),
      _right(action("right")),
      _down(action("down")),
      _upP(action("up-press")),
      _leftP(action("left-press")),
      _rightP(action("right-press")),
      _downP(action("down-press")),
      _upR(action("up-release")),
      _leftR(action("left-release")),
      _rightR(action("right-release")),
      _downR(action("down-release")),
      _accept(action("accept")),
      _back(action("back")),
      _pause(action("pause")),
      _reset(action("reset")),
      _cheat(action("cheat")) {
  // The actions have to be in the set before loadKeyBinds runs, because removeDevice and the name
  // index below reach them through digitalActions.
  for (const auto& a : {_up, _left, _right, _down, _upP, _leftP, _rightP, _downP, _upR, _leftR, _rightR, _downR,
                        _accept, _back, _pause, _reset, _cheat})
    add(a);
  for (const auto& a : digitalActions) byName[a->name] = a;
  loadKeyBinds();
}

// A direction yields three pairs, so one key feeds its held, press and release actions. Binding
// two keys to UP therefore makes 2 x 3 = 6 addKey calls, while ACCEPT with three keys makes 3.
std::vector<std::pair<std::shared_ptr<PxActionDigital>, int>> Controls::boundPairs(Control control) const {
  constexpr int HELD = PxInputState::PRESSED, PRESS = PxInputState::JUST_PRESSED,
                RELEASE = PxInputState::JUST_RELEASED;
  switch (control) {
    case Control::UP: return {{_up, HELD}, {_upP, PRESS}, {_upR, RELEASE}};
    case Control::LEFT: return {{_left, HELD}, {_leftP, PRESS}, {_leftR, RELEASE}};
    case Control::RIGHT: return {{_right, HELD}, {_rightP, PRESS}, {_rightR, RELEASE}};
    case Control::DOWN: return {{_down, HELD}, {_downP, PRESS}, {_downR, RELEASE}};
    case Control::ACCEPT: return {{_accept, PRESS}};
    case Control::BACK: return {{_back, PRESS}};
    case Control::PAUSE: return {{_pause, PRESS}};
    case Control::RESET: return {{_reset, PRESS}};
    case Control::CHEAT: return {{_cheat, PRESS}};
  }
  // Reached only by a value outside the enum; an empty list makes the bind methods do nothing.
  return {};
}

void Controls::loadKeyBinds() {
  // Old inputs go first, since the calls below only add: without this, a rebound key would keep
  // triggering its former action.
  removeKeyboard();
  if (!gamepadsAdded.empty()) removeGamepad();
  // Has to run before the first keyNamed or buttonNamed call, which look up the names it fills in.
  KeyBinds::keyCheck();

  addGamepad(0, {{Control::UP, {buttonNamed("gpupBind")}},
                 {Control::LEFT, {buttonNamed("gpleftBind")}},
                 {Control::DOWN, {buttonNamed("gpdownBind")}},
                 {Control::RIGHT, {buttonNamed("gprightBind")}},
                 {Control::ACCEPT, {PxGamepadInputID::A}},
                 {Control::BACK, {PxGamepadInputID::B}},
                 {Control::PAUSE, {PxGamepadInputID::START}}});

  bindKeys(Control::UP, {keyNamed("upBind"), PxKey::UP});
  bindKeys(Control::DOWN, {keyNamed("downBind"), PxKey::DOWN});
  bindKeys(Control::LEFT, {keyNamed("leftBind"), PxKey::LEFT});
  bindKeys(Control::RIGHT, {keyNamed("rightBind"), PxKey::RIGHT});
  // ENTER also serves PAUSE below, and ESCAPE serves both BACK and PAUSE. One press triggers both
  // actions, so what it does depends on which action the screen checks.
  bindKeys(Control::ACCEPT, {PxKey::Z, PxKey::SPACE, PxKey::ENTER});
  bindKeys(Control::BACK, {PxKey::BACKSPACE, PxKey::ESCAPE});
  bindKeys(Control::PAUSE, {PxKey::ENTER, PxKey::ESCAPE});
  // RESET has no fixed key beside the stored one, so a name that resolves to NONE leaves it
  // without a key.
  bindKeys(Control::RESET, {keyNamed("killBind")});
}

void Controls::addDefaultGamepad(int id) {
  gamepadsAdded.push_back(id);
  using ID = PxGamepadInputID;
  // Each direction takes the D-pad and the left stick, so either one drives all three of its
  // actions.
  const ButtonMap layout{{Control::ACCEPT, {ID::A}},
                         {Control::BACK, {ID::B}},
                         {Control::UP, {ID::DPAD_UP, ID::LEFT_STICK_DIGITAL_UP}},
                         {Control::DOWN, {ID::DPAD_DOWN, ID::LEFT_STICK_DIGITAL_DOWN}},
                         {Control::LEFT, {ID::DPAD_LEFT, ID::LEFT_STICK_DIGITAL_LEFT}},
                         {Control::RIGHT, {ID::DPAD_RIGHT, ID::LEFT_STICK_DIGITAL_RIGHT}},
                         {Control::PAUSE, {ID::START}},
                         {Control::RESET, {ID::Y}}};
  for (const auto& [control, buttons] : layout) bindButtons(id, control, buttons);
}

void Controls::addGamepad(int id, const ButtonMap& buttonMap) {
  // A listed id is taken out and appended again, which moves it to the end instead of listing it
  // twice. Earlier bindings are not removed here.
  auto it = std::find(gamepadsAdded.begin(), gamepadsAdded.end(), id);
  if (it != gamepadsAdded.end()) gamepadsAdded.erase(it);
  gamepadsAdded.push_back(id);
  for (const auto& [control, buttons] : buttonMap) bindButtons(id, control, buttons);
}

void Controls::removeGamepad(int deviceID) {
  removeDevice(pxe::PxInputDevice::GAMEPAD, deviceID);
  auto it = std::find(gamepadsAdded.begin(), gamepadsAdded.end(), deviceID);
  if (it != gamepadsAdded.end()) gamepadsAdded.erase(it);
}

void Controls::removeKeyboard() { removeDevice(pxe::PxInputDevice::KEYBOARD, -1); }

void Controls::setKeyboardScheme(const KeyboardScheme&, bool) { loadKeyBinds(); }

void Controls::removeDevice(pxe::PxInputDevice device, int deviceID) {
  for (const auto& a : digitalActions) {
    // Runs from the back because remove() shrinks the list: going forward, the input that slides
    // into the freed place would be skipped.
    for (size_t i = a->inputs.size(); i-- > 0;) {
      // A copy, not a reference into the list that remove() changes.
      auto input = a->inputs[i];
      // A deviceID of -1 matches each input of the given device kind, which is how removeKeyboard
      // clears all keys.
      if (input && input->device == device && (deviceID == -1 || input->deviceID == deviceID)) a->remove(input);
    }
  }
}

// A name that resolves to no key binds nothing: a NONE binding would count
// as held on every frame in which no key is down.
void Controls::bindKeys(Control control, const std::vector<int>& keys) {
  for (const auto& [a, trigger] : boundPairs(control))
    for (int key : keys)
      if (key != PxKey::NONE) a->addKey(key, trigger);
}

// Follows the same NONE rule as bindKeys. The gamepad id goes into each input, so removeDevice can
// later take out one pad and leave the others.
void Controls::bindButtons(int gamepadID, Control control, const std::vector<int>& buttons) {
  for (const auto& [a, trigger] : boundPairs(control))
    for (int button : buttons)
      if (button != PxGamepadInputID::NONE) a->addGamepad(button, trigger, gamepadID);
}

void Controls::destroy() {
  // The index shares ownership of the actions, so its references are dropped before the base class
  // tears the set down.
  byName.clear();
  gamepadsAdded.clear();
  PxActionSet::destroy();
}

}  // namespace game
