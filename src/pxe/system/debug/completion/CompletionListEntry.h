#pragma once

#include <memory>
#include <string>

#include "platform/display/DisplayObject.h"

namespace kit {
class Bitmap;
class BitmapData;
class TextField;
}  // namespace kit

namespace pxe {

// One row of the completion list: 150 x 20 pixels, a label on a background
// that lightens while the row is highlighted.
class CompletionListEntry : public kit::Sprite {
  KIT_CLASS(CompletionListEntry)
  CompletionListEntry();

  static constexpr int WIDTH = 150;
  static constexpr int HEIGHT = 20;
  // Shared by every row, made with the first.
  static std::shared_ptr<kit::BitmapData> normalBitmapData, highlightBitmapData;
  static void initBitmapDatas();

  void setItem(const std::string& text);
  bool selected() const { return selected_; }
  bool set_selected(bool value);

  std::shared_ptr<kit::Bitmap> background;
  std::shared_ptr<kit::TextField> label;

 private:
  bool selected_ = false;
};

}  // namespace pxe
