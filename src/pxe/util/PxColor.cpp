/*
 * Parses, builds, blends and measures packed colours. The constructors from components all end in
 * setByte, which clamps, so out-of-range input saturates instead of spilling into a neighbouring
 * component. HSB and float input passes through floatToByte first.
 */
#include "pxe/util/PxColor.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "platform/core/Parse.h"
#include "platform/core/Regex.h"

namespace pxe {

const std::vector<std::pair<std::string, PxColor>>& PxColor::colorLookup() {
  static const std::vector<std::pair<std::string, PxColor>> lookup = {
      {"TRANSPARENT", TRANSPARENT}, {"WHITE", WHITE},   {"GRAY", GRAY},     {"BLACK", BLACK},
      {"GREEN", GREEN},             {"LIME", LIME},     {"YELLOW", YELLOW}, {"ORANGE", ORANGE},
      {"RED", RED},                 {"PURPLE", PURPLE}, {"BLUE", BLUE},     {"BROWN", BROWN},
      {"PINK", PINK},               {"MAGENTA", MAGENTA}, {"CYAN", CYAN},
  };
  return lookup;
}

namespace {
// The cast to unsigned char matters because std::isspace is undefined for negative char values.
std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}
}  // namespace

std::optional<PxColor> PxColor::fromString(std::string_view text) {
  static const kit::Regex colorRegex("^(0x|#)(([A-F0-9]{2}){3,4})$", "i");
  std::string_view str = trim(text);
  if (auto m = colorRegex.match(str)) {
    const std::string& digits = m->groups[2];
    uint32_t value = static_cast<uint32_t>(kit::parseInt("0x" + digits).value_or(0));
    // Six digits carry no alpha, so it is filled in: "#FF8000" gives 0xFFFF8000. Eight digits keep
    // their own.
    if (digits.size() == 6) value = (value & 0x00FFFFFF) | 0xFF000000;
    return PxColor(value);
  }
  std::string name = upper(str);
  for (const auto& [key, color] : colorLookup())
    if (upper(key) == name) return color;
  return std::nullopt;
}

int PxColor::floatToByte(double value) {
  // Rounds to the nearest byte: 0.5 gives floor(128.0) = 128. The limits are tested on the double,
  // since converting an out-of-range double to int is undefined.
  double b = std::floor(value * 255 + 0.5);
  if (!(b > 0)) return 0;  // also NaN
  return b > 255 ? 255 : static_cast<int>(b);
}

PxColor& PxColor::setByte(int shift, int value) {
  uint32_t byte = static_cast<uint32_t>(std::clamp(value, 0, 255));
  // Clears the byte, then inserts the new one: green 300 on 0xFF000000 is clamped to 255 and gives
  // 0xFF00FF00.
  value_ = (value_ & ~(0xFFu << shift)) | (byte << shift);
  return *this;
}

PxColor PxColor::fromRGB(int red, int green, int blue, int alpha) {
  PxColor c;
  c.set_red(red).set_green(green).set_blue(blue).set_alpha(alpha);
  return c;
}

PxColor PxColor::fromRGBFloat(double red, double green, double blue, double alpha) {
  return fromRGB(floatToByte(red), floatToByte(green), floatToByte(blue), floatToByte(alpha));
}

// Picks one of six 60-degree sectors, then lifts all components by m. Hue 210, saturation 0.5,
// brightness 0.8: chroma 0.4, h 3.5, x 0.2, sector 3, m 0.4, giving 0.4, 0.6, 0.8 or bytes 102,
// 153, 204.
PxColor PxColor::fromHSB(double hue, double saturation, double brightness, double alpha) {
  if (!std::isfinite(hue)) hue = 0;
  hue = std::fmod(hue, 360.0);
  if (hue < 0) hue += 360;
  saturation = std::clamp(saturation, 0.0, 1.0);
  brightness = std::clamp(brightness, 0.0, 1.0);
  double chroma = brightness * saturation;
  double h = hue / 60;
  double x = chroma * (1 - std::fabs(std::fmod(h, 2.0) - 1));
  double r = 0, g = 0, b = 0;
  // The remainder is needed because a tiny negative hue plus 360 can round to exactly 360, which
  // belongs to sector 0.
  switch (static_cast<int>(h) % 6) {
    case 0: r = chroma, g = x; break;
    case 1: r = x, g = chroma; break;
    case 2: g = chroma, b = x; break;
    case 3: g = x, b = chroma; break;
    case 4: r = x, b = chroma; break;
    default: r = chroma, b = x; break;
  }
  double m = brightness - chroma;
  return fromRGBFloat(r + m, g + m, b + m, alpha);
}

PxColor PxColor::interpolate(PxColor from, PxColor to, double factor) {
  // The cast drops the fraction, so halfway from 0 to 255 is 127. A factor outside 0..1
  // extrapolates, and fromRGB clamps the result.
  auto mix = [factor](int a, int b) { return static_cast<int>(a + (b - a) * factor); };
  return fromRGB(mix(from.red(), to.red()), mix(from.green(), to.green()), mix(from.blue(), to.blue()),
                 mix(from.alpha(), to.alpha()));
}

double PxColor::hue() const {
  double r = redFloat(), g = greenFloat(), b = blueFloat();
  double mx = std::max({r, g, b}), mn = std::min({r, g, b});
  double delta = mx - mn;
  // Greys have no hue; returning 0 also avoids dividing by zero.
  if (delta == 0) return 0;
  double h;
  if (mx == r)
    h = std::fmod((g - b) / delta, 6.0);
  else if (mx == g)
    h = (b - r) / delta + 2;
  else
    h = (r - g) / delta + 4;
  h *= 60;
  // Reds leaning to blue come out negative: (255, 0, 128) gives about -30.1, returned as 329.9.
  return h < 0 ? h + 360 : h;
}

double PxColor::saturation() const {
  double mx = std::max({redFloat(), greenFloat(), blueFloat()});
  double mn = std::min({redFloat(), greenFloat(), blueFloat()});
  // Black would divide by zero, so it counts as unsaturated.
  return mx == 0 ? 0 : (mx - mn) / mx;
}

double PxColor::brightness() const { return std::max({redFloat(), greenFloat(), blueFloat()}); }

std::string PxColor::toHexString() const {
  char buf[16];
  // Padding to eight digits keeps a zero alpha visible: TRANSPARENT gives "0x00000000".
  std::snprintf(buf, sizeof buf, "0x%08X", value_);
  return buf;
}

}  // namespace pxe
