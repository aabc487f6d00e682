/*
 * Builds a check box from stacked sprites and a text, and turns pointer presses and releases into
 * clicks. update detects the click and hands it to click, which flips the state through
 * set_checked before anyone is told. Both set_checked and the group's showParts hook settle the
 * mark's visibility in one place.
 */
#include "uikit/PxUICheckBox.h"

#include "uikit/PxUIPointer.h"
#include "uikit/PxUIState.h"

namespace uikit {

KIT_BIND(PxUICheckBox, PxUIGroup, "uikit.PxUICheckBox") {
  b.property("checked", &PxUICheckBox::checked, &PxUICheckBox::set_checked);
  b.method("click", &PxUICheckBox::click);
}

PxUICheckBox::PxUICheckBox(double x, double y, std::string label, double labelWidth, std::vector<kit::Value> params,
                           std::function<void()> callback)
    : PxUIGroup(x, y), callback(std::move(callback)), params(std::move(params)) {
  box = std::make_shared<pxe::PxSprite>();
  box->makeGraphic(BOX_SIZE, BOX_SIZE, 0xFF202020);
  add(box);
  // The inside of the box, then the mark over it.
  auto inside = std::make_shared<pxe::PxSprite>(1, 1);
  inside->makeGraphic(BOX_SIZE - 2, BOX_SIZE - 2, 0xFFFFFFFF);
  add(inside);
  // Five pixels at offset 3 leave 3 on either side of the 11-pixel box.
  mark = std::make_shared<pxe::PxSprite>(3, 3);
  mark->makeGraphic(BOX_SIZE - 6, BOX_SIZE - 6, 0xFF202020);
  mark->set_visible(false);
  add(mark);
  label_ = std::make_shared<PxUIText>(BOX_SIZE + 4, -1, labelWidth, label);
  add(label_);
}

PxUICheckBox::~PxUICheckBox() = default;

bool PxUICheckBox::set_checked(bool value) {
  checked_ = value;
  showParts();
  return value;
}

void PxUICheckBox::showParts() {
  // The group's own visibility counts too, so showing a hidden group does not reveal the mark of
  // an unchecked box. The mark is null after destroy.
  if (mark) mark->set_visible(checked_ && visible());
}

void PxUICheckBox::click() {
  // The box may be destroyed by its own callback or by the event's handler.
  auto self = std::static_pointer_cast<PxUICheckBox>(shared_from_this());
  // Flipped first, so the callback already reads the new value from checked.
  set_checked(!checked_);
  if (callback) callback();
  PxUIState::sendEvent(CLICK_EVENT, self, checked_, params);
}

void PxUICheckBox::update(double elapsed) {
  PxUIGroup::update(elapsed);
  if (!box || !label_ || !active()) return;
  bool over = PxUIPointer::over(*box) || PxUIPointer::over(*label_);
  if (PxUIPointer::justPressed()) pressedOver_ = over;
  if (PxUIPointer::justReleased()) {
    // Press and release must both land on the box or label; dragging in from outside or sliding
    // off before release does nothing.
    bool clicked = pressedOver_ && over;
    pressedOver_ = false;
    if (clicked) click();
  }
}

void PxUICheckBox::destroy() {
  callback = nullptr;
  box.reset();
  mark.reset();
  label_.reset();
  PxUIGroup::destroy();
}

}  // namespace uikit
