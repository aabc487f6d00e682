#include "game/chart/smTools/SMFile.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <stdexcept>

#include "game/chart/Song.h"
#include "game/chart/TimingStruct.h"
#include "platform/app/Alert.h"
#include "platform/assets/Assets.h"
#include "platform/core/Log.h"
#include "platform/core/Parse.h"
#include "platform/storage/AtomicFile.h"

namespace game {

namespace {

bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

std::vector<std::string> split(const std::string& text, char at) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t i; (i = text.find(at, start)) != std::string::npos; start = i + 1) parts.push_back(text.substr(start, i - start));
  parts.push_back(text.substr(start));
  return parts;
}

size_t count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t i = text.find(part); i != std::string::npos; i = text.find(part, i + part.size())) ++n;
  return n;
}

std::string lowerCased(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

// [time, lane, sustain, 0, beat]: converted notes never sing alternates.
NoteEntry note(double time, int32_t lane, double sustain, double beat) {
  return NoteEntry(kit::Value(kit::ValueArray{time, lane, sustain, 0, beat}));
}

SectionData section(double bpm, bool mustHit) {
  SectionData s(kit::Value::map());
  s.set("sectionNotes", kit::Value::array());
  s.set("lengthInSteps", 16);
  s.set("typeOfSection", 0);
  s.set("startTime", 0.0);
  s.set("endTime", 0.0);
  s.set("mustHitSection", mustHit);
  s.set("bpm", bpm);
  s.set("changeBPM", false);
  s.set("altAnim", false);
  return s;
}

const std::string& lineAt(const std::vector<std::string>& lines, size_t i) {
  if (i >= lines.size()) throw std::out_of_range("the file ends before line " + std::to_string(i + 1));
  return lines[i];
}

}  // namespace

SMFile::SMFile(std::vector<std::string> data) : _fileData(std::move(data)) {
  try {
    read();
  } catch (const std::exception& e) {
    kit::alert("SM File loading", std::string("Failure to load file.\n") + e.what());
    isValid = false;
  }
}

std::shared_ptr<SMFile> SMFile::loadFile(const std::string& id) {
  // The store has said why when it refused the file.
  std::optional<std::string> text = kit::Assets::getText(id, MAX_BYTES);
  if (!text) {
    kit::logWarning("StepMania file " + id + " could not be read");
    return nullptr;
  }
  auto file = std::make_shared<SMFile>(split(*text, '\n'));
  if (file->header && file->header->problem) {
    kit::logWarning("StepMania file " + kit::logQuote(id) + " is refused: " + *file->header->problem);
    return nullptr;
  }
  return file;
}

std::optional<std::string> SMFile::musicId(const std::string& folderId) const {
  const std::string name = header ? header->MUSIC : std::string();
  auto refuse = [&](const std::string& why) -> std::optional<std::string> {
    // The name comes from the file: cut short and without control
    // characters, it cannot flood or garble the log.
    std::string shown = name.substr(0, 200);
    for (char& c : shown)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    kit::logWarning("The music \"" + shown + (name.size() > shown.size() ? "...\"" : "\"") +
                    " of the StepMania song in " + folderId + " is refused: " + why);
    return std::nullopt;
  };
  if (name.empty()) return refuse("the file names none");
  if (name.size() > 1024) return refuse("the name is too long");
  const std::filesystem::path path(name);
  if (path.is_absolute() || path.has_root_name() || path.has_root_directory() || name[0] == '\\')
    return refuse("it is an absolute path; name a file beside the .sm file");
  for (const auto& part : path)
    if (part == "..") return refuse("it leads out of the song's folder");
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7F) return refuse("the name holds a control character");
  return folderId + "/" + name;
}

void SMFile::reject(const std::string& message) {
  kit::alert("SM File loading (" + (header ? header->TITLE : std::string()) + ")", message);
  isValid = false;
}

void SMFile::read() {
  // The header runs up to the line before the chart's comment line, the
  // first line from line 1 on that holds "//"; without one it is all lines.
  std::string headerText;
  std::optional<size_t> comment;
  for (size_t i = 0; i < _fileData.size(); ++i) {
    if (i + 1 < _fileData.size() && contains(_fileData[i + 1], "//")) {
      comment = i + 1;
      break;
    }
    headerText += _fileData[i];
  }
  header = std::make_shared<SMHeader>(split(headerText, ';'));

  std::string whole;
  for (const std::string& line : _fileData) whole += line + "\n";
  if (size_t notes = count(whole, "#NOTES"); notes >= 2) {
    reject("The chart must only have 1 difficulty, this one has " + std::to_string(notes));
    return;
  }
  if (!contains(lowerCased(header->MUSIC), "ogg")) {
    reject("The music MUST be an OGG File, make sure the sm file has the right music property.");
    return;
  }
  // Its numbers cannot be played: loadFile says why.
  if (header->problem) {
    isValid = false;
    return;
  }
  if (!comment) throw std::runtime_error("the file has no comment line (\"//\") before its notes");
  const std::string& chartType = lineAt(_fileData, *comment + 2);
  if (!contains(chartType, "dance-double:") && !contains(chartType, "dance-single")) {
    reject("The file you are loading is neither a Dance Double chart or a Dance Single chart");
    return;
  }
  isDouble = contains(chartType, "dance-double:");

  // Rows until a line holding "," or ";" closes the measure; that line's
  // own characters are not notes, and rows after the last one are dropped.
  std::string measure;
  for (size_t i = *comment + 7; i < _fileData.size(); ++i) {
    const std::string& line = _fileData[i];
    if (contains(line, ",") || contains(line, ";")) {
      measures.emplace_back(split(measure, '\n'));
      measure.clear();
    } else {
      measure += line + "\n";
    }
  }
}

std::optional<std::string> SMFile::convertToQVX(const std::string& path) {
  if (!header) return std::nullopt;
  const double bpm = header->getBPM(0);
  // The editor's new chart, with what the file says and no version yet.
  SongData song = SongData::create();
  song.set("song", header->TITLE);
  song.set("bpm", bpm);
  song.set("player2", "gf");
  song.set("speed", 1.0);
  song.set("chartVersion", "");

  auto untimed = [&] {
    kit::alert("SM File loading", "Failure to load file.\nA note lies before the first tempo of the file.");
    isValid = false;
    return std::nullopt;
  };

  if (isValid) {
    // A hold's head waits in its column until the tail closes it, in this
    // measure or a later one.
    std::map<size_t, NoteEntry> openHolds;
    for (size_t m = 0; m < measures.size(); ++m) {
      const std::vector<std::string>& rows = measures[m]._measure;
      const size_t rowCount = rows.size() - 1;  // the last row is always empty
      const double rowStep = 192.0 / static_cast<double>(rowCount);
      SectionData current = section(bpm, !isDouble);
      for (size_t r = 0; r < rowCount; ++r) {
        const double beat = (static_cast<double>(m) * 192 + rowStep * static_cast<double>(r)) / 48;
        if (!TimingStruct::getTimingAtBeat(beat)) return untimed();
        const double time = TimingStruct::getTimeFromBeat(beat);
        for (size_t c = 0; c < rows[r].size(); ++c) {
          const char ch = rows[r][c];
          const auto lane = static_cast<int32_t>(c);
          if (ch == '1') {
            current.addNote(note(time, lane, 0, beat));
          } else if (ch == '2' || ch == '4') {
            openHolds[c] = note(time, lane, 0, beat);
          } else if (ch == '3') {
            // A tail without a head reads an empty slot: time and beat 0.
            NoteEntry head = openHolds.count(c) ? openHolds[c] : NoteEntry();
            current.addNote(note(head.strumTime(), lane, time - head.strumTime(), head.beat()));
            openHolds.erase(c);
          }
        }
      }
      song.addSection(current);
    }
    if (!song.updateSectionTimes()) return untimed();
    if (!header->changeEvents.empty()) {
      song.setEvents(header->changeEvents);
      song.set("chartVersion", Song::latestChart);
    }
  }

  std::string text = song.toChartText(1);
  std::string error;
  // The chart beside the song's own file belongs to whoever keeps the song.
  if (!kit::AtomicFile::write(path, text, &error, kit::AtomicFile::Access::Owned)) {
    kit::logError("The converted chart " + path + " could not be written: " + error);
    return std::nullopt;
  }
  return text;
}

}  // namespace game
