#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Value.h"
#include "pxe/ui/PxButton.h"
#include "uikit/PxUIGroup.h"
#include "uikit/PxUIText.h"

namespace uikit {

// One entry of a drop-down: the id handed to the callback and the shown label.
struct StrNameLabel {
  std::string name;
  std::string label;
  bool operator==(const StrNameLabel&) const = default;
};

// A header showing the selected entry and a button that opens the list of
// entries below it. Choosing an entry closes the list, shows the entry in the
// header, calls the callback with the entry's id and sends "click_dropdown" to
// the current UI state. A click outside the open list closes it. A list
// longer than fits on the screen shows a window of entries that the mouse
// wheel scrolls.
class PxUIDropDownMenu : public PxUIGroup {
  KIT_CLASS(PxUIDropDownMenu)
  static constexpr const char* CLICK_EVENT = "click_dropdown";
  static constexpr int WIDTH = 120;
  static constexpr int ENTRY_HEIGHT = 20;

  // Entries from a list of labels: ids are the labels themselves, or with
  // `useIndexId` the position written in decimal ("0", "1", ...).
  static std::vector<StrNameLabel> makeStrIdLabelArray(const std::vector<std::string>& labels,
                                                       bool useIndexId = false);

  explicit PxUIDropDownMenu(double x = 0, double y = 0, std::vector<StrNameLabel> dataList = {},
                            std::function<void(const std::string& id)> callback = nullptr);
  ~PxUIDropDownMenu() override;

  std::function<void(const std::string& id)> callback;
  std::vector<kit::Value> params;

  std::shared_ptr<pxe::PxSprite> header;
  std::shared_ptr<PxUIText> headerText;
  std::shared_ptr<pxe::PxButton> dropButton;
  std::vector<std::shared_ptr<pxe::PxButton>> list;

  const std::vector<StrNameLabel>& dataList() const { return data_; }
  void setData(std::vector<StrNameLabel> data);

  // The selected entry's id and label. Setting a label that no entry has
  // shows it in the header with no id selected.
  std::string selectedId() const { return selectedId_; }
  std::string set_selectedId(std::string id);
  std::string selectedLabel() const { return headerText ? headerText->text() : ""; }
  std::string set_selectedLabel(std::string label);

  bool dropped() const { return dropped_; }
  void showList(bool open);
  // The first entry shown while the list is open.
  int currentScroll() const { return scroll_; }
  void scroll(int entries);
  // How many entries the open list shows at once.
  int visibleEntries() const;

  // What choosing entry i does.
  void choose(int index);

  void update(double elapsed) override;
  void destroy() override;

 protected:
  // The entries show and take clicks only while the list is open.
  void showParts() override { layoutList(); }

 private:
  void layoutList();
  // The entry with this id, or with this label; null when none has it.
  const StrNameLabel* find(const std::string& text, bool byLabel) const;

  std::vector<StrNameLabel> data_;
  std::string selectedId_;
  bool dropped_ = false;
  int scroll_ = 0;
  bool pressedOutside_ = false;
};

}  // namespace uikit
