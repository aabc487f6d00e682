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
#include <utility>
#include <vector>

#include "platform/storage/FileHandle.h"
#include "platform/storage/RegularFile.h"
#include "platform/storage/TreeWalk.h"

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

FileHandle openFolder(const fs::path& folder) {
  return FileHandle(retry([&] { return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
}

// The contents in a synced temporary file of the folder, beside `name`, with
// the mode `access` gives it (the mode of `replaced`, the file at the name,
// when it is to be replaced); its name, or nullopt with `error` when it
// could not be made. `shown` names the target in the error.
std::optional<std::string> writeTemporary(int folder, const std::string& name, const std::string& shown,
                                          const std::string& contents, AtomicFile::Access access,
                                          const struct stat* replaced, std::string* error) {
  // A name no other writer (another thread or process) uses at the same time.
  static std::atomic<unsigned> counter{0};
  const std::string temp = name + std::string(kTempMark) + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  const std::string shownTemp = shown + temp.substr(name.size());

  // The kernel takes the umask off the mode a new file is created with. A
  // name just made is never a link (O_EXCL), and never waited on.
  const bool owned = access == AtomicFile::Access::Owned;
  int fd = retry([&] {
    return ::openat(folder, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                    owned ? 0666 : 0600);
  });
  if (fd < 0) {
    setError(error, errnoText("cannot create " + shownTemp));
    return std::nullopt;
  }
  bool ok = true;
  if (owned && replaced && S_ISREG(replaced->st_mode) && ::fchmod(fd, replaced->st_mode & 07777) != 0) {
    setError(error, errnoText("cannot give " + shownTemp + " the mode of " + shown));
    ok = false;
  }
  if (ok && !writeAll(fd, contents)) {
    setError(error, errnoText("cannot write " + shownTemp));
    ok = false;
  }
  if (ok && retry([&] { return ::fsync(fd); }) != 0) {
    setError(error, errnoText("cannot sync " + shownTemp));
    ok = false;
  }
  if (::close(fd) != 0 && ok) {
    setError(error, errnoText("cannot close " + shownTemp));
    ok = false;
  }
  if (!ok) {
    ::unlinkat(folder, temp.c_str(), 0);
    return std::nullopt;
  }
  return temp;
}

// Gives the temporary file the target's name unless that name is taken;
// false with EEXIST when it is.
bool renameWithoutReplacing(int folder, const std::string& temp, const std::string& target) {
  if (::renameat2(folder, temp.c_str(), folder, target.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the flag: a second link fails just as well on a
  // taken name.
  if (::linkat(folder, temp.c_str(), folder, target.c_str(), 0) != 0) return false;
  ::unlinkat(folder, temp.c_str(), 0);
  return true;
}

// The first, second ... name tried for a new file named `name`.
std::string numbered(const std::string& name, int n) {
  if (n == 1) return name;
  const fs::path plain(name);
  return plain.stem().string() + "-" + std::to_string(n) + plain.extension().string();
}

// The folder made of the first `count` parts under the root, as TreeWalk
// reaches it; an unopened one, with `error`, when a link, a file or a
// failure is in the way.
FileHandle walkInside(const fs::path& root, const std::vector<std::string>& parts, size_t count, bool make,
                      std::string* error) {
  TreeWalk::Stop stop;
  FileHandle folder = TreeWalk::folder(root, parts, count, make, stop);
  if (folder) return folder;
  const std::string why = std::strerror(stop.error);
  switch (stop.kind) {
    case TreeWalk::Stop::Kind::Link:
      setError(error, "the folder " + stop.reached.string() + " is a link; nothing is written through it");
      break;
    case TreeWalk::Stop::Kind::CannotCreate:
      setError(error, "cannot create folder " + stop.reached.string() + ": " + why);
      break;
    case TreeWalk::Stop::Kind::CannotOpen:
    case TreeWalk::Stop::Kind::None:
      setError(error, "cannot open the folder " + stop.reached.string() + ": " + why);
      break;
  }
  return {};
}

// The temporary file given the target's name in its folder.
bool putInPlace(int folder, const std::string& temp, const std::string& name, const std::string& shown,
                std::string* error) {
  if (::renameat(folder, temp.c_str(), folder, name.c_str()) != 0) {
    setError(error, errnoText("cannot replace " + shown));
    ::unlinkat(folder, temp.c_str(), 0);
    return false;
  }
  // The new file is in place; a failed folder sync only weakens durability
  // against a power cut, so it is not reported as a failed write.
  ::fsync(folder);
  return true;
}

}  // namespace

bool AtomicFile::write(const std::string& path, const std::string& contents, std::string* error, Access access) {
  const fs::path target(path);
  const fs::path folderPath = folderOf(target);
  std::error_code ec;
  fs::create_directories(folderPath, ec);
  if (ec) {
    setError(error, "cannot create folder " + folderPath.string() + ": " + ec.message());
    return false;
  }
  FileHandle folder = openFolder(folderPath);
  if (!folder.open()) {
    setError(error, errnoText("cannot open the folder " + folderPath.string()));
    return false;
  }
  const std::string name = target.filename().string();
  struct stat replaced {};
  const bool replacing = ::fstatat(folder.fd(), name.c_str(), &replaced, 0) == 0;
  const auto temp = writeTemporary(folder.fd(), name, path, contents, access, replacing ? &replaced : nullptr, error);
  return temp && putInPlace(folder.fd(), *temp, name, path, error);
}

std::optional<std::string> AtomicFile::writeNew(const std::string& path, const std::string& contents,
                                                std::string* error, Access access) {
  const fs::path first(path);
  const fs::path folderPath = folderOf(first);
  std::error_code ec;
  fs::create_directories(folderPath, ec);
  if (ec) {
    setError(error, "cannot create folder " + folderPath.string() + ": " + ec.message());
    return std::nullopt;
  }
  FileHandle folder = openFolder(folderPath);
  if (!folder.open()) {
    setError(error, errnoText("cannot open the folder " + folderPath.string()));
    return std::nullopt;
  }
  const std::string name = first.filename().string();
  const std::optional<std::string> temp = writeTemporary(folder.fd(), name, path, contents, access, nullptr, error);
  if (!temp) return std::nullopt;
  constexpr int kNames = 10000;
  for (int n = 1; n < kNames; ++n) {
    const std::string target = numbered(name, n);
    if (renameWithoutReplacing(folder.fd(), *temp, target)) {
      ::fsync(folder.fd());
      return (first.parent_path() / target).string();
    }
    if (errno != EEXIST) {
      setError(error, errnoText("cannot create " + (first.parent_path() / target).string()));
      ::unlinkat(folder.fd(), temp->c_str(), 0);
      return std::nullopt;
    }
  }
  setError(error, "no free name beside " + path);
  ::unlinkat(folder.fd(), temp->c_str(), 0);
  return std::nullopt;
}

bool AtomicFile::writeInside(const fs::path& root, const fs::path& inside, const std::string& contents,
                             std::string* error, Access access, Existing existing) {
  const std::string shown = (root / inside).string();
  const auto parts = TreeWalk::parts(inside);
  if (!parts || parts->empty()) {
    setError(error, shown + " does not name a file inside " + root.string());
    return false;
  }
  FileHandle folder = walkInside(root, *parts, parts->size() - 1, true, error);
  if (!folder.open()) return false;
  const std::string& name = parts->back();
  struct stat there {};
  const bool taken = ::fstatat(folder.fd(), name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0;
  if (taken && !S_ISREG(there.st_mode)) {
    setError(error, shown + (S_ISLNK(there.st_mode) ? " is a link" : " is not a regular file") +
                        "; nothing is written in its place");
    return false;
  }
  if (taken && existing == Existing::Keep) return true;
  const auto temp = writeTemporary(folder.fd(), name, shown, contents, access, taken ? &there : nullptr, error);
  if (!temp) return false;
  if (existing == Existing::Replace) return putInPlace(folder.fd(), *temp, name, shown, error);
  // Made meanwhile by another writer: theirs is kept.
  if (!renameWithoutReplacing(folder.fd(), *temp, name)) {
    const bool madeMeanwhile = errno == EEXIST;
    if (!madeMeanwhile) setError(error, errnoText("cannot create " + shown));
    ::unlinkat(folder.fd(), temp->c_str(), 0);
    return madeMeanwhile;
  }
  ::fsync(folder.fd());
  return true;
}

bool AtomicFile::makeFolderInside(const fs::path& root, const fs::path& inside, std::string* error) {
  const auto parts = TreeWalk::parts(inside);
  if (!parts) {
    setError(error, (root / inside).string() + " does not name a folder inside " + root.string());
    return false;
  }
  return walkInside(root, *parts, parts->size(), true, error).open();
}

bool AtomicFile::renameInside(const fs::path& root, const fs::path& from, const std::string& toName,
                              std::string* error) {
  const auto parts = TreeWalk::parts(from);
  const auto toParts = TreeWalk::parts(toName);
  if (!parts || parts->empty() || !toParts || toParts->size() != 1 || toParts->front() != toName) {
    setError(error, "cannot rename " + (root / from).string() + " to \"" + toName + "\" inside " + root.string());
    return false;
  }
  FileHandle folder = walkInside(root, *parts, parts->size() - 1, false, error);
  if (!folder.open()) return false;
  if (!renameWithoutReplacing(folder.fd(), parts->back(), toName)) {
    setError(error, errnoText("cannot rename " + (root / from).string() + " to \"" + toName + "\""));
    return false;
  }
  ::fsync(folder.fd());
  return true;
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
