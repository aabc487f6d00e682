/*
 * Filters, ranks and scrolls the candidates of a pop-up and turns stage key presses into moves and
 * callbacks. Setting a filter runs filterItems and sortItems; setItems then puts the window back
 * at the top and refreshes labels, highlight and scroll bar. Arrow keys move selectedIndex and,
 * past an edge, the window between lowerVisibleIndex and upperVisibleIndex. Closing clears the
 * filter and an empty result closes the list, so close and set_filter can call each other;
 * resettingFilter_ ends that loop.
 */
#include "pxe/system/debug/completion/CompletionList.h"

#include <algorithm>
#include <cctype>

#include "platform/input/InputEvent.h"
#include "pxe/input/PxStageListeners.h"
#include "pxe/system/debug/completion/CompletionListEntry.h"
#include "pxe/system/debug/completion/CompletionListScrollBar.h"

namespace pxe {

namespace {

constexpr int kEnter = 13, kEscape = 27, kUp = 38, kDown = 40;

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

kit::Value candidateValue(const CompletionList::Candidate& c) { return c ? kit::Value(*c) : kit::Value(); }

kit::Value listValue(const std::vector<std::string>& list) {
  kit::ValueArray out;
  for (const auto& s : list) out.emplace_back(s);
  return kit::Value(std::move(out));
}

std::vector<std::string> stringsOf(const kit::Value& v) {
  std::vector<std::string> out;
  if (auto a = v.asArray())
    for (const auto& s : *a) out.push_back(s.asString());
  return out;
}

// A callback given by name as a function value.
template <class... A>
std::function<void(A...)> callbackOf(const kit::Value& fn) {
  if (!fn.isFunction()) return nullptr;
  return [fn](A... args) { fn({candidateValue(args)...}); };
}

}  // namespace

KIT_BIND(CompletionList, kit::Sprite, "pxe.system.debug.completion.CompletionList") {
  b.constructor([](const std::vector<kit::Value>& args) {
    return std::make_shared<CompletionList>(args.empty() ? 1 : args[0].asInt(1));
  });
  b.custom(
      "filter", [](const CompletionList& l) { return candidateValue(l.filter()); },
      [](CompletionList& l, const kit::Value& v) {
        l.set_filter(v.isNull() ? CompletionList::Candidate() : CompletionList::Candidate(v.asString()));
      });
  // Assigning the candidates does not filter them again; they take effect at the next change of
  // filter.
  b.custom(
      "originalItems", [](const CompletionList& l) { return listValue(l.originalItems); },
      [](CompletionList& l, const kit::Value& v) { l.originalItems = stringsOf(v); });
  b.custom("items", [](const CompletionList& l) { return l.items ? listValue(*l.items) : kit::Value(); });
  b.custom(
      "completed", [](const CompletionList&) { return kit::Value(); },
      [](CompletionList& l, const kit::Value& v) { l.completed = callbackOf<const CompletionList::Candidate&>(v); });
  b.custom(
      "selectionChanged", [](const CompletionList&) { return kit::Value(); },
      [](CompletionList& l, const kit::Value& v) {
        l.selectionChanged = callbackOf<const CompletionList::Candidate&>(v);
      });
  b.custom(
      "closed", [](const CompletionList&) { return kit::Value(); },
      [](CompletionList& l, const kit::Value& v) { l.closed = callbackOf<>(v); });
  b.field("selectedIndex", &CompletionList::selectedIndex);
  b.field("lowerVisibleIndex", &CompletionList::lowerVisibleIndex);
  b.field("upperVisibleIndex", &CompletionList::upperVisibleIndex);
  b.field("actualHeight", &CompletionList::actualHeight);
  b.method("close", &CompletionList::close);
}

CompletionList::CompletionList(int capacity) {
  capacity = std::max(capacity, 1);
  visible = false;
  upperVisibleIndex = capacity - 1;
  // The scroll bar is built from this height, so it has to be set before createScrollBar; five
  // rows give 5 * 20 = 100 pixels.
  actualHeight = capacity * CompletionListEntry::HEIGHT;
  createPopupEntries(capacity);
  createScrollBar();
  updateSelectedItem();
  keys_ = std::make_unique<PxStageListeners>();
  keys_->add(kit::KeyboardEvent::KEY_DOWN, [this](kit::Event& e) { onKeyDown(e); });
}

// Defined here, where PxStageListeners is a complete type: the header only declares it, and
// unique_ptr needs the full type to delete it.
CompletionList::~CompletionList() = default;

void CompletionList::destroy() {
  if (keys_) keys_->remove();
}

void CompletionList::createPopupEntries(int count) {
  for (int i = 0; i < count; ++i) {
    auto entry = std::make_shared<CompletionListEntry>();
    entries.push_back(entry);
    addChild(entry);
    entry->y = CompletionListEntry::HEIGHT * i;
  }
}

void CompletionList::createScrollBar() {
  scrollBar = std::make_shared<CompletionListScrollBar>(CompletionListEntry::WIDTH, 0, 5, actualHeight);
  addChild(scrollBar);
}

void CompletionList::onKeyDown(kit::Event& event) {
  if (!visible) return;
  switch (static_cast<kit::KeyboardEvent&>(event).keyCode) {
    case kEnter:
      // Reported before closing, because close clears the filter, which refills the list and moves
      // the selection back to 0.
      if (completed) completed(itemAt(selectedIndex));
      close();
      break;
    case kEscape:
      close();
      break;
    case kUp:
      updateIndices(-1);
      updateEntries();
      break;
    case kDown:
      updateIndices(1);
      updateEntries();
      break;
    default:
      updateEntries();
  }
}

void CompletionList::close() {
  visible = false;
  if (!resettingFilter_) set_filter(std::nullopt);
  if (closed) closed();
}

CompletionList::Candidate CompletionList::set_filter(Candidate value) {
  // An absent filter and an empty one are different values, though both keep every candidate: on a
  // new list nullopt returns here and leaves items unset, while an empty string fills it.
  if (value == filter_) return value;
  // With no candidates at all, clearing the filter gives an empty list, setItems calls close, and
  // close would clear the filter again. filter_ still holds the old value at that point, so the
  // equality test above would not end the recursion; the flag does.
  const bool outer = !value && !resettingFilter_;
  if (outer) resettingFilter_ = true;
  setItems(filterItems(value));
  if (outer) resettingFilter_ = false;
  filter_ = value;
  return value;
}

std::vector<std::string> CompletionList::filterItems(const Candidate& filter) const {
  const std::string wanted = filter.value_or("");
  const std::string needle = lower(wanted);
  std::vector<std::string> kept;
  for (const auto& item : originalItems)
    if (lower(item).find(needle) != std::string::npos) kept.push_back(item);
  sortItems(wanted, kept);
  return kept;
}

// Ranks by startsWithExt, then shorter first, and leaves ties in the order of originalItems. Case
// counts here, unlike in the filtering: for "get", "getX" ranks 2, "_get" 1, and both "widget" and
// "GetY" 0.
std::vector<std::string>& CompletionList::sortItems(const std::string& filter, std::vector<std::string>& list) const {
  if (filter.empty()) return list;
  std::stable_sort(list.begin(), list.end(), [&filter](const std::string& a, const std::string& b) {
    const int va = startsWithExt(a, filter), vb = startsWithExt(b, filter);
    if (va != vb) return va > vb;
    return a.size() < b.size();
  });
  return list;
}

int CompletionList::startsWithExt(const std::string& s, const std::string& start) {
  if (s.starts_with(start)) return 2;
  const size_t underscores = s.find_first_not_of('_');
  if (underscores != std::string::npos && underscores > 0 && s.substr(underscores).starts_with(start)) return 1;
  return 0;
}

void CompletionList::setItems(std::optional<std::vector<std::string>> list) {
  if (!list) return;
  // close runs before the assignment: it may clear the filter and so fill items with the whole
  // list, which the empty list then replaces.
  if (list->empty()) close();
  items = std::move(list);
  selectedIndex = 0;
  lowerVisibleIndex = 0;
  upperVisibleIndex = static_cast<int>(entries.size()) - 1;
  updateLabels();
  updateSelectedItem();
  scrollBar->updateHandle(lowerVisibleIndex, itemCount(), static_cast<int>(entries.size()));
}

// An empty list gives -1, which itemAt turns into no candidate.
int CompletionList::bound(int index) const { return std::min(std::max(index, 0), itemCount() - 1); }

// With 10 items and 4 rows, stepping down from index 3 selects 4, which is past the window 0..3,
// so both edges move by one to 1..4. When one edge meets an end of the list, the other is set from
// the row count, which keeps the window at its full height.
void CompletionList::updateIndices(int step) {
  selectedIndex = bound(selectedIndex + step);
  if (selectedIndex >= lowerVisibleIndex && selectedIndex <= upperVisibleIndex) return;
  lowerVisibleIndex = bound(lowerVisibleIndex + step);
  upperVisibleIndex = bound(upperVisibleIndex + step);
  if (upperVisibleIndex - lowerVisibleIndex == itemCount()) return;
  const int rows = static_cast<int>(entries.size());
  if (lowerVisibleIndex == 0)
    upperVisibleIndex = rows - 1;
  else if (upperVisibleIndex == itemCount() - 1)
    lowerVisibleIndex = itemCount() - rows;
}

void CompletionList::updateEntries() {
  updateLabels();
  updateSelectedItem();
  scrollBar->updateHandle(lowerVisibleIndex, itemCount(), static_cast<int>(entries.size()));
}

void CompletionList::updateLabels() {
  // Rows past the end of the list get an empty text, so labels of a longer list do not linger.
  for (size_t i = 0; i < entries.size(); ++i) entries[i]->setItem(itemAt(lowerVisibleIndex + static_cast<int>(i)).value_or(""));
}

void CompletionList::updateSelectedItem() {
  for (const auto& e : entries) e->set_selected(false);
  const int row = selectedIndex - lowerVisibleIndex;
  if (row >= 0 && row < static_cast<int>(entries.size())) entries[row]->set_selected(true);
  // Reported on every refresh, even when the highlighted candidate is still the same.
  if (selectionChanged) selectionChanged(itemAt(selectedIndex));
}

CompletionList::Candidate CompletionList::itemAt(int index) const {
  if (!items || index < 0 || index >= itemCount()) return std::nullopt;
  return (*items)[index];
}

}  // namespace pxe
