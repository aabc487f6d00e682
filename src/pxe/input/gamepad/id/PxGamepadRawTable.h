#pragma once

#include <optional>
#include <span>

namespace pxe {

// One row of a model's button table: a logical id and the raw id of its
// control. Most rows hold both ways; a row with `rawToID` false is only
// followed from the logical id to the raw one (the raw control also means
// something else, or is an axis read by value).
struct PxGamepadRawEntry {
  int id;
  int raw;
  bool rawToID = true;
};

using PxGamepadRawTable = std::span<const PxGamepadRawEntry>;

// The logical id of a raw id by the table; nothing when no row holds it.
constexpr std::optional<int> idInTable(PxGamepadRawTable table, int rawID) {
  for (const auto& row : table)
    if (row.rawToID && row.raw == rawID) return row.id;
  return std::nullopt;
}

// The raw id of a logical id by the table; nothing when no row holds it.
constexpr std::optional<int> rawInTable(PxGamepadRawTable table, int id) {
  for (const auto& row : table)
    if (row.id == id) return row.raw;
  return std::nullopt;
}

}  // namespace pxe
