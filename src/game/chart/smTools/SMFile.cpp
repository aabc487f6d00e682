#include "game/chart/smTools/SMFile.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <stdexcept>

#include "game/chart/ChartLimits.h"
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

// The fewest bytes one more note, and one more section, add to the text of
// a converted chart: a conversion whose count of either already takes its
// text past the cap stops there, before the rest is made.
struct TextCosts {
  size_t note, section;
};
const TextCosts& leastTextCosts() {
  static const TextCosts costs = [] {
    auto size = [](int sections, int notes) {
      SongData song = SongData::create();
      for (int s = 0; s < sections; ++s) {
        SectionData current = section(0, true);
        for (int n = 0; n < notes; ++n) current.addNote(note(0, 0, 0, 0));
        song.addSection(current);
      }
      return song.toChartText(1).size();
    };
    return TextCosts{size(1, 2) - size(1, 1), size(2, 0) - size(1, 0)};
  }();
  return costs;
}

// Bumped whenever the conversion changes, so that charts converted before
// are made again.
constexpr const char* kConverterVersion = "sm2";

std::string fingerprintOf(const std::vector<std::string>& lines) {
  // 64-bit FNV-1a over the lines as the file held them.
  uint64_t hash = 14695981039346656037ull;
  size_t bytes = 0;
  auto add = [&](unsigned char c) { hash = (hash ^ c) * 1099511628211ull; };
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) add('\n');
    for (unsigned char c : lines[i]) add(c);
    bytes += lines[i].size() + (i ? 1 : 0);
  }
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return std::string(kConverterVersion) + " " + std::to_string(bytes) + " " + hex;
}

const std::string& lineAt(const std::vector<std::string>& lines, size_t i) {
  if (i >= lines.size()) throw std::out_of_range("the file ends before line " + std::to_string(i + 1));
  return lines[i];
}

// The files refused, each with the fingerprint of the text refused.
std::map<std::string, std::string>& refusals() {
  static std::map<std::string, std::string> refused;
  return refused;
}

}  // namespace

SMFile::SMFile(std::vector<std::string> data, std::string source)
    : SMFile(std::move(data), std::move(source), std::nullopt) {}

SMFile::SMFile(std::vector<std::string> data, std::string source, std::optional<std::string> knownFingerprint)
    : source(std::move(source)),
      fingerprint(knownFingerprint ? std::move(*knownFingerprint) : fingerprintOf(data)),
      _fileData(std::move(data)) {
  try {
    read();
  } catch (const std::exception& e) {
    kit::alert("SM File loading", std::string("Failure to load file.\n") + e.what());
    isValid = false;
  }
}

std::shared_ptr<SMFile> SMFile::loadFile(const std::string& id) {
  // The store says why when it refuses the id itself (a link out of the
  // tree); why a file that is there was refused goes on this one line.
  if (!kit::Assets::resolve(kit::Input::StepMania, id)) return nullptr;
  std::string refusal;
  std::optional<std::string> text = kit::Assets::getText(kit::Input::StepMania, id, &refusal);
  if (!text) {
    kit::logWarning("StepMania file " + kit::logQuote(id) + " could not be read: " +
                    (refusal.empty() ? "there is no such file" : refusal));
    return nullptr;
  }
  std::vector<std::string> lines = split(*text, '\n');
  std::string print = fingerprintOf(lines);
  // Said when it was refused; nothing in it has changed since.
  if (refusedBefore(id, print)) return nullptr;
  std::shared_ptr<SMFile> file(new SMFile(std::move(lines), id, std::move(print)));
  if (file->header && file->header->problem) {
    kit::logWarning("StepMania file " + kit::logQuote(id) + " is refused: " + *file->header->problem);
    rememberRefusal(id, file->fingerprint);
    return nullptr;
  }
  if (!file->isValid) rememberRefusal(id, file->fingerprint);
  return file;
}

void SMFile::rememberRefusal(const std::string& id, const std::string& fingerprint) {
  refusals()[id] = fingerprint;
}

bool SMFile::refusedBefore(const std::string& id, const std::string& fingerprint) {
  auto it = refusals().find(id);
  return it != refusals().end() && it->second == fingerprint;
}

void SMFile::forgetRefusals() { refusals().clear(); }

std::optional<std::string> SMFile::musicId(const std::string& folderId) const {
  const std::string name = header ? header->MUSIC : std::string();
  auto refuse = [&](const std::string& why) -> std::optional<std::string> {
    kit::logWarning("The music \"" + kit::logQuote(name) + "\" of the StepMania song in " + kit::logQuote(folderId) +
                    " is refused: " + why);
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
  kit::alert("SM File loading (" + (header ? kit::logQuote(header->TITLE) : std::string()) + ")", message);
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
  size_t first = *comment + 7;
  for (size_t i = first; i < _fileData.size(); ++i) {
    const std::string& line = _fileData[i];
    if (!contains(line, ",") && !contains(line, ";")) continue;
    if (measures.size() == maxMeasures()) {
      reject(where(i) + "the chart has more than " + std::to_string(maxMeasures()) +
             " measures, more than the sections a chart may hold");
      measures.clear();
      return;
    }
    if (!checkMeasure(first, i)) {
      measures.clear();
      return;
    }
    std::vector<std::string> rows(_fileData.begin() + static_cast<std::ptrdiff_t>(first),
                                  _fileData.begin() + static_cast<std::ptrdiff_t>(i));
    rows.emplace_back();
    measures.emplace_back(std::move(rows));
    first = i + 1;
  }
}

std::string SMFile::where(std::optional<size_t> line) const {
  std::string at = source.empty() ? std::string("the StepMania file") : kit::logQuote(source);
  if (line) at += ", line " + std::to_string(*line + 1) + " (measure " + std::to_string(measures.size() + 1) + ")";
  return at + ": ";
}

bool SMFile::checkMeasure(size_t first, size_t end) {
  if (end - first > MAX_ROWS_PER_MEASURE) {
    reject(where(first + MAX_ROWS_PER_MEASURE) + "the measure has " + std::to_string(end - first) +
           " rows; a measure has at most " + std::to_string(MAX_ROWS_PER_MEASURE));
    return false;
  }
  for (size_t i = first; i < end; ++i) {
    std::string_view row = _fileData[i];
    if (!row.empty() && row.back() == '\r') row.remove_suffix(1);
    if (row.size() == columns()) continue;
    reject(where(i) + "the row \"" + kit::logQuote(row, 40) + "\" has " + std::to_string(row.size()) +
           " columns; a " + (isDouble ? "dance-double" : "dance-single") + " row has " + std::to_string(columns()));
    return false;
  }
  return true;
}

size_t SMFile::maxMeasures() {
  // Each measure becomes a section of the converted chart.
  return std::min(chartlimits::kMaxSections, Song::MAX_CHART_BYTES / leastTextCosts().section);
}

std::optional<std::string> SMFile::convertToQVX(const std::string& path, size_t maxBytes) {
  std::optional<std::string> text = convert(maxBytes);
  std::string error;
  // The chart beside the song's own file belongs to whoever keeps the song.
  if (text && !kit::AtomicFile::write(path, *text, &error, kit::AtomicFile::Access::Owned)) {
    kit::logError("The converted chart " + kit::logQuote(path) + " could not be written: " + kit::logQuote(error));
    return std::nullopt;
  }
  return text;
}

std::optional<std::string> SMFile::convert(size_t maxBytes) {
  if (!header) return std::nullopt;
  const double bpm = header->getBPM(0);
  // The editor's new chart, with what the file says and no version yet.
  SongData song = SongData::create();
  song.set("song", header->TITLE);
  song.set("bpm", bpm);
  song.set("player2", "gf");
  song.set("speed", 1.0);
  song.set("chartVersion", "");
  song.set(SOURCE_MEMBER, fingerprint);

  auto untimed = [&] {
    kit::alert("SM File loading", "Failure to load file.\nA note lies before the first tempo of the file.");
    isValid = false;
    return std::nullopt;
  };

  auto tooLarge = [&](const std::string& at) {
    reject(at + "its converted chart would be larger than the " + std::to_string(maxBytes) +
           " bytes a chart may take");
    return std::nullopt;
  };

  if (isValid) {
    const TimingLookup timing;
    const TextCosts& least = leastTextCosts();
    size_t notes = 0, playable = 0;
    // The chart reader's own count: the notes it would keep.
    auto counted = [&](const NoteEntry& entry) {
      if (!Song::noteProblem(entry.value)) ++playable;
      return playable <= chartlimits::kMaxNotes;
    };
    auto tooManyNotes = [&](size_t m) {
      reject(where(std::nullopt) + "at measure " + std::to_string(m + 1) + ", the chart has more than the " +
             std::to_string(chartlimits::kMaxNotes) + " notes a chart may hold");
      return std::nullopt;
    };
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
        if (!timing.atBeat(beat)) return untimed();
        const double time = timing.timeFromBeat(beat);
        for (size_t c = 0; c < rows[r].size(); ++c) {
          const char ch = rows[r][c];
          const auto lane = static_cast<int32_t>(c);
          if (ch == '1') {
            const NoteEntry made = note(time, lane, 0, beat);
            if (!counted(made)) return tooManyNotes(m);
            current.addNote(made);
            ++notes;
          } else if (ch == '2' || ch == '4') {
            openHolds[c] = note(time, lane, 0, beat);
          } else if (ch == '3') {
            // A tail without a head reads an empty slot: time and beat 0.
            NoteEntry head = openHolds.count(c) ? openHolds[c] : NoteEntry();
            const NoteEntry made = note(head.strumTime(), lane, time - head.strumTime(), head.beat());
            if (!counted(made)) return tooManyNotes(m);
            current.addNote(made);
            openHolds.erase(c);
            ++notes;
          }
        }
      }
      if ((m + 1) * least.section + notes * least.note > maxBytes)
        return tooLarge(where(std::nullopt) + "at measure " + std::to_string(m + 1) + ", ");
      song.addSection(current);
    }
    if (!song.updateSectionTimes()) return untimed();
    if (!header->changeEvents.empty()) {
      song.setEvents(header->changeEvents);
      song.set("chartVersion", Song::latestChart);
    }
  }

  std::string text = song.toChartText(1);
  if (text.size() > maxBytes) return tooLarge(where(std::nullopt));
  return text;
}

SongData SMFile::keptConversion(const std::string& convertedId) const {
  if (!kit::Assets::exists(convertedId)) return {};
  // The store logs why when it refuses the file; a converted chart that
  // cannot be read is then made again.
  std::optional<std::string> text = kit::Assets::getText(kit::Input::Chart, convertedId);
  // A chart from another text cannot record this fingerprint: the text
  // of one without it is never parsed.
  if (!text || text->find(fingerprint) == std::string::npos) return {};
  SongData chart = Song::loadFromJsonRAW(*text, nullptr, convertedId);
  const kit::Value recorded = chart ? chart.get(SOURCE_MEMBER) : kit::Value();
  if (!recorded.isString() || recorded.asString() != fingerprint) return {};
  return chart;
}

}  // namespace game

