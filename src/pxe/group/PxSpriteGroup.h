#pragma once

#include <memory>
#include <vector>

#include "pxe/group/PxBaseSpriteGroup.h"
#include "pxe/group/PxTypedGroup.h"

namespace pxe {

// A sprite that is really a container of sprites of type T (any sprite
// type): it holds a member group and stands in for the members as one
// sprite (see PxBaseSpriteGroup for how changes are passed on). Adding a
// sprite places it relative to the group; drawing the group draws the
// members; its width and height are the members' extent.
template <class T = PxSprite>
class PxTypedSpriteGroup : public PxBaseSpriteGroup {
 public:
  using Member = std::shared_ptr<T>;

  explicit PxTypedSpriteGroup(double x = 0, double y = 0, int32_t maxSize = 0) : PxBaseSpriteGroup(x, y) {
    group = std::make_shared<PxTypedGroup<T>>(maxSize);
    memberGroup_ = group.get();
    _sprites = group->members;
  }

  // Holds, updates and draws the members; null after destroy.
  std::shared_ptr<PxTypedGroup<T>> group;
  // The member group's own members array (the same array, not a copy).
  std::shared_ptr<std::vector<Member>> _sprites;
  const std::shared_ptr<std::vector<Member>>& members() const { return _sprites; }
  int32_t length() const { return group ? group->length : 0; }

  // Moves, fades and re-camera-s the sprite for the group, then adds it to
  // the member group. A sprite the member group refuses (full, or already
  // in it) has still been placed.
  virtual Member add(Member sprite) {
    if (!sprite) return nullptr;
    preAdd(*sprite);
    return group ? group->add(sprite) : sprite;
  }

  // Moves the sprite back out of the group's coordinates, drops its cameras
  // and takes it out of the member group.
  virtual Member remove(Member sprite, bool splice = false) {
    if (!sprite) return nullptr;
    postRemove(*sprite);
    return group ? group->remove(sprite, splice) : nullptr;
  }

  // A new group at this position with the same size limit, holding each
  // member's own clone (placed where the member's clone put it, plus the
  // new group's position).
  std::shared_ptr<PxSprite> clone() override {
    auto copy = std::make_shared<PxTypedSpriteGroup<T>>(x(), y(), group ? group->maxSize() : 0);
    if (_sprites) {
      auto snapshot = *_sprites;
      for (const Member& member : snapshot)
        if (member)
          if (auto twin = std::dynamic_pointer_cast<T>(member->clone())) copy->add(twin);
    }
    return copy;
  }

  void destroy() override {
    destroyCallbackPoints();
    memberGroup_ = nullptr;
    if (group) group->destroy();
    group = nullptr;
    _sprites = nullptr;
    PxBaseSpriteGroup::destroy();
  }
};

// The engine's plain sprite group.
using PxSpriteGroup = PxTypedSpriteGroup<PxSprite>;

}  // namespace pxe
