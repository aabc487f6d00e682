#include "game/menus/ListRows.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "pxe/PxG.h"

namespace game {

namespace {

// Where a row is made, before it first moves.
constexpr double kHomeTop = 30;
constexpr double kHomeSpacing = 70;

double homeY(size_t index) { return kHomeTop + kHomeSpacing * static_cast<double>(index); }

// How far apart the slots of two neighbouring rows are.
double slotSpacingX() { return Alphabet::menuSlotX(1) - Alphabet::menuSlotX(0); }
double slotSpacingY() { return Alphabet::menuSlotY(1) - Alphabet::menuSlotY(0); }

// The view's top and bottom, with the band around it.
double bandTop(double viewHeight) { return -viewHeight * ListRows::kBandMargin; }
double bandBottom(double viewHeight) { return viewHeight * (1 + ListRows::kBandMargin); }

}  // namespace

ListRows::ListRows(size_t count, std::function<std::string(size_t)> textOf)
    : count_(count), textOf_(std::move(textOf)) {}

ListRows::~ListRows() = default;

size_t ListRows::madeAtMost(double viewHeight) {
  // Rows are never closer than their homes or their slots are.
  const double closest = std::min(kHomeSpacing, slotSpacingY());
  return static_cast<size_t>(std::floor((bandBottom(viewHeight) - bandTop(viewHeight)) / closest)) + 2;
}

std::shared_ptr<Alphabet> ListRows::row(size_t index) const {
  auto at = made_.find(index);
  return at == made_.end() ? nullptr : at->second;
}

// A row's update takes it the ease's share of the way to its slot, so after
// n updates it keeps (1 - ease)^n of its home and has the rest of its slot;
// the slot of row i is row 0's plus i spacings, so what all rows have of
// row 0's slots over those updates is one number, shift_.
double ListRows::rowX(size_t index) const {
  return slotSpacingX() * static_cast<double>(index) * (1 - keep_) + shiftX_;
}

double ListRows::rowY(size_t index) const {
  return homeY(index) * keep_ + slotSpacingY() * static_cast<double>(index) * (1 - keep_) + shiftY_;
}

void ListRows::update(double elapsed) {
  pxe::PxTypedGroup<Alphabet>::update(elapsed);
  // The rows made have just moved with the selection as it is: the rows
  // not made follow in the same step.
  const double slot = -static_cast<double>(selected_);
  shiftX_ += (Alphabet::menuSlotX(slot) - shiftX_) * Alphabet::kMenuEase;
  shiftY_ += (Alphabet::menuSlotY(slot) - shiftY_) * Alphabet::kMenuEase;
  keep_ *= 1 - Alphabet::kMenuEase;
  sync();
}

void ListRows::select(int selected) {
  selected_ = selected;
  for (const auto& [index, row] : made_) {
    row->targetY = static_cast<double>(index) - selected;
    row->set_alpha(row->targetY == 0 ? 1 : 0.6);
  }
  sync();
}

std::shared_ptr<Alphabet> ListRows::make(size_t index) const {
  auto row = std::make_shared<Alphabet>(0, homeY(index), textOf_(index), true, false);
  row->isMenuItem = true;
  row->targetY = static_cast<double>(index) - selected_;
  row->set_alpha(row->targetY == 0 ? 1 : 0.6);
  row->set_x(rowX(index));
  row->set_y(rowY(index));
  return row;
}

void ListRows::sync() {
  if (!members) return;
  // The rows' places grow with their index, so those in the band are one
  // run of indexes, found without looking at the others.
  const double height = pxe::PxG::height;
  const double spacing = kHomeSpacing * keep_ + slotSpacingY() * (1 - keep_);
  const double first = (bandTop(height) - rowY(0)) / spacing;
  const double last = (bandBottom(height) - rowY(0)) / spacing;
  const double end = static_cast<double>(count_);
  const size_t from = static_cast<size_t>(std::clamp(std::ceil(first), 0.0, end));
  const size_t to = static_cast<size_t>(std::clamp(std::floor(last) + 1, 0.0, end));  // past the run
  const bool selectedListed = selected_ >= 0 && static_cast<size_t>(selected_) < count_;
  auto wanted = [&](size_t index) {
    return (index >= from && index < to) || (selectedListed && index == static_cast<size_t>(selected_));
  };

  bool changed = false;
  for (auto at = made_.begin(); at != made_.end();) {
    if (wanted(at->first)) {
      ++at;
      continue;
    }
    const auto [index, row] = *at;
    at = made_.erase(at);
    if (onDropped) onDropped(index, row);
    row->destroy();
    changed = true;
  }
  std::vector<size_t> fresh;
  for (size_t index = from; index < to; ++index)
    if (!made_.count(index)) fresh.push_back(index);
  if (selectedListed && !made_.count(static_cast<size_t>(selected_)) &&
      std::find(fresh.begin(), fresh.end(), static_cast<size_t>(selected_)) == fresh.end())
    fresh.push_back(static_cast<size_t>(selected_));
  for (size_t index : fresh) {
    auto row = make(index);
    made_.emplace(index, row);
    if (onMade) onMade(index, row);
    changed = true;
  }
  if (!changed) return;
  // Drawn in list order, as a list made whole would be.
  clear();
  for (const auto& [index, row] : made_) add(row);
}

void ListRows::destroy() {
  made_.clear();
  onMade = onDropped = nullptr;
  pxe::PxTypedGroup<Alphabet>::destroy();
}

}  // namespace game
