#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace game {

class SMFile;

// One row of the free-play song list.
struct SongMetadata {
  std::string songName;       // for a StepMania song, its TITLE
  int32_t week = 0;           // 0 for a StepMania song
  std::string songCharacter;  // whose health icon the row shows ("sm" for StepMania)
  std::shared_ptr<SMFile> sm;
  std::string path;                // the StepMania song's folder; empty otherwise
  std::vector<std::string> diffs;  // difficulty names with a chart ("Easy", "Normal", "Hard")

  SongMetadata(std::string song, int32_t week, std::string songCharacter, std::shared_ptr<SMFile> sm = nullptr,
               std::string path = {})
      : songName(std::move(song)),
        week(week),
        songCharacter(std::move(songCharacter)),
        sm(std::move(sm)),
        path(std::move(path)) {}
};

}  // namespace game
