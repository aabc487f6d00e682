/*
 * Keeps the up and down state of a set of keys and answers questions about it, in C++ and by name.
 * Key events are resolved to a code, offered to the blocking step and then turned into press() or
 * release() on that code's input; update() later ages the inputs. Queries look a code up in the
 * map, while ANY and NONE go through the list of the asked state, which scans the array and comes
 * back to checkStatus with real codes. The array and the map share their inputs.
 */
#include "pxe/input/PxKeyManager.h"

#include <algorithm>

#include "platform/input/InputEvent.h"
#include "pxe/input/keyboard/PxKey.h"

namespace pxe {

namespace {

// By name, key arrays are arrays of codes and key events maps of their fields
// ("keyCode", "charCode"): a platform event is no by-name object.
std::vector<int> codesOf(const kit::Value& value) {
  std::vector<int> codes;
  // A value that is not an array yields no codes, so assigning one to preventDefaultKeys by name
  // empties it.
  if (auto array = value.asArray())
    for (const auto& v : *array) codes.push_back(v.asInt());
  return codes;
}

kit::Value valueOf(const std::vector<int>& codes) {
  kit::ValueArray array(codes.begin(), codes.end());
  return kit::Value(std::move(array));
}

kit::Value valueOf(const std::vector<std::shared_ptr<PxInput>>& inputs) {
  kit::ValueArray array;
  for (const auto& input : inputs) array.emplace_back(input);
  return kit::Value(std::move(array));
}

kit::KeyboardEvent keyEventOf(const kit::Value& value, const char* type) {
  kit::KeyboardEvent event(type);
  // Only the two codes are carried over; the other fields, repeat among them, keep what the
  // constructor gave them.
  event.keyCode = value.get("keyCode").asInt();
  event.charCode = value.get("charCode").asInt();
  return event;
}

kit::Value listOf(const PxKeyManager& manager, int status) {
  // listFor lends a raw pointer; locking its weak pointer gets the shared owner back, so the value
  // keeps the list alive by itself. An unknown status gives an empty value.
  PxBaseKeyList* list = manager.listFor(status);
  return list ? kit::Value(list->weak_from_this().lock()) : kit::Value();
}

}  // namespace

KIT_BIND(PxBaseKeyList, kit::Object, "pxe.input.PxBaseKeyList") {
  b.readOnly("ANY", &PxBaseKeyList::ANY);
  b.readOnly("NONE", &PxBaseKeyList::NONE);
  b.field("status", &PxBaseKeyList::status);
  b.custom("keyManager", [](const PxBaseKeyList& list) {
    return list.keyManager ? kit::Value(list.keyManager->weak_from_this().lock()) : kit::Value();
  });
  b.method("get_ANY", &PxBaseKeyList::get_ANY);
  b.method("get_NONE", &PxBaseKeyList::get_NONE);
}

KIT_BIND(PxKeyManager, kit::Object, "pxe.input.PxKeyManager") {
  b.field("enabled", &PxKeyManager::enabled);
  b.custom(
      "preventDefaultKeys", [](const PxKeyManager& m) { return valueOf(m.preventDefaultKeys); },
      [](PxKeyManager& m, const kit::Value& v) { m.preventDefaultKeys = codesOf(v); });
  b.custom("pressed", [](const PxKeyManager& m) { return listOf(m, PxInputState::PRESSED); });
  b.custom("justPressed", [](const PxKeyManager& m) { return listOf(m, PxInputState::JUST_PRESSED); });
  b.custom("released", [](const PxKeyManager& m) { return listOf(m, PxInputState::RELEASED); });
  b.custom("justReleased", [](const PxKeyManager& m) { return listOf(m, PxInputState::JUST_RELEASED); });
  b.custom("_keyListArray", [](const PxKeyManager& m) { return valueOf(m._keyListArray); });
  b.custom("_keyListMap", [](const PxKeyManager& m) {
    kit::ValueMap map;
    // By name the map is keyed by strings: code 65 is found under "65".
    for (const auto& [code, input] : m._keyListMap) map.emplace(std::to_string(code), kit::Value(input));
    return kit::Value(std::move(map));
  });
  b.method("reset", &PxKeyManager::reset);
  b.method("update", &PxKeyManager::update);
  b.method("destroy", &PxKeyManager::destroy);
  b.method("onFocus", &PxKeyManager::onFocus);
  b.method("onFocusLost", &PxKeyManager::onFocusLost);
  b.method("checkStatus", &PxKeyManager::checkStatus);
  b.method("getIsDown", [](PxKeyManager& m, const std::vector<kit::Value>&) { return valueOf(m.getIsDown()); });
  b.method("checkKeyArrayState", [](PxKeyManager& m, const std::vector<kit::Value>& args) {
    return kit::Value(args.size() > 1 && m.checkKeyArrayState(codesOf(args[0]), args[1].asInt()));
  });
  b.method("onKeyDown", [](PxKeyManager& m, const std::vector<kit::Value>& args) {
    auto event = keyEventOf(args.empty() ? kit::Value() : args[0], kit::KeyboardEvent::KEY_DOWN);
    m.onKeyDown(event);
    return kit::Value();
  });
  b.method("onKeyUp", [](PxKeyManager& m, const std::vector<kit::Value>& args) {
    auto event = keyEventOf(args.empty() ? kit::Value() : args[0], kit::KeyboardEvent::KEY_UP);
    m.onKeyUp(event);
    return kit::Value();
  });
  b.method("resolveKeyCode", [](PxKeyManager& m, const std::vector<kit::Value>& args) {
    return kit::Value(m.resolveKeyCode(keyEventOf(args.empty() ? kit::Value() : args[0], kit::KeyboardEvent::KEY_DOWN)));
  });
  // Answers whether the event was stopped, since the caller's map cannot be.
  b.method("handlePreventDefaultKeys", [](PxKeyManager& m, const std::vector<kit::Value>& args) {
    auto event = keyEventOf(args.size() > 1 ? args[1] : kit::Value(), kit::KeyboardEvent::KEY_DOWN);
    m.handlePreventDefaultKeys(args.empty() ? 0 : args[0].asInt(), event);
    return kit::Value(event.isImmediatePropagationStopped());
  });
}

bool PxBaseKeyList::ANY() const {
  // Each input is asked under its own ID, and addKey lets in neither ANY nor NONE, so checkStatus
  // does not come back here. For RELEASED one key that is up is enough, even while others are
  // held; with no keys at all ANY is false and NONE true.
  for (const auto& input : keyManager->_keyListArray)
    if (input && keyManager->checkStatus(input->ID, status)) return true;
  return false;
}

bool PxBaseKeyList::NONE() const { return !ANY(); }

PxKeyManager::PxKeyManager(const KeyListFactory& createList) {
  listeners_.add(kit::KeyboardEvent::KEY_DOWN,
                 [this](kit::Event& e) { onKeyDown(static_cast<kit::KeyboardEvent&>(e)); });
  listeners_.add(kit::KeyboardEvent::KEY_UP, [this](kit::Event& e) { onKeyUp(static_cast<kit::KeyboardEvent&>(e)); });
  // The factory runs while only this base is constructed: it may store the manager, but a virtual
  // call on it would not reach the subclass.
  pressedList_ = createList(PxInputState::PRESSED, *this);
  releasedList_ = createList(PxInputState::RELEASED, *this);
  justPressedList_ = createList(PxInputState::JUST_PRESSED, *this);
  justReleasedList_ = createList(PxInputState::JUST_RELEASED, *this);
}

PxKeyManager::~PxKeyManager() = default;

void PxKeyManager::addKey(int code) {
  // An input under ANY would make every ANY question ask itself for ever.
  if (code == PxKey::ANY || code == PxKey::NONE || _keyListMap.count(code)) return;
  // One input goes into both containers, the array for scans in key order and the map for lookup.
  // A repeated code has returned above, so the first entry wins and no key is stepped twice in an
  // update.
  auto input = std::make_shared<PxInput>(code);
  _keyListArray.push_back(input);
  _keyListMap.emplace(code, input);
}

PxInput* PxKeyManager::inputFor(int code) const {
  auto it = _keyListMap.find(code);
  return it == _keyListMap.end() ? nullptr : it->second.get();
}

PxBaseKeyList* PxKeyManager::listFor(int status) const {
  switch (status) {
    case PxInputState::JUST_RELEASED:
      return justReleasedList_.get();
    case PxInputState::RELEASED:
      return releasedList_.get();
    case PxInputState::PRESSED:
      return pressedList_.get();
    case PxInputState::JUST_PRESSED:
      return justPressedList_.get();
    default:
      return nullptr;
  }
}

bool PxKeyManager::checkStatus(int keyCode, int status) const {
  if (keyCode == PxKey::ANY || keyCode == PxKey::NONE) {
    PxBaseKeyList* list = listFor(status);
    if (!list) return false;
    return keyCode == PxKey::ANY ? list->ANY() : list->NONE();
  }
  PxInput* input = inputFor(keyCode);
  return input && input->hasState(status);
}

bool PxKeyManager::checkKeyArrayState(const std::vector<int>& keys, int state) const {
  // An empty array is false. For {65, NONE} and PRESSED the answer is true when key 65 is down,
  // and also when no key is down.
  for (int code : keys) {
    if (code == PxKey::ANY || code == PxKey::NONE) {
      if (listFor(state) && checkStatus(code, state)) return true;
    } else if (PxInput* input = inputFor(code); input && input->hasState(state)) {
      return true;
    }
  }
  return false;
}

std::vector<std::shared_ptr<PxInput>> PxKeyManager::getIsDown() const {
  std::vector<std::shared_ptr<PxInput>> down;
  for (const auto& input : _keyListArray)
    if (input && input->pressed()) down.push_back(input);
  return down;
}

void PxKeyManager::update() {
  for (const auto& input : _keyListArray)
    if (input) input->update();
}

// PxInput::reset() would skip the just-released step: here a held key goes from 1 to -1 and the
// next update keeps it for a frame, while a key at 0 stays 0.
void PxKeyManager::reset() {
  // Keys that were down read just released next, so screens see them let go.
  for (const auto& input : _keyListArray)
    if (input) input->release();
}

void PxKeyManager::destroy() {
  // The four lists live on but find no inputs; a key event arriving later changes no state and is
  // not stopped.
  _keyListArray.clear();
  _keyListMap.clear();
}

void PxKeyManager::onKeyDown(kit::KeyboardEvent& event) {
  int code = resolveKeyCode(event);
  // Runs before the enabled and repeat checks, so a listed key stays hidden from later listeners
  // while the manager is disabled and during auto-repeat.
  handlePreventDefaultKeys(code, event);
  if (!enabled) return;
  // The system's auto-repeat is no press: a held key stays as it is, and a
  // key whose first press went elsewhere (a focused text field takes it) is
  // not pressed afresh by the repeats that follow.
  if (event.repeat) return;
  if (PxInput* input = inputFor(code)) input->press();
}

void PxKeyManager::onKeyUp(kit::KeyboardEvent& event) {
  int code = resolveKeyCode(event);
  handlePreventDefaultKeys(code, event);
  if (!enabled) return;
  if (PxInput* input = inputFor(code)) input->release();
}

// The code is taken as it comes. PxKeyboard overrides this with its table, where character 0 with
// key code 65 becomes 35.
int PxKeyManager::resolveKeyCode(const kit::KeyboardEvent& event) const { return event.keyCode; }

void PxKeyManager::handlePreventDefaultKeys(int keyCode, kit::KeyboardEvent& event) const {
  PxInput* input = inputFor(keyCode);
  // A code in preventDefaultKeys without a registered input is let through.
  if (!input) return;
  if (std::find(preventDefaultKeys.begin(), preventDefaultKeys.end(), input->ID) == preventDefaultKeys.end()) return;
  // Three separate effects: no further listener on the same object, no further object on the
  // event's way, and no default action by the platform.
  event.stopImmediatePropagation();
  event.stopPropagation();
  event.preventDefault();
}

}  // namespace pxe
