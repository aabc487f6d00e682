/*
 * Builds a panel, a row of tab buttons and the pages under them, and keeps selected_ as the one
 * record of what is shown. A selection from a click or from code goes through set_selected_tab,
 * which repaints the tabs and then lets showParts switch the pages. Pages are matched to tabs by
 * name, not by order.
 */
#include "uikit/PxUITabMenu.h"

#include <algorithm>

#include "uikit/PxUIState.h"
#include "uikit/PxUIStyle.h"

namespace uikit {

KIT_BIND(PxUITabMenu, PxUIGroup, "uikit.PxUITabMenu") {
  b.property("selected_tab", &PxUITabMenu::selected_tab, &PxUITabMenu::set_selected_tab);
  b.property("selected_tab_id", &PxUITabMenu::selected_tab_id, &PxUITabMenu::set_selected_tab_id);
}

namespace {
constexpr int kTabWidth = 80;
}  // namespace

PxUITabMenu::PxUITabMenu(std::vector<PxUITabInfo> tabInfo, bool stretchTabs)
    : info_(std::move(tabInfo)), stretch_(stretchTabs) {
  back = std::make_shared<pxe::PxSprite>(0, TAB_HEIGHT);
  // Added before the tabs and pages, so that it lies beneath them.
  add(back);
  for (size_t i = 0; i < info_.size(); ++i) {
    const int index = int(i);
    auto tab = std::make_shared<pxe::PxButton>(0, 0, info_[i].label, [this, index] { clickTab(index); });
    PxUIStyle::caption(*tab);
    add(tab);
    tabs.push_back(tab);
  }
  resize(width_, height_);
}

PxUITabMenu::~PxUITabMenu() = default;

void PxUITabMenu::resize(double width, double height) {
  width_ = std::max(1.0, width);
  // Leaves the panel at least one pixel high below the tab row.
  height_ = std::max<double>(TAB_HEIGHT + 1, height);
  back->makeGraphic(int(width_), int(height_ - TAB_HEIGHT), PxUIStyle::PANEL);
  layoutTabs();
}

void PxUITabMenu::layoutTabs() {
  if (tabs.empty()) return;
  // Stretched widths are whole pixels, so a rest can stay free on the right: 200 across 3 tabs
  // gives 66 each and leaves 2.
  const int w = stretch_ ? std::max(1, int(width_ / double(tabs.size()))) : kTabWidth;
  for (size_t i = 0; i < tabs.size(); ++i) {
    auto& tab = tabs[i];
    tab->makeGraphic(w, TAB_HEIGHT, int(i) == selected_ ? PxUIStyle::SELECTED_TAB : PxUIStyle::TAB);
    tab->set_x(x() + double(w) * double(i));
    tab->set_y(y());
  }
}

void PxUITabMenu::addGroup(std::shared_ptr<PxUIGroup> page) {
  if (!page) return;
  // The page's own position is local to the panel below the tabs; adding it
  // to the menu's group adds the menu's position.
  page->set_y(page->y() + TAB_HEIGHT);
  add(page);
  pages_.push_back(page);
  showParts();
}

std::shared_ptr<PxUIGroup> PxUITabMenu::getTabGroup(const std::string& name) const {
  for (const auto& page : pages_)
    if (page->name == name) return page;
  return nullptr;
}

int PxUITabMenu::set_selected_tab(int index) {
  // An index outside the tabs keeps the current selection.
  if (index < 0 || index >= int(info_.size())) return selected_;
  selected_ = index;
  layoutTabs();
  showParts();
  return selected_;
}

std::string PxUITabMenu::selected_tab_id() const {
  return selected_ >= 0 && selected_ < int(info_.size()) ? info_[size_t(selected_)].name : "";
}

std::string PxUITabMenu::set_selected_tab_id(std::string name) {
  // An unknown name changes nothing; if tabs share a name, the last of them ends up selected.
  for (size_t i = 0; i < info_.size(); ++i)
    if (info_[i].name == name) set_selected_tab(int(i));
  return selected_tab_id();
}

void PxUITabMenu::showParts() {
  const std::string shown = selected_tab_id();
  for (auto& page : pages_) {
    const bool on = page->name == shown;
    // Joined with the menu's own state, so choosing a tab in a hidden or inactive menu doesn't
    // bring its page to life.
    page->set_visible(on && visible());
    page->set_active(on && active());
  }
}

void PxUITabMenu::clickTab(int index) {
  auto self = std::static_pointer_cast<PxUITabMenu>(shared_from_this());
  set_selected_tab(index);
  // Sent after the switch, so the screen already finds the new page selected. Clicking the
  // selected tab sends it as well.
  PxUIState::sendEvent(CLICK_EVENT, self, selected_tab_id());
}

void PxUITabMenu::destroy() {
  tabs.clear();
  pages_.clear();
  back.reset();
  PxUIGroup::destroy();
}

}  // namespace uikit
