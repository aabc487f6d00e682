#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/chart/smTools/SMHeader.h"
#include "game/chart/smTools/SMMeasure.h"

namespace game {

// A StepMania ".sm" file holding one "dance-single" or "dance-double" chart
// with OGG music. Reading it replaces the shared tempo segments with the
// file's tempo list (before the file is validated). Problems are shown in
// an alert box titled "SM File loading (<title>)"; the file is then invalid.
class SMFile {
 public:
  explicit SMFile(std::vector<std::string> data);

  // A StepMania file of one chart is some kilobytes; one past this is no
  // chart and would only take memory.
  static constexpr size_t MAX_BYTES = size_t(8) << 20;

  // Reads a file of the asset store and splits it into lines at "\n" (a
  // "\r" stays at the end of its line). Null, with a logged line, when the
  // file cannot be read, is refused by the store or is over MAX_BYTES.
  static std::shared_ptr<SMFile> loadFile(const std::string& id);

  // The asset id of the music the header names, beside the file in its
  // folder (an asset id). None, with a logged line naming it, when the name
  // is absolute, climbs out of the folder or holds a control character.
  std::optional<std::string> musicId(const std::string& folderId) const;

  std::vector<std::string> _fileData;
  bool isDouble = false;
  bool isValid = true;
  std::shared_ptr<SMHeader> header;
  // The chart's measures; empty unless the file passed validation.
  std::vector<SMMeasure> measures;

  // Turns the chart into the game's chart text (one section per measure,
  // note times from the tempo segments this file built), writes it to the
  // path and returns it. An invalid file gives a chart without sections. A
  // note or section that no tempo segment times (a tempo list starting
  // after beat 0) rejects the file: nothing is written, nullopt. A failed
  // write is logged and also gives nullopt.
  std::optional<std::string> convertToQVX(const std::string& path);

 private:
  void read();
  void reject(const std::string& message);
};

}  // namespace game
