#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "game/menus/Alphabet.h"
#include "pxe/group/PxTypedGroup.h"

namespace game {

// The rows of a menu list, each a bold line of letters gliding to the slot
// its distance from the selection names (Alphabet's menu items), of which
// only those in or near the view are made: a list of a thousand songs costs
// what a screenful does.
//
// A row that is not made still has a place: every row starts at its home
// (x 0, y 30 + 70 a row) and eases towards its slot each update, all with
// the same selection, so where any row stands is the same blend of its home
// and its slot for all of them, which the group keeps as three numbers. A
// row made when it comes near the view is put where it would stand had it
// been made with the menu, and glides on from there; a row that leaves the
// band is let go. The selected row is always made.
//
// The members are the rows made, in list order.
class ListRows : public pxe::PxTypedGroup<Alphabet> {
 public:
  using Listener = std::function<void(size_t index, const std::shared_ptr<Alphabet>& row)>;

  // `textOf` gives the text of a list index.
  ListRows(size_t count, std::function<std::string(size_t)> textOf);
  ~ListRows() override;

  // Told of each row made (already in its place and highlighted) and of
  // each let go, before the group's members are set in list order again.
  Listener onMade, onDropped;

  size_t count() const { return count_; }
  // The row of a list index; null while it is not made.
  std::shared_ptr<Alphabet> row(size_t index) const;
  // Where the row of a list index stands now, made or not.
  double rowX(size_t index) const;
  double rowY(size_t index) const;
  // Rows whose top lies this far (in view heights) above or below the
  // view are made.
  static constexpr double kBandMargin = 0.5;
  // The rows made at most at once for a view of that height, however long
  // the list: those of the band, at least 70 pixels apart, and the
  // selected one.
  static size_t madeAtMost(double viewHeight);

  // Selects a row (a list index; none when out of the list): the rows' slots
  // and highlight follow, and the selected row is made.
  void select(int selected);
  void update(double elapsed) override;
  void destroy() override;

 private:
  // Makes the rows of the band and the selected row, lets go of the rest.
  void sync();
  std::shared_ptr<Alphabet> make(size_t index) const;

  size_t count_;
  std::function<std::string(size_t)> textOf_;
  int selected_ = 0;
  std::map<size_t, std::shared_ptr<Alphabet>> made_;
  // Where every row stands: its home times keep_, plus its slot's distance
  // from row 0's slot times (1 - keep_), plus shift_. keep_ is the share of
  // its home a row keeps (1 at the start, times 1 - ease each update);
  // shift_ is what row 0's slots over those updates add up to, the same
  // for every row.
  double keep_ = 1;
  double shiftX_ = 0, shiftY_ = 0;
};

}  // namespace game
