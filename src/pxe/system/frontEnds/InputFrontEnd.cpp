/*
 * Holds at most one input manager per class when they come through add, and passes each engine
 * update, reset and state switch on to them in list order.
 */
#include "pxe/system/frontEnds/InputFrontEnd.h"

#include <algorithm>

#include "platform/core/ListSnapshot.h"

namespace pxe {

std::shared_ptr<IPxInputManager> InputFrontEnd::addManager(std::shared_ptr<IPxInputManager> input) {
  if (!input) return nullptr;
  // Both the class info and the C++ type must match, so a subclass counts as a different manager.
  // On a match the new object is not registered.
  for (const auto& existing : list)
    if (&existing->classInfo() == &input->classInfo() && typeid(*existing) == typeid(*input)) return existing;
  list.push_back(input);
  return input;
}

std::shared_ptr<IPxInputManager> InputFrontEnd::replace(const std::shared_ptr<IPxInputManager>& oldInput,
                                                        std::shared_ptr<IPxInputManager> newInput) {
  auto it = std::find(list.begin(), list.end(), oldInput);
  if (it == list.end()) return nullptr;
  *it = std::move(newInput);
  // The new manager takes over the old one's slot and so its turn in update.
  return *it;
}

void InputFrontEnd::update() {
  ++updateCount;
  // A manager may register or replace another meanwhile.
  kit::ListSnapshot<std::shared_ptr<IPxInputManager>> managers(list);
  for (auto& input : managers) input->update();
}

void InputFrontEnd::reset() {
  for (auto& input : list) input->reset();
}

void InputFrontEnd::onStateSwitch() {
  if (resetOnStateSwitch) reset();
}

void InputFrontEnd::destroy() {
  for (auto& input : list) input->destroy();
  list.clear();
}

}  // namespace pxe
