#pragma once

#include <cctype>
#include <map>
#include <string>
#include <unordered_map>

namespace pxe {

// The name tables of key codes and gamepad ids: names are stored upper-case
// and looked up in any letter case (ASCII only, nothing trimmed).
struct PxInputNames {
  static int codeOf(const std::unordered_map<std::string, int>& table, const std::string& name, int missing) {
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    auto it = table.find(upper);
    return it == table.end() ? missing : it->second;
  }
  template <class Pairs>
  static std::map<int, std::string> inverted(const Pairs& pairs) {
    std::map<int, std::string> table;
    for (const auto& [name, code] : pairs) table.emplace(code, name);
    return table;
  }
  static std::string nameOf(const std::map<int, std::string>& table, int code) {
    auto it = table.find(code);
    return it == table.end() ? std::string() : it->second;
  }
};

}  // namespace pxe
