#pragma once

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "pxe/animation/PxAnimation.h"
#include "pxe/animation/PxAnimationTable.h"
#include "pxe/animation/PxPrerotatedAnimation.h"
#include "pxe/util/IPxDestroyable.h"

namespace pxe {

class PxFrame;
class PxSprite;

// The named frame animations of one sprite: builds them from frame indices
// or frame names of the sprite's frames, keeps one current, advances it each
// update and shows its frame by setting the sprite's frame.
//
// Names are exact and case-sensitive; building or playing with a name or
// prefix that matches nothing does nothing and reports nothing.
//
// The sprite owns the controller and the controller holds a plain pointer
// back to it; the sprite's destroy ends the controller first. Callbacks run
// in the middle of a step and may replace themselves, play other
// animations, or clear this controller.
class PxAnimationController : public kit::Object, public IPxDestroyable {
  KIT_CLASS(PxAnimationController)
  // Called with the current animation's name (none when nothing is
  // current), its curFrame (the index when nothing is current) and the
  // frame index shown, each time a frame is shown, changed or not.
  using FrameCallback = std::function<void(const std::optional<std::string>& name, int frameNumber, int frameIndex)>;
  using FinishCallback = std::function<void(const std::string& name)>;
  // Ordered by name; copyFrom rebuilds in this order.
  using AnimationMap = std::map<std::string, std::shared_ptr<PxAnimation>>;

  // `frameIndex` is the frame taken as shown already (-1: none yet).
  explicit PxAnimationController(PxSprite* sprite, int frameIndex = -1);
  ~PxAnimationController() override;
  PxAnimationController(const PxAnimationController&) = delete;
  PxAnimationController& operator=(const PxAnimationController&) = delete;

  FrameCallback callback;
  FinishCallback finishCallback;

  // ---- properties ------------------------------------------------------------
  // Index, in the sprite's frames, of the frame last shown; -1 before any.
  int frameIndex() const { return frameIndex_; }
  // Shows the frame at `frame` modulo the frame count (the remainder keeps
  // the sign; a negative index shows the sprite's first frame) and calls
  // `callback`. Nothing without frames.
  int set_frameIndex(int frame);
  // The current animation's name; none when nothing is current.
  std::optional<std::string> name() const;
  // Plays the named animation with play's defaults.
  std::optional<std::string> set_name(std::optional<std::string> value);
  // The current animation's finished flag; true when nothing is current.
  bool finished() const;
  // The animation being played; null when none.
  const std::shared_ptr<PxAnimation>& curAnim() const { return _curAnim; }
  // Stops the old current animation and plays the new one from its start.
  std::shared_ptr<PxAnimation> set_curAnim(std::shared_ptr<PxAnimation> value);
  // The number of frames the sprite has.
  int frames() const;

  // ---- the set ---------------------------------------------------------------
  // Every animation, the ones of a shared table made first.
  const AnimationMap& animations() const;
  std::shared_ptr<PxAnimation> getByName(const std::string& name) const;
  bool exists(const std::string& name) const { return _animations.count(name) != 0 || (_table && _table->find(name)); }
  std::vector<std::string> getNameList() const;
  const std::shared_ptr<PxPrerotatedAnimation>& prerotated() const { return _prerotated; }
  // Whether update shows the sprite's angle: a prerotated animation with
  // nothing else current.
  bool turnsWithAngle() const { return !_curAnim && _prerotated && _sprite; }

  // An animation of frame indices; indices at or beyond the sprite's frame
  // count are dropped (negative ones stay). Nothing when none remains; the
  // list is shared with the animation unless something had to be dropped.
  void add(const std::string& name, PxAnimation::FrameList frames, double frameRate = 30, bool looped = true,
           bool flipX = false, bool flipY = false);
  void add(const std::string& name, const std::vector<int>& frames, double frameRate = 30, bool looped = true,
           bool flipX = false, bool flipY = false);
  // Keeps add(name, {0, 1, 2}) unambiguous between the two forms above.
  void add(const std::string& name, std::initializer_list<int> frames, double frameRate = 30, bool looped = true,
           bool flipX = false, bool flipY = false) {
    add(name, std::vector<int>(frames), frameRate, looped, flipX, flipY);
  }
  // The frames whose names start with `prefix`, ordered by the number after
  // it (stable for equal numbers).
  void addByPrefix(const std::string& name, const std::string& prefix, int frameRate = 30, bool looped = true,
                   bool flipX = false, bool flipY = false);
  // The frames named prefix + number + postfix, in the order of `indices`;
  // numbers without a frame are skipped, repeated ones repeat.
  void addByIndices(const std::string& name, const std::string& prefix, const std::vector<int>& indices,
                    const std::string& postfix, int frameRate = 30, bool looped = true, bool flipX = false,
                    bool flipY = false);
  // Appends the frames found by prefix to an existing animation's own list.
  void appendByPrefix(const std::string& name, const std::string& prefix);
  // Every animation of a table built for the sprite's frames, as if added
  // one by one in its order; each is made when first asked for (played,
  // looked up, listed). A table of other frames is added at once.
  void addTable(std::shared_ptr<const PxAnimationTable> table);

  // Helpers of the builders.
  void byIndicesHelper(std::vector<int>& addTo, const std::string& prefix, const std::vector<int>& indices,
                       const std::string& postfix) const;
  // The first frame position named prefix + number + postfix with that
  // number (leading zeros do not matter); -1 when none.
  int findSpriteFrame(const std::string& prefix, int index, const std::string& postfix) const;

  // ---- playing ---------------------------------------------------------------
  // None stops and clears the current animation; an unknown name changes
  // nothing. The current animation, running in the same direction, only
  // resumes unless forced; any other one starts at `frame`.
  void play(const std::optional<std::string>& animName, bool force = false, bool reversed = false, int frame = 0);
  void finish();
  // Advances the current animation, or turns the prerotated one to the
  // sprite's angle when nothing is current. Inline: every sprite runs it
  // every frame (and at every turn), mostly to find nothing to do.
  void update(double elapsed) {
    // No reference is taken here; the animation keeps itself alive once it
    // steps and callbacks may run.
    if (_curAnim)
      _curAnim->update(elapsed);
    else if (_prerotated && _sprite)
      turnPrerotated();
  }

  // ---- teardown --------------------------------------------------------------
  void clearAnimations();
  void clearPrerotated();
  // Replaces every animation by a prerotated one driven by `controller`'s
  // sprite rotation step (this controller when null). A controller other
  // than this one must outlive this one.
  void createPrerotated(PxAnimationController* controller = nullptr);
  void destroyAnimations();
  // Rebuilds the other controller's animations (sharing their frame lists),
  // plays its current one and shows its frame.
  PxAnimationController& copyFrom(const PxAnimationController& other);
  void destroy() override;

  PxSprite* sprite() const { return _sprite; }

 private:
  void turnPrerotated();
  // Stores a new animation under `name`, replacing (not destroying) any other.
  void store(const std::string& name, PxAnimation::FrameList frames, double frameRate, bool looped, bool flipX,
             bool flipY);
  // Clears the back-pointer of an animation that no longer belongs here.
  void detachIfOrphan(const std::shared_ptr<PxAnimation>& animation);
  // Makes the table's animation of that name unless one is made already;
  // null when neither has it.
  std::shared_ptr<PxAnimation> fromTable(const std::string& name) const;

  PxSprite* _sprite;
  int frameIndex_ = -1;
  std::shared_ptr<PxAnimation> _curAnim;
  // The animations made so far: built by hand, or taken from the table when
  // first asked for (hence mutable: looking one up may make it).
  mutable AnimationMap _animations;
  // Shared animations not all made yet; an entry of _animations of the same
  // name stands in for the table's.
  std::shared_ptr<const PxAnimationTable> _table;
  std::shared_ptr<PxPrerotatedAnimation> _prerotated;
};

}  // namespace pxe
