#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

// A compiled regular expression (Perl syntax, through PCRE2). Options are
// letters: "i" ignores case, "m" makes ^ and $ match at line ends, "s" lets
// . match line ends, "x" allows spaces and comments in the pattern, "u" reads
// the pattern and subjects as UTF-8; "g" is accepted and ignored.
// A pattern that does not compile is reported once and matches nothing.
// Matching is safe from several threads at once.
class Regex {
 public:
  struct Match {
    size_t position = 0;  // byte offset of the whole match
    size_t length = 0;
    // groups[0] is the whole match, then one entry per capture group; a
    // group that took no part in the match is empty.
    std::vector<std::string> groups;
  };

  explicit Regex(std::string_view pattern, std::string_view options = "");
  ~Regex();
  Regex(Regex&&) noexcept;
  Regex& operator=(Regex&&) noexcept;
  Regex(const Regex&) = delete;
  Regex& operator=(const Regex&) = delete;

  bool valid() const { return code_ != nullptr; }
  // True when the pattern matches anywhere in the subject.
  bool test(std::string_view subject) const;
  // The first match at or after byte offset `start`, or nothing.
  std::optional<Match> match(std::string_view subject, size_t start = 0) const;

 private:
  struct Code;
  std::unique_ptr<Code> code_;
};

}  // namespace kit
