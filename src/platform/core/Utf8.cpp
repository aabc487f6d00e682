/*
 * Converts between UTF-8 and code points. Decoding, counting and finding offsets all step through
 * readSequence, so they agree on what one character is, even in damaged text. It consumes at least
 * one byte per call, which is what ends their loops.
 */
#include "platform/core/Utf8.h"

namespace kit {

namespace {

// Reads the sequence starting at byte i: its code point (U+FFFD when it is not
// well formed) and its length in bytes (1 when it is not well formed).
size_t readSequence(std::string_view text, size_t i, char32_t& out) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char b0 = byte(i);
  // The high bits of the first byte tell how many bytes follow; -1 marks a byte that cannot start
  // a sequence.
  int extra = b0 < 0x80 ? 0 : (b0 & 0xE0) == 0xC0 ? 1 : (b0 & 0xF0) == 0xE0 ? 2 : (b0 & 0xF8) == 0xF0 ? 3 : -1;
  char32_t c = extra == 0 ? b0 : extra == 1 ? (b0 & 0x1F) : extra == 2 ? (b0 & 0x0F) : (b0 & 0x07);
  // A sequence cut off by the end of the text fails here, before any byte past the end is read.
  bool ok = extra >= 0 && i + static_cast<size_t>(extra) < text.size();
  for (int k = 1; ok && k <= extra; ++k) {
    unsigned char b = byte(i + k);
    if ((b & 0xC0) != 0x80) ok = false;
    // Each following byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    c = (c << 6) | (b & 0x3F);
  }
  // The smallest code point that needs each length. C0 80 decodes to 0, below 0x80, so it is
  // refused as overlong.
  static constexpr char32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
  if (ok && (c < kMin[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))) ok = false;
  if (!ok) {
    out = U'\uFFFD';
    // Only the first byte is given up: E2 82 followed by "a" reads as two U+FFFD and then "a".
    return 1;
  }
  out = c;
  return 1 + static_cast<size_t>(extra);
}

}  // namespace

size_t utf8Next(std::string_view text, size_t at, char32_t& out) { return readSequence(text, at, out); }

std::u32string utf8Decode(std::string_view text) {
  std::u32string out;
  // A character takes at least one byte, so this is room enough.
  out.reserve(text.size());
  char32_t c = 0;
  for (size_t i = 0; i < text.size();) {
    i += readSequence(text, i, c);
    out.push_back(c);
  }
  return out;
}

size_t utf8Length(std::string_view text) {
  size_t count = 0;
  char32_t c = 0;
  for (size_t i = 0; i < text.size(); i += readSequence(text, i, c)) ++count;
  return count;
}

size_t utf8Offset(std::string_view text, size_t characters) {
  size_t i = 0;
  char32_t c = 0;
  for (; i < text.size() && characters > 0; --characters) i += readSequence(text, i, c);
  return i;
}

std::string utf8Encode(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) {
    // Replaced before the length is chosen, so a bad value is written as the three bytes of
    // U+FFFD.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = U'\uFFFD';
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

}  // namespace kit
