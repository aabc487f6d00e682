#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kit {

// A file name made of a head, a middle and a tail, cut to at most `maxBytes`
// bytes. A name that is too long keeps its head and tail whole and loses the
// end of its middle (never inside a UTF-8 character); eight hexadecimal
// digits of `whole` after a "~" keep apart two long names that share the
// part kept.
std::string fitFileName(std::string_view head, std::string_view middle, std::string_view tail, std::string_view whole,
                        size_t maxBytes);

}  // namespace kit
