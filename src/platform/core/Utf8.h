#pragma once

#include <string>
#include <string_view>

namespace kit {

// UTF-8 to code points. A byte that does not start a well-formed sequence
// (including overlong forms and surrogates) becomes U+FFFD and reading goes on
// with the next byte, so any input decodes.
std::u32string utf8Decode(std::string_view text);
// Code points to UTF-8; values that are no characters become U+FFFD.
std::string utf8Encode(std::u32string_view text);

}  // namespace kit
