#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/chart/ReplayData.h"
#include "game/chart/SongData.h"
#include "platform/assets/Input.h"

namespace game {

// What the play screen knows of the song it recorded.
struct ReplaySong {
  SongData song;
  bool isSM = false;     // the chart comes from a StepMania folder
  std::string pathToSm;  // that folder
  int32_t storyDifficulty = 2;
};

// One replay: its record and the name of its file in the replay folder.
class Replay {
 public:
  static inline const std::string version = "1.2";
  // The largest replay file read: a replay keeps a few numbers per note and
  // key press, some hundred kB for the longest songs.
  static constexpr size_t MAX_FILE_BYTES = kit::inputBytes(kit::Input::Replay);
  // Milliseconds since 1970; tests set their own clock.
  static inline std::function<int64_t()> clock;

  // A new record: made now, at the current safe frames, with no notes.
  explicit Replay(std::string path);

  std::string path;  // file name inside the replay folder
  ReplayData replay;

  // Writes "replay-<song>-time<ms>.brelReplay" into the replay folder and
  // points `path` and `replay` at it. A failed write is logged, leaves `path`
  // as it was and keeps the new record in `replay`; the game goes on.
  bool SaveReplay(const std::vector<std::vector<double>>& notes, const std::vector<std::string>& judgements,
                  const Analysis& ana, const ReplaySong& from);
  // Reads the file named by `path`. A missing or damaged file is logged and
  // leaves `replay` as it was.
  bool LoadFromJSON();
  // A replay read from its file; null (logged) when it cannot be read.
  static std::shared_ptr<Replay> LoadReplay(const std::string& fileName);
  // The header of a replay's file (what the replay menu shows), read
  // without the rest of the file; nothing (logged) when it cannot be read.
  static std::optional<ReplayData::Header> LoadHeader(const std::string& fileName);

  // The replay folder: the asset tree's (Paths::replays) unless another
  // folder was set.
  static std::filesystem::path folder();
  // Makes the replay folder when it is missing, never through a link of the
  // tree; false, with `error`, when it cannot be made.
  static bool makeFolder(std::string* error = nullptr);
  // Puts the replay folder elsewhere (tests give each run its own); the
  // empty path means the asset tree's again. Returns the folder set before.
  static std::filesystem::path setFolder(std::filesystem::path folder);
  // A replay's file in that folder; nothing (logged) when the name leads
  // outside it.
  static std::optional<std::filesystem::path> file(const std::string& name);
  // The file name for a song at a time. Characters that no file name may
  // hold become "_"; capitals and blanks stay. A name longer than a save
  // slot's may be keeps the start of the song's name and adds a fingerprint
  // of the whole of it.
  static std::string fileName(const std::string& songName, int64_t timeMs);
  // The StepMania song folder (an asset id, "assets/sm/<song>") whose
  // converted chart a replay's chartPath names: as the game writes it, or as
  // an absolute path inside the asset tree. A replay is outside input, so
  // anything else (a path outside the tree, "..", another file of the tree)
  // gives nothing, with one logged line that says why; whether a file lies
  // there is not looked at.
  static std::optional<std::string> stepManiaFolder(const std::string& chartPath);

 private:
  static int64_t now();
  static std::string timestampText(int64_t timeMs);
};

}  // namespace game
