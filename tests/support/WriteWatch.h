#pragma once

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

namespace support {

// Records every write the system makes in the folders watched: a file
// opened for writing and closed, one changed, made, moved in, removed or
// given another mode. The kernel queues each event as the call that makes
// it returns, so what is read afterwards is complete without waiting.
class WriteWatch {
 public:
  explicit WriteWatch(const std::vector<std::filesystem::path>& folders) {
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    for (const auto& folder : folders)
      if (fd_ >= 0) watches_ += ::inotify_add_watch(fd_, folder.c_str(), kWrites) >= 0 ? 1 : 0;
  }
  ~WriteWatch() {
    if (fd_ >= 0) ::close(fd_);
  }
  WriteWatch(const WriteWatch&) = delete;
  WriteWatch& operator=(const WriteWatch&) = delete;

  // Whether every folder is watched (a test without a watch proves nothing).
  bool watching(size_t folders) const { return fd_ >= 0 && watches_ == folders; }

  // The names written since the last call ("" for the folder itself).
  std::vector<std::string> writes() {
    std::vector<std::string> names;
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
      const ssize_t n = ::read(fd_, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        names.emplace_back(event->len ? event->name : "");
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return names;
  }

 private:
  static constexpr uint32_t kWrites =
      IN_CLOSE_WRITE | IN_MODIFY | IN_CREATE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_ATTRIB;
  int fd_ = -1;
  size_t watches_ = 0;
};

}  // namespace support
