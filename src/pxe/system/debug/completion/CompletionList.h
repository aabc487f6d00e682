#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/display/DisplayObject.h"

namespace pxe {

class CompletionListEntry;
class CompletionListScrollBar;
class PxStageListeners;

// A pop-up of completions for typed text: a fixed number of rows over a
// longer list of candidates. It keeps the candidates of `originalItems`
// that contain the filter (ignoring case), ranks those that begin with it
// (or begin with it after leading underscores) first, highlights one row,
// scrolls with the arrow keys, reports the highlighted candidate on Enter
// and closes on Escape. Keys reach it from the stage while it is visible;
// its owner shows it, places it and fills `originalItems`.
class CompletionList : public kit::Sprite {
  KIT_CLASS(CompletionList)
  using Candidate = std::optional<std::string>;

  // `capacity` rows, at least one.
  explicit CompletionList(int capacity = 1);
  ~CompletionList() override;

  std::function<void(const Candidate&)> completed;
  std::function<void(const Candidate&)> selectionChanged;
  std::function<void()> closed;

  const Candidate& filter() const { return filter_; }
  Candidate set_filter(Candidate value);

  std::optional<std::vector<std::string>> items;
  std::vector<std::shared_ptr<CompletionListEntry>> entries;
  std::vector<std::string> originalItems;
  int selectedIndex = 0;
  int lowerVisibleIndex = 0;
  int upperVisibleIndex = 0;
  std::shared_ptr<CompletionListScrollBar> scrollBar;
  int actualHeight = 0;

  void setItems(std::optional<std::vector<std::string>> list);
  std::vector<std::string> filterItems(const Candidate& filter) const;
  std::vector<std::string>& sortItems(const std::string& filter, std::vector<std::string>& list) const;
  // 2: `s` begins with `start`; 1: it does after its leading underscores; 0.
  static int startsWithExt(const std::string& s, const std::string& start);
  int bound(int index) const;
  void updateIndices(int step);
  void updateEntries();
  void updateLabels();
  void updateSelectedItem();
  void onKeyDown(kit::Event& event);
  void close();
  // Stops listening to the stage's keys.
  void destroy();

 private:
  void createPopupEntries(int count);
  void createScrollBar();
  int itemCount() const { return items ? static_cast<int>(items->size()) : 0; }
  Candidate itemAt(int index) const;

  Candidate filter_;
  // Set while the filter is being reset to nothing, which a close inside
  // that reset must not start again.
  bool resettingFilter_ = false;
  std::unique_ptr<PxStageListeners> keys_;
};

}  // namespace pxe
