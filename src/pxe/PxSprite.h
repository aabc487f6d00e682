#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/geom/Geom.h"
#include "pxe/PxObject.h"
#include "pxe/graphics/PxGraphicAsset.h"
#include "pxe/math/PxMatrix.h"

namespace kit {
class BitmapData;
}

namespace pxe {

class PxAnimationController;
class PxFrame;
class PxFramesCollection;
class PxGraphic;
class PxGraphicsShader;

// A positioned object that shows a picture: a frame of a graphic, with an
// origin (pivot of scale and rotation), offset, scale, flips, colour tint,
// alpha, blend mode, clip rectangle, shader and smoothing. It draws once per
// camera of its camera list.
//
// Tile mode: each draw hands the frame, a matrix and the colour transform to
// the camera's quad batches; no pixels are painted. Blit mode: the frame is
// painted (flipped and tinted) into `framePixels` whenever it is dirty, and
// that bitmap is copied or drawn into the camera's buffer.
//
// The sprite holds one use of its graphic while it has frames. Setters keep
// sizes, the colour transform, the dirty flag and use counts consistent; they
// run for stores by name as well.
class PxSprite : public PxObject {
  KIT_CLASS(PxSprite)
 public:
  // The sprite's animation controller, made the first time it is reached:
  // a sprite that never animates (a hold piece's backdrop, a tile of text)
  // never pays for one. It reads as the shared pointer it stands for, null
  // once the sprite is destroyed. A controller made late starts as the one
  // made with the sprite would stand by then: showing frame 0 since frames
  // were first set, nothing before.
  class AnimationSlot {
   public:
    explicit AnimationSlot(PxSprite& sprite) : sprite_(&sprite) {}
    AnimationSlot(const AnimationSlot&) = delete;
    AnimationSlot& operator=(const AnimationSlot&) = delete;

    const std::shared_ptr<PxAnimationController>& shared() const {
      if (!controller_ && !gone_) make();
      return controller_;
    }
    operator const std::shared_ptr<PxAnimationController>&() const { return shared(); }
    PxAnimationController* get() const { return shared().get(); }
    PxAnimationController* operator->() const { return get(); }
    PxAnimationController& operator*() const { return *get(); }
    // The controller if one is made; never makes one.
    PxAnimationController* made() const { return controller_.get(); }
    explicit operator bool() const { return !gone_; }
    // The controller's frameIndex, or what it would be; -1 once gone.
    int frameIndex() const;
    friend bool operator==(const AnimationSlot& slot, std::nullptr_t) { return slot.gone_; }

    // Lets the controller go; none is made again until reset.
    AnimationSlot& operator=(std::nullptr_t);
    // A fresh controller, made when next reached.
    void reset();
    // What a controller made now would have shown (PxAnimationController::
    // set_frameIndex) when the sprite's frames were set.
    void framesShown() { shownIndex_ = 0; }

   private:
    void make() const;

    PxSprite* sprite_;
    mutable std::shared_ptr<PxAnimationController> controller_;
    int shownIndex_ = -1;
    bool gone_ = false;
  };

  explicit PxSprite(double x = 0, double y = 0, const PxGraphicAsset& simpleGraphic = {});
  ~PxSprite() override;

  // Sprites alive now, for memory reports.
  static int64_t liveCount();

  // The picture of a sprite that never got one.
  static constexpr const char* DEFAULT_GRAPHIC = "pxe/images/logo/default.png";

  // ---- data ------------------------------------------------------------------
  // Declared as PxObject's are: what a frame reads first, together.
  // What is drawn: `frame` itself, or the sprite's own copy of it where a
  // clip rectangle (or painted frame pixels) needs one.
  std::shared_ptr<PxFrame> _frame;
  AnimationSlot animation{*this};
  std::shared_ptr<PxPoint> origin;
  std::shared_ptr<PxPoint> offset;
  std::shared_ptr<PxPoint> scale;
  std::shared_ptr<PxPoint> _halfSize;

 private:
  double alpha_ = 1;
  std::optional<kit::BlendMode> blend_;
  bool flipX_ = false;
  bool flipY_ = false;
  bool antialiasing_ = false;
  bool useFramePixels_ = true;
  mutable signed char plainSprite_ = -1;  // unknown until the first draw

 public:
  bool dirty = true;
  bool useColorTransform = false;
  bool _angleChanged = true;
  int frameWidth = 0;
  int frameHeight = 0;
  // Above 0 when the frames already show the rotation; drawing then turns nothing.
  double bakedRotationAngle = 0;
  double _sinAngle = 0;
  double _cosAngle = 1;
  std::shared_ptr<PxGraphicsShader> shader;
  kit::ColorTransform colorTransform;
  PxMatrix _matrix;

  // The current frame painted with flips and colour (blit mode, or on request).
  std::shared_ptr<kit::BitmapData> framePixels;
  int numFrames = 0;
  // Tile mode with useFramePixels: an uncached graphic of framePixels.
  std::shared_ptr<PxGraphic> _frameGraphic;
  kit::Point _flashPoint;
  kit::Rectangle _flashRect;   // (0, 0, frameWidth, frameHeight)
  kit::Rectangle _flashRect2;  // (0, 0, graphic width, graphic height)
  kit::Point _flashPointZero;

  // ---- properties --------------------------------------------------------------
  const std::shared_ptr<PxFrame>& frame() const { return frame_; }
  virtual std::shared_ptr<PxFrame> set_frame(std::shared_ptr<PxFrame> value);
  const std::shared_ptr<PxFramesCollection>& frames() const { return frames_; }
  virtual std::shared_ptr<PxFramesCollection> set_frames(std::shared_ptr<PxFramesCollection> value);
  const std::shared_ptr<PxGraphic>& graphic() const { return graphic_; }
  virtual std::shared_ptr<PxGraphic> set_graphic(std::shared_ptr<PxGraphic> value);
  double alpha() const { return alpha_; }
  // Clamped to 0..1.
  virtual double set_alpha(double value);
  // 0xAARRGGBB; only red, green and blue tint. 0x00FFFFFF means no tint.
  uint32_t color() const { return color_; }
  virtual uint32_t set_color(uint32_t value);
  const std::optional<kit::BlendMode>& blend() const { return blend_; }
  virtual std::optional<kit::BlendMode> set_blend(std::optional<kit::BlendMode> value);
  const std::shared_ptr<PxRect>& clipRect() const { return clipRect_; }
  // Rounds the rectangle in place and keeps it (shared, not copied).
  virtual std::shared_ptr<PxRect> set_clipRect(std::shared_ptr<PxRect> rect);
  bool flipX() const { return flipX_; }
  virtual bool set_flipX(bool value);
  bool flipY() const { return flipY_; }
  virtual bool set_flipY(bool value);
  bool antialiasing() const { return antialiasing_; }
  bool set_antialiasing(bool value);
  bool useFramePixels() const { return useFramePixels_; }
  // Always true in blit mode.
  bool set_useFramePixels(bool value);
  // The graphic's bitmap; null without a graphic.
  virtual std::shared_ptr<kit::BitmapData> get_pixels() const;
  std::shared_ptr<kit::BitmapData> pixels() const { return get_pixels(); }
  virtual std::shared_ptr<kit::BitmapData> set_pixels(std::shared_ptr<kit::BitmapData> bitmap);
  double set_angle(double value) override;

  // ---- loading --------------------------------------------------------------------
  // The whole graphic as one frame, or (animated) cut into tiles of
  // frameWidth x frameHeight (0: square tiles of the shorter side).
  virtual PxSprite& loadGraphic(const PxGraphicAsset& graphic, bool animated = false, int frameWidth = 0,
                                int frameHeight = 0, bool unique = false, const std::string& key = {});
  // Another sprite's frames, animations, smoothing and clip rectangle.
  virtual PxSprite& loadGraphicFromSprite(PxSprite& sprite);
  // One pixel of the colour stretched to width x height, hitbox and all: on
  // screen the same as makeGraphic's, without a picture of that size (a
  // backdrop nine screens wide would be some 300 MB of pixels and as much
  // of texture).
  PxSprite& makeSolid(int width, int height, uint32_t color);
  // A graphic of the size filled with the colour.
  virtual PxSprite& makeGraphic(int width, int height, uint32_t color = 0xFFFFFFFF, bool unique = false,
                                const std::string& key = {});
  // Called whenever frames are set; subclasses add their animations here.
  virtual void graphicLoaded() {}
  // Loads the default picture when there is no frame to draw.
  void checkEmptyFrame() {
    if (!_frame) loadDefaultGraphic();
  }

  // ---- size -------------------------------------------------------------------------
  virtual void resetHelpers();
  // Fits the hitbox to the scaled frame, centred on the picture.
  virtual void updateHitbox();
  void centerOffsets(bool adjustPosition = false);
  void setGraphicSize(int width = 0, int height = 0);
  std::shared_ptr<PxPoint> getGraphicMidpoint(std::shared_ptr<PxPoint> point = nullptr);

  // ---- drawing -----------------------------------------------------------------------
  void draw() override;
  bool isOnScreen(const std::shared_ptr<PxCamera>& camera = nullptr) override;
  virtual bool isSimpleRender(const std::shared_ptr<PxCamera>& camera = nullptr);
  bool isSimpleRenderBlit(const std::shared_ptr<PxCamera>& camera = nullptr);
  void drawSimple(const std::shared_ptr<PxCamera>& camera);
  virtual void drawComplex(const std::shared_ptr<PxCamera>& camera);
  virtual void updateColorTransform();
  virtual void calcFrame(bool evenInTileMode = false);
  virtual void drawFrame(bool force = false);
  std::shared_ptr<kit::BitmapData> updateFramePixels();
  // Draws the brush's current picture into this sprite's graphic at (x, y)
  // of the current frame. Throws std::runtime_error when either has no graphic.
  virtual void stamp(PxSprite& brush, int x = 0, int y = 0);
  // The flips asked of the frame: the sprite's and the current animation's
  // cancel each other.
  bool requestedFlipX() const;
  bool requestedFlipY() const;
  // The flips shown: the frame's own flips on top of the requested ones.
  bool effectiveFlipX() const;
  bool effectiveFlipY() const;

  // ---- lifecycle ----------------------------------------------------------------------
  virtual std::shared_ptr<PxSprite> clone();
  void update(double elapsed) override;
  void prefetch(PrefetchFor walk) const override;
  void prefetchLinked(PrefetchFor walk) const override;
  void updateAnimation(double elapsed);
  void initVars() override;
  void destroy() override;

 protected:
  // What the camera applies: nothing when the drawn pixels are painted ones.
  // Painted frame pixels already carry the colour transform when it was in
  // use while they were painted (offsets set by hand are not painted).
  const kit::ColorTransform* drawnColorTransform() const {
    return useFramePixels_ && useColorTransform ? nullptr : &colorTransform;
  }
  // Marks the frame pixels for repainting, dropping a painted copy in use.
  void invalidateFramePixels();

 private:
  void loadDefaultGraphic();
  // Whether this object is a PxSprite itself, not of a subclass: nothing
  // then overrides the steps of a draw.
  inline bool isPlainSprite() const;
  // draw() in tile mode for a plain sprite.
  inline void drawQuads(const PxCameraList& cameras);
  // The box isOnScreen tests: the frame, or (turned or scaled) the square
  // that holds it at any angle, before the camera's scroll moves it.
  struct Box {
    double left = 0, top = 0;  // the position less the offset
    double width = 0, height = 0;
    bool turned = false;
    double pivotX = 0, pivotY = 0, radius = 0;
    // Its top-left corner with the scroll (times the scroll factor) taken off.
    inline kit::Point at(double scrollX, double scrollY) const;
    // Whether the camera, scrolled so, shows it.
    inline bool shownOn(const PxCamera& camera, double scrollX, double scrollY) const;
  };
  inline Box boxOnScreen() const;
  // _matrix from the frame, its flips, the origin, scale and angle: all of
  // drawComplex's matrix but the move to the screen position.
  inline void prepareFrameMatrix();
  // Moves _matrix to the screen position (x, y) of the origin.
  inline void placeMatrix(const PxCamera& camera, double x, double y);
  void initSpriteVars();
  void takeFrameSize(const PxFrame& frame);

  std::shared_ptr<PxFrame> frame_;
  std::shared_ptr<PxFramesCollection> frames_;
  std::shared_ptr<PxGraphic> graphic_;
  uint32_t color_ = 0x00FFFFFF;
  std::shared_ptr<PxRect> clipRect_;

  // What a draw reads, in one block made with the sprite (and so next to
  // it): the sprite's points, handed out as resident objects. The object's
  // own points share the block.
  struct OwnParts;
  struct Block;
  PxSprite(double x, double y, const PxGraphicAsset& simpleGraphic, const std::shared_ptr<Block>& block);
  std::shared_ptr<OwnParts> spriteParts_;
  // The sprite's own frame with its rectangle and points, made the first
  // time a frame has to be copied.
  struct FrameCopy;
  std::shared_ptr<FrameCopy> frameCopy_;
  // The sprite's own frame object, ready to copy the current frame into.
  std::shared_ptr<PxFrame> ownFrame();
  // Whether _frame is that own copy (rather than a frame of the atlas).
  bool drawsOwnCopy() const;
};

}  // namespace pxe
