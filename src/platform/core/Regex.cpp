/*
 * Compiles a pattern once with PCRE2 and runs it over byte strings. A failed compile leaves the
 * pointer empty, which match treats as no match, and test simply asks match. Results are copied
 * out as strings, so they outlive the subject.
 */
#include "platform/core/Regex.h"

// Must come before the include: the header maps its generic names to the 8-bit functions by this
// value.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include "platform/core/Log.h"

namespace kit {

// Owns the compiled pattern and frees it with the last holder.
struct Regex::Code {
  pcre2_code* code = nullptr;
  ~Code() { pcre2_code_free(code); }
};

namespace {
uint32_t optionBits(std::string_view options) {
  uint32_t bits = 0;
  for (char c : options) {
    switch (c) {
      case 'i': bits |= PCRE2_CASELESS; break;
      case 'm': bits |= PCRE2_MULTILINE; break;
      case 's': bits |= PCRE2_DOTALL; break;
      case 'x': bits |= PCRE2_EXTENDED; break;
      case 'u': bits |= PCRE2_UTF; break;
      default: break;  // "g" and unknown letters change nothing here
    }
  }
  return bits;
}
}  // namespace

Regex::Regex(std::string_view pattern, std::string_view options) {
  int error = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                   optionBits(options), &error, &offset, nullptr);
  if (!code) {
    PCRE2_UCHAR message[256];
    pcre2_get_error_message(error, message, sizeof message);
    logError("Regular expression \"" + std::string(pattern) + "\" does not compile at offset " +
             std::to_string(offset) + ": " + reinterpret_cast<const char*>(message));
    return;
  }
  code_ = std::make_unique<Code>();
  code_->code = code;
}

// Defined here, where Code is complete, because unique_ptr needs the full type to delete it.
Regex::~Regex() = default;
Regex::Regex(Regex&&) noexcept = default;
Regex& Regex::operator=(Regex&&) noexcept = default;

bool Regex::test(std::string_view subject) const { return match(subject).has_value(); }

std::optional<Regex::Match> Regex::match(std::string_view subject, size_t start) const {
  // A start equal to the size is allowed, since an empty match can lie at the very end.
  if (!code_ || start > subject.size()) return std::nullopt;
  // Match data per call keeps one compiled pattern usable from many threads.
  pcre2_match_data* data = pcre2_match_data_create_from_pattern(code_->code, nullptr);
  if (!data) return std::nullopt;
  // The whole subject is passed with an offset, not a cut string, so anchors and lookbehind still
  // see what precedes it: "^b" finds nothing in "ab" from 1.
  int rc = pcre2_match(code_->code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), start, 0, data,
                       nullptr);
  std::optional<Match> result;
  // Negative codes cover both no match and matching errors.
  if (rc > 0) {
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
    uint32_t pairs = pcre2_get_ovector_count(data);
    Match m;
    m.position = ovector[0];
    m.length = ovector[1] - ovector[0];
    uint32_t captures = 0;
    pcre2_pattern_info(code_->code, PCRE2_INFO_CAPTURECOUNT, &captures);
    // The return code is one more than the highest group that matched. For "(a)|(b)|(c)" on "b" it
    // is 3: group 1 is unset and group 3 lies past it, so the groups are "b", "", "b", "".
    for (uint32_t i = 0; i <= captures; ++i) {
      if (i < pairs && i < static_cast<uint32_t>(rc) && ovector[2 * i] != PCRE2_UNSET)
        m.groups.emplace_back(subject.substr(ovector[2 * i], ovector[2 * i + 1] - ovector[2 * i]));
      else
        m.groups.emplace_back();
    }
    result = std::move(m);
  }
  pcre2_match_data_free(data);
  return result;
}

}  // namespace kit
