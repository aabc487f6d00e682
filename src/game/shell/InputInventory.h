#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/assets/Input.h"

namespace game {

// The inventory of outside inputs: one row for every reader or writer of
// what a player can download, replace or share (songs, charts, pictures,
// fonts, replays, save slots, scripts ...). Each row says what it takes, its
// size bound, each number or name with its range, what a refusal does and
// the test that holds it. The tests walk it: every read through the asset
// store names a kind (kit::Input) whose rows name the file that reads it,
// and no file of src/ opens, lists or writes files outside the store and
// the atomic writer without a row here or a reason in the tests' list; each
// number is tried at and one past its edges through its reader; and the
// README's tables of limits are printed from it.

// Where a value shows in the README.
enum class ReadmeTable {
  None,
  StepMania,  // the limits of a StepMania file's notes
  Numbers,    // the ranges of a chart's numbers (and a StepMania header's)
};

// A number (or a count, or a name's length) an input gives, and the range
// its reader holds it to, both ends allowed.
struct InputValue {
  std::string what{};  // as the README names it
  double low = 0, high = 0;
  // "ms", "s", "bpm", "steps", "beats", "Hz", "bytes", "pixels"; "count"
  // for a count (its range is 0 to `high`); "" for a bare number.
  std::string unit{};
  bool whole = false;  // whole numbers only
  std::string note{};  // said after the range, or empty
  // The range in words where it is no span of numbers (a StepMania row's
  // columns); empty for a span.
  std::string words{};
  ReadmeTable table = ReadmeTable::None;

  // The range as the README says it: "20 to 1000 bpm", "-10 s to 1 hour".
  std::string rangeText() const;
};

struct InputRow {
  std::string input{};             // what is read or written, as a player knows it
  std::optional<kit::Input> kind{};  // the store's kind, for a file read through it
  // The files under src/ that read or write it, one space between.
  std::string sources{};
  // The bound beside the kind's bytes (frames, pixels, counts), or the
  // whole bound of a kind never read whole.
  std::string bound{};
  std::vector<InputValue> values{};
  std::string refusal{};  // what a refusal does, to the file and to the item
  std::string test{};     // the test that holds it
  // Empty, or what the reader does not bound yet: named so that it is
  // mended, not forgotten.
  std::string today{};
  // The README's name of the file in its table of size bounds; empty: not
  // listed there.
  std::string readmeFile{};

  // The size bound as the README says it: "32 MB", "8 MB and 20,000 frames".
  std::string boundText() const;
};

// Every row, in the order the README lists what it lists.
std::span<const InputRow> inputInventory();

// A README table printed from the inventory: "bounds" (every file's size
// bound), "stepmania", "numbers". Empty for another name.
std::string inventoryTable(const std::string& name);
// The names inventoryTable knows.
std::span<const char* const> inventoryTableNames();

// A README's text with each of its tables between the markers
//   <!-- inventory: NAME -->  ...  <!-- end of inventory table -->
// printed afresh; a marker without its end is left as it was.
std::string withInventoryTables(const std::string& readme);

}  // namespace game
