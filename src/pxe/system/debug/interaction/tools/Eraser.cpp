/*
 * Runs a whole deletion inside activation: the shift state picks plain killing or killing plus a
 * recursive search from the current state, and the selection is cleared only after the loop over
 * it has ended.
 */
#include "pxe/system/debug/interaction/tools/Eraser.h"

#include "pxe/PxG.h"
#include "pxe/PxState.h"
#include "pxe/group/PxTypedGroup.h"
#include "pxe/system/debug/interaction/Interaction.h"

namespace pxe {

KIT_BIND(Eraser, Tool, "pxe.system.debug.interaction.tools.Eraser") {}

Tool& Eraser::init(Interaction& brain) {
  Tool::init(brain);
  _name = "Eraser";
  return *this;
}

void Eraser::activate() {
  const bool remove = _brain->keyPressed(SHIFT);
  doDeletion(remove);
  // Activating an already active tool switches it off, so the eraser steps down here to be ready
  // for its next use.
  _brain->setActiveTool(nullptr);
}

void Eraser::doDeletion(bool remove) {
  auto items = _brain->selectedItems;
  if (!items) return;
  findAndDelete(*items, remove);
  items->clear();
}

void Eraser::findAndDelete(PxGroup& items, bool remove) {
  for (int32_t i = 0; i < items.length; ++i) {
    std::shared_ptr<PxBasic> member = items.basicAt(i);
    if (!member || member->asGroup()) continue;
    member->kill();
    if (remove) {
      if (auto state = PxG::state()) removeFromMemory(member, *state);
    }
  }
}

// The walk goes on after a match, so an item held by several groups leaves each one.
void Eraser::removeFromMemory(const std::shared_ptr<PxBasic>& item, PxGroup& parent) {
  for (int32_t i = 0; i < parent.memberCount(); ++i) {
    std::shared_ptr<PxBasic> entry = parent.basicAt(i);
    if (!entry) continue;
    if (PxGroup* inner = PxGroup::resolveGroup(entry.get())) {
      removeFromMemory(item, *inner);
    } else if (entry == item) {
      parent.removeBasic(item, false);
    }
  }
}

}  // namespace pxe
