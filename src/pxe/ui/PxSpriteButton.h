#pragma once

#include <functional>
#include <memory>

#include "pxe/ui/PxTypedButton.h"

namespace pxe {

// A button with any sprite as its label.
class PxSpriteButton : public PxTypedButton<PxSprite> {
  KIT_CLASS(PxSpriteButton)
  explicit PxSpriteButton(double x = 0, double y = 0, std::shared_ptr<PxSprite> label = nullptr,
                          std::function<void()> onClick = nullptr);
  ~PxSpriteButton() override;
};

}  // namespace pxe
