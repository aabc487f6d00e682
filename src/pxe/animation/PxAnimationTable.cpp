/*
 * Keeps animation entries in a vector sorted by name, so lookup and replacement are both binary
 * searches. The builders turn their input into index lists straight away, using a collection that
 * is only weakly held. Pointers returned by find point into the vector, so a later add can
 * invalidate them.
 */
#include "pxe/animation/PxAnimationTable.h"

#include <algorithm>

#include "pxe/graphics/frames/PxFramesCollection.h"

namespace pxe {

PxAnimationTable::PxAnimationTable(const std::shared_ptr<PxFramesCollection>& frames) : frames_(frames) {}

void PxAnimationTable::add(const std::string& name, const std::vector<int>& frames, double frameRate, bool looped,
                           bool flipX, bool flipY) {
  const auto collection = frames_.lock();
  const int count = collection ? collection->numFrames() : 0;
  auto kept = std::make_shared<std::vector<int>>();
  // With 4 frames, {0, 5, -1, 3} becomes {0, -1, 3}. Once the collection has expired the count is
  // 0, so only negative indices pass.
  for (int index : frames)
    if (index < count) kept->push_back(index);
  if (kept->empty()) return;
  store({name, std::move(kept), frameRate, looped, flipX, flipY});
}

void PxAnimationTable::addByPrefix(const std::string& name, const std::string& prefix, int frameRate, bool looped,
                                   bool flipX, bool flipY) {
  const auto collection = frames_.lock();
  if (!collection) return;
  auto indices = collection->indicesByPrefix(prefix);
  if (indices->empty()) return;
  store({name, std::move(indices), static_cast<double>(frameRate), looped, flipX, flipY});
}

const PxAnimationTable::Entry* PxAnimationTable::find(std::string_view name) const {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), name,
                             [](const Entry& entry, std::string_view key) { return entry.name < key; });
  // lower_bound may stop at a later name, so equality must be checked too.
  return it != entries_.end() && it->name == name ? &*it : nullptr;
}

void PxAnimationTable::store(Entry entry) {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), entry.name,
                             [](const Entry& e, const std::string& key) { return e.name < key; });
  if (it != entries_.end() && it->name == entry.name)
    *it = std::move(entry);
  else
    entries_.insert(it, std::move(entry));
}

}  // namespace pxe
