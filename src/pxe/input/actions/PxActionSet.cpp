/*
 * Sorts actions into a digital and an analog list by their type tag, and passes both lists to the
 * destroy helper at the end.
 */
#include "pxe/input/actions/PxActionSet.h"

#include <algorithm>

#include "pxe/util/PxDestroyUtil.h"

namespace pxe {

KIT_BIND(PxActionSet, kit::Object, "pxe.input.actions.PxActionSet") {
  b.field("name", &PxActionSet::name);
  b.method("destroy", &PxActionSet::destroy);
}

namespace {
// Duplicates are found by pointer, so two distinct actions with equal contents are both kept. The
// cast gives null, and the result false, when the object's class does not match its type tag.
template <class A>
bool addOnce(std::vector<std::shared_ptr<A>>& list, const std::shared_ptr<PxAction>& action) {
  auto typed = std::dynamic_pointer_cast<A>(action);
  if (!typed || std::find(list.begin(), list.end(), typed) != list.end()) return false;
  list.push_back(std::move(typed));
  return true;
}
}  // namespace

bool PxActionSet::add(const std::shared_ptr<PxAction>& action) {
  if (!action) return false;
  switch (action->type) {
    case PxInputType::DIGITAL:
      return addOnce(digitalActions, action);
    case PxInputType::ANALOG:
      return addOnce(analogActions, action);
  }
  // Reached only by a type value that is neither enumerator.
  return false;
}

void PxActionSet::destroy() {
  PxDestroyUtil::destroyArray(digitalActions);
  PxDestroyUtil::destroyArray(analogActions);
}

}  // namespace pxe
