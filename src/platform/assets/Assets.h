#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kit {

// The asset store: asset ids are paths relative to one root folder (the
// working directory by default, which holds "assets/", "manifest/" ...).
// An id that would leave the root (absolute, "..", a link outside) or that
// holds a NUL is refused with a logged line and behaves as missing. Only
// regular files are read: a folder, a device or a pipe is refused the same
// way. A library prefix
// ("shared:assets/shared/x.png", see AssetLibraries) is dropped first.
class Assets {
 public:
  // Roots the store at another folder. When it is not the folder it was
  // rooted at, every cache registered with onRootChange is emptied: what a
  // cache holds under an id was read from the old root's file, and
  // the same id now names another (a file of a folder since removed, or one
  // that differs). The game keeps the root it starts in (the working
  // folder), so this only costs a program that changes roots on purpose.
  static void setRoot(const std::filesystem::path& root);
  static const std::filesystem::path& root();
  // Registers the way a cache keyed by asset ids drops what it holds. It
  // runs on the thread that changes the root, once the new root is in
  // place; a program changes roots while nothing loads. For caches that
  // live as long as the program: nothing is unregistered.
  static void onRootChange(std::function<void()> drop);

  // The file behind an id, or nothing when the id is refused.
  static std::optional<std::filesystem::path> resolve(const std::string& id);
  static bool exists(const std::string& id);
  // True when the id names a folder (through no link out of the tree).
  static bool isFolder(const std::string& id);
  // The whole file; a file over maxBytes is refused with a logged line that
  // names it, and nothing past the limit is read. Every reader names its
  // own bound, beside it, from what the files it reads really hold: a bound
  // left out would let one file take all memory. The open never blocks (a
  // pipe in a file's place is refused, not waited on).
  // A reader that says why in a line of its own passes `refusal`: the reason
  // a file that is there was refused goes there instead of the log.
  static std::optional<std::string> getText(const std::string& id, size_t maxBytes, std::string* refusal = nullptr);
  static std::optional<std::vector<uint8_t>> getBytes(const std::string& id, size_t maxBytes,
                                                      std::string* refusal = nullptr);
  // The first `bytes` bytes of the file (all of a shorter one): a header
  // read before deciding whether to read the rest.
  static std::optional<std::vector<uint8_t>> getPrefix(const std::string& id, size_t bytes);
  // Ids of the files directly inside a folder id, sorted; empty when missing.
  static std::vector<std::string> list(const std::string& folderId);
};

}  // namespace kit
