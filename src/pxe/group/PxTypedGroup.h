#pragma once

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <unordered_set>
#include <vector>

#include "pxe/PxCamera.h"
#include "pxe/group/PxGroup.h"

namespace pxe {

// An ordered container of basic objects that updates and draws its members
// in index order, kills, revives and destroys them as a whole, and hands out
// members for reuse. A slot may be empty after a remove without splicing;
// add fills the first empty slot before it appends. Adding a member takes
// constant time on average however large the group; removing one walks to
// it (notes leave play near the front) and a splice moves the slots after.
template <class T = PxBasic>
class PxTypedGroup : public PxGroup {
 public:
  using Member = std::shared_ptr<T>;
  using Factory = std::function<Member()>;

  explicit PxTypedGroup(int32_t maxSize = 0) {
    members = std::make_shared<std::vector<Member>>();
    set_maxSize(std::abs(maxSize));
    pxeType = PXE_GROUP;
  }

  // Owners may read the array and sort it in place. Null after destroy.
  std::shared_ptr<std::vector<Member>> members;

  virtual Member add(Member basic) {
    if (!basic) return nullptr;
    const bool indexed = syncIndex();
    if (indexed ? present_.count(basic.get()) > 0 && indexOf(basic.get()) >= 0 : indexOf(basic.get()) >= 0)
      return basic;
    int32_t slot = indexed ? takeFirstNull() : getFirstNull();
    if (slot >= 0) {
      (*members)[slot] = basic;
    } else {
      if (maxSize_ > 0 && length >= maxSize_) return basic;
      members->push_back(basic);
      length++;
    }
    if (indexed) {
      present_.insert(basic.get());
      noteIndexed();
    }
    // Held: a listener may destroy the group, and the signal with it.
    if (auto signal = _memberAdded) signal->dispatch(basic);
    return basic;
  }

  Member remove(const Member& basic, bool splice = false) {
    if (!members || !basic) return nullptr;
    const bool indexed = syncIndex();
    int32_t i = indexOf(basic.get());
    if (i < 0) return nullptr;
    holdWhileWalking(basic);
    if (splice) {
      members->erase(members->begin() + i);
      length--;
      if (indexed) shiftNullsAfter(i);
    } else {
      (*members)[i] = nullptr;
      if (indexed && i < length) nulls_.insert(i);
    }
    if (indexed) {
      present_.erase(basic.get());
      noteIndexed();
    }
    if (auto signal = _memberRemoved) signal->dispatch(basic);
    return basic;
  }

  // A member to reuse, or a new one added through the overridable add.
  Member recycle(const kit::ClassInfo* objectClass = nullptr, Factory objectFactory = nullptr, bool force = false,
                 bool revive = true) {
    if (maxSize_ == 0) {
      if (Member m = getFirstAvailable(objectClass, force)) {
        if (revive) m->revive();
        return m;
      }
    } else if (length >= maxSize_) {
      int32_t index = _marker++;
      if (_marker >= maxSize_) _marker = 0;
      Member m = index < static_cast<int32_t>(members->size()) ? (*members)[index] : nullptr;
      if (m) {
        if (revive) m->revive();
        return m;
      }
      // The slot was emptied by a remove without splicing: a new object takes it.
    }
    Member created;
    if (objectFactory)
      created = objectFactory();
    else if (objectClass)
      created = std::dynamic_pointer_cast<T>(objectClass->create());
    if (!created) return nullptr;
    add(created);
    return created;
  }
  Member recycle(Factory objectFactory) { return recycle(nullptr, std::move(objectFactory)); }

  Member getFirstAvailable(const kit::ClassInfo* objectClass = nullptr, bool force = false) const {
    if (!members) return nullptr;
    for (int32_t i = 0; i < length && i < static_cast<int32_t>(members->size()); ++i) {
      const Member& m = (*members)[i];
      if (!m || m->exists()) continue;
      if (objectClass) {
        if (!m->isInstanceOf(*objectClass)) continue;
        if (force && m->classInfo().name() != objectClass->name()) continue;
      } else if (force) {
        continue;  // a forced class match needs a class
      }
      return m;
    }
    return nullptr;
  }

  int32_t getFirstNull() const {
    if (!members) return -1;
    for (int32_t i = 0; i < length && i < static_cast<int32_t>(members->size()); ++i)
      if (!(*members)[i]) return i;
    return -1;
  }

  int32_t set_maxSize(int32_t value) override {
    maxSize_ = std::abs(value);
    if (_marker >= maxSize_) _marker = 0;
    if (maxSize_ == 0 || !members || maxSize_ >= length) return maxSize_;
    Walk walk(*this);
    for (int32_t i = maxSize_; members && i < length && i < static_cast<int32_t>(members->size()); ++i) {
      Member m = (*members)[i];
      if (!m) continue;
      if (auto signal = _memberRemoved) signal->dispatch(m);
      m->destroy();
      holdWhileWalking(m);
    }
    if (!members) return maxSize_;
    if (static_cast<int32_t>(members->size()) > maxSize_) members->resize(maxSize_);
    length = static_cast<int32_t>(members->size());
    return maxSize_;
  }

  void clear() {
    length = 0;
    dropIndex();
    if (!members) return;
    // A listener of the removals may change the group, clear or destroy it,
    // or let go of it: the group is held to the end of this call.
    const std::shared_ptr<kit::Object> alive = _memberRemoved ? weak_from_this().lock() : nullptr;
    if (_memberRemoved) {
      Walk walk(*this);
      const std::vector<Member> removed = *members;
      for (const Member& m : removed)
        if (auto signal = _memberRemoved; m && signal) signal->dispatch(m);
      length = 0;
      if (!members) return;
    }
    if (walking()) holdWhileWalking(std::make_shared<std::vector<Member>>(std::move(*members)));
    members->clear();
  }

  // Update and draw go by index, reading the slot again each time (a member
  // may add or remove members), and by plain pointer: what the group lets
  // go of meanwhile stays alive until the walk ends (see Walk).
  void update(double elapsed) override {
    if (!members) return;
    Walk walk(*this);
    for (int32_t i = 0; i < length; ++i) {
      prefetchAhead(i, PrefetchFor::Update);
      T* m = memberAt(i);
      if (m && m->exists() && m->active()) m->update(elapsed);
    }
  }

  void draw() override {
    if (!members) return;
    PxCameraListPtr oldDefault = PxCamera::_defaultCameras;
    if (_cameras) PxCamera::_defaultCameras = _cameras;
    {
      Walk walk(*this);
      for (int32_t i = 0; i < length; ++i) {
        prefetchAhead(i, PrefetchFor::Draw);
        T* m = memberAt(i);
        if (m && m->exists() && m->visible()) m->draw();
      }
    }
    PxCamera::_defaultCameras = oldDefault;
  }

  void kill() override {
    Walk walk(*this);
    for (int32_t i = 0; members && i < length; ++i)
      if (Member m = at(i); m && m->exists()) m->kill();
    PxBasic::kill();
  }

  void revive() override {
    Walk walk(*this);
    for (int32_t i = 0; members && i < length; ++i)
      if (Member m = at(i); m && !m->exists()) m->revive();
    PxBasic::revive();
  }

  void destroy() override {
    PxBasic::destroy();
    dropIndex();
    if (_memberAdded) _memberAdded->destroy();
    if (_memberRemoved) _memberRemoved->destroy();
    _memberAdded = nullptr;
    _memberRemoved = nullptr;
    if (members) {
      auto old = std::move(members);
      members = nullptr;
      for (int32_t i = 0; i < length && i < static_cast<int32_t>(old->size()); ++i)
        if ((*old)[i]) (*old)[i]->destroy();
      holdWhileWalking(std::move(old));
    }
  }

  void forEach(const std::function<void(const Member&)>& fn, bool recurse = false) {
    walk(fn, recurse, [](const PxBasic&) { return true; });
  }
  void forEachAlive(const std::function<void(const Member&)>& fn, bool recurse = false) {
    walk(fn, recurse, [](const PxBasic& m) { return m.exists() && m.alive(); });
  }
  void forEachExists(const std::function<void(const Member&)>& fn, bool recurse = false) {
    walk(fn, recurse, [](const PxBasic& m) { return m.exists(); });
  }

  // Sorts the members in place by compare(order, a, b) (negative: a first),
  // keeping the order of members that compare equal; empty slots go last.
  // For example: group.sort([](int o, const auto& a, const auto& b) { return PxSort::byY(o, a, b); },
  //                         PxSort::ASCENDING).
  template <class Compare>
  void sort(Compare compare, int order = -1) {
    if (!members || members->empty()) return;
    const bool indexed = syncIndex();
    std::stable_sort(members->begin(), members->end(), [&](const Member& a, const Member& b) {
      if (!a || !b) return static_cast<bool>(a) && !b;
      return compare(order, a, b) < 0;
    });
    // The same members, the empty slots moved to the end.
    if (indexed) indexNulls();
  }

  // The member at a slot; null for an empty slot or an index past the end.
  Member at(int32_t index) const {
    if (!members || index < 0 || index >= static_cast<int32_t>(members->size())) return nullptr;
    return (*members)[index];
  }
  // The same without a reference.
  T* memberAt(int32_t index) const {
    if (!members || index < 0 || index >= static_cast<int32_t>(members->size())) return nullptr;
    return (*members)[index].get();
  }
  int32_t indexOf(const PxBasic* basic) const {
    if (!members) return -1;
    for (size_t i = 0; i < members->size(); ++i)
      if ((*members)[i].get() == basic) return static_cast<int32_t>(i);
    return -1;
  }
  bool contains(const PxBasic* basic) const { return indexOf(basic) >= 0; }

  // PxGroup
  std::shared_ptr<PxBasic> basicAt(int32_t index) const override { return at(index); }
  int32_t memberCount() const override { return members ? static_cast<int32_t>(members->size()) : 0; }
  std::shared_ptr<PxBasic> addBasic(const std::shared_ptr<PxBasic>& basic) override {
    return add(std::dynamic_pointer_cast<T>(basic));
  }
  std::shared_ptr<PxBasic> removeBasic(const std::shared_ptr<PxBasic>& basic, bool splice = false) override {
    return remove(std::dynamic_pointer_cast<T>(basic), splice);
  }

 private:
  // A large group finds a member and its first empty slot through an index
  // instead of a walk of all its slots, so that adding a member takes the
  // same time however many it holds (a line of text adds a sprite per
  // letter; a chart brings thousands of notes into play). The group's own
  // operations keep the index; owners that change the array themselves
  // (splicing or clearing it, setting length) change its size or length,
  // which the index notices and is made again from. A small group walks its
  // slots, as cheap there, and keeps no index.
  static constexpr size_t kIndexFrom = 64;
  // Members known to be in the array (a hit is confirmed by a walk: a
  // member the owner took out itself may still be listed), and the empty
  // slots below length.
  std::unordered_set<const PxBasic*> present_;
  std::set<int32_t> nulls_;
  // The array, its size and length as the index last saw them.
  const std::vector<Member>* indexedArray_ = nullptr;
  size_t indexedSize_ = 0;
  int32_t indexedLength_ = 0;

  // Whether the index is in use; made again first when it is out of date.
  bool syncIndex() {
    if (!members || members->size() < kIndexFrom) {
      dropIndex();
      return false;
    }
    if (members.get() != indexedArray_ || members->size() != indexedSize_ || length != indexedLength_) {
      present_.clear();
      for (const Member& m : *members)
        if (m) present_.insert(m.get());
      indexNulls();
      noteIndexed();
    }
    return true;
  }
  void indexNulls() {
    nulls_.clear();
    for (int32_t i = 0; i < length && i < static_cast<int32_t>(members->size()); ++i)
      if (!(*members)[i]) nulls_.insert(nulls_.end(), i);
  }
  void noteIndexed() {
    indexedArray_ = members.get();
    indexedSize_ = members->size();
    indexedLength_ = length;
  }
  void dropIndex() {
    if (!indexedArray_) return;
    present_ = {};
    nulls_.clear();
    indexedArray_ = nullptr;
  }
  // The first empty slot, taken out of the index; -1 for none.
  int32_t takeFirstNull() {
    while (!nulls_.empty()) {
      const int32_t i = *nulls_.begin();
      nulls_.erase(nulls_.begin());
      if (i < length && i < static_cast<int32_t>(members->size()) && !(*members)[i]) return i;
    }
    return -1;
  }
  // The slots after a spliced one moved down by one.
  void shiftNullsAfter(int32_t spliced) {
    std::vector<int32_t> moved(nulls_.upper_bound(spliced), nulls_.end());
    nulls_.erase(nulls_.upper_bound(spliced), nulls_.end());
    for (int32_t i : moved) nulls_.insert(nulls_.end(), i - 1);
  }

  // Members this many places ahead have their blocks asked for, twice as
  // far ahead their own fields, and half as far what those blocks point
  // to: with thousands of members, each update or draw would otherwise
  // spend most of its time waiting on memory.
  static constexpr int32_t kPrefetchAhead = 4;
  void prefetchAhead(int32_t i, PrefetchFor walk) const {
    if (!members) return;
    const auto& list = *members;
    const int32_t count = static_cast<int32_t>(list.size());
    if (i + 2 * kPrefetchAhead < count)
      if (const T* far = list[i + 2 * kPrefetchAhead].get()) far->prefetchFields(walk);
    if (i + kPrefetchAhead < count)
      if (const T* near = list[i + kPrefetchAhead].get()) near->prefetch(walk);
    if (i + kPrefetchAhead / 2 < count)
      if (const T* next = list[i + kPrefetchAhead / 2].get()) next->prefetchLinked(walk);
  }

  template <class Pred>
  void walk(const std::function<void(const Member&)>& fn, bool recurse, Pred accept) {
    if (!members) return;
    Walk walking(*this);
    for (int32_t i = 0; i < length; ++i) {
      Member m = at(i);
      if (!m || !accept(*m)) continue;
      if (recurse)
        if (PxGroup* inner = PxGroup::resolveGroup(m.get())) walkInner(*inner, fn, accept);
      fn(m);
    }
  }
  // A member group may hold any member type: its members of type T are
  // visited, and groups among its members are walked in turn.
  template <class Pred>
  static void walkInner(PxGroup& group, const std::function<void(const Member&)>& fn, Pred accept) {
    Walk walking(group);
    for (int32_t i = 0; i < group.length; ++i) {
      std::shared_ptr<PxBasic> basic = group.basicAt(i);
      if (!basic || !accept(*basic)) continue;
      if (PxGroup* inner = PxGroup::resolveGroup(basic.get())) walkInner(*inner, fn, accept);
      if (Member m = std::dynamic_pointer_cast<T>(basic)) fn(m);
    }
  }
};

// Walks a members array; members appended after the iterator was made are
// not visited.
template <class T>
class PxTypedGroupIterator {
 public:
  using Member = std::shared_ptr<T>;
  explicit PxTypedGroupIterator(std::shared_ptr<std::vector<Member>> groupMembers,
                                std::function<bool(const Member&)> filter = nullptr)
      : _groupMembers(std::move(groupMembers)),
        _filter(std::move(filter)),
        _length(_groupMembers ? static_cast<int32_t>(_groupMembers->size()) : 0) {}

  bool hasNext() {
    while (_cursor < _length) {
      Member m = slot(_cursor);
      if (m && (!_filter || _filter(m))) break;
      _cursor++;
    }
    return _cursor < _length;
  }
  Member next() { return hasNext() ? slot(_cursor++) : nullptr; }

 private:
  Member slot(int32_t i) const {
    return i < static_cast<int32_t>(_groupMembers->size()) ? (*_groupMembers)[i] : nullptr;
  }
  std::shared_ptr<std::vector<Member>> _groupMembers;
  std::function<bool(const Member&)> _filter;
  int32_t _cursor = 0;
  int32_t _length;
};

}  // namespace pxe
