/*
 * Prepares tree nodes for an area and keeps discarded ones in a linked pool. recycle takes the
 * pool's head or builds a node, and either way reset fills it in; destroy pushes it back. The pool
 * and the minimum cell size are static, so all trees share them. A root's reset computes that size
 * and its descendants only read it, so the root has to be reset before them.
 */
#include "pxe/system/PxQuadTree.h"

#include <cmath>
#include <limits>

#include "pxe/PxG.h"
#include "pxe/PxObject.h"
#include "pxe/system/PxLinkedList.h"
#include "pxe/util/PxDestroyUtil.h"

namespace pxe {

KIT_BIND(PxQuadTree, PxRect, "pxe.system.PxQuadTree") {}

int32_t PxQuadTree::divisions = 0;
int32_t PxQuadTree::_min = 0;
std::shared_ptr<PxObject> PxQuadTree::_object;
std::function<bool(PxObject&, PxObject&)> PxQuadTree::_processingCallback;
std::function<void(PxObject&, PxObject&)> PxQuadTree::_notifyCallback;
std::shared_ptr<PxQuadTree> PxQuadTree::_cachedTreesHead;
int32_t PxQuadTree::_NUM_CACHED_QUAD_TREES = 0;

PxQuadTree::PxQuadTree(double x, double y, double width, double height, const std::shared_ptr<PxQuadTree>& parent)
    : PxRect(x, y, width, height) {
  reset(x, y, width, height, parent);
}

std::shared_ptr<PxQuadTree> PxQuadTree::recycle(double x, double y, double width, double height,
                                                const std::shared_ptr<PxQuadTree>& parent) {
  if (!_cachedTreesHead) return std::make_shared<PxQuadTree>(x, y, width, height, parent);
  std::shared_ptr<PxQuadTree> tree = _cachedTreesHead;
  _cachedTreesHead = tree->next;
  --_NUM_CACHED_QUAD_TREES;
  // Unlinked, or the live node would keep hold of the rest of the pool.
  tree->next = nullptr;
  tree->reset(x, y, width, height, parent);
  return tree;
}

void PxQuadTree::copyList(const std::shared_ptr<PxLinkedList>& from, std::shared_ptr<PxLinkedList>& tail) {
  if (!from || !from->object) return;
  for (std::shared_ptr<PxLinkedList> node = from; node; node = node->next) {
    // An empty tail is filled in place, otherwise a node is appended. Two objects copied into a
    // fresh list thus take its first node and one more. The tail is a reference, so the caller's
    // pointer moves along.
    if (tail->object) {
      tail->next = PxLinkedList::recycle();
      tail = tail->next;
    }
    tail->object = node->object;
  }
}

void PxQuadTree::reset(double newX, double newY, double newWidth, double newHeight,
                       const std::shared_ptr<PxQuadTree>& parent) {
  x = newX;
  y = newY;
  width = newWidth;
  height = newHeight;
  exists = true;
  // An empty list is one node without an object, serving as head and tail.
  _headA = _tailA = PxLinkedList::recycle();
  _headB = _tailB = PxLinkedList::recycle();

  if (parent) {
    copyList(parent->_headA, _tailA);
    copyList(parent->_headB, _tailB);
  } else {
    // Without divisions the minimum cell would divide by zero.
    int32_t d = divisions > 0 ? divisions : (PxG::worldDivisions > 0 ? PxG::worldDivisions : 1);
    // For 640 by 480 and 6 divisions: 1120 / 12, rounded down to 93. A result that does not fit an
    // int32_t becomes 0.
    double cell = std::floor((width + height) / (2.0 * d));
    _min = std::isfinite(cell) && std::fabs(cell) < std::numeric_limits<int32_t>::max() ? static_cast<int32_t>(cell)
                                                                                        : 0;
  }
  // One side above the minimum is enough.
  _canSubdivide = width > _min || height > _min;

  _northWestTree = _northEastTree = _southEastTree = _southWestTree = nullptr;
  _leftEdge = x;
  _rightEdge = x + width;
  _halfWidth = width * 0.5;
  _midpointX = _leftEdge + _halfWidth;
  _topEdge = y;
  _bottomEdge = y + height;
  _halfHeight = height * 0.5;
  _midpointY = _topEdge + _halfHeight;
}

void PxQuadTree::destroy() {
  // Destroying the head pools the whole chain, so the tail is already marked as pooled when its
  // turn comes and is not added twice.
  _headA = PxDestroyUtil::destroy(_headA);
  _headB = PxDestroyUtil::destroy(_headB);
  _tailA = PxDestroyUtil::destroy(_tailA);
  _tailB = PxDestroyUtil::destroy(_tailB);
  _northWestTree = PxDestroyUtil::destroy(_northWestTree);
  _northEastTree = PxDestroyUtil::destroy(_northEastTree);
  _southWestTree = PxDestroyUtil::destroy(_southWestTree);
  _southEastTree = PxDestroyUtil::destroy(_southEastTree);
  _object = nullptr;
  _processingCallback = nullptr;
  _notifyCallback = nullptr;
  exists = false;
  next = _cachedTreesHead;
  ++_NUM_CACHED_QUAD_TREES;
  // shared_from_this needs a node that is owned by a shared_ptr.
  _cachedTreesHead = std::static_pointer_cast<PxQuadTree>(shared_from_this());
}

}  // namespace pxe
