#include "platform/storage/AtomicFile.h"

#include <fcntl.h>
#include <stdio.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "platform/storage/RegularFile.h"

namespace kit {

namespace fs = std::filesystem;

namespace {

void setError(std::string* error, const std::string& what) {
  if (error) *error = what;
}

std::string errnoText(const std::string& what) { return what + ": " + std::strerror(errno); }

// Retries a call interrupted by a signal.
template <class F>
auto retry(F call) {
  decltype(call()) r;
  do r = call();
  while (r < 0 && errno == EINTR);
  return r;
}

bool writeAll(int fd, const std::string& contents) {
  const char* p = contents.data();
  size_t left = contents.size();
  while (left > 0) {
    ssize_t n = retry([&] { return ::write(fd, p, left); });
    if (n <= 0) return false;
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

constexpr std::string_view kTempMark = ".tmp-";

// "<target>.tmp-<pid>-<n>": the writer's process id, or 0 for any other name.
pid_t temporaryWriter(std::string_view name) {
  size_t mark = name.rfind(kTempMark);
  if (mark == std::string_view::npos || mark == 0) return 0;
  std::string_view rest = name.substr(mark + kTempMark.size());
  size_t dash = rest.find('-');
  if (dash == 0 || dash == std::string_view::npos || dash + 1 == rest.size()) return 0;
  auto digits = [](std::string_view s) { return s.find_first_not_of("0123456789") == std::string_view::npos; };
  if (!digits(rest.substr(0, dash)) || !digits(rest.substr(dash + 1)) || dash > 9) return 0;
  return static_cast<pid_t>(std::stol(std::string(rest.substr(0, dash))));
}

// The folder a file of that path goes into.
fs::path folderOf(const fs::path& path) { return path.parent_path().empty() ? fs::path(".") : path.parent_path(); }

bool syncFolder(const fs::path& folder) {
  int fd = retry([&] { return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  if (fd < 0) return false;
  bool ok = retry([&] { return ::fsync(fd); }) == 0;
  ::close(fd);
  return ok;
}

// The contents in a synced temporary file beside `target`, with the mode
// `access` gives it (the mode of the file at `target` itself when it is to be
// replaced); nullopt, with `error`, when it could not be made.
std::optional<fs::path> writeTemporary(const fs::path& target, const std::string& contents, AtomicFile::Access access,
                                       bool replacing, std::string* error) {
  const fs::path folder = folderOf(target);
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    setError(error, "cannot create folder " + folder.string() + ": " + ec.message());
    return std::nullopt;
  }

  // A name no other writer (another thread or process) uses at the same time.
  static std::atomic<unsigned> counter{0};
  fs::path temp = target;
  temp += std::string(kTempMark) + std::to_string(::getpid()) + "-" + std::to_string(counter++);

  // The kernel takes the umask off the mode a new file is created with.
  const bool owned = access == AtomicFile::Access::Owned;
  int fd = retry([&] { return ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, owned ? 0666 : 0600); });
  if (fd < 0) {
    setError(error, errnoText("cannot create " + temp.string()));
    return std::nullopt;
  }
  bool ok = true;
  struct stat replaced {};
  if (owned && replacing && ::stat(target.c_str(), &replaced) == 0 && S_ISREG(replaced.st_mode) &&
      ::fchmod(fd, replaced.st_mode & 07777) != 0) {
    setError(error, errnoText("cannot give " + temp.string() + " the mode of " + target.string()));
    ok = false;
  }
  if (ok && !writeAll(fd, contents)) {
    setError(error, errnoText("cannot write " + temp.string()));
    ok = false;
  }
  if (ok && retry([&] { return ::fsync(fd); }) != 0) {
    setError(error, errnoText("cannot sync " + temp.string()));
    ok = false;
  }
  if (::close(fd) != 0 && ok) {
    setError(error, errnoText("cannot close " + temp.string()));
    ok = false;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    return std::nullopt;
  }
  return temp;
}

// Gives the temporary file the target's name unless that name is taken;
// false with EEXIST when it is.
bool renameWithoutReplacing(const fs::path& temp, const fs::path& target) {
  if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the flag: a second link fails just as well on a
  // taken name.
  if (::link(temp.c_str(), target.c_str()) != 0) return false;
  ::unlink(temp.c_str());
  return true;
}

// The first, second ... name tried for a new file at `path`.
fs::path numbered(const fs::path& path, int n) {
  if (n == 1) return path;
  fs::path name = path.stem();
  name += "-" + std::to_string(n);
  name += path.extension();
  return path.parent_path() / name;
}

}  // namespace

bool AtomicFile::write(const std::string& path, const std::string& contents, std::string* error, Access access) {
  const fs::path target(path);
  const std::optional<fs::path> temp = writeTemporary(target, contents, access, true, error);
  if (!temp) return false;
  if (::rename(temp->c_str(), target.c_str()) != 0) {
    setError(error, errnoText("cannot replace " + target.string()));
    ::unlink(temp->c_str());
    return false;
  }
  // The new file is in place; a failed folder sync only weakens durability
  // against a power cut, so it is not reported as a failed write.
  syncFolder(folderOf(target));
  return true;
}

std::optional<std::string> AtomicFile::writeNew(const std::string& path, const std::string& contents,
                                                std::string* error, Access access) {
  const fs::path first(path);
  const std::optional<fs::path> temp = writeTemporary(first, contents, access, false, error);
  if (!temp) return std::nullopt;
  constexpr int kNames = 10000;
  for (int n = 1; n < kNames; ++n) {
    const fs::path target = numbered(first, n);
    if (renameWithoutReplacing(*temp, target)) {
      syncFolder(folderOf(target));
      return target.string();
    }
    if (errno != EEXIST) {
      setError(error, errnoText("cannot create " + target.string()));
      ::unlink(temp->c_str());
      return std::nullopt;
    }
  }
  setError(error, "no free name beside " + path);
  ::unlink(temp->c_str());
  return std::nullopt;
}

std::optional<std::string> AtomicFile::read(const std::string& path, size_t maxBytes, std::string* error) {
  RegularFile::Result result;
  std::optional<std::string> text = RegularFile::readText(path, maxBytes, result);
  // A missing file, or a missing folder on the way to it, is simply absent.
  if (!text && result.failure != RegularFile::Failure::Missing) setError(error, result.error + ": " + path);
  return text;
}

int AtomicFile::removeStaleTemporaries(const std::string& folder) {
  int removed = 0;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    pid_t writer = temporaryWriter(it->path().filename().native());
    if (writer <= 0) continue;
    // ESRCH: no such process. EPERM means one runs under that id.
    if (::kill(writer, 0) == 0 || errno != ESRCH) continue;
    if (!it->is_regular_file(ec) || it->is_symlink(ec)) continue;
    if (::unlink(it->path().c_str()) == 0) ++removed;
  }
  return removed;
}

std::optional<std::string> AtomicFile::moveAside(const std::string& path, std::string* error) {
  for (int n = 1; n < 10000; ++n) {
    std::string aside = path + ".damaged-" + std::to_string(n);
    std::error_code ec;
    if (fs::exists(fs::symlink_status(aside, ec))) continue;
    if (::rename(path.c_str(), aside.c_str()) == 0) return aside;
    setError(error, errnoText("cannot rename " + path));
    return std::nullopt;
  }
  setError(error, "no free name to keep " + path + " aside");
  return std::nullopt;
}

}  // namespace kit
