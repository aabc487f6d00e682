#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Object.h"
#include "pxe/util/IPxDestroyable.h"

namespace pxe {

class PxCamera;
class PxGroup;
using PxCameraList = std::vector<std::shared_ptr<PxCamera>>;
// Camera lists are shared by reference: the default list is one array that
// every object without its own list follows.
using PxCameraListPtr = std::shared_ptr<PxCameraList>;

// Object kinds, so containers recognise groups without a type test.
enum PxType : int32_t {
  PXE_BASIC = 0,
  PXE_OBJECT = 1,
  PXE_GROUP = 2,
  PXE_TILEMAP = 3,
  PXE_SPRITEGROUP = 4,
};

// The root of everything the frame loop updates and draws. Every flag change
// goes through an overridable setter so that container-like subclasses can
// pass it on to their members.
class PxBasic : public kit::Object, public IPxDestroyable {
  KIT_CLASS(PxBasic)
  PxBasic();
  ~PxBasic() override = default;

  // Identity numbers are handed out in construction order and never reused.
  static int32_t idEnumerator;

  int32_t ID = 0;
  int32_t pxeType = PXE_BASIC;

  bool active() const { return active_; }
  bool visible() const { return visible_; }
  bool alive() const { return alive_; }
  bool exists() const { return exists_; }

  void destroy() override;
  virtual void kill();
  virtual void revive();
  virtual void update(double elapsed) {}
  virtual void draw() {}
  virtual bool set_visible(bool value);
  virtual bool set_active(bool value);
  virtual bool set_exists(bool value);
  virtual bool set_alive(bool value);
  virtual PxCameraListPtr set_cameras(PxCameraListPtr value);

  // The object's own camera list, or the shared default list when it has none.
  PxCameraListPtr get_cameras() const;
  PxCameraListPtr cameras() const { return get_cameras(); }
  // The member group behind this object: a group itself, a sprite group its
  // inner group; null for everything else.
  virtual PxGroup* asGroup() { return nullptr; }

  // The own list only (null when following the default).
  const PxCameraListPtr& ownCameras() const { return _cameras; }

  // The walk of a group that a prefetch is for: an update and a draw read
  // different parts of an object, and asking for the other walk's parts
  // only takes memory bandwidth from this one.
  enum class PrefetchFor { Update, Draw };
  // Asks memory for the blocks this object's update or draw reads outside
  // the object itself, a few members before a group's walk reaches it (the
  // walk has asked for the object's own fields earlier still). A hint only:
  // it changes nothing.
  virtual void prefetch(PrefetchFor) const {}
  // What those blocks point to and the walk reads as well: a walk asks for
  // it nearer the member than prefetch, when the blocks have come.
  virtual void prefetchLinked(PrefetchFor) const {}
  // What a group's walk asks for of each member ahead of the one in hand:
  // the fields a frame reads of a sprite, the largest common member. An
  // update reads the fields of the motion and the animation's pointer,
  // which come first; a draw reads on to the colour transform and matrix.
  static constexpr size_t kUpdatePrefetchBytes = 448;
  static constexpr size_t kDrawPrefetchBytes = 640;
  void prefetchFields(PrefetchFor walk) const {
    prefetchBlock(this, walk == PrefetchFor::Update ? kUpdatePrefetchBytes : kDrawPrefetchBytes);
  }
  // Asks memory for `bytes` from `block` on, a cache line at a time; nothing
  // for null. (By address: the span may run past the end of a smaller
  // object, and a prefetch never faults.)
  static void prefetchBlock(const void* block, size_t bytes) {
    if (!block) return;
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    for (size_t at = 0; at < bytes; at += 64) __builtin_prefetch(reinterpret_cast<const void*>(start + at));
  }

 protected:
  bool active_ = true;
  bool visible_ = true;
  bool alive_ = true;
  bool exists_ = true;
  PxCameraListPtr _cameras;
};

}  // namespace pxe
