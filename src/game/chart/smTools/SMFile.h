#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/chart/Song.h"
#include "game/chart/SongData.h"
#include "game/chart/smTools/SMHeader.h"
#include "game/chart/smTools/SMMeasure.h"
#include "platform/assets/Input.h"

namespace game {

// A StepMania ".sm" file holding one "dance-single" or "dance-double" chart
// with OGG music. Reading it replaces the shared tempo segments with the
// file's tempo list (before the file is validated). Problems are shown in
// an alert box titled "SM File loading (<title>)"; the file is then invalid.
class SMFile {
 public:
  // `source` names the file in what the reader reports (its asset id).
  explicit SMFile(std::vector<std::string> data, std::string source = {});

  // A StepMania file of one chart is some kilobytes; one past this is no
  // chart and would only take memory.
  static constexpr size_t MAX_BYTES = kit::inputBytes(kit::Input::StepMania);
  // A measure's rows lie on a grid of 192 steps (192nd notes are the finest
  // StepMania writes); a row more would fall between its steps.
  static constexpr size_t MAX_ROWS_PER_MEASURE = 192;
  // The most measures a file may have: as many as the converted chart's
  // text can hold within Song::MAX_CHART_BYTES (some 250 bytes each).
  static size_t maxMeasures();
  // What the song's converted chart records about the file it was made
  // from (the member of its song record).
  static inline const std::string SOURCE_MEMBER = "stepManiaFile";

  // Reads a file of the asset store and splits it into lines at "\n" (a
  // "\r" stays at the end of its line). Null, with a logged line, when the
  // file cannot be read, is refused by the store or is over MAX_BYTES.
  static std::shared_ptr<SMFile> loadFile(const std::string& id);

  // Free play reads every StepMania folder at each visit. A file refused
  // once (by loadFile, as invalid, or by its conversion) is remembered with
  // the fingerprint of its text: while it is unchanged loadFile refuses it
  // again at once, without a line (one was logged) and without converting.
  static void rememberRefusal(const std::string& id, const std::string& fingerprint);
  static bool refusedBefore(const std::string& id, const std::string& fingerprint);
  // Forgets every refusal (tests).
  static void forgetRefusals();

  // The asset id of the music the header names, beside the file in its
  // folder (an asset id). None, with a logged line naming it, when the name
  // is absolute, climbs out of the folder or holds a control character.
  std::optional<std::string> musicId(const std::string& folderId) const;

  // The number of columns of each row: 4 for a single chart, 8 for a double.
  size_t columns() const { return isDouble ? 8 : 4; }

  std::string source;
  // The file's contents summed up (its size and a 64-bit hash of its
  // bytes) with the converter's version: a converted chart recording the
  // same was made from this very text by this converter.
  std::string fingerprint;
  std::vector<std::string> _fileData;
  bool isDouble = false;
  bool isValid = true;
  std::shared_ptr<SMHeader> header;
  // The chart's measures; empty unless the file passed validation: every
  // row has exactly the chart's columns (a "\r" at its end aside), a
  // measure has at most MAX_ROWS_PER_MEASURE rows, and there are no more
  // measures than a converted chart within Song::MAX_CHART_BYTES can hold.
  std::vector<SMMeasure> measures;

  // Turns the chart into the game's chart text (one section per measure,
  // note times from the tempo segments this file built), writes it to the
  // path and returns it. An invalid file gives a chart without sections. A
  // note or section that no tempo segment times (a tempo list starting
  // after beat 0) rejects the file: nothing is written, nullopt. So does a
  // chart whose text would pass maxBytes, found as soon as the notes and
  // sections made so far must pass it. A failed write is logged and also
  // gives nullopt.
  // The path is a file of the caller's own (outside the asset tree: the
  // game writes the tree's converted charts through the asset store).
  std::optional<std::string> convertToQVX(const std::string& path, size_t maxBytes = Song::MAX_CHART_BYTES);
  // The same conversion, its text returned and written nowhere.
  std::optional<std::string> convert(size_t maxBytes = Song::MAX_CHART_BYTES);

  // The chart of the converted file at the asset id when it records this
  // file's fingerprint (read within Song::MAX_CHART_BYTES); a null record
  // when it is missing, unreadable, or was made from another text or by
  // another converter.
  SongData keptConversion(const std::string& convertedId) const;

 private:
  SMFile(std::vector<std::string> data, std::string source, std::optional<std::string> knownFingerprint);
  void read();
  // Checks the rows of the measure on lines [first, end) of the file.
  bool checkMeasure(size_t first, size_t end);
  // "<file>, line N (measure M): " for the line of the file (an index), the
  // measure being the one read now; the file alone without a line.
  std::string where(std::optional<size_t> line) const;
  void reject(const std::string& message);
};

}  // namespace game
