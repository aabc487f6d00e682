#pragma once

#include <cstdio>
#include <string>

namespace game {

// A number as the game's texts write it: up to 15 significant digits, no
// trailing zeros, a whole value without a decimal point (0.30000000000000004
// is "0.3", 166 is "166").
inline std::string numberText(double value) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.15g", value);
  return buf;
}

}  // namespace game
