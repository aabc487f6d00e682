/*
 * Checks the quad tree and its linked lists from the inside: cell size, list copying from parent
 * to child, and the pools that destroy fills and recycle empties. Divisions, the minimum cell and
 * both pools are static, so each tree test sets the divisions first, and pool counts are compared
 * with values read beforehand or after draining the pool.
 */
#include <gtest/gtest.h>

#include <memory>

#include "pxe/PxObject.h"
#include "pxe/system/PxLinkedList.h"
#include "pxe/system/PxQuadTree.h"

namespace pxe::test {
namespace {

// Nodes without an object are counted too. The pointer is passed by value, so walking the list
// leaves the caller's head alone.
int listLength(std::shared_ptr<PxLinkedList> node) {
  int n = 0;
  for (; node; node = node->next) ++n;
  return n;
}

TEST(PxQuadTree, MinimumCellFromTheRoot) {
  PxQuadTree::divisions = 6;
  auto root = std::make_shared<PxQuadTree>(0, 0, 1280, 720);
  // (1280 + 720) / (2 * 6) is 166.67, cut to 166. The root is larger than that and may split; a
  // cell of 160 by 90 is not.
  EXPECT_EQ(PxQuadTree::_min, 166);
  EXPECT_TRUE(root->_canSubdivide);
  auto small = std::make_shared<PxQuadTree>(0, 0, 160, 90, root);
  EXPECT_EQ(PxQuadTree::_min, 166);  // a child keeps the root's cell
  EXPECT_FALSE(small->_canSubdivide);
  EXPECT_EQ(root->_midpointX, 640);
  EXPECT_EQ(root->_bottomEdge, 720);

  // Without divisions the root must not divide by zero.
  PxQuadTree::divisions = 0;
  auto guarded = std::make_shared<PxQuadTree>(0, 0, 1280, 720);
  EXPECT_GT(PxQuadTree::_min, 0);
  guarded->destroy();
  root->destroy();
  small->destroy();
}

TEST(PxQuadTree, ChildrenCopyTheirParentsLists) {
  PxQuadTree::divisions = 6;
  auto parent = std::make_shared<PxQuadTree>(0, 0, 100, 100);
  auto empty = std::make_shared<PxQuadTree>(0, 0, 50, 50, parent);
  // A list without objects still has one node whose object is null, so length 1 can mean empty.
  EXPECT_EQ(listLength(empty->_headA), 1);
  EXPECT_EQ(empty->_headA->object, nullptr);

  auto a = std::make_shared<PxObject>(), b = std::make_shared<PxObject>();
  parent->_headA->object = a;
  // Appending links the new node behind the head and moves the tail to it. The tail must be the
  // last node, since the child's tail is checked the same way below.
  parent->_tailA = parent->_headA->next = PxLinkedList::recycle();
  parent->_tailA->object = b;
  auto child = std::make_shared<PxQuadTree>(0, 0, 50, 50, parent);
  ASSERT_EQ(listLength(child->_headA), 2);
  EXPECT_EQ(child->_headA->object, a);
  EXPECT_EQ(child->_tailA->object, b);
  EXPECT_EQ(listLength(child->_headB), 1);
  for (auto& t : {empty, child, parent}) t->destroy();
}

TEST(PxQuadTree, DestroyPoolsEveryListNodeOnce) {
  PxQuadTree::divisions = 6;
  auto tree = std::make_shared<PxQuadTree>(0, 0, 100, 100);
  tree->_tailA = tree->_headA->next = PxLinkedList::recycle();
  tree->_tailA->object = std::make_shared<PxObject>();
  // Read after the tree is built, because recycle may already have taken a node from the pool.
  int lists = PxLinkedList::_NUM_CACHED_PX_LIST;
  int trees = PxQuadTree::_NUM_CACHED_QUAD_TREES;
  tree->destroy();
  // Two nodes in A, one in B; the tails were pooled with their heads.
  EXPECT_EQ(PxLinkedList::_NUM_CACHED_PX_LIST, lists + 3);
  EXPECT_EQ(PxQuadTree::_NUM_CACHED_QUAD_TREES, trees + 1);
  EXPECT_EQ(PxQuadTree::_cachedTreesHead, tree);
  EXPECT_FALSE(tree->exists);
  // The tree destroyed last is handed out first, and recycle makes it exist again.
  auto again = PxQuadTree::recycle(0, 0, 10, 10);
  EXPECT_EQ(again, tree);
  EXPECT_TRUE(again->exists);
  again->destroy();
}

TEST(PxLinkedList, RecycleTakesFromThePoolOrMakesANode) {
  while (PxLinkedList::_cachedListsHead) PxLinkedList::recycle();
  // With the pool drained, the next recycle has to create a node.
  EXPECT_EQ(PxLinkedList::_NUM_CACHED_PX_LIST, 0);
  auto fresh = PxLinkedList::recycle();
  EXPECT_TRUE(fresh->exists);
  fresh->object = std::make_shared<PxObject>();
  fresh->destroy();
  fresh->destroy();  // twice: pooled once
  // A second entry for one node would let two lists share it.
  EXPECT_EQ(PxLinkedList::_NUM_CACHED_PX_LIST, 1);
  // The object is released on destroy, so a pooled node does not keep it alive.
  EXPECT_EQ(fresh->object, nullptr);
  auto reused = PxLinkedList::recycle();
  EXPECT_EQ(reused, fresh);
  EXPECT_TRUE(reused->exists);
  EXPECT_EQ(reused->next, nullptr);
}

}  // namespace
}  // namespace pxe::test
