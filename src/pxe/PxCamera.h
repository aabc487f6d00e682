#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/display/DisplayObject.h"
#include "platform/geom/Geom.h"
#include "pxe/PxBasic.h"
#include "pxe/graphics/tile/PxDrawQuadsItem.h"
#include "pxe/math/PxMatrix.h"
#include "pxe/math/PxPoint.h"
#include "pxe/math/PxRect.h"
#include "pxe/util/PxAxes.h"

namespace kit {
class Bitmap;
class BitmapData;
class Graphics;
}  // namespace kit

namespace pxe {

class PxObject;
class PxSprite;
class PxFrame;
class PxGraphic;
class PxGraphicsShader;
class PxDrawBaseItem;
class PxDrawQuadsItem;
class PxDrawTrianglesItem;

// How a camera follows its target: the size and place of the dead zone in
// which the target moves without scrolling the view.
enum class PxCameraFollowStyle { LOCKON = 0, PLATFORMER = 1, TOPDOWN = 2, TOPDOWN_TIGHT = 3, SCREEN_BY_SCREEN = 4,
                                 NO_DEAD_ZONE = 5 };

// A view of the world: a rectangle of the game area that shows the world
// from `scroll`, zoomed about its centre, turned by `angle`, with a
// background colour and flash, fade and shake effects. It may follow a
// target within scroll bounds.
//
// Drawing: in tile mode every sprite drawn on the camera appends a textured
// quad to the camera's draw stack, a list of batches that share texture and
// settings; once per frame the camera hands each batch to the vector
// graphics of its `canvas` as one shader fill and one quad list. In blit mode
// sprites paint at once into the camera's `buffer`.
//
// Display objects: `flashSprite` (placed at the view's centre in window
// pixels, turned by `angle`, moved by the shake) holds `_scrollRect` (which
// clips to the view), which holds `canvas` (tile mode, scaled by the zoom
// about the centre) or `_flashBitmap` showing `buffer` (blit mode).
//
// Game pixels become window pixels through the scale mode's `scale`.
class PxCamera : public PxBasic {
  KIT_CLASS(PxCamera)
  using Callback = std::function<void()>;

  // Width or height 0 or less take the game's size; zoom 0 takes defaultZoom.
  PxCamera(int x = 0, int y = 0, int width = 0, int height = 0, double zoom = 0);
  ~PxCamera() override;

  // The camera list of every object that has none of its own; the camera
  // front end installs its `defaults` here.
  static PxCameraListPtr _defaultCameras;
  static inline PxCameraListPtr& defaultCameras = _defaultCameras;
  // The zoom of cameras made with zoom 0; the game's zoom.
  static double defaultZoom;
  // Free lists of draw batches shared by every camera (last in, first out).
  static PxDrawQuadsItem* _storageTilesHead;
  static PxDrawTrianglesItem* _storageTrianglesHead;

  // ---- position, size and zoom ---------------------------------------------
  double x() const { return x_; }
  double y() const { return y_; }
  double set_x(double value);
  double set_y(double value);
  int width() const { return width_; }
  int height() const { return height_; }
  // Sizes of 0 or less are ignored.
  int set_width(int value);
  int set_height(int value);
  double zoom() const { return zoom_; }
  // 0 means defaultZoom.
  double set_zoom(double value);
  void setScale(double x, double y);

  double scaleX = 0, scaleY = 0;
  double totalScaleX = 0, totalScaleY = 0;
  // The zoom at construction: the zoom at which the view shows its full size.
  double initialZoom = 1;
  // The margins the zoom hides on the left and top, the right and bottom
  // edges of what is visible, and its size, all in game pixels of the view.
  double viewOffsetX = 0, viewOffsetY = 0;
  double viewOffsetWidth = 0, viewOffsetHeight = 0;
  double viewWidth = 0, viewHeight = 0;

  // ---- following -----------------------------------------------------------
  std::optional<PxCameraFollowStyle> style;
  std::shared_ptr<PxObject> target;
  std::shared_ptr<PxPoint> targetOffset;
  std::shared_ptr<PxRect> deadzone;
  std::shared_ptr<PxPoint> followLead;
  std::optional<double> minScrollX, maxScrollX, minScrollY, maxScrollY;
  // World position at the view's top-left corner when zoom is initialZoom.
  std::shared_ptr<PxPoint> scroll;

  double followLerp() const { return followLerp_; }
  // Bounded to 0 .. 60 / update rate; the top of the range jumps straight to
  // the target.
  double set_followLerp(double value);
  void follow(std::shared_ptr<PxObject> target, PxCameraFollowStyle style = PxCameraFollowStyle::LOCKON,
              std::optional<double> lerp = std::nullopt);
  void updateFollow();
  // Clamps scroll to the bounds; the upper bound wins when they cross.
  void updateScroll();

  // ---- appearance --------------------------------------------------------------
  uint32_t bgColor = 0xFF000000;
  bool useBgAlphaBlending = false;
  bool pixelPerfectRender = false;
  bool antialiasing = false;
  bool filtersEnabled = true;
  double alpha() const { return alpha_; }
  // Stores the value bounded to 0..1, gives the display object the value as
  // it is, and returns that.
  double set_alpha(double value);
  double angle() const { return angle_; }
  double set_angle(double value);
  uint32_t color() const { return color_; }
  uint32_t set_color(uint32_t value);
  bool set_visible(bool value) override;
  void setFilters(std::vector<std::shared_ptr<kit::BitmapFilter>> filters);

  // ---- effects -----------------------------------------------------------------
  void flash(uint32_t color = 0xFFFFFFFF, double duration = 1, Callback onComplete = nullptr, bool force = false);
  void fade(uint32_t color = 0xFF000000, double duration = 1, bool fadeIn = false, Callback onComplete = nullptr,
            bool force = false);
  void shake(double intensity = 0.05, double duration = 0.5, Callback onComplete = nullptr, bool force = true,
             PxAxes axes = PxAxes::XY);
  // Ends a running fade at once.
  void completeFade();
  void updateFlash(double elapsed);
  void updateFade(double elapsed);
  void updateShake(double elapsed);

  // ---- the frame -----------------------------------------------------------------
  void update(double elapsed) override;
  void destroy() override;
  void onResize();
  // Paints the view with a colour; tile mode records it on `graphics` (the
  // canvas when null), one pixel beyond the visible region on every side.
  void fill(uint32_t color, bool blendAlpha = true, double fxAlpha = 1.0, kit::Graphics* graphics = nullptr);
  // The flash, then the fade, over everything drawn.
  void drawFX();
  // Blit mode: keeps `buffer` at the view size.
  void checkResize();

  // ---- drawing ---------------------------------------------------------------------
  // One frame through `matrix` (frame box to view).
  void drawPixels(const PxFrame* frame, const std::shared_ptr<kit::BitmapData>& pixels, const kit::Matrix& matrix,
                  const kit::ColorTransform* transform = nullptr, std::optional<kit::BlendMode> blend = std::nullopt,
                  bool smoothing = false, const std::shared_ptr<PxGraphicsShader>& shader = nullptr);
  // drawPixels in tile mode with the look worked out by the caller, which
  // may draw it on several cameras.
  void drawQuad(const PxFrame& frame, const kit::Matrix& matrix, const PxDrawQuadsItem::Look& look);
  // One frame moved to `destPoint`.
  void copyPixels(const PxFrame* frame, const std::shared_ptr<kit::BitmapData>& pixels,
                  const kit::Rectangle* sourceRect, const kit::Point& destPoint,
                  const kit::ColorTransform* transform = nullptr, std::optional<kit::BlendMode> blend = std::nullopt,
                  bool smoothing = false, const std::shared_ptr<PxGraphicsShader>& shader = nullptr);
  // The batch the next quad goes to: the last one when it matches, else a
  // new one at the end of the draw stack.
  PxDrawQuadsItem& startQuadBatch(const std::shared_ptr<PxGraphic>& graphic, bool colored,
                                  bool hasColorOffsets = false, std::optional<kit::BlendMode> blend = std::nullopt,
                                  bool smooth = false, const std::shared_ptr<PxGraphicsShader>& shader = nullptr);
  // Gives every batch back to the free lists.
  void clearDrawStack();
  // Hands every batch, in order, to the canvas.
  void render();

  // The first batch in drawing order (null when nothing was drawn).
  PxDrawBaseItem* headOfDrawStack() const { return _headOfDrawStack; }

  // ---- display geometry ------------------------------------------------------------
  void updateFlashOffset();
  void updateFlashSpritePosition();
  void updateScrollRect();
  void updateInternalSpritePositions();

  std::shared_ptr<kit::Sprite> flashSprite;
  std::shared_ptr<kit::Sprite> _scrollRect;
  // Tile mode.
  std::shared_ptr<kit::Sprite> canvas;
  // Blit mode.
  std::shared_ptr<kit::BitmapData> buffer;
  std::shared_ptr<PxSprite> screen;
  std::shared_ptr<kit::Bitmap> _flashBitmap;
  std::shared_ptr<kit::BitmapData> _fill;
  PxMatrix _blitMatrix;
  bool _useBlitMatrix = false;

  kit::Rectangle _flashRect;
  kit::Point _flashPoint;
  std::shared_ptr<PxPoint> _flashOffset;
  std::shared_ptr<PxPoint> _scrollTarget;
  std::shared_ptr<PxPoint> _lastTargetPosition;
  std::shared_ptr<PxPoint> _point;
  std::shared_ptr<PxRect> _bounds;
  std::vector<std::shared_ptr<kit::BitmapFilter>> _filters;
  PxMatrix _helperMatrix;
  kit::Point _helperPoint;

  uint32_t _fxFlashColor = 0;
  double _fxFlashDuration = 0;
  Callback _fxFlashComplete;
  double _fxFlashAlpha = 0;
  uint32_t _fxFadeColor = 0;
  double _fxFadeDuration = 0;
  bool _fxFadeIn = false;
  Callback _fxFadeComplete;
  bool _fxFadeCompleted = true;
  double _fxFadeAlpha = 0;
  double _fxShakeIntensity = 0;
  double _fxShakeDuration = 0;
  Callback _fxShakeComplete;
  PxAxes _fxShakeAxes = PxAxes::XY;

 private:
  // The last batch of the draw stack when a quad of these settings may join it.
  inline PxDrawQuadsItem* lastQuadBatchFor(const PxGraphic* graphic, bool colored, bool hasColorOffsets,
                                    std::optional<kit::BlendMode> blend, bool smooth,
                                    const std::shared_ptr<PxGraphicsShader>& shader) const;
  void updateMarginX();
  void updateMarginY();
  void updateBlitMatrix();
  void dispatchResized();
  // The display object that shows the picture: canvas or _flashBitmap.
  kit::DisplayObject* pictureObject() const;

  double x_ = 0, y_ = 0;
  int width_ = 0, height_ = 0;
  double zoom_ = 1;
  double followLerp_ = 0;
  double alpha_ = 1;
  double angle_ = 0;
  uint32_t color_ = 0xFFFFFFFF;

  PxDrawBaseItem* _currentDrawItem = nullptr;
  PxDrawBaseItem* _headOfDrawStack = nullptr;
  PxDrawQuadsItem* _headTiles = nullptr;
  PxDrawTrianglesItem* _headTriangles = nullptr;
};

}  // namespace pxe
