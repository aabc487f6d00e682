#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/assets/Input.h"
#include "platform/core/Value.h"

namespace kit {

// Raised by SharedObject::getLocal when a slot cannot be made.
class SharedObjectError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A named slot of values that outlives the process: one JSON file per slot
// in the program's data folder ("<data folder>/[<path>/]<name>.json").
//
// There is one object per (path, name) for the whole run, so everyone who
// opens the same slot shares one `data` map and sees every change at once.
// Values keep their kind through a round trip: Int and Float stay apart
// (1 and 1.0 come back as they went), strings, Bools, null, lists and
// string-keyed maps nest freely, and NaN and the infinities survive too.
// Object references and functions cannot be stored and come back as null.
//
// The file is replaced atomically on every write, so a crash or a kill never
// leaves a half-written slot. A file that cannot be read or parsed is kept
// aside as "<file>.damaged-<n>" (never overwritten) and the slot starts empty.
// Every slot opened during the run is written once more when the process
// exits normally.
class SharedObject {
 public:
  enum class FlushStatus { FLUSHED = 0, PENDING = 1 };

  // The longest slot name, and piece of a path, in bytes: a file name of
  // that length, with the atomic writer's temporary suffix, stays within
  // every file system's limit on one name. Other files the game names
  // itself keep to it too.
  static constexpr size_t MAX_NAME = 200;
  // The largest slot file read. A slot holds settings, key binds and a
  // score per song and difficulty: some kB, under 2 MB with thousands of
  // songs. A file past this is kept aside unread, as a damaged one is.
  static constexpr size_t MAX_FILE_BYTES = inputBytes(Input::SaveSlot);

  // The shared slot of that name and path (an empty path means none). Names
  // and paths that could reach outside the data folder, or hold one of the
  // characters " ~%&\;:\"',<>?#", are refused with a logged line and a
  // SharedObjectError "Error #2134: Cannot create SharedObject.".
  static std::shared_ptr<SharedObject> getLocal(const std::string& name, const std::string& path = "");

  // The slot's values: always a map, shared by reference with every holder.
  Value data;

  // Writes the slot. FLUSHED when the file now holds `data` (nothing is
  // written when it already did, or when the slot is empty and has no file);
  // PENDING when the write failed, with a logged line.
  FlushStatus flush();

  // The slot's file; empty when there is no data folder (the slot then lives
  // in memory only and every flush is PENDING).
  const std::string& file() const { return file_; }

  // The folder of every slot: the one set by setDataFolder, else
  // "$XDG_DATA_HOME/rhythm", else "$HOME/.local/share/rhythm"; empty when
  // neither variable gives an absolute folder.
  static std::string dataFolder();
  // Overrides the data folder for slots opened from now on; "" restores the
  // default. Tests point it at a temporary folder.
  static void setDataFolder(std::string folder);

  // Writes every slot opened during the run (also run at process exit).
  static void flushAll();
  // Forgets every opened slot without writing it, so that the next getLocal
  // reads from disk again.
  static void closeAll();

  static bool isValidName(const std::string& name);
  static bool isValidPath(const std::string& path);

  // Text form of a slot's values, and back; exposed for their tests.
  static std::string encode(const Value& data);
  // nullopt when the text is not a JSON object.
  static std::optional<Value> decode(const std::string& text, std::string* error = nullptr);

  explicit SharedObject(std::string file);

 private:
  void load();

  std::string file_;
  // What the file is known to hold; nullopt when it does not exist.
  std::optional<std::string> onDisk_;
  // An unreadable file that could not be moved aside must not be replaced.
  bool writeBlocked_ = false;
  // Failed writes are logged once until a write succeeds again, so a caller
  // that flushes every frame does not flood the log.
  bool lastWriteFailed_ = false;
};

}  // namespace kit
