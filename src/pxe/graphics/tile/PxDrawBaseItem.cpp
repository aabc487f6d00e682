/*
 * Keeps the list that owns the batches, counts their draw calls and adds up their room.
 */
#include "pxe/graphics/tile/PxDrawBaseItem.h"

#include <vector>

#include "pxe/graphics/PxGraphic.h"

namespace pxe {

std::vector<std::unique_ptr<PxDrawBaseItem>>& PxDrawBaseItem::allItems() {
  static std::vector<std::unique_ptr<PxDrawBaseItem>> items;
  return items;
}

void PxDrawBaseItem::reset() {
  nextTyped = nullptr;
  next = nullptr;
  // A batch outlives its use in the pool, so holding on would keep the graphic alive.
  graphics = nullptr;
  antialiasing = false;
}

void PxDrawBaseItem::render(PxCamera&) { ++drawCalls; }

size_t PxDrawBaseItem::roomBytes() {
  size_t bytes = 0;
  for (const auto& item : allItems()) bytes += item->heldRoom();
  return bytes;
}

}  // namespace pxe
