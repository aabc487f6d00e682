#include "pxe/system/PxLinkedList.h"

#include <vector>

#include "pxe/PxObject.h"

namespace pxe {

std::shared_ptr<PxLinkedList> PxLinkedList::_cachedListsHead;
int32_t PxLinkedList::_NUM_CACHED_PX_LIST = 0;

std::shared_ptr<PxLinkedList> PxLinkedList::recycle() {
  if (!_cachedListsHead) return std::make_shared<PxLinkedList>();
  std::shared_ptr<PxLinkedList> node = _cachedListsHead;
  _cachedListsHead = node->next;
  --_NUM_CACHED_PX_LIST;
  node->exists = true;
  node->next = nullptr;
  return node;
}

void PxLinkedList::destroy() {
  // Walked rather than recursed, so a long chain cannot exhaust the stack;
  // the nodes reach the pool in the order recursion would give (tail first).
  std::vector<std::shared_ptr<PxLinkedList>> chain;
  for (std::shared_ptr<PxLinkedList> node = shared_from_this(); node && node->exists; node = node->next)
    chain.push_back(node);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    PxLinkedList& node = **it;
    node.object = nullptr;
    node.exists = false;
    node.next = _cachedListsHead;
    _cachedListsHead = *it;
    ++_NUM_CACHED_PX_LIST;
  }
}

}  // namespace pxe
