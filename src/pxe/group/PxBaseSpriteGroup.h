#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "pxe/PxSprite.h"
#include "pxe/group/PxGroup.h"

namespace pxe {

// The part of a sprite group that does not depend on the member type (see
// PxTypedSpriteGroup): a sprite with no picture of its own that stands in
// for its member sprites. Moving, turning, fading, colouring, flipping,
// hiding, killing or re-camera-ing the group passes the change on to every
// member through the member's own setters, so a member that is itself a
// sprite group passes it on again. Members keep absolute world coordinates.
//
// Most setters pass a change on only while the group exists and only when
// the value changes; alive and exists pass on whether or not the group
// exists; the clip rectangle passes on even when unchanged. Offset, origin,
// scale and scroll factor are callback points whose every write is copied
// into the members as absolute values.
class PxBaseSpriteGroup : public PxSprite {
  KIT_CLASS(PxBaseSpriteGroup)
  ~PxBaseSpriteGroup() override;

  // Every alpha change sets the members' alpha to the group's instead of
  // scaling it.
  bool directAlpha = false;
  // While set, x and y change without moving the members.
  bool _skipTransformChildren = false;

  PxGroup* asGroup() override { return memberGroup_; }

  // fn(member, value) for every present member, existing or not, in list
  // order; nothing while there is no member group.
  template <class V, class F>
  void transformChildren(F&& fn, const V& value) {
    // A member's setter may destroy the group.
    for (int32_t i = 0; memberGroup_ && i < memberGroup_->memberCount(); ++i)
      if (auto member = spriteAt(i)) fn(*member, value);
  }
  // Each member's own setter with the value.
  template <class C, class R, class V>
  void passOn(R (C::*setter)(V), const std::remove_cvref_t<V>& value) {
    transformChildren([setter](PxSprite& member, const std::remove_cvref_t<V>& v) { (member.*setter)(v); }, value);
  }
  using Transform = std::function<void(PxSprite&, double)>;
  // functions[i](member, values[i]) for every present member that exists;
  // nothing when there are fewer values than functions.
  void multiTransformChildren(const std::vector<Transform>& functions, const std::vector<double>& values);

  // ---- passed on to the members ----------------------------------------------------
  double set_x(double value) override;
  double set_y(double value) override;
  double set_angle(double value) override;
  double set_alpha(double value) override;
  uint32_t set_color(uint32_t value) override;
  std::optional<kit::BlendMode> set_blend(std::optional<kit::BlendMode> value) override;
  bool set_flipX(bool value) override;
  bool set_flipY(bool value) override;
  bool set_moves(bool value) override;
  bool set_immovable(bool value) override;
  bool set_solid(bool value) override;
  bool set_visible(bool value) override;
  bool set_active(bool value) override;
  bool set_alive(bool value) override;
  bool set_exists(bool value) override;
  PxCameraListPtr set_cameras(PxCameraListPtr value) override;
  std::shared_ptr<PxRect> set_clipRect(std::shared_ptr<PxRect> rect) override;
  // Moves the existing members once for both axes; members that do not
  // exist stay where they are.
  void setPosition(double x = 0, double y = 0) override;

  // ---- the members as one object -------------------------------------------------
  void update(double elapsed) override;
  void draw() override;
  void kill() override;
  void revive() override;
  bool isOnScreen(const std::shared_ptr<PxCamera>& camera = nullptr) override;
  bool overlapsPoint(const std::shared_ptr<PxPoint>& point, bool inScreenSpace = false,
                     std::shared_ptr<PxCamera> camera = nullptr) override;
  // The span of the present members, dead ones included; 0 when empty.
  double get_width() const override;
  double get_height() const override;
  // The size follows the members: these store nothing.
  double set_width(double value) override { return value; }
  double set_height(double value) override { return value; }

  // ---- no picture of its own ---------------------------------------------------------
  PxSprite& loadGraphic(const PxGraphicAsset& graphic, bool animated = false, int frameWidth = 0,
                        int frameHeight = 0, bool unique = false, const std::string& key = {}) override;
  PxSprite& loadGraphicFromSprite(PxSprite& sprite) override;
  PxSprite& makeGraphic(int width, int height, uint32_t color = 0xFFFFFFFF, bool unique = false,
                        const std::string& key = {}) override;
  void resetHelpers() override {}
  void stamp(PxSprite& brush, int x = 0, int y = 0) override {}
  void updateColorTransform() override {}
  void calcFrame(bool evenInTileMode = false) override {}
  std::shared_ptr<kit::BitmapData> get_pixels() const override { return nullptr; }
  std::shared_ptr<kit::BitmapData> set_pixels(std::shared_ptr<kit::BitmapData> bitmap) override { return bitmap; }
  std::shared_ptr<PxFrame> set_frame(std::shared_ptr<PxFrame> value) override { return value; }
  std::shared_ptr<PxFramesCollection> set_frames(std::shared_ptr<PxFramesCollection> value) override {
    return value;
  }

  void initVars() override;

  // ---- the transforms the setters pass on --------------------------------------------
  static void xTransform(PxSprite& sprite, double dx);
  static void yTransform(PxSprite& sprite, double dy);
  static void angleTransform(PxSprite& sprite, double delta);
  // Scales the member's alpha; a fully transparent member takes 1 / factor.
  static void alphaTransform(PxSprite& sprite, double factor);
  static void directAlphaTransform(PxSprite& sprite, double alpha);

 protected:
  // The sprite part at (x, y) without a picture, then this class's set-up.
  PxBaseSpriteGroup(double x, double y);

  // Places a sprite about to join: moved by the group's position, faded by
  // its alpha, given its scroll factor, cameras and clip rectangle.
  void preAdd(PxSprite& sprite);
  // Undoes the move of preAdd and drops the sprite's cameras.
  void postRemove(PxSprite& sprite);
  // Destroys the four callback points.
  void destroyCallbackPoints();
  // The member at a slot as a sprite; null for an empty slot.
  std::shared_ptr<PxSprite> spriteAt(int32_t index) const;

  // The typed subclass's member group (it owns it); null before it exists
  // and after destroy.
  PxGroup* memberGroup_ = nullptr;

 private:
  // A clip rectangle for a member: the group's rectangle moved into the
  // member's own coordinates.
  std::shared_ptr<PxRect> memberClipRect(const PxRect& rect, const PxSprite& member) const;
  // Copies a callback point's values into each member's point of that name.
  void copyPointToMembers(const PxPoint& point, std::shared_ptr<PxPoint> PxSprite::*memberPoint);
  template <class Pred>
  bool anyVisibleMember(Pred pred) const;
  // Largest right (bottom) edge minus smallest x (y) over the present members.
  double memberSpan(bool vertical) const;
};

}  // namespace pxe
