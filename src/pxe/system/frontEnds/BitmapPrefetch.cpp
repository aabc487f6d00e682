/*
 * Decodes a list of pictures on a worker thread, then lets the frame loop send them up one per
 * call. The graphics_ vector belongs to the worker until decoded_ is stored with release order;
 * the matching acquire load lets the frame loop see the finished vector.
 */
#include "pxe/system/frontEnds/BitmapPrefetch.h"

#include "platform/gfx/FrameRenderer.h"
#include "pxe/PxG.h"
#include "pxe/graphics/PxGraphic.h"
#include "pxe/system/frontEnds/BitmapFrontEnd.h"
#include "pxe/system/frontEnds/SignalFrontEnd.h"

namespace pxe {

BitmapPrefetch::BitmapPrefetch(std::vector<std::string> assetIds) : assetIds_(std::move(assetIds)) {
  if (!PxG::bitmap) {
    decoded_ = true;
    return;
  }
  thread_ = std::thread([this] {
    graphics_ = PxG::bitmap->addAll(assetIds_, [](PxGraphic& g) { g.set_useCount(g.useCount() + 1); });
    decoded_.store(true, std::memory_order_release);
  });
}

BitmapPrefetch::~BitmapPrefetch() {
  // The join comes first because the worker may still be filling graphics_.
  if (thread_.joinable()) thread_.join();
  release();
}

void BitmapPrefetch::release() {
  for (const auto& graphic : graphics_)
    if (graphic && !graphic->isDestroyed()) graphic->set_useCount(graphic->useCount() - 1);
  graphics_.clear();
}

bool BitmapPrefetch::uploadNext() {
  // True while decoding too, so that callers keep polling.
  if (!decoded()) return true;
  while (uploaded_ < graphics_.size()) {
    // Entries without pixels do not use up the call: with the second of three null, the second
    // call sends the third and returns false.
    const auto& graphic = graphics_[uploaded_++];
    if (!graphic || graphic->isDestroyed() || !graphic->bitmap()) continue;
    if (PxG::renderTile) kit::uploadAhead(*graphic->bitmap());
    break;
  }
  return uploaded_ < graphics_.size();
}

void BitmapPrefetch::keepThroughNextSwitch() {
  if (!PxG::signals) return;
  // The listener holds the prefetch; it goes with its one dispatch.
  auto self = shared_from_this();
  PxG::signals->postStateSwitch.addOnce([self] {});
}

}  // namespace pxe
