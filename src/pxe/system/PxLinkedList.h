#pragma once

#include <cstdint>
#include <memory>

#include "pxe/util/IPxDestroyable.h"

namespace pxe {

class PxObject;

// A node of the singly linked lists that hold a quad tree's objects. Nodes
// are pooled: destroying a node sends it, and the rest of its chain, back to
// the pool that `recycle` takes from.
class PxLinkedList : public std::enable_shared_from_this<PxLinkedList>, public IPxDestroyable {
 public:
  PxLinkedList() = default;
  ~PxLinkedList() override = default;

  static std::shared_ptr<PxLinkedList> _cachedListsHead;
  static int32_t _NUM_CACHED_PX_LIST;

  // A node from the pool, or a new one.
  static std::shared_ptr<PxLinkedList> recycle();

  std::shared_ptr<PxObject> object;
  std::shared_ptr<PxLinkedList> next;
  // False while the node waits in the pool.
  bool exists = true;

  // Pools this node and the following ones, each once: a node already pooled
  // ends the walk.
  void destroy() override;
};

}  // namespace pxe
