#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kit {

// UTF-8 to code points. A byte that does not start a well-formed sequence
// (including overlong forms and surrogates) becomes U+FFFD and reading goes on
// with the next byte, so any input decodes.
std::u32string utf8Decode(std::string_view text);
// The character whose sequence starts at byte `at` (below the text's size)
// into `out`, and the sequence's length in bytes: U+FFFD and 1 for a byte
// that does not start a well-formed sequence, as utf8Decode reads it.
size_t utf8Next(std::string_view text, size_t at, char32_t& out);
// Code points to UTF-8; values that are no characters become U+FFFD.
std::string utf8Encode(std::u32string_view text);
// The number of characters, counted as utf8Decode counts them.
size_t utf8Length(std::string_view text);
// The byte offset where the character at index `characters` starts (the
// text's size when it has no more), so a cut there never splits a sequence.
size_t utf8Offset(std::string_view text, size_t characters);

}  // namespace kit
