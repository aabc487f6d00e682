/*
 * Builds a captioned button by shifting the inherited label offsets, placing the caption by them
 * and refitting its width whenever the helpers are reset.
 */
#include "pxe/ui/PxButton.h"

namespace pxe {

KIT_BIND(PxButton, PxTypedButtonBase, "pxe.ui.PxButton") {}

PxButton::PxButton(double x, double y, std::optional<std::string> text, std::function<void()> onClick)
    : PxTypedButton<PxText>(x, y, std::move(onClick)) {
  // The shift adds to the base offsets, so NORMAL becomes (-1, 3) and PRESSED (-1, 4).
  for (auto& p : labelOffsets) p->set(p->x() - 1, p->y() + 3);
  if (!text) return;
  const auto& at = labelOffsets[PxButtonStatus::NORMAL];
  set_label(std::make_shared<PxText>(x + at->x(), y + at->y(), 80, *text));
  label()->setFormat(std::nullopt, 8, 0x333333, "center");
  label()->set_alpha(labelAlphas[status()]);
  label()->drawFrame(true);
}

PxButton::~PxButton() = default;

void PxButton::resetHelpers() {
  PxTypedButton<PxText>::resetHelpers();
  if (auto caption = label()) {
    const int w = int(width());
    caption->frameWidth = w;
    caption->set_fieldWidth(w);
    caption->set_size(caption->size());
  }
}

}  // namespace pxe
