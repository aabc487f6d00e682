#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace kit {

// Whole-file reads and writes for data that must never be left half written.
class AtomicFile {
 public:
  AtomicFile() = delete;

  // Who may read what is written.
  enum class Access {
    // Only this account (mode 0600): save slots and the game's own data.
    Private,
    // A file the player or a chart author keeps: the mode of the file it
    // replaces, or for a new file 0666 less the process's umask.
    Owned,
  };

  // Replaces the file at `path` with `contents` so that a crash or a kill at
  // any moment leaves either the old file or the new one, never a mix: the
  // text goes to a temporary file beside it, is synced, renamed over the
  // target, and the folder is synced so the rename itself is durable.
  // Missing folders are created. On failure the target is untouched, the
  // temporary file is removed and `error` (when given) says why.
  static bool write(const std::string& path, const std::string& contents, std::string* error = nullptr,
                    Access access = Access::Private);

  // Writes `contents` as a new file, never over one that exists: at `path`
  // when nothing is there, else at the first free "<stem>-2<extension>",
  // "<stem>-3<extension>" ... beside it. As safe against a crash as write().
  // Returns the path written; nullopt, with `error`, on failure.
  static std::optional<std::string> writeNew(const std::string& path, const std::string& contents,
                                             std::string* error = nullptr, Access access = Access::Owned);

  // What a write inside a tree does with a regular file already at its name.
  enum class Existing {
    Replace,
    // Leaves it as it is: the write succeeds without writing.
    Keep,
  };

  // write() for a file inside a folder tree whose contents came from outside
  // (a downloaded song folder may hold links, pipes and devices): `inside` is
  // a path relative to `root`, which must not leave it. Every folder on the
  // way is opened without following a link, and missing ones are made; a
  // link on the way, or anything but a regular file at the name (a link, a
  // pipe, a folder), refuses the write with `error` saying so. Nothing
  // outside `root` is opened or made, and nothing waits on a pipe.
  static bool writeInside(const std::filesystem::path& root, const std::filesystem::path& inside,
                          const std::string& contents, std::string* error = nullptr, Access access = Access::Owned,
                          Existing existing = Existing::Replace);
  // Makes the folder `inside` of `root` and those on the way to it, as
  // writeInside() reaches them.
  static bool makeFolderInside(const std::filesystem::path& root, const std::filesystem::path& inside,
                               std::string* error = nullptr);
  // Renames a file of a folder inside `root` to another name in the same
  // folder, never over a name that is taken, reaching the folder as
  // writeInside() does. The file renamed may be anything (a link is renamed
  // itself, never followed).
  static bool renameInside(const std::filesystem::path& root, const std::filesystem::path& from,
                           const std::string& toName, std::string* error = nullptr);

  // The whole file; nullopt when it does not exist. A file that exists but
  // cannot be read (a pipe or a device in its place, or more than maxBytes)
  // also gives nullopt, with `error` set; it is never waited on, and
  // nothing past the bound is read.
  static std::optional<std::string> read(const std::string& path, size_t maxBytes, std::string* error = nullptr);

  // Removes the temporary files that writers which no longer run left in
  // `folder` (a writer killed between creating its temporary file and the
  // rename). Those of running writers, this process's included, stay.
  // Returns how many were removed.
  static int removeStaleTemporaries(const std::string& folder);

  // Renames the file to "<path>.damaged-<n>" with the first free n and
  // returns the new name; nullopt when the rename failed.
  static std::optional<std::string> moveAside(const std::string& path, std::string* error = nullptr);
};

}  // namespace kit
