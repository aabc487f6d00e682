/*
 * Implements a drop-down menu whose entries are buttons kept parallel to the data, so that index i
 * means the same entry in both. Opening, closing, scrolling and the showParts hook all go through
 * layoutList, which alone decides which rows are shown, active and where they sit. A click on an
 * entry reaches choose, which updates the selection and closes the list before notifying anyone.
 * Setting the selection from code changes only the stored id and the header text.
 */
#include "uikit/PxUIDropDownMenu.h"

#include <algorithm>

#include "pxe/PxG.h"
#include "uikit/PxUIPointer.h"
#include "uikit/PxUIState.h"
#include "uikit/PxUIStyle.h"

namespace uikit {

KIT_BIND(PxUIDropDownMenu, PxUIGroup, "uikit.PxUIDropDownMenu") {
  b.property("selectedId", &PxUIDropDownMenu::selectedId, &PxUIDropDownMenu::set_selectedId);
  b.property("selectedLabel", &PxUIDropDownMenu::selectedLabel, &PxUIDropDownMenu::set_selectedLabel);
}

std::vector<StrNameLabel> PxUIDropDownMenu::makeStrIdLabelArray(const std::vector<std::string>& labels,
                                                                bool useIndexId) {
  std::vector<StrNameLabel> entries;
  entries.reserve(labels.size());
  for (size_t i = 0; i < labels.size(); ++i)
    entries.push_back({useIndexId ? std::to_string(i) : labels[i], labels[i]});
  return entries;
}

PxUIDropDownMenu::PxUIDropDownMenu(double x, double y, std::vector<StrNameLabel> dataList,
                                   std::function<void(const std::string&)> callback)
    : PxUIGroup(x, y), callback(std::move(callback)) {
  header = std::make_shared<pxe::PxSprite>();
  header->makeGraphic(WIDTH, ENTRY_HEIGHT, 0xFFFFFFFF);
  add(header);
  // The text is 96 wide and starts at 2, so it ends at 98, just short of the button at 100.
  headerText = std::make_shared<PxUIText>(2, 4, WIDTH - ENTRY_HEIGHT - 4, "");
  headerText->set_color(0xFF000000);
  add(headerText);
  dropButton = std::make_shared<pxe::PxButton>(WIDTH - ENTRY_HEIGHT, 0, "v", [this] { showList(!dropped_); });
  dropButton->makeGraphic(ENTRY_HEIGHT, ENTRY_HEIGHT, PxUIStyle::DROP_BUTTON);
  PxUIStyle::caption(*dropButton);
  add(dropButton);
  setData(std::move(dataList));
}

PxUIDropDownMenu::~PxUIDropDownMenu() = default;

void PxUIDropDownMenu::setData(std::vector<StrNameLabel> data) {
  for (auto& button : list) {
    remove(button, true);
    button->destroy();
  }
  list.clear();
  data_ = std::move(data);
  for (size_t i = 0; i < data_.size(); ++i) {
    // Each button captures its index by value; this holds because buttons and data are replaced
    // together.
    const int index = int(i);
    auto button = std::make_shared<pxe::PxButton>(0, 0, data_[i].label, [this, index] { choose(index); });
    button->makeGraphic(WIDTH, ENTRY_HEIGHT, PxUIStyle::ENTRY);
    PxUIStyle::caption(*button);
    add(button);
    list.push_back(button);
  }
  // Reset before showList, which lays the rows out from this offset.
  scroll_ = 0;
  showList(false);
  if (!data_.empty()) set_selectedId(data_.front().name);
}

// The first match wins among duplicates. The pointer refers into data_ and is valid only until the
// data changes.
const StrNameLabel* PxUIDropDownMenu::find(const std::string& text, bool byLabel) const {
  for (const auto& entry : data_)
    if ((byLabel ? entry.label : entry.name) == text) return &entry;
  return nullptr;
}

std::string PxUIDropDownMenu::set_selectedId(std::string id) {
  // An unknown id leaves the selection and header as they were, and the caller gets the current id
  // back.
  if (const StrNameLabel* entry = find(id, false)) {
    selectedId_ = entry->name;
    headerText->set_text(entry->label);
  }
  return selectedId_;
}

std::string PxUIDropDownMenu::set_selectedLabel(std::string label) {
  const StrNameLabel* entry = find(label, true);
  selectedId_ = entry ? entry->name : "";
  headerText->set_text(label);
  return label;
}

int PxUIDropDownMenu::visibleEntries() const {
  // As many as fit between the header and the bottom of the game.
  const double room = pxe::PxG::height - (y() + ENTRY_HEIGHT);
  // With a game height of 480 and the menu at y 300, the room is 160, which gives 8 rows if there
  // are that many entries. The inner max keeps the upper bound at 1 or more for an empty list, as
  // std::clamp needs bounds in order.
  return std::clamp(int(room / ENTRY_HEIGHT), 1, std::max(1, int(data_.size())));
}

void PxUIDropDownMenu::scroll(int entries) {
  // Twelve entries with 8 visible allow offsets 0 to 4, so the last window is always full.
  const int most = std::max(0, int(data_.size()) - visibleEntries());
  scroll_ = std::clamp(scroll_ + entries, 0, most);
  layoutList();
}

void PxUIDropDownMenu::layoutList() {
  const int shown = visibleEntries();
  for (size_t i = 0; i < list.size(); ++i) {
    // With an offset of 2, entry 2 becomes row 0, directly under the header, and entries 0 and 1
    // get negative rows and stay hidden.
    const int row = int(i) - scroll_;
    const bool shownRow = dropped_ && row >= 0 && row < shown;
    auto& button = list[i];
    button->set_visible(shownRow && visible());
    button->set_active(shownRow && active());
    button->set_x(x());
    button->set_y(y() + ENTRY_HEIGHT * (row + 1));
  }
}

void PxUIDropDownMenu::showList(bool open) {
  dropped_ = open;
  layoutList();
}

void PxUIDropDownMenu::choose(int index) {
  if (index < 0 || index >= int(data_.size())) return;
  // Keeps the menu alive until the event is sent, even if the callback drops the last other
  // reference to it.
  auto self = std::static_pointer_cast<PxUIDropDownMenu>(shared_from_this());
  // A copy, because the callback may call setData and replace the entry it came from.
  const std::string id = data_[size_t(index)].name;
  set_selectedId(id);
  showList(false);
  if (callback) callback(id);
  PxUIState::sendEvent(CLICK_EVENT, self, id, params);
}

void PxUIDropDownMenu::update(double elapsed) {
  PxUIGroup::update(elapsed);
  if (!dropped_ || !active()) return;
  // A positive wheel value moves the window towards the first entry.
  if (int notches = PxUIPointer::wheel()) scroll(-notches);
  bool inside = PxUIPointer::over(*header) || PxUIPointer::over(*dropButton);
  // Hidden rows keep a position, so only visible ones may count as inside.
  for (auto& button : list)
    if (button->visible() && PxUIPointer::over(*button)) inside = true;
  // The list closes only when both press and release fall outside, so a drag that begins or ends
  // on the menu leaves it open.
  if (PxUIPointer::justPressed()) pressedOutside_ = !inside;
  if (PxUIPointer::justReleased() && pressedOutside_ && !inside) showList(false);
}

void PxUIDropDownMenu::destroy() {
  callback = nullptr;
  list.clear();
  header.reset();
  headerText.reset();
  dropButton.reset();
  PxUIGroup::destroy();
}

}  // namespace uikit
