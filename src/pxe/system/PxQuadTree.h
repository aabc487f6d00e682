#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "pxe/math/PxRect.h"

namespace pxe {

class PxObject;
class PxLinkedList;

// A node of the spatial subdivision for overlap tests between two sets of
// objects (the A and B lists). Only its storage exists: setting a node up
// (copying its parent's lists), tearing it down and pooling it. Loading
// objects, subdividing and overlap queries are not part of the engine.
class PxQuadTree : public PxRect {
  KIT_CLASS(PxQuadTree)
  PxQuadTree(double x = 0, double y = 0, double width = 0, double height = 0,
             const std::shared_ptr<PxQuadTree>& parent = nullptr);
  ~PxQuadTree() override = default;

  // Divisor of a root's minimum cell size; set before building a root (a
  // value below 1 takes the world divisions).
  static int32_t divisions;
  static int32_t _min;
  static std::shared_ptr<PxObject> _object;
  static std::function<bool(PxObject&, PxObject&)> _processingCallback;
  static std::function<void(PxObject&, PxObject&)> _notifyCallback;
  static std::shared_ptr<PxQuadTree> _cachedTreesHead;
  static int32_t _NUM_CACHED_QUAD_TREES;

  // A node from the pool (or a new one), reset to the area.
  static std::shared_ptr<PxQuadTree> recycle(double x, double y, double width, double height,
                                             const std::shared_ptr<PxQuadTree>& parent = nullptr);

  bool exists = false;
  bool _canSubdivide = false;
  std::shared_ptr<PxLinkedList> _headA, _tailA, _headB, _tailB;
  std::shared_ptr<PxQuadTree> _northWestTree, _northEastTree, _southEastTree, _southWestTree;
  double _leftEdge = 0, _rightEdge = 0, _topEdge = 0, _bottomEdge = 0;
  double _halfWidth = 0, _halfHeight = 0;
  double _midpointX = 0, _midpointY = 0;
  std::shared_ptr<PxQuadTree> next;

  void reset(double x, double y, double width, double height, const std::shared_ptr<PxQuadTree>& parent = nullptr);
  // Pools the lists, the children and this node.
  void destroy() override;

 private:
  // Copies the objects of a parent's list into the list ending at `tail`.
  static void copyList(const std::shared_ptr<PxLinkedList>& from, std::shared_ptr<PxLinkedList>& tail);
};

}  // namespace pxe
