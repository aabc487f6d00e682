/*
 * Turns text assets into trimmed lines and keeps the difficulty names; coolTextFile fetches the
 * text and leaves the cutting to splitLines, which cleans its pieces with trim.
 */
#include "game/shell/CoolUtil.h"

#include <algorithm>
#include <cctype>

#include "platform/assets/Assets.h"
#include "platform/core/Log.h"

namespace game {

const std::array<std::string, 3> CoolUtil::difficultyArray = {"Easy", "Normal", "Hard"};

namespace {
// The range from tab to carriage return also takes in line feed, vertical tab and form feed,
// whatever the locale.
bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
}  // namespace

std::string CoolUtil::trim(const std::string& text) {
  size_t begin = 0, end = text.size();
  while (begin < end && isSpace(text[begin])) ++begin;
  while (end > begin && isSpace(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

std::vector<std::string> CoolUtil::coolTextFile(const std::string& path) {
  std::string refusal;
  // An empty refusal afterwards means that nothing was found; otherwise it holds the reason for
  // the log.
  auto text = kit::Assets::getText(kit::Input::TextList, path, &refusal);
  if (!text) {
    kit::logWarning("text list " + (refusal.empty() ? "not found: \"" : "refused, " + refusal + ": \"") +
                    kit::logQuote(path) + "\"");
    return {};
  }
  return splitLines(*text);
}

std::vector<std::string> CoolUtil::splitLines(const std::string& text) {
  std::string whole = trim(text);
  std::vector<std::string> lines;
  size_t start = 0;
  // The last piece is pushed before the loop ends, so an empty text gives one empty line, not
  // none.
  while (true) {
    size_t end = whole.find('\n', start);
    lines.push_back(trim(whole.substr(start, end == std::string::npos ? std::string::npos : end - start)));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

std::optional<std::string> CoolUtil::difficultyFromInt(int difficulty) {
  if (difficulty < 0 || difficulty >= static_cast<int>(difficultyArray.size())) return std::nullopt;
  return difficultyArray[difficulty];
}

std::string CoolUtil::lowerCase(std::string text) {
  // Taking unsigned char matters: a negative char passed to tolower is undefined.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

}  // namespace game
