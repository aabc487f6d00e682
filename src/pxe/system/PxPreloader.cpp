/*
 * Draws the loading screen into one sprite laid out at half the stage size and doubled by its
 * scale, then changes it as the load fraction grows. create stacks the layers from back to front
 * and keeps pointers to the bar, the text and the two logo copies. update drives those from a
 * fraction running from 0 to 1, and returns at once while there is no bar. destroy takes the
 * sprite off the screen and drops the pointers, which puts update back in that idle state.
 */
#include "pxe/system/PxPreloader.h"

#include <algorithm>
#include <cmath>

#include "platform/display/Bitmap.h"
#include "platform/display/Stage.h"
#include "platform/gfx/BitmapData.h"
#include "platform/gfx/DisplayBounds.h"
#include "platform/text/TextField.h"
#include "pxe/PxG.h"
#include "pxe/math/PxRandom.h"
#include "pxe/system/PxAssets.h"
#include "pxe/system/PxEmbeddedGraphics.h"

namespace pxe {

KIT_BIND(PxPreloader, PxBasePreloader, "pxe.system.PxPreloader") {}

namespace {

constexpr uint32_t kBackground = 0x00345E;
constexpr uint32_t kBarColor = 0x5F6AFF;
constexpr double kBufferScale = 2;

double widthOf(kit::DisplayObject& object) {
  auto r = kit::contentBounds(object, object.localMatrix());
  return r ? r->width : 0;
}
double heightOf(kit::DisplayObject& object) {
  auto r = kit::contentBounds(object, object.localMatrix());
  return r ? r->height : 0;
}

// Scales a bitmap to a size in its parent's units (an empty bitmap stays put).
void sizeBitmap(kit::Bitmap& bitmap, double width, double height) {
  // The sizes are divisors below, so a bitmap without pixels has to leave here.
  if (!bitmap.bitmapData || bitmap.bitmapData->width() <= 0 || bitmap.bitmapData->height() <= 0) return;
  bitmap.scaleX = width / bitmap.bitmapData->width();
  bitmap.scaleY = height / bitmap.bitmapData->height();
}

double random01() { return PxRandom::platformRandom()(); }

// The display layer takes alphas as given; what shows is the nearest end.
double shown(double alpha) { return std::clamp(alpha, 0.0, 1.0); }

}  // namespace

PxPreloader::PxPreloader(double minTime) : PxBasePreloader(minTime) {}

std::shared_ptr<kit::Sprite> PxPreloader::makeLogo() const {
  auto logo = std::make_shared<kit::Sprite>();
  PxAssets::drawLogo(logo->graphics());
  // The scale goes on before measuring, because widthOf and heightOf apply the logo's own matrix.
  // A height of 300 gives 300 / 8 * 0.04 = 1.5.
  logo->scaleX = logo->scaleY = _height / 8.0 * 0.04;
  logo->x = (_width - widthOf(*logo)) * 0.5;
  logo->y = (_height - heightOf(*logo)) * 0.5;
  return logo;
}

void PxPreloader::create() {
  _buffer = std::make_shared<kit::Sprite>();
  _buffer->scaleX = _buffer->scaleY = kBufferScale;
  addChild(_buffer);
  const kit::Stage* s = stage();
  // Sizes are in buffer units: an 800 by 600 stage gives 400 by 300. Without a stage both are 0.
  _width = static_cast<int>((s ? s->stageWidth : 0) / _buffer->scaleX);
  _height = static_cast<int>((s ? s->stageHeight : 0) / _buffer->scaleY);

  _buffer->addChild(std::make_shared<kit::Bitmap>(std::make_shared<kit::BitmapData>(_width, _height, false, kBackground)));

  // A square as tall as the buffer, centred: at 400 by 300 it is 300 wide and starts at x = 50.
  auto light = createBitmap([] { return GraphicLogoLight::create(0, 0); }, [this](kit::Bitmap& bitmap) {
    sizeBitmap(bitmap, _height, _height);
    bitmap.x = (_width - _height) * 0.5;
  });
  light->smoothing = true;
  _buffer->addChild(light);

  // One pixel wide, so its scaleX is the bar's length in buffer units.
  _bmpBar = std::make_shared<kit::Bitmap>(std::make_shared<kit::BitmapData>(1, 7, false, kBarColor));
  _bmpBar->x = 4;
  _bmpBar->y = _height - 11;
  _buffer->addChild(_bmpBar);

  _text = std::make_shared<kit::TextField>();
  _text->set_defaultTextFormat(PxAssets::defaultFontFormat(8, kBarColor));
  _text->embedFonts = true;
  _text->selectable = false;
  _text->multiline = false;
  _text->x = 2;
  _text->y = _bmpBar->y - 11;
  _text->set_width(200);
  _buffer->addChild(_text);

  _logo = makeLogo();
  _buffer->addChild(_logo);
  _logoGlow = makeLogo();
  _logoGlow->blendMode = kit::BlendMode::Screen;
  _buffer->addChild(_logoGlow);

  auto corners = createBitmap([] { return GraphicLogoCorners::create(0, 0); },
                              [this](kit::Bitmap& bitmap) { sizeBitmap(bitmap, _width, _height); });
  corners->smoothing = true;
  _buffer->addChild(corners);

  auto lines = std::make_shared<kit::BitmapData>(_width, _height, false, 0xFFFFFF);
  for (int row = 0; row < _height; row += 2)
    for (int col = 0; col < _width; ++col) lines->setPixel(col, row, 0x000000);
  auto scanLines = std::make_shared<kit::Bitmap>(lines);
  scanLines->blendMode = kit::BlendMode::Overlay;
  scanLines->alpha = 0.25;
  _buffer->addChild(scanLines);

  PxBasePreloader::create();
}

void PxPreloader::update(double percent) {
  if (!_bmpBar) return;
  // The 8 leaves 4 units free at either side: at a width of 400, half loaded gives 0.5 * 392 =
  // 196.
  _bmpBar->scaleX = percent * (_width - 8);
  _text->set_text(PxG::VERSION.toString() + " " + std::to_string(static_cast<int>(percent * 100)) + "%");

  if (percent < 0.1) {
    _logoGlow->alpha = 0;
    _logo->alpha = 0;
  } else if (percent < 0.15) {
    // A new random alpha on each call makes the flicker.
    _logoGlow->alpha = shown(random01());
    _logo->alpha = 0;
  } else if (percent < 0.2) {
    _logoGlow->alpha = 0;
    _logo->alpha = 0;
  } else if (percent < 0.25) {
    _logoGlow->alpha = 0;
    _logo->alpha = shown(random01());
  } else if (percent < 0.7) {
    // Negative below 0.45 and so held at 0; at 0.54 it is 0.09 / 0.45 = 0.2. From 0.7 to 0.8 no
    // branch runs, and both logos keep their last alphas.
    _logoGlow->alpha = shown((percent - 0.45) / 0.45);
    _logo->alpha = 1;
  } else if (percent > 0.8 && percent < 0.9) {
    _logoGlow->alpha = shown(1 - (percent - 0.8) / 0.1);
    _logo->alpha = 0;
  } else if (percent > 0.9) {
    // Fades the layers together, since they share the buffer: at 0.95 its alpha is 0.5.
    _buffer->alpha = shown(1 - (percent - 0.9) / 0.1);
  }
}

void PxPreloader::destroy() {
  if (_buffer) removeChild(_buffer);
  _buffer = nullptr;
  _bmpBar = nullptr;
  _text = nullptr;
  _logo = nullptr;
  _logoGlow = nullptr;
}

}  // namespace pxe
