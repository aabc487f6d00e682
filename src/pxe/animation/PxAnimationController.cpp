/*
 * Keeps a sprite's named animations and shows frames on that sprite by index. Animations enter the
 * set through the add methods, or are made from a shared table when first looked up; play makes
 * one of them current, and its steps come back through this controller to the sprite. Animations
 * point back here with a plain pointer, so code that drops one from the set or from the current
 * slot must also clear its parent. Callbacks can re-enter or end the controller, which is why
 * members are often copied or swapped out before a call.
 */
#include "pxe/animation/PxAnimationController.h"

#include <algorithm>
#include <utility>

#include "platform/core/Parse.h"
#include "pxe/PxSprite.h"
#include "pxe/graphics/frames/PxFrame.h"
#include "pxe/graphics/frames/PxFramesCollection.h"

namespace pxe {

namespace {
// Arguments left off the end of a call read as null, so the bound methods fall back to their
// defaults instead of reading past the list.
kit::Value argAt(const std::vector<kit::Value>& args, size_t i) { return i < args.size() ? args[i] : kit::Value(); }

std::optional<std::string> optionalName(const kit::Value& v) {
  if (v.isNull()) return std::nullopt;
  return v.asString();
}

kit::Value nameValue(const std::optional<std::string>& name) { return name ? kit::Value(*name) : kit::Value(); }

// Anything but an array gives an empty list, for which the add methods store nothing.
std::vector<int> intList(const kit::Value& v) {
  std::vector<int> out;
  if (auto array = v.asArray())
    for (const auto& entry : *array) out.push_back(entry.asInt());
  return out;
}
}  // namespace

KIT_BIND(PxAnimationController, kit::Object, "pxe.animation.PxAnimationController") {
  using C = PxAnimationController;
  b.property("frameIndex", &C::frameIndex, &C::set_frameIndex);
  b.custom(
      "name", [](const C& c) { return nameValue(c.name()); },
      [](C& c, const kit::Value& v) { c.set_name(optionalName(v)); });
  b.readOnly("finished", &C::finished);
  b.property("curAnim", &C::curAnim, &C::set_curAnim);
  b.readOnly("frames", &C::frames);
  b.method("getByName", &C::getByName);
  b.method("exists", &C::exists);
  b.method("play", [](C& c, const std::vector<kit::Value>& args) {
    c.play(optionalName(argAt(args, 0)), argAt(args, 1).asBool(false), argAt(args, 2).asBool(false),
           argAt(args, 3).asInt(0));
    return kit::Value();
  });
  b.method("add", [](C& c, const std::vector<kit::Value>& args) {
    c.add(argAt(args, 0).asString(), intList(argAt(args, 1)), argAt(args, 2).asFloat(30), argAt(args, 3).asBool(true),
          argAt(args, 4).asBool(false), argAt(args, 5).asBool(false));
    return kit::Value();
  });
  b.method("addByPrefix", [](C& c, const std::vector<kit::Value>& args) {
    c.addByPrefix(argAt(args, 0).asString(), argAt(args, 1).asString(), argAt(args, 2).asInt(30),
                  argAt(args, 3).asBool(true), argAt(args, 4).asBool(false), argAt(args, 5).asBool(false));
    return kit::Value();
  });
  b.method("addByIndices", [](C& c, const std::vector<kit::Value>& args) {
    c.addByIndices(argAt(args, 0).asString(), argAt(args, 1).asString(), intList(argAt(args, 2)),
                   argAt(args, 3).isNull() ? std::string() : argAt(args, 3).asString(), argAt(args, 4).asInt(30),
                   argAt(args, 5).asBool(true), argAt(args, 6).asBool(false), argAt(args, 7).asBool(false));
    return kit::Value();
  });
  b.method("appendByPrefix", &C::appendByPrefix);
  b.method("finish", &C::finish);
  b.method("update", &C::update);
  b.method("clearAnimations", &C::clearAnimations);
  b.method("destroyAnimations", &C::destroyAnimations);
  b.method("destroy", &C::destroy);
}

PxAnimationController::PxAnimationController(PxSprite* sprite, int frameIndex)
    : _sprite(sprite), frameIndex_(frameIndex) {}

PxAnimationController::~PxAnimationController() { destroy(); }

// ---- properties --------------------------------------------------------------

int PxAnimationController::set_frameIndex(int frame) {
  if (!_sprite) return frameIndex_;
  const auto& collection = _sprite->frames();
  const int count = _sprite->numFrames;
  if (!collection || count <= 0) return frameIndex_;
  // The remainder keeps the sign of the frame: with 8 frames, 10 becomes 2, but -3 stays -3 and
  // gives the sprite a null frame.
  const int index = frame % count;
  _sprite->set_frame(index >= 0 ? collection->getByIndex(index) : nullptr);
  // Stored before the callback runs, so that a callback reading frameIndex gets the new value.
  frameIndex_ = index;
  if (callback) {
    // A copy: the callback may replace itself or clear this controller.
    auto call = callback;
    if (_curAnim)
      call(_curAnim->name, _curAnim->curFrame(), index);
    else
      call(std::nullopt, index, index);
  }
  return index;
}

std::optional<std::string> PxAnimationController::name() const {
  if (!_curAnim) return std::nullopt;
  return _curAnim->name;
}

std::optional<std::string> PxAnimationController::set_name(std::optional<std::string> value) {
  // Not forced: naming the animation that is already running lets it run on, and null ends it.
  play(value);
  return value;
}

bool PxAnimationController::finished() const { return !_curAnim || _curAnim->finished; }

std::shared_ptr<PxAnimation> PxAnimationController::set_curAnim(std::shared_ptr<PxAnimation> value) {
  if (value == _curAnim) return value;
  // Swapped before the detach, because detachIfOrphan spares whatever is still current.
  auto previous = std::exchange(_curAnim, value);
  if (previous) previous->stop();
  detachIfOrphan(previous);
  if (value) value->play();
  return value;
}

int PxAnimationController::frames() const { return _sprite ? _sprite->numFrames : 0; }

// ---- the set -------------------------------------------------------------------

std::shared_ptr<PxAnimation> PxAnimationController::getByName(const std::string& name) const {
  // The set is searched before the table, so an animation stored under a table's name hides the
  // table's entry.
  auto it = _animations.find(name);
  if (it != _animations.end()) return it->second;
  return _table ? fromTable(name) : nullptr;
}

std::shared_ptr<PxAnimation> PxAnimationController::fromTable(const std::string& name) const {
  const PxAnimationTable::Entry* entry = _table->find(name);
  if (!entry) return nullptr;
  // Made on behalf of the set, which owns it from now on. The table's list
  // is lent, not copied: the animation copies it only when it is to change
  // or be shared, as a list of its own would be.
  auto made = PxAnimation::lent(const_cast<PxAnimationController*>(this), entry->name, entry->frames,
                                entry->frameRate, entry->looped, entry->flipX, entry->flipY);
  // Kept so that later lookups return this same object with its playing state. Callers check the
  // set first, since emplace would not replace an existing entry.
  _animations.emplace(entry->name, made);
  return made;
}

// Makes the table entries that have not been looked up yet, for callers such as copyFrom that need
// the whole set.
const PxAnimationController::AnimationMap& PxAnimationController::animations() const {
  if (_table)
    for (const auto& entry : _table->entries())
      if (!_animations.count(entry.name)) fromTable(entry.name);
  return _animations;
}

std::vector<std::string> PxAnimationController::getNameList() const {
  std::vector<std::string> names;
  names.reserve(_animations.size() + (_table ? _table->entries().size() : 0));
  for (const auto& entry : _animations) names.push_back(entry.first);
  if (_table) {
    // Names are taken from the table without making its animations. The sort keeps the order
    // independent of which entries have been made so far.
    for (const auto& entry : _table->entries())
      if (!_animations.count(entry.name)) names.push_back(entry.name);
    std::sort(names.begin(), names.end());
  }
  return names;
}

void PxAnimationController::store(const std::string& name, PxAnimation::FrameList frames, double frameRate,
                                  bool looped, bool flipX, bool flipY) {
  // The new animation must be in the slot before the old one is checked, or the old one would
  // still count as part of the set. A replaced animation that is current goes on playing; the new
  // one is used from the next play of that name.
  auto& slot = _animations[name];
  auto replaced = std::move(slot);
  slot = std::make_shared<PxAnimation>(this, name, std::move(frames), frameRate, looped, flipX, flipY);
  detachIfOrphan(replaced);
}

void PxAnimationController::detachIfOrphan(const std::shared_ptr<PxAnimation>& animation) {
  // A replaced animation may outlive this controller in someone's hands; it
  // keeps its parent only while it is still playing here.
  if (!animation || animation == _curAnim) return;
  auto it = _animations.find(animation->name);
  if (it == _animations.end() || it->second != animation) animation->parent = nullptr;
}

void PxAnimationController::add(const std::string& name, PxAnimation::FrameList frames, double frameRate,
                                bool looped, bool flipX, bool flipY) {
  if (!frames) return;
  const int count = this->frames();
  // The caller's list is shared as it is unless an entry must go; then the
  // animation gets a trimmed copy and the caller's list stays untouched.
  PxAnimation::FrameList kept = frames;
  // Runs backwards so that an erase does not shift positions still to be checked. With 4 frames,
  // {0, 5, 2, 7} loses 7 at position 3, then 5 at position 1, and leaves {0, 2}.
  for (int i = static_cast<int>(frames->size()) - 1; i >= 0; --i) {
    if ((*frames)[i] < count) continue;
    if (kept == frames) kept = std::make_shared<std::vector<int>>(*frames);
    kept->erase(kept->begin() + i);
  }
  // Nothing usable is left, so an animation already stored under this name stays as it is.
  if (kept->empty()) return;
  store(name, std::move(kept), frameRate, looped, flipX, flipY);
}

void PxAnimationController::add(const std::string& name, const std::vector<int>& frames, double frameRate,
                                bool looped, bool flipX, bool flipY) {
  add(name, std::make_shared<std::vector<int>>(frames), frameRate, looped, flipX, flipY);
}

void PxAnimationController::addByPrefix(const std::string& name, const std::string& prefix, int frameRate,
                                        bool looped, bool flipX, bool flipY) {
  if (!_sprite || !_sprite->frames()) return;
  auto indices = _sprite->frames()->indicesByPrefix(prefix);
  if (indices->empty()) return;
  // Copied, so that a later append changes this animation's list and not the one the collection
  // returned.
  store(name, std::make_shared<std::vector<int>>(*indices), frameRate, looped, flipX, flipY);
}

void PxAnimationController::addByIndices(const std::string& name, const std::string& prefix,
                                         const std::vector<int>& indices, const std::string& postfix, int frameRate,
                                         bool looped, bool flipX, bool flipY) {
  if (!_sprite || !_sprite->frames()) return;
  auto list = std::make_shared<std::vector<int>>();
  byIndicesHelper(*list, prefix, indices, postfix);
  if (list->empty()) return;
  store(name, std::move(list), frameRate, looped, flipX, flipY);
}

// The animation may be made from the table here; ownFrames then gives it a private list before the
// insert. Animations that share a list through copyFrom all see the new frames, and one that is
// playing runs on into them.
void PxAnimationController::appendByPrefix(const std::string& name, const std::string& prefix) {
  auto animation = getByName(name);
  if (!animation || !animation->frames || !_sprite || !_sprite->frames()) return;
  auto indices = _sprite->frames()->indicesByPrefix(prefix);
  const auto& frames = animation->ownFrames();
  frames->insert(frames->end(), indices->begin(), indices->end());
}

void PxAnimationController::addTable(std::shared_ptr<const PxAnimationTable> table) {
  if (!table) return;
  // Shared only where nothing is there to be replaced and the table's
  // indices are this sprite's: otherwise each animation is added now.
  if (_animations.empty() && !_table && _sprite && table->describes(_sprite->frames().get())) {
    _table = std::move(table);
    return;
  }
  // The lists are copied because add keeps the list it is given, and a later append would
  // otherwise write into the shared table.
  for (const auto& entry : table->entries())
    add(entry.name, std::make_shared<std::vector<int>>(*entry.frames), entry.frameRate, entry.looped, entry.flipX,
        entry.flipY);
}

void PxAnimationController::byIndicesHelper(std::vector<int>& addTo, const std::string& prefix,
                                            const std::vector<int>& indices, const std::string& postfix) const {
  // Order and repeats are kept, so {3, 3, 1} can give three entries; an index without a matching
  // frame is skipped.
  for (int index : indices) {
    int position = findSpriteFrame(prefix, index, postfix);
    if (position != -1) addTo.push_back(position);
  }
}

int PxAnimationController::findSpriteFrame(const std::string& prefix, int index, const std::string& postfix) const {
  if (!_sprite || !_sprite->frames() || _sprite->numFrames <= 0) return -1;
  const auto& list = _sprite->frames()->frames;
  const int count = std::min(_sprite->numFrames, static_cast<int>(list.size()));
  for (int i = 0; i < count; ++i) {
    const auto& frame = list[i];
    if (!frame || !frame->name) continue;
    const std::string& name = *frame->name;
    // A name too short to hold both ends has no number between them.
    if (name.size() < prefix.size() + postfix.size()) continue;
    if (!name.starts_with(prefix) || !name.ends_with(postfix)) continue;
    // What lies between the two ends must parse as the wanted number: "walk12.png" with prefix
    // "walk" and postfix ".png" leaves 10 - 4 - 4 = 2 characters, "12". The first matching frame
    // wins.
    auto number = kit::parseInt(
        std::string_view(name).substr(prefix.size(), name.size() - prefix.size() - postfix.size()));
    if (number && *number == index) return i;
  }
  return -1;
}

// ---- playing -------------------------------------------------------------------

void PxAnimationController::play(const std::optional<std::string>& animName, bool force, bool reversed, int frame) {
  // No name means no current animation. The sprite is not touched and keeps the frame it last
  // showed.
  if (!animName) {
    auto previous = std::exchange(_curAnim, nullptr);
    if (previous) previous->stop();
    detachIfOrphan(previous);
    return;
  }
  auto next = getByName(*animName);
  // An unknown name leaves the current animation running.
  if (!next) return;

  bool oldFlipX = false;
  bool oldFlipY = false;
  // A current animation of the same name is not stopped, so that an unforced play can simply
  // resume it.
  if (_curAnim && _curAnim->name != *animName) {
    oldFlipX = _curAnim->flipX;
    oldFlipY = _curAnim->flipY;
    _curAnim->stop();
  }
  // Current first, so that the start frame reaches the sprite at once.
  auto previous = std::exchange(_curAnim, next);
  detachIfOrphan(previous);
  // The frame and finish callbacks run inside play and may end this
  // controller; keep it (when shared) and the animation alive until done.
  auto keepAlive = weak_from_this().lock();
  next->play(force, reversed, frame);
  // Only a change of mirroring needs the redraw; going from one flipX animation to another does
  // not. The sprite is tested after play because a callback may have destroyed this controller and
  // cleared it.
  if (_sprite && (next->flipX != oldFlipX || next->flipY != oldFlipY)) _sprite->dirty = true;
}

void PxAnimationController::finish() {
  // The local copy keeps the animation alive if its finish callback clears the set.
  if (auto current = _curAnim) current->finish();
}

// Needs both a prerotated animation and a sprite; neither is checked here.
void PxAnimationController::turnPrerotated() {
  auto prerotated = _prerotated;
  prerotated->set_angle(_sprite->angle());
}

// ---- teardown ------------------------------------------------------------------

void PxAnimationController::clearAnimations() {
  // Swapped out first, so that nothing reached from a destroy sees a
  // half-cleared set.
  AnimationMap old;
  old.swap(_animations);
  // Dropped together with the set, or the next lookup would bring the table's animations back.
  _table = nullptr;
  // A current animation replaced in the set is not destroyed, only let go.
  auto current = std::exchange(_curAnim, nullptr);
  if (current) current->parent = nullptr;
  for (auto& entry : old)
    if (entry.second) entry.second->destroy();
}

void PxAnimationController::clearPrerotated() {
  // Moved out first, so that code reached from its destroy finds no prerotated animation here.
  auto old = std::move(_prerotated);
  _prerotated = nullptr;
  if (old) old->destroy();
}

void PxAnimationController::destroyAnimations() {
  clearAnimations();
  clearPrerotated();
}

void PxAnimationController::createPrerotated(PxAnimationController* controller) {
  destroyAnimations();
  // The baked angle comes from the driving controller's sprite, while the starting angle below is
  // that of this controller's own sprite.
  PxAnimationController* driver = controller ? controller : this;
  double baked = driver->_sprite ? driver->_sprite->bakedRotationAngle : 0;
  _prerotated = std::make_shared<PxPrerotatedAnimation>(driver, baked);
  if (_sprite) _prerotated->set_angle(_sprite->angle());
}

PxAnimationController& PxAnimationController::copyFrom(const PxAnimationController& other) {
  // Copying from itself must stop here, since the next step would destroy the source.
  if (&other == this) return *this;
  destroyAnimations();
  // The copies share the lists of the originals, which take lists of their
  // own first where theirs are lent by a table.
  for (const auto& [name, animation] : other.animations())
    add(name, animation->ownFrames(), animation->frameRate(), animation->looped, animation->flipX, animation->flipY);
  if (other._prerotated) createPrerotated();
  // Starts the copy at position 0 whatever position the original has reached; the call below then
  // shows the original's frame, and must come second because play sets a frame of its own.
  if (other._curAnim) play(other._curAnim->name);
  set_frameIndex(other.frameIndex_);
  return *this;
}

// Can run more than once, as the destructor calls it again. Afterwards the sprite is null, so
// frames gives 0, set_frameIndex changes nothing and the add methods store no new animation by
// prefix or indices.
void PxAnimationController::destroy() {
  clearAnimations();
  clearPrerotated();
  callback = nullptr;
  finishCallback = nullptr;
  _sprite = nullptr;
}

}  // namespace pxe
