#pragma once

#include <sys/types.h>

#include <compare>
#include <cstdint>
#include <optional>

namespace kit {

// An open descriptor, closed when its handle goes: the one owner of a file
// or folder the program opened, so that no path out of a function leaks it.
class FileHandle {
 public:
  FileHandle() = default;
  explicit FileHandle(int fd) : fd_(fd) {}
  FileHandle(FileHandle&& other) noexcept : fd_(other.release()) {}
  FileHandle& operator=(FileHandle&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle() { reset(); }

  int fd() const { return fd_; }
  bool open() const { return fd_ >= 0; }
  explicit operator bool() const { return open(); }
  // Closes what it holds and holds `fd` instead.
  void reset(int fd = -1);
  // Hands the descriptor over; the handle holds nothing after.
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

  // Which file of which file system it is, its size and the time of its
  // inode's last change: two opens of one unchanged file agree, whatever
  // names led to them. A file written anew in place keeps its inode but not
  // that time, which no program can set back.
  struct Identity {
    uint64_t device = 0, inode = 0, size = 0;
    int64_t changedNs = 0;
    auto operator<=>(const Identity&) const = default;
  };
  // Nothing when it holds no descriptor or the system cannot say.
  std::optional<Identity> identity() const;

 private:
  int fd_ = -1;
};

}  // namespace kit
