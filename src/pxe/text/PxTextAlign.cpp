/*
 * Maps alignment words to the platform's alignment values and back; both directions fall back to
 * left, so unknown or absent input is no error.
 */
#include "pxe/text/PxTextAlign.h"

namespace pxe {

kit::TextFormatAlign PxTextAlign::toPlatform(const std::optional<std::string>& alignment) {
  // The optional is compared by content, and an absent one equals none of the words, so it falls
  // through to LEFT.
  if (alignment == CENTER) return kit::TextFormatAlign::CENTER;
  if (alignment == JUSTIFY) return kit::TextFormatAlign::JUSTIFY;
  if (alignment == RIGHT) return kit::TextFormatAlign::RIGHT;
  return kit::TextFormatAlign::LEFT;
}

std::string PxTextAlign::fromPlatform(std::optional<int> value) {
  if (value == static_cast<int>(kit::TextFormatAlign::CENTER)) return CENTER;
  if (value == static_cast<int>(kit::TextFormatAlign::JUSTIFY)) return JUSTIFY;
  if (value == static_cast<int>(kit::TextFormatAlign::RIGHT)) return RIGHT;
  return LEFT;
}

std::string PxTextAlign::fromPlatform(std::optional<kit::TextFormatAlign> value) {
  return fromPlatform(value ? std::optional<int>(static_cast<int>(*value)) : std::nullopt);
}

}  // namespace pxe
