#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "pxe/text/PxText.h"
#include "pxe/ui/PxTypedButton.h"

namespace pxe {

// The ready-made push button: a typed button with a centred dark-grey
// caption as wide as the button.
class PxButton : public PxTypedButton<PxText> {
  KIT_CLASS(PxButton)
  // No text, no caption.
  explicit PxButton(double x = 0, double y = 0, std::optional<std::string> text = std::nullopt,
                    std::function<void()> onClick = nullptr);
  ~PxButton() override;

  // Keeps the caption as wide as the button whenever its frames change.
  void resetHelpers() override;
};

}  // namespace pxe
