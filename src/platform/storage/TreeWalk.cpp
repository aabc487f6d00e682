/*
 * Walks from a root down a relative path, opening each folder through the descriptor of the one
 * before, so a swap higher up cannot redirect it. parts() first turns the path into plain names;
 * folder() then opens, or makes, the first `count` of them. A failure fills `stop` and returns an
 * empty handle.
 */
#include "platform/storage/TreeWalk.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

namespace kit {

namespace {

// Retries a call interrupted by a signal.
template <class F>
int retry(F call) {
  int r;
  do r = call();
  while (r < 0 && errno == EINTR);
  return r;
}

}  // namespace

std::optional<std::vector<std::string>> TreeWalk::parts(const std::filesystem::path& inside) {
  if (inside.is_absolute() || inside.has_root_name() || inside.has_root_directory()) return std::nullopt;
  // The names later pass through c_str(), which would cut "a\0b" to "a".
  if (inside.native().find('\0') != std::string::npos) return std::nullopt;
  std::vector<std::string> parts;
  for (const std::filesystem::path& part : inside) {
    // A trailing slash gives an empty part: "a/./b/" becomes "a", "b".
    if (part.empty() || part == ".") continue;
    if (part == "..") return std::nullopt;
    parts.push_back(part.native());
  }
  return parts;
}

FileHandle TreeWalk::folder(const std::filesystem::path& root, const std::vector<std::string>& parts, size_t count,
                            bool make, Stop& stop) {
  stop = {};
  // No O_NOFOLLOW here: the root itself may be a link.
  FileHandle folder(retry([&] { return ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
  if (!folder) {
    stop = {Stop::Kind::CannotOpen, root, errno};
    return {};
  }
  std::filesystem::path reached = root;
  for (size_t i = 0; i < count && i < parts.size(); ++i) {
    reached /= parts[i];
    const char* name = parts[i].c_str();
    auto openPart = [&] {
      return retry([&] { return ::openat(folder.fd(), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); });
    };
    int fd = openPart();
    if (fd < 0 && errno == ENOENT && make) {
      // Another writer may make it at the same moment.
      if (::mkdirat(folder.fd(), name, 0777) != 0 && errno != EEXIST) {
        stop = {Stop::Kind::CannotCreate, reached, errno};
        return {};
      }
      fd = openPart();
    }
    if (fd < 0) {
      // Saved before fstatat() can change errno. A link may fail with ENOTDIR rather than ELOOP
      // under these flags, hence the look at the name.
      const int error = errno;
      struct stat st {};
      const bool link = ::fstatat(folder.fd(), name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
      stop = {link || error == ELOOP ? Stop::Kind::Link : Stop::Kind::CannotOpen, reached, error};
      return {};
    }
    // Closes the parent, which openat() and fstatat() needed until now.
    folder.reset(fd);
  }
  return folder;
}

}  // namespace kit
