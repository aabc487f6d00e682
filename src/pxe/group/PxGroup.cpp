/*
 * Binds the untyped group to the runtime and supplies the algorithms that need no member type.
 * Members are reached through the virtual basicAt, so the same loops serve any typed group. The
 * three forEach variants differ only in the predicate they hand to walkBasic.
 */
#include "pxe/group/PxGroup.h"

namespace pxe {

KIT_BIND(PxGroup, PxBasic, "pxe.group.PxGroup") {
  b.field("length", &PxGroup::length);
  b.property("maxSize", &PxGroup::maxSize, &PxGroup::set_maxSize);
}

PxGroup* PxGroup::resolveGroup(PxBasic* objectOrGroup) {
  if (!objectOrGroup) return nullptr;
  if (objectOrGroup->pxeType == PXE_GROUP || objectOrGroup->pxeType == PXE_SPRITEGROUP)
    return objectOrGroup->asGroup();
  return nullptr;
}

bool PxGroup::overlaps(const OverlapCallback& callback, PxGroup* group, double x, double y, bool inScreenSpace,
                       const std::shared_ptr<PxCamera>& camera) {
  if (!group) return false;
  int32_t n = group->length;
  // The bound is the length at the start, so members the callback appends are not tested.
  for (int32_t i = 0; i < n; ++i) {
    auto m = group->basicAt(i);
    if (m && callback(*m, x, y, inScreenSpace, camera)) return true;
  }
  return false;
}

void PxGroup::releaseLetGo() {
  // Released outside the walk's bookkeeping: a destructor may start another
  // walk of this group.
  std::vector<std::shared_ptr<void>> gone;
  gone.swap(letGo_);
}

template <class Pred>
void PxGroup::walkBasic(PxGroup& g, const std::function<void(const std::shared_ptr<PxBasic>&)>& fn, bool recurse,
                        Pred accept) {
  // Keeps the group and whatever it lets go of alive while fn changes it; length is read anew each
  // step, so members appended by fn are visited too.
  Walk walk(g);
  for (int32_t i = 0; i < g.length; ++i) {
    auto m = g.basicAt(i);
    if (!m || !accept(*m)) continue;
    // Contents come before the group that holds them. A group refused by accept was skipped above,
    // contents included.
    if (recurse)
      if (PxGroup* inner = PxGroup::resolveGroup(m.get())) walkBasic(*inner, fn, true, accept);
    fn(m);
  }
}

void PxGroup::forEachBasic(const std::function<void(const std::shared_ptr<PxBasic>&)>& fn, bool recurse) {
  walkBasic(*this, fn, recurse, [](PxBasic&) { return true; });
}
void PxGroup::forEachAliveBasic(const std::function<void(const std::shared_ptr<PxBasic>&)>& fn, bool recurse) {
  walkBasic(*this, fn, recurse, [](PxBasic& m) { return m.exists() && m.alive(); });
}
void PxGroup::forEachExistsBasic(const std::function<void(const std::shared_ptr<PxBasic>&)>& fn, bool recurse) {
  walkBasic(*this, fn, recurse, [](PxBasic& m) { return m.exists(); });
}

}  // namespace pxe
