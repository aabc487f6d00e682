/*
 * Hands a given sprite to the typed button as its label, after shifting the inherited offsets to
 * (-1, 4), or (-1, 5) when pressed.
 */
#include "pxe/ui/PxSpriteButton.h"

namespace pxe {

KIT_BIND(PxSpriteButton, PxTypedButtonBase, "pxe.ui.PxSpriteButton") {}

PxSpriteButton::PxSpriteButton(double x, double y, std::shared_ptr<PxSprite> label, std::function<void()> onClick)
    : PxTypedButton<PxSprite>(x, y, std::move(onClick)) {
  for (auto& p : labelOffsets) p->set(p->x() - 1, p->y() + 4);
  set_label(std::move(label));
}

PxSpriteButton::~PxSpriteButton() = default;

}  // namespace pxe
