#pragma once

#include <string>

namespace pxe {

// A persistent save slot. Until the save work lands it keeps nothing.
class PxSave {
 public:
  bool bind(const std::string& name, const std::string& path = "") {
    name_ = name;
    return true;
  }

 private:
  std::string name_;
};

}  // namespace pxe
