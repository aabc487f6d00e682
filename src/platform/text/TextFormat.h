#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kit {

// Horizontal alignment of a paragraph. The numbers are the platform's own
// values, which callers store and convert.
enum class TextFormatAlign { CENTER = 0, JUSTIFY = 2, LEFT = 3, RIGHT = 4 };

// The character style of a range of text. Every attribute may be unset: a
// format applied to a range changes only the attributes it sets, and a
// format read back from a range leaves unset what differs inside the range.
// When text is drawn, attributes still unset take these values:
//   font: the registry's default font; size 12; color 0x000000; bold, italic
//   and underline off; kerning on; align LEFT; leading 0; letterSpacing 0.
struct TextFormat {
  std::optional<std::string> font{};  // a family name or a font asset id
  std::optional<double> size{};       // pixels per em
  std::optional<uint32_t> color{};    // 0xRRGGBB; an alpha byte is ignored
  std::optional<bool> bold{};
  std::optional<bool> italic{};
  std::optional<bool> underline{};
  std::optional<bool> kerning{};
  std::optional<TextFormatAlign> align{};  // used per paragraph (see TextLayout)
  std::optional<double> leading{};         // extra pixels between lines
  std::optional<double> letterSpacing{};   // extra pixels after every character

  // Copies over this format every attribute that `other` sets.
  void merge(const TextFormat& other);
  // Unsets every attribute whose value differs from the one in `other`.
  void keepCommon(const TextFormat& other);

  bool operator==(const TextFormat&) const = default;
};

}  // namespace kit
