/*
 * Draws one row of the list by swapping the bitmap behind a text label. The two backgrounds are
 * built once and shared by all rows, so painting on one would change every row that shows it.
 */
#include "pxe/system/debug/completion/CompletionListEntry.h"

#include "platform/display/Bitmap.h"
#include "platform/gfx/BitmapData.h"
#include "platform/text/TextField.h"
#include "pxe/system/debug/DebuggerUtil.h"

namespace pxe {

std::shared_ptr<kit::BitmapData> CompletionListEntry::normalBitmapData;
std::shared_ptr<kit::BitmapData> CompletionListEntry::highlightBitmapData;

KIT_BIND(CompletionListEntry, kit::Sprite, "pxe.system.debug.completion.CompletionListEntry") {
  b.property("selected", &CompletionListEntry::selected, &CompletionListEntry::set_selected);
}

void CompletionListEntry::initBitmapDatas() {
  if (!normalBitmapData) normalBitmapData = std::make_shared<kit::BitmapData>(WIDTH, HEIGHT, true, 0xFF5F5F5F);
  if (!highlightBitmapData) highlightBitmapData = std::make_shared<kit::BitmapData>(WIDTH, HEIGHT, true, 0xFF6D6D6D);
}

CompletionListEntry::CompletionListEntry() {
  initBitmapDatas();
  background = std::make_shared<kit::Bitmap>();
  addChild(background);
  background->bitmapData = normalBitmapData;
  label = DebuggerUtil::createTextField();
  label->x = 4;
  addChild(label);
}

void CompletionListEntry::setItem(const std::string& text) {
  label->set_text(text);
  // A text wider than the 150 pixel row gets a fixed width, and automatic sizing is turned off so
  // that the field stops growing with its text.
  if (label->width() > WIDTH) {
    label->set_width(WIDTH);
    label->set_autoSize(kit::TextFieldAutoSize::NONE);
  }
}

bool CompletionListEntry::set_selected(bool value) {
  // selected_ starts false, matching the normal background set in the constructor, so skipping an
  // equal value leaves the right bitmap in place.
  if (value == selected_) return value;
  background->bitmapData = value ? highlightBitmapData : normalBitmapData;
  selected_ = value;
  return value;
}

}  // namespace pxe
