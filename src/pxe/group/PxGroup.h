#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "pxe/PxBasic.h"
#include "pxe/util/PxSignal.h"

namespace pxe {

class PxCamera;

// The untyped face of every member group: what containers, overlap tests and
// recursive walks need without knowing the member type.
class PxGroup : public PxBasic {
  KIT_CLASS(PxGroup)
  PxGroup() { pxeType = PXE_GROUP; }
  PxGroup* asGroup() override { return this; }

  using MemberSignal = PxSignal1<std::shared_ptr<PxBasic>>;

  // Number of slots in use; loops of the group run over 0 .. length - 1.
  int32_t length = 0;
  int32_t maxSize() const { return maxSize_; }
  virtual int32_t set_maxSize(int32_t value) = 0;

  // The member at a slot as a basic object (null for an empty slot).
  virtual std::shared_ptr<PxBasic> basicAt(int32_t index) const = 0;
  virtual int32_t memberCount() const = 0;  // the array's length
  virtual std::shared_ptr<PxBasic> addBasic(const std::shared_ptr<PxBasic>& basic) = 0;
  virtual std::shared_ptr<PxBasic> removeBasic(const std::shared_ptr<PxBasic>& basic, bool splice = false) = 0;

  void forEachBasic(const std::function<void(const std::shared_ptr<PxBasic>&)>& fn, bool recurse = false);
  void forEachAliveBasic(const std::function<void(const std::shared_ptr<PxBasic>&)>& fn, bool recurse = false);
  void forEachExistsBasic(const std::function<void(const std::shared_ptr<PxBasic>&)>& fn, bool recurse = false);

  // The group behind a basic object: itself for a group, the inner group of a
  // sprite group, null otherwise.
  static PxGroup* resolveGroup(PxBasic* objectOrGroup);

  using OverlapCallback = std::function<bool(PxBasic& member, double x, double y, bool inScreenSpace,
                                             const std::shared_ptr<PxCamera>& camera)>;
  // True as soon as the callback answers true for a member.
  static bool overlaps(const OverlapCallback& callback, PxGroup* group, double x, double y, bool inScreenSpace,
                       const std::shared_ptr<PxCamera>& camera);

  // Signals created on demand by owners; the group itself never creates them.
  std::shared_ptr<MemberSignal> _memberAdded;
  std::shared_ptr<MemberSignal> _memberRemoved;

 protected:
  // Update and draw walk the members by plain pointer, without a reference
  // per member. While a walk is under way, whatever the group lets go of
  // (a removed member, a cleared or destroyed members array) is held here
  // until the outermost walk ends: a member's update may remove itself, or
  // clear or destroy the group, and still run to its end. The group itself
  // is held too, when a shared pointer owns it: the member (or a callback)
  // may drop the last other reference to it.
  class Walk {
   public:
    explicit Walk(PxGroup& group) : alive_(group.weak_from_this().lock()), group_(group) { ++group_.walks_; }
    ~Walk() {
      if (--group_.walks_ == 0 && !group_.letGo_.empty()) group_.releaseLetGo();
    }
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;

   private:
    std::shared_ptr<kit::Object> alive_;  // let go after the bookkeeping above
    PxGroup& group_;
  };
  // Holds `gone` until the walk under way ends; nothing when none is.
  void holdWhileWalking(std::shared_ptr<void> gone) {
    if (walks_ > 0 && gone) letGo_.push_back(std::move(gone));
  }
  bool walking() const { return walks_ > 0; }

  int32_t maxSize_ = 0;
  int32_t _marker = 0;

 private:
  void releaseLetGo();

  template <class Pred>
  static void walkBasic(PxGroup& group, const std::function<void(const std::shared_ptr<PxBasic>&)>& fn, bool recurse,
                        Pred accept);

  int32_t walks_ = 0;
  std::vector<std::shared_ptr<void>> letGo_;
};

}  // namespace pxe
