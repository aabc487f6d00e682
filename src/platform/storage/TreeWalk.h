#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/storage/FileHandle.h"

namespace kit {

// The folders of a tree whose contents came from outside (a downloaded song
// folder may hold links, pipes and devices), reached from its root one at a
// time, each opened from the one before without following a link: whatever
// is swapped in meanwhile, nothing outside the root is reached.
class TreeWalk {
 public:
  TreeWalk() = delete;

  // The parts of a path inside a tree, or nullopt when it is none: absolute,
  // climbing out with "..", or holding a NUL.
  static std::optional<std::vector<std::string>> parts(const std::filesystem::path& inside);

  // Where and why a walk stopped short.
  struct Stop {
    enum class Kind { None, Link, CannotCreate, CannotOpen } kind = Kind::None;
    std::filesystem::path reached;  // the folder it could not open or make
    int error = 0;                  // the system's errno
  };
  // The folder made of the first `count` parts under `root`; missing ones
  // are made when `make` says so. An unopened handle, with `stop`, when a
  // link, a file or a failure is in the way.
  static FileHandle folder(const std::filesystem::path& root, const std::vector<std::string>& parts, size_t count,
                           bool make, Stop& stop);
};

}  // namespace kit
