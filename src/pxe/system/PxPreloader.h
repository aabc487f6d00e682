#pragma once

#include <memory>

#include "pxe/system/PxBasePreloader.h"

namespace kit {
class Bitmap;
class Sprite;
class TextField;
}  // namespace kit

namespace pxe {

// The engine's preloader screen: a dark blue field with a glow, the logo in
// vectors, a progress bar, the version and percentage, darkened corners and
// scan lines, all drawn at twice their size. The logo flickers in, glows
// and fades, and the whole screen fades out as the bar fills.
class PxPreloader : public PxBasePreloader {
  KIT_CLASS(PxPreloader)
  explicit PxPreloader(double minDisplayTime = 0);

  std::shared_ptr<kit::Sprite> _buffer;
  std::shared_ptr<kit::Bitmap> _bmpBar;
  std::shared_ptr<kit::TextField> _text;
  std::shared_ptr<kit::Sprite> _logo;
  std::shared_ptr<kit::Sprite> _logoGlow;

  void create() override;
  void destroy() override;
  void update(double percent) override;

 private:
  std::shared_ptr<kit::Sprite> makeLogo() const;
};

}  // namespace pxe
