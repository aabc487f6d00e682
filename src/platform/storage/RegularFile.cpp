#include "platform/storage/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/storage/TreeWalk.h"

namespace kit {
namespace {

RegularFile::Result fail(RegularFile::Failure failure, std::string error) { return {failure, std::move(error)}; }

RegularFile::Result failedOpen() {
  if (errno == ENOENT || errno == ENOTDIR) return fail(RegularFile::Failure::Missing, "no such file");
  return fail(RegularFile::Failure::Unreadable, std::string("cannot open it: ") + std::strerror(errno));
}

// What `fd` has left to read, up to the bound; the caller closes it.
template <class Buffer>
std::optional<Buffer> readOpened(int fd, uint64_t size, size_t maxBytes, RegularFile::Result& result) {
  auto refuse = [&](RegularFile::Result why) {
    result = std::move(why);
    return std::nullopt;
  };
  if (size > maxBytes) return refuse(fail(RegularFile::Failure::TooLarge, RegularFile::overBound(maxBytes)));
  // One byte past the bound is as far as a read goes: that byte alone shows
  // a file that grew while it was read is over it.
  const size_t past = maxBytes == SIZE_MAX ? SIZE_MAX : maxBytes + 1;
  Buffer out;
  // Room for the size it had and one byte more, so that its end is seen
  // without growing the buffer.
  out.resize(std::min<uint64_t>(size + 1, past));
  size_t got = 0;
  for (;;) {
    if (got == out.size()) {
      if (got >= past) return refuse(fail(RegularFile::Failure::TooLarge, RegularFile::overBound(maxBytes)));
      out.resize(std::min(std::max<size_t>(out.size() * 2, 64 * 1024), past));
    }
    const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return refuse(fail(RegularFile::Failure::Unreadable, std::string("cannot read it: ") + std::strerror(errno)));
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  if (got > maxBytes) return refuse(fail(RegularFile::Failure::TooLarge, RegularFile::overBound(maxBytes)));
  out.resize(got);
  result = {};
  return out;
}

template <class Buffer>
std::optional<Buffer> readWhole(const std::filesystem::path& path, size_t maxBytes, RegularFile::Result& result) {
  uint64_t size = 0;
  const FileHandle file(RegularFile::open(path, result, &size));
  if (!file) return std::nullopt;
  return readOpened<Buffer>(file.fd(), size, maxBytes, result);
}

// The checks of a file just opened, made on its descriptor: the file read is
// the one checked, whatever its name meant a moment before.
int checkedOpen(int fd, RegularFile::Result& result, uint64_t* size) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    result = fail(RegularFile::Failure::NotRegular, "not a regular file");
    return -1;
  }
  // Reads of a regular file never wait anyway; cleared so that the file
  // behaves as any other descriptor for whoever takes it.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  if (size) *size = st.st_size > 0 ? uint64_t(st.st_size) : 0;
  result = {};
  return fd;
}

constexpr int kReadFlags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

}  // namespace

int RegularFile::open(const std::filesystem::path& path, Result& result, uint64_t* size) {
  // Looked at by name first so that a device is never opened at all (opening
  // some has effects of its own), then again on the descriptor, which is the
  // file actually read.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    result = failedOpen();
    return -1;
  }
  if (!S_ISREG(st.st_mode)) {
    result = fail(Failure::NotRegular, "not a regular file");
    return -1;
  }
  int fd = -1;
  do fd = ::open(path.c_str(), kReadFlags);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    result = failedOpen();
    return -1;
  }
  return checkedOpen(fd, result, size);
}

FileHandle RegularFile::openInside(const std::filesystem::path& root, const std::filesystem::path& inside,
                                   Result& result, uint64_t* size) {
  const auto parts = TreeWalk::parts(inside);
  if (!parts || parts->empty()) {
    result = fail(Failure::Missing, "no such file");
    return {};
  }
  TreeWalk::Stop stop;
  const FileHandle folder = TreeWalk::folder(root, *parts, parts->size() - 1, false, stop);
  if (!folder) {
    errno = stop.error;
    result = stop.kind == TreeWalk::Stop::Kind::Link ? fail(Failure::Link, "a folder on the way to it is a link")
                                                     : failedOpen();
    return {};
  }
  // Looked at first so that a device is never opened, as open() does.
  const char* name = parts->back().c_str();
  struct stat st {};
  if (::fstatat(folder.fd(), name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
    result = failedOpen();
    return {};
  }
  if (S_ISLNK(st.st_mode)) {
    result = fail(Failure::Link, "it is a link");
    return {};
  }
  if (!S_ISREG(st.st_mode)) {
    result = fail(Failure::NotRegular, "not a regular file");
    return {};
  }
  int fd = -1;
  do fd = ::openat(folder.fd(), name, kReadFlags | O_NOFOLLOW);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    // A link put at the name since it was looked at.
    result = errno == ELOOP ? fail(Failure::Link, "it is a link") : failedOpen();
    return {};
  }
  return FileHandle(checkedOpen(fd, result, size));
}

std::FILE* RegularFile::openStream(const std::filesystem::path& path, Result& result, uint64_t* size) {
  const int fd = open(path, result, size);
  if (fd < 0) return nullptr;
  std::FILE* stream = ::fdopen(fd, "rb");
  if (!stream) {
    result = fail(Failure::Unreadable, std::string("cannot open it: ") + std::strerror(errno));
    ::close(fd);
  }
  return stream;
}

std::optional<std::string> RegularFile::readText(const std::filesystem::path& path, size_t maxBytes, Result& result) {
  return readWhole<std::string>(path, maxBytes, result);
}

std::optional<std::vector<uint8_t>> RegularFile::readBytes(const std::filesystem::path& path, size_t maxBytes,
                                                           Result& result) {
  return readWhole<std::vector<uint8_t>>(path, maxBytes, result);
}

std::optional<std::vector<uint8_t>> RegularFile::readBytes(const FileHandle& file, uint64_t size, size_t maxBytes,
                                                           Result& result) {
  if (!file) {
    result = fail(Failure::Unreadable, "cannot read it: it is not open");
    return std::nullopt;
  }
  return readOpened<std::vector<uint8_t>>(file.fd(), size, maxBytes, result);
}

std::string RegularFile::overBound(size_t maxBytes) { return "larger than " + std::to_string(maxBytes) + " bytes"; }

}  // namespace kit
