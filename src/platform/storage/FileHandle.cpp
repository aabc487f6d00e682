#include "platform/storage/FileHandle.h"

#include <sys/stat.h>
#include <unistd.h>

namespace kit {

void FileHandle::reset(int fd) {
  // A close interrupted by a signal has still let go of the descriptor on
  // this system: it is never closed twice.
  if (fd_ >= 0 && fd_ != fd) ::close(fd_);
  fd_ = fd;
}

std::optional<FileHandle::Identity> FileHandle::identity() const {
  struct stat st {};
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) return std::nullopt;
  return Identity{uint64_t(st.st_dev), uint64_t(st.st_ino), st.st_size > 0 ? uint64_t(st.st_size) : 0,
                  int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
}

}  // namespace kit
