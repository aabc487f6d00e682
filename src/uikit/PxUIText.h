#pragma once

#include <optional>
#include <string>

#include "pxe/text/PxText.h"

namespace uikit {

// The toolkit's plain text: an engine text in the toolkit's default look
// (white, size 8) that pages can hold beside their widgets.
class PxUIText : public pxe::PxText {
  KIT_CLASS(PxUIText)
  explicit PxUIText(double x = 0, double y = 0, double fieldWidth = 0, std::optional<std::string> text = std::nullopt,
                    int size = 8);
  ~PxUIText() override;
};

}  // namespace uikit
