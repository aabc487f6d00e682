#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/storage/FileHandle.h"

namespace kit {

// Opening and reading a file whose name came from outside: in its place may
// be a pipe, a device, a folder, or a file far larger than anything its
// reader can use. Every reader of the game opens through here.
//
// The open never waits: a FIFO without a writer would hold a plain open()
// for ever, so the file is opened without blocking and its type is checked
// on the opened descriptor (a check by name could be raced by a swap).
class RegularFile {
 public:
  RegularFile() = delete;

  enum class Failure {
    None,
    Missing,     // no such file, or a missing folder on the way to it
    NotRegular,  // a folder, a pipe, a device, a socket
    Link,        // a link where only a plain file is taken (openInside)
    TooLarge,    // over the reader's bound
    Unreadable,  // the system refused to open or read it
  };

  // Why nothing came back, and the text of a log line saying so.
  struct Result {
    Failure failure = Failure::None;
    std::string error;
  };

  // An open descriptor of the regular file at `path` (the caller closes
  // it), or -1 with the failure. `size` (when given) is the size it has on
  // opening.
  static int open(const std::filesystem::path& path, Result& result, uint64_t* size = nullptr);
  // The regular file at `inside` of the folder `root`, reached as TreeWalk
  // reaches a folder: no link is followed on the way or at the name, not even
  // one that stays inside the tree, so the descriptor is of the file the
  // name had in the tree when it was opened. For a reader that keeps the
  // file open or hands the descriptor on.
  static FileHandle openInside(const std::filesystem::path& root, const std::filesystem::path& inside, Result& result,
                               uint64_t* size = nullptr);
  // The same, as a C stream (the caller closes it).
  static std::FILE* openStream(const std::filesystem::path& path, Result& result, uint64_t* size = nullptr);

  // The whole file when it holds at most maxBytes; nothing past the bound is
  // read, and a file whose size says it is over the bound is not read at
  // all. The bytes are read once, straight into what is returned.
  static std::optional<std::string> readText(const std::filesystem::path& path, size_t maxBytes, Result& result);
  static std::optional<std::vector<uint8_t>> readBytes(const std::filesystem::path& path, size_t maxBytes,
                                                       Result& result);
  // The rest of an open file, from where its descriptor stands, as
  // readBytes() reads a whole one; `size` is what the file said it holds.
  static std::optional<std::vector<uint8_t>> readBytes(const FileHandle& file, uint64_t size, size_t maxBytes,
                                                       Result& result);

  // "larger than 300 bytes": a bound as a log line says it.
  static std::string overBound(size_t maxBytes);
};

}  // namespace kit
