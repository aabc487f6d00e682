#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Value.h"
#include "uikit/PxUIGroup.h"
#include "uikit/PxUIText.h"

namespace uikit {

// A box with a check mark and a label. Clicking the box or the label flips
// the mark, then calls the box's callback, then sends "click_check_box" to
// the current UI state with the new checked value and the box's params.
// Setting `checked` from code only changes the mark.
class PxUICheckBox : public PxUIGroup {
  KIT_CLASS(PxUICheckBox)
  static constexpr const char* CLICK_EVENT = "click_check_box";
  static constexpr int BOX_SIZE = 11;

  explicit PxUICheckBox(double x = 0, double y = 0, std::string label = "", double labelWidth = 100,
                        std::vector<kit::Value> params = {}, std::function<void()> callback = nullptr);
  ~PxUICheckBox() override;

  std::shared_ptr<pxe::PxSprite> box, mark;
  std::function<void()> callback;
  std::vector<kit::Value> params;

  bool checked() const { return checked_; }
  bool set_checked(bool value);
  // The label text; routers tell boxes apart by it.
  const std::shared_ptr<PxUIText>& getLabel() const { return label_; }

  // What a click does.
  void click();

  void update(double elapsed) override;
  void destroy() override;

 protected:
  // The mark shows only while the box is checked.
  void showParts() override;

 private:
  std::shared_ptr<PxUIText> label_;
  bool checked_ = false;
  bool pressedOver_ = false;
};

}  // namespace uikit
