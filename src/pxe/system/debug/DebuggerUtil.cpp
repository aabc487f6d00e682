/*
 * Applies one common set of properties to text fields. The three functions form a chain: the first
 * makes the field, the second picks the debugger font and the last does the work and returns the
 * same field.
 */
#include "pxe/system/debug/DebuggerUtil.h"

#include "platform/text/TextField.h"
#include "pxe/system/PxAssets.h"

namespace pxe {

std::shared_ptr<kit::TextField> DebuggerUtil::createTextField(double x, double y, uint32_t color, int size) {
  return initTextField(std::make_shared<kit::TextField>(), x, y, color, size);
}

std::shared_ptr<kit::TextField> DebuggerUtil::initTextField(std::shared_ptr<kit::TextField> textField, double x,
                                                            double y, uint32_t color, int size) {
  return initTextFieldInFont(std::move(textField), PxAssets::FONT_DEBUGGER, x, y, color, size);
}

std::shared_ptr<kit::TextField> DebuggerUtil::initTextFieldInFont(std::shared_ptr<kit::TextField> textField,
                                                                  const std::string& font, double x, double y,
                                                                  uint32_t color, int size) {
  // The field must not be null.
  textField->x = x;
  textField->y = y;
  textField->multiline = false;
  textField->set_wordWrap(false);
  textField->embedFonts = true;
  textField->selectable = false;
  kit::TextFormat format;
  format.font = font;
  format.size = size;
  // Splits the colour in two: 0x80FF0000 gives the text colour 0xFF0000 and an alpha of 128 / 255,
  // about 0.5.
  format.color = color & 0xFFFFFF;
  // Set as the default format, so text the caller sets afterwards takes it on.
  textField->set_defaultTextFormat(format);
  textField->alpha = ((color >> 24) & 0xFF) / 255.0;
  textField->set_autoSize(kit::TextFieldAutoSize::LEFT);
  return textField;
}

}  // namespace pxe
