#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Object.h"

namespace pxe {

// A 32-bit colour written 0xAARRGGBB: alpha in bits 24-31, red 16-23, green
// 8-15, blue 0-7. A plain value: it converts to and from its integer freely.
// Component setters clamp to 0..255; float forms are byte / 255, and a float
// is stored as floor(f * 255 + 0.5).
class PxColor {
 public:
  constexpr PxColor(uint32_t value = 0) : value_(value) {}
  constexpr operator uint32_t() const { return value_; }
  constexpr uint32_t value() const { return value_; }

  static const PxColor TRANSPARENT;
  static const PxColor WHITE;
  static const PxColor GRAY;
  static const PxColor BLACK;
  static const PxColor GREEN;
  static const PxColor LIME;
  static const PxColor YELLOW;
  static const PxColor ORANGE;
  static const PxColor RED;
  static const PxColor PURPLE;
  static const PxColor BLUE;
  static const PxColor BROWN;
  static const PxColor PINK;
  static const PxColor MAGENTA;
  static const PxColor CYAN;

  // The named colours, in lookup order.
  static const std::vector<std::pair<std::string, PxColor>>& colorLookup();

  // "0x" or "#" followed by six or eight hexadecimal digits (six digits give
  // an opaque colour), or a colour name in any letter case; white space
  // around is ignored. Anything else gives nothing.
  static std::optional<PxColor> fromString(std::string_view text);
  // Components as bytes (clamped to 0..255).
  static PxColor fromRGB(int red, int green, int blue, int alpha = 255);
  // Components as floats in 0..1.
  static PxColor fromRGBFloat(double red, double green, double blue, double alpha = 1);
  // Hue in degrees (any value, wrapped into 0..360), saturation and
  // brightness in 0..1.
  static PxColor fromHSB(double hue, double saturation, double brightness, double alpha = 1);
  // The colour `factor` of the way from `from` to `to`, per component.
  static PxColor interpolate(PxColor from, PxColor to, double factor = 0.5);

  constexpr int alpha() const { return static_cast<int>((value_ >> 24) & 0xFF); }
  constexpr int red() const { return static_cast<int>((value_ >> 16) & 0xFF); }
  constexpr int green() const { return static_cast<int>((value_ >> 8) & 0xFF); }
  constexpr int blue() const { return static_cast<int>(value_ & 0xFF); }
  double alphaFloat() const { return alpha() / 255.0; }
  double redFloat() const { return red() / 255.0; }
  double greenFloat() const { return green() / 255.0; }
  double blueFloat() const { return blue() / 255.0; }

  PxColor& set_alpha(int value) { return setByte(24, value); }
  PxColor& set_red(int value) { return setByte(16, value); }
  PxColor& set_green(int value) { return setByte(8, value); }
  PxColor& set_blue(int value) { return setByte(0, value); }
  PxColor& set_alphaFloat(double value) { return setByte(24, floatToByte(value)); }
  PxColor& set_redFloat(double value) { return setByte(16, floatToByte(value)); }
  PxColor& set_greenFloat(double value) { return setByte(8, floatToByte(value)); }
  PxColor& set_blueFloat(double value) { return setByte(0, floatToByte(value)); }

  // Hue in degrees [0, 360), saturation and brightness in 0..1.
  double hue() const;
  double saturation() const;
  double brightness() const;

  // "0xAARRGGBB".
  std::string toHexString() const;

  // floor(f * 255 + 0.5), clamped to 0..255 (NaN gives 0).
  static int floatToByte(double value);

 private:
  PxColor& setByte(int shift, int value);

  uint32_t value_;
};

inline constexpr PxColor PxColor::TRANSPARENT{0x00000000};
inline constexpr PxColor PxColor::WHITE{0xFFFFFFFF};
inline constexpr PxColor PxColor::GRAY{0xFF808080};
inline constexpr PxColor PxColor::BLACK{0xFF000000};
inline constexpr PxColor PxColor::GREEN{0xFF008000};
inline constexpr PxColor PxColor::LIME{0xFF00FF00};
inline constexpr PxColor PxColor::YELLOW{0xFFFFFF00};
inline constexpr PxColor PxColor::ORANGE{0xFFFFA500};
inline constexpr PxColor PxColor::RED{0xFFFF0000};
inline constexpr PxColor PxColor::PURPLE{0xFF800080};
inline constexpr PxColor PxColor::BLUE{0xFF0000FF};
inline constexpr PxColor PxColor::BROWN{0xFF8B4513};
inline constexpr PxColor PxColor::PINK{0xFFFFC0CB};
inline constexpr PxColor PxColor::MAGENTA{0xFFFF00FF};
inline constexpr PxColor PxColor::CYAN{0xFF00FFFF};

}  // namespace pxe

// Colours travel by name (tweens, scripts) as the Int bit pattern.
template <>
struct kit::ValueConv<pxe::PxColor, void> {
  static pxe::PxColor from(const kit::Value& v) { return pxe::PxColor(static_cast<uint32_t>(v.asInt())); }
  static kit::Value to(pxe::PxColor c) { return kit::Value(static_cast<int32_t>(c.value())); }
};
