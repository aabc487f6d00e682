#pragma once

#include <memory>
#include <string>
#include <vector>

#include "pxe/ui/PxButton.h"
#include "uikit/PxUIGroup.h"

namespace uikit {

// A tab of a tab menu: the page's name and the caption of its button.
struct PxUITabInfo {
  std::string name;
  std::string label;
};

// A panel with a row of tab buttons along its top and one page per tab. The
// page whose name matches the selected tab is shown and the others are
// hidden; clicking a tab selects it and sends "click_tab" with its name.
// Pages added with addGroup sit just below the tab row.
class PxUITabMenu : public PxUIGroup {
  KIT_CLASS(PxUITabMenu)
  static constexpr const char* CLICK_EVENT = "click_tab";
  static constexpr int TAB_HEIGHT = 20;

  explicit PxUITabMenu(std::vector<PxUITabInfo> tabs = {}, bool stretchTabs = false);
  ~PxUITabMenu() override;

  std::shared_ptr<pxe::PxSprite> back;
  std::vector<std::shared_ptr<pxe::PxButton>> tabs;

  // Adds a page; it is shown only while its tab is selected.
  void addGroup(std::shared_ptr<PxUIGroup> page);
  std::shared_ptr<PxUIGroup> getTabGroup(const std::string& name) const;
  // Sizes the panel (the tab row included) and lays the tabs out again.
  void resize(double width, double height);

  int selected_tab() const { return selected_; }
  int set_selected_tab(int index);
  std::string selected_tab_id() const;
  std::string set_selected_tab_id(std::string name);
  void showTabId(const std::string& name) { set_selected_tab_id(name); }

  void destroy() override;

 protected:
  // Only the selected tab's page shows and acts.
  void showParts() override;

 private:
  void layoutTabs();
  void clickTab(int index);

  std::vector<PxUITabInfo> info_;
  std::vector<std::shared_ptr<PxUIGroup>> pages_;
  bool stretch_ = false;
  double width_ = 200, height_ = 200;
  int selected_ = 0;
};

}  // namespace uikit
