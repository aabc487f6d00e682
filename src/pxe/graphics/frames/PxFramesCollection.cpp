/*
 * Builds and keeps the ordered frames cut from one graphic. Both add methods clip the requested
 * rectangle with checkFrame, fill in a new frame and end in pushFrame, which appends it, computes
 * its matrices and files it under its name. Look-ups then go by name, by position or by name
 * prefix; prefix answers are cached and dropped as soon as another frame is appended. The graphic
 * owns the collection while the collection refers back to it weakly, so parent() can turn null.
 */
#include "pxe/graphics/frames/PxFramesCollection.h"

#include <algorithm>

#include "pxe/graphics/PxGraphic.h"
#include "pxe/math/PxPoint.h"
#include "pxe/math/PxRect.h"
#include "pxe/util/PxDestroyUtil.h"

namespace pxe {

KIT_BIND(PxFramesCollection, kit::Object, "pxe.graphics.frames.PxFramesCollection") {
  b.readOnly("numFrames", &PxFramesCollection::numFrames);
  b.readOnly("parent", &PxFramesCollection::parent);
  b.field("border", &PxFramesCollection::border);
  // Goes out as the kind's number, 1 for TILES, and as an empty value once destroy has cleared the
  // type.
  b.custom("type", [](const PxFramesCollection& c) { return c.type ? kit::Value(c.type->index()) : kit::Value(); });
  b.method("getByName", &PxFramesCollection::getByName);
  b.method("getByIndex", &PxFramesCollection::getByIndex);
  b.method("exists", &PxFramesCollection::exists);
  b.method("destroy", &PxFramesCollection::destroy);
}

// A null border becomes a real (0, 0) point here. The graphic is held weakly because it owns its
// collections, and a strong link back would keep both alive.
PxFramesCollection::PxFramesCollection(ConstructKey, const std::shared_ptr<PxGraphic>& parent,
                                       PxFrameCollectionType type, std::shared_ptr<PxPoint> border)
    : type(std::move(type)), border(border ? std::move(border) : PxPoint::get(0, 0)), parent_(parent) {}

PxFramesCollection::~PxFramesCollection() = default;

std::shared_ptr<PxFramesCollection> PxFramesCollection::create(const std::shared_ptr<PxGraphic>& parent,
                                                               const PxFrameCollectionType& type,
                                                               std::shared_ptr<PxPoint> border) {
  return registered(std::make_shared<PxFramesCollection>(ConstructKey(), parent, type, std::move(border)));
}

void PxFramesCollection::registerOn(PxGraphic& graphic) {
  // shared_from_this needs a shared pointer that already exists, so this runs from registered,
  // after make_shared; in the constructor it would throw.
  graphic.addFrameCollection(std::static_pointer_cast<PxFramesCollection>(shared_from_this()));
}

std::shared_ptr<PxFrame> PxFramesCollection::addAtlasFrame(std::shared_ptr<PxRect> frame,
                                                           std::shared_ptr<PxPoint> sourceSize,
                                                           std::shared_ptr<PxPoint> offset,
                                                           std::optional<std::string> name, PxFrameAngle angle,
                                                           bool flipX, bool flipY) {
  if (name) {
    auto it = framesHash.find(*name);
    if (it != framesHash.end()) return it->second;
  }
  auto result = std::make_shared<PxFrame>(parent(), angle, flipX, flipY);
  result->name = std::move(name);
  result->sourceSize->set(sourceSize ? sourceSize->x() : 0, sourceSize ? sourceSize->y() : 0);
  result->offset->set(offset ? offset->x() : 0, offset ? offset->y() : 0);
  result->set_frame(checkFrame(frame ? std::move(frame) : PxRect::get()));
  // The numbers were copied out above; the points can go back only now, since the pool may hand
  // them out again with other values.
  PxDestroyUtil::put(sourceSize);
  PxDestroyUtil::put(offset);
  return pushFrame(result);
}

std::shared_ptr<PxFrame> PxFramesCollection::addSpriteSheetFrame(std::shared_ptr<PxRect> region) {
  auto result = std::make_shared<PxFrame>(parent());
  auto clipped = checkFrame(region ? std::move(region) : PxRect::get());
  result->set_frame(clipped);
  // Taken after clipping: a region 32 wide that starts 20 pixels before the right edge gets an
  // untrimmed width of 20.
  result->sourceSize->set(clipped->width, clipped->height);
  result->offset->set(0, 0);
  return pushFrame(result);
}

std::shared_ptr<PxRect> PxFramesCollection::checkFrame(std::shared_ptr<PxRect> frame,
                                                       const std::optional<std::string>&) const {
  if (!frame) return frame;
  auto graphic = parent();
  double w = graphic ? graphic->width : 0;
  double h = graphic ? graphic->height : 0;
  // std::clamp leaves NaN alone, which is what a broken description should get.
  double left = std::clamp(frame->x, 0.0, w);
  double top = std::clamp(frame->y, 0.0, h);
  // The edges are clamped, not the size, so a part outside is cut off: in a graphic 100 wide, x 90
  // with width 20 ends at 100 and keeps width 10, and x -5 with width 20 becomes 0 to 15. Once the
  // graphic is gone, w and h are 0 and finite rectangles shrink to nothing.
  double right = std::clamp(frame->x + frame->width, 0.0, w);
  double bottom = std::clamp(frame->y + frame->height, 0.0, h);
  frame->set(left, top, right - left, bottom - top);
  return frame;
}

std::shared_ptr<PxFrame> PxFramesCollection::pushFrame(std::shared_ptr<PxFrame> frame) {
  if (!frame) return nullptr;
  if (frame->name) {
    auto it = framesHash.find(*frame->name);
    if (it != framesHash.end()) return it->second;
  }
  frames.push_back(frame);
  // A cached answer could miss the new frame. Lists already handed out stay valid, as their
  // holders share them, but they do not grow.
  byPrefix_.clear();
  frame->cacheFrameMatrix();
  if (frame->name) framesHash[*frame->name] = frame;
  return frame;
}

std::shared_ptr<PxFrame> PxFramesCollection::getByName(const std::string& name) const {
  auto it = framesHash.find(name);
  return it == framesHash.end() ? nullptr : it->second;
}

std::shared_ptr<PxFrame> PxFramesCollection::getByIndex(int index) const {
  if (index < 0 || index >= numFrames()) return nullptr;
  return frames[index];
}

int PxFramesCollection::getFrameIndex(const std::shared_ptr<PxFrame>& frame) const {
  auto it = std::find(frames.begin(), frames.end(), frame);
  return it == frames.end() ? -1 : static_cast<int>(it - frames.begin());
}

std::shared_ptr<const std::vector<int>> PxFramesCollection::indicesByPrefix(const std::string& prefix) const {
  auto [it, added] = byPrefix_.try_emplace(prefix);
  // try_emplace leaves a null slot for a new prefix, filled here at once; a known prefix, even one
  // without matches, skips the sort.
  if (added) it->second = std::make_shared<const std::vector<int>>(sortedByPrefix(prefix));
  return it->second;
}

std::vector<int> PxFramesCollection::sortedByPrefix(const std::string& prefix) const {
  std::vector<int> indices;
  for (size_t i = 0; i < frames.size(); ++i)
    if (frames[i] && frames[i]->name && frames[i]->name->starts_with(prefix)) indices.push_back(static_cast<int>(i));
  if (indices.empty()) return indices;
  // Names such as "walk0001.png": everything from the first dot after the
  // prefix is the postfix, and the first matched name decides it for all.
  const std::string& first = *frames[indices.front()]->name;
  // With prefix "walk", "walk0001.png" has its dot at 8 of 12 characters, so the postfix is 4 long
  // and "0001" lies between. Searching from the prefix's end skips dots inside the prefix itself.
  const size_t dot = first.find('.', prefix.size());
  const int prefixLength = static_cast<int>(prefix.size());
  const int postfixLength = dot == std::string::npos ? 0 : static_cast<int>(first.size() - dot);
  std::stable_sort(indices.begin(), indices.end(), [&](int a, int b) {
    return PxFrame::sortByName(*frames[a], *frames[b], prefixLength, postfixLength) < 0;
  });
  return indices;
}

void PxFramesCollection::destroy() {
  byPrefix_.clear();
  // The names go first, so that the frames end in the order they were made,
  // along their array, not in the order of the names' scattered nodes.
  framesHash.clear();
  PxDestroyUtil::destroyArray(frames);
  border = PxDestroyUtil::put(border);
  parent_.reset();
  type.reset();
}

}  // namespace pxe
