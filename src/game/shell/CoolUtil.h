#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/assets/Input.h"

namespace game {

// Text lists and difficulty names.
class CoolUtil {
 public:
  CoolUtil() = delete;

  static const std::array<std::string, 3> difficultyArray;  // "Easy", "Normal", "Hard"

  // The lines of a text asset: the whole text trimmed, split at "\n", each
  // line trimmed (so "\r\n" endings read cleanly); empty lines inside stay.
  // A missing asset gives an empty list and one logged line.
  // A text list of the tree is some lines; a list past this is no list.
  static constexpr size_t MAX_TEXT_LIST_BYTES = kit::inputBytes(kit::Input::TextList);
  static std::vector<std::string> coolTextFile(const std::string& path);
  // The same for text already read.
  static std::vector<std::string> splitLines(const std::string& text);
  // The text without white space (blanks, tabs, line ends) at either end.
  static std::string trim(const std::string& text);
  // The text with ASCII capitals made small.
  static std::string lowerCase(std::string text);
  // The name at that index of difficultyArray; none outside 0..2.
  static std::optional<std::string> difficultyFromInt(int difficulty);
};

}  // namespace game
