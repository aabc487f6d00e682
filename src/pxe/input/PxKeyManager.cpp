#include "pxe/input/PxKeyManager.h"

#include <algorithm>

#include "platform/input/InputEvent.h"
#include "pxe/input/keyboard/PxKey.h"

namespace pxe {

KIT_BIND(PxKeyManager, kit::Object, "pxe.input.PxKeyManager") {
  b.field("enabled", &PxKeyManager::enabled);
  b.method("reset", &PxKeyManager::reset);
  b.method("update", &PxKeyManager::update);
  b.method("destroy", &PxKeyManager::destroy);
  b.method("onFocus", &PxKeyManager::onFocus);
  b.method("onFocusLost", &PxKeyManager::onFocusLost);
  b.method("checkStatus", &PxKeyManager::checkStatus);
}

bool PxBaseKeyList::ANY() const {
  for (const auto& input : keyManager->_keyListArray)
    if (input && keyManager->checkStatus(input->ID, status)) return true;
  return false;
}

bool PxBaseKeyList::NONE() const { return !ANY(); }

PxKeyManager::PxKeyManager(const KeyListFactory& createList) {
  listeners_.add(kit::KeyboardEvent::KEY_DOWN,
                 [this](kit::Event& e) { onKeyDown(static_cast<kit::KeyboardEvent&>(e)); });
  listeners_.add(kit::KeyboardEvent::KEY_UP, [this](kit::Event& e) { onKeyUp(static_cast<kit::KeyboardEvent&>(e)); });
  pressedList_ = createList(PxInputState::PRESSED, *this);
  releasedList_ = createList(PxInputState::RELEASED, *this);
  justPressedList_ = createList(PxInputState::JUST_PRESSED, *this);
  justReleasedList_ = createList(PxInputState::JUST_RELEASED, *this);
}

PxKeyManager::~PxKeyManager() = default;

void PxKeyManager::addKey(int code) {
  // An input under ANY would make every ANY question ask itself for ever.
  if (code == PxKey::ANY || code == PxKey::NONE || _keyListMap.count(code)) return;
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

void PxKeyManager::reset() {
  // Keys that were down read just released next, so screens see them let go.
  for (const auto& input : _keyListArray)
    if (input) input->release();
}

void PxKeyManager::destroy() {
  _keyListArray.clear();
  _keyListMap.clear();
}

void PxKeyManager::onKeyDown(kit::KeyboardEvent& event) {
  int code = resolveKeyCode(event);
  handlePreventDefaultKeys(code, event);
  if (!enabled) return;
  if (PxInput* input = inputFor(code)) input->press();
}

void PxKeyManager::onKeyUp(kit::KeyboardEvent& event) {
  int code = resolveKeyCode(event);
  handlePreventDefaultKeys(code, event);
  if (!enabled) return;
  if (PxInput* input = inputFor(code)) input->release();
}

int PxKeyManager::resolveKeyCode(const kit::KeyboardEvent& event) const { return event.keyCode; }

void PxKeyManager::handlePreventDefaultKeys(int keyCode, kit::KeyboardEvent& event) const {
  PxInput* input = inputFor(keyCode);
  if (!input) return;
  if (std::find(preventDefaultKeys.begin(), preventDefaultKeys.end(), input->ID) == preventDefaultKeys.end()) return;
  event.stopImmediatePropagation();
  event.stopPropagation();
  event.preventDefault();
}

}  // namespace pxe
