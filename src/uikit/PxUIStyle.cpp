/*
 * Restyles a button's label; the colour loses its alpha byte because labelAlphas sets the opacity.
 */
#include "uikit/PxUIStyle.h"

#include "pxe/ui/PxButton.h"

namespace uikit {

void PxUIStyle::caption(pxe::PxButton& button) {
  for (double& alpha : button.labelAlphas) alpha = 1;
  if (auto label = button.label()) {
    label->setFormat(std::nullopt, label->size(), CAPTION & 0xFFFFFF, "center");
    button.updateLabelAlpha();
  }
}

}  // namespace uikit
