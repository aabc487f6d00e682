#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace kit {
class BitmapData;
class TextField;
}  // namespace kit

namespace pxe {

// Text fields in the debugger's look: its font at a size and colour, one
// line, not selectable, as wide as their text.
class DebuggerUtil {
 public:
  DebuggerUtil() = delete;

  // The colour's top byte becomes the field's alpha, the rest its text colour.
  static std::shared_ptr<kit::TextField> createTextField(double x = 0, double y = 0, uint32_t color = 0xFFFFFFFF,
                                                         int size = 12);
  static std::shared_ptr<kit::TextField> initTextField(std::shared_ptr<kit::TextField> textField, double x = 0,
                                                       double y = 0, uint32_t color = 0xFFFFFFFF, int size = 12);
  // The same look in another font.
  static std::shared_ptr<kit::TextField> initTextFieldInFont(std::shared_ptr<kit::TextField> textField,
                                                             const std::string& font, double x, double y,
                                                             uint32_t color, int size);
  static std::shared_ptr<kit::BitmapData> fixSize(std::shared_ptr<kit::BitmapData> bitmapData) { return bitmapData; }
};

}  // namespace pxe
