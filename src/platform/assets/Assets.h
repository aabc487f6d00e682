#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/assets/Input.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/FileHandle.h"

namespace kit {

// The asset store: asset ids are paths relative to one root folder (the
// working directory by default, which holds "assets/", "manifest/" ...).
// An id that would leave the root (absolute, "..", a link outside) or that
// holds a NUL is refused with a logged line and behaves as missing. Only
// regular files are read: a folder, a device or a pipe is refused the same
// way. A library prefix
// ("shared:assets/shared/x.png", see AssetLibraries) is dropped first.
// Every call that hands out a file names the kind of input it is for
// (platform/assets/Input.h), which holds the file to its kind's one bound.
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

  // The file behind an id, or nothing when the id is refused: for a reader
  // that opens it itself (a decoder that reads in pieces).
  static std::optional<std::filesystem::path> resolve(Input kind, const std::string& id);
  // How the file of an id is reached by openFile.
  enum class Links {
    // As every read of the store: a link that stays inside the tree is
    // followed.
    InsideTree,
    // None at all, on the way or at the name: the file the name had in the
    // tree, for a descriptor handed to a library that reads it long after.
    None,
  };
  // An open descriptor of the file behind an id, with its size in `size`:
  // for a reader that keeps the file open, asks which file it is before
  // reading it, or hands the descriptor on (the video decoder). A regular
  // file inside the tree, not a folder, a pipe or a device, within its
  // kind's bound, all checked on the descriptor handed out. Unopened
  // otherwise, with the reason in `refusal` ("no such file" for a missing
  // one) and nothing logged: the caller says it in its one line, naming the
  // file.
  static FileHandle openFile(Input kind, const std::string& id, std::string& refusal, uint64_t* size = nullptr,
                             Links links = Links::None);
  static bool exists(const std::string& id);
  // True when the id names a folder (through no link out of the tree).
  static bool isFolder(const std::string& id);
  // The whole file; a file over its kind's bound is refused with a logged
  // line that names it, and nothing past the bound is read. A kind never
  // read whole (its bound is 0) reads as refused. The open never blocks (a
  // pipe in a file's place is refused, not waited on).
  // A reader that says why in a line of its own passes `refusal`: the reason
  // a file that is there was refused goes there instead of the log.
  static std::optional<std::string> getText(Input kind, const std::string& id, std::string* refusal = nullptr);
  // `within`: a reader that knows from a header how large the file can be
  // holds it to that; never past the kind's bound.
  static std::optional<std::vector<uint8_t>> getBytes(Input kind, const std::string& id,
                                                      std::string* refusal = nullptr, size_t within = SIZE_MAX);
  // The first `bytes` bytes of the file (all of a shorter one): a header
  // read before deciding whether to read the rest.
  static std::optional<std::vector<uint8_t>> getPrefix(Input kind, const std::string& id, size_t bytes);
  // The files the game writes into the tree (a converted chart, a replay, an
  // offset file left for the player) go through here: the id is refused as
  // resolve() refuses it, and the write is AtomicFile::writeInside() under
  // the root, so it never follows a link (not even one that stays inside
  // the tree), never replaces a pipe, a folder or a link, and never waits.
  // False, with `error` saying why, when nothing was written.
  static bool write(Input kind, const std::string& id, const std::string& contents, std::string* error = nullptr,
                    AtomicFile::Existing existing = AtomicFile::Existing::Replace,
                    AtomicFile::Access access = AtomicFile::Access::Owned);
  static bool makeFolder(Input kind, const std::string& id, std::string* error = nullptr);
  // Renames the file of an id to another name in its folder, never over a
  // name that is taken.
  static bool rename(Input kind, const std::string& id, const std::string& toName, std::string* error = nullptr);

  // Ids of the files directly inside a folder id, sorted; empty when
  // missing. The names are the kind's too: a player names them.
  static std::vector<std::string> list(Input kind, const std::string& folderId);
};

}  // namespace kit
