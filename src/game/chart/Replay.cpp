/*
 * Records a finished play as a replay file and reads such files back. SaveReplay gathers the play
 * into a ReplayData, writes it and then loads it again through LoadFromJSON, so the object holds
 * what the file yields. LoadReplay and LoadHeader open existing files, the second for the header
 * alone. File names are turned into paths by file(), which follows the folder chosen with
 * setFolder or, when none is set, the asset tree. stepManiaFolder separately checks the chart path
 * a replay names.
 */
#include "game/chart/Replay.h"

#include <chrono>
#include <cstdint>
#include <ctime>
#include <utility>

#include "game/chart/Conductor.h"
#include "game/settings/SaveSlotData.h"
#include "game/shell/Paths.h"
#include "platform/assets/Assets.h"
#include "platform/core/Log.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/FileName.h"
#include "platform/storage/RegularFile.h"
#include "platform/storage/SharedObject.h"

namespace game {

// These values stand until a load succeeds; a failed one leaves them untouched.
Replay::Replay(std::string path) : path(std::move(path)) {
  replay.timestamp = timestampText(now());
  replay.replayGameVer = version;
  replay.sf = Conductor::safeFrames;
}

int64_t Replay::now() {
  // A clock that has been set replaces the system time; both count milliseconds since the epoch.
  if (clock) return clock();
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string Replay::timestampText(int64_t timeMs) {
  std::time_t seconds = static_cast<std::time_t>(timeMs / 1000);
  std::tm local{};
  // The text is in the device's local time zone, so the same moment can read differently
  // elsewhere; localtime_r fills the caller's own struct instead of a shared one.
  localtime_r(&seconds, &local);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local);
  return buf;
}

namespace {

// An empty path means that no folder is chosen. As a local static it is built at first use,
// whatever order other statics start in.
std::filesystem::path& chosenFolder() {
  static std::filesystem::path folder;
  return folder;
}

}  // namespace

std::filesystem::path Replay::folder() {
  if (!chosenFolder().empty()) return chosenFolder();
  return kit::Assets::resolve(kit::Input::Replay, Paths::replays()).value_or("");
}

bool Replay::makeFolder(std::string* error) {
  if (!chosenFolder().empty()) {
    std::error_code ec;
    std::filesystem::create_directories(chosenFolder(), ec);
    if (ec && error) *error = ec.message();
    // The error code decides, not the return value of create_directories, which is also false when
    // the folder already exists.
    return !ec;
  }
  return kit::Assets::makeFolder(kit::Input::Replay, Paths::replays(), error);
}

// The previous folder is returned so that a caller can put it back; an empty path switches to the
// asset tree again.
std::filesystem::path Replay::setFolder(std::filesystem::path folder) {
  return std::exchange(chosenFolder(), std::move(folder));
}

std::optional<std::filesystem::path> Replay::file(const std::string& name) {
  if (chosenFolder().empty()) return kit::Assets::resolve(kit::Input::Replay, Paths::replays() + "/" + name);
  const std::filesystem::path plain(name);
  // Only a single plain name may pass: joining an absolute path with / would discard the chosen
  // folder, and "a/b" would reach into a subfolder.
  if (name.empty() || name == "." || name == ".." || plain.has_parent_path() || plain.has_root_path()) {
    kit::logWarning("The replay name \"" + kit::logQuote(name) + "\" leads outside the replay folder");
    return std::nullopt;
  }
  return chosenFolder() / plain;
}

std::string Replay::fileName(const std::string& songName, int64_t timeMs) {
  std::string safe = songName;
  for (char& c : safe) {
    // Where char is signed, UTF-8 bytes from 0x80 up are negative and would count as control
    // characters without this cast.
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f || std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos) c = '_';
  }
  // Too long for one file name, the song's part is cut short.
  return kit::fitFileName("replay-", safe, "-time" + std::to_string(timeMs) + ".brelReplay", songName,
                          kit::SharedObject::MAX_NAME);
}

std::optional<std::string> Replay::stepManiaFolder(const std::string& chartPath) {
  auto refuse = [&](const std::string& why) -> std::optional<std::string> {
    kit::logWarning("The replay's chart \"" + kit::logQuote(chartPath) + "\" is refused: " + why +
                    "; the replay is not played");
    return std::nullopt;
  };
  if (chartPath.empty()) return refuse("the replay names none");
  const std::filesystem::path path(chartPath);
  // Checked on the path as given, because lexically_normal further down would fold "a/../b" into
  // "b" and hide the climb.
  for (const auto& part : path)
    if (part == "..") return refuse("it climbs out of its folder with \"..\"");
  std::filesystem::path id = path;
  if (path.is_absolute()) {
    // Works on the text alone, without looking at the disk. An empty result means that no relative
    // form exists, and a leading ".." that the path leaves the root.
    id = path.lexically_normal().lexically_relative(kit::Assets::root());
    if (id.empty() || *id.begin() == "..") return refuse("it lies outside the asset tree");
  }
  // "assets/sm/<song>/converted.json" and nothing else: the song's folder
  // one name, directly in the StepMania folder.
  const std::string text = id.generic_string();
  const std::string songs = Paths::stepManiaSongs() + "/";
  const std::string chart = std::string("/") + Paths::CONVERTED_CHART;
  // The size test comes first: it keeps the subtraction from wrapping around, stops the two ends
  // from overlapping and leaves at least one character for the song.
  // "assets/sm/Song/converted.json" yields "Song", and the function returns "assets/sm/Song".
  const bool framed = text.size() > songs.size() + chart.size() && text.compare(0, songs.size(), songs) == 0 &&
                      text.compare(text.size() - chart.size(), chart.size(), chart) == 0;
  const std::string song = framed ? text.substr(songs.size(), text.size() - songs.size() - chart.size()) : "";
  if (!framed || Paths::nameProblem(song))
    return refuse("it is not the converted chart of a StepMania song, " + Paths::convertedChart(songs + "<song>"));
  return songs + song;
}

bool Replay::SaveReplay(const std::vector<std::vector<double>>& notes, const std::vector<std::string>& judgements,
                        const Analysis& ana, const ReplaySong& from) {
  // Read once, so that the timestamp in the record and the time in the file name agree.
  const int64_t time = now();
  ReplayData record;
  record.timestamp = timestampText(time);
  kit::Value scrollSpeed = SaveSlotData::get("scrollSpeed");
  // A saved speed of 2.4 is recorded as it is; 1, anything lower or a value that is no number
  // gives way to the chart's own speed.
  record.noteSpeed = scrollSpeed.isNumber() && scrollSpeed.asFloat() > 1 ? scrollSpeed.asFloat() : from.song.speed();
  record.replayGameVer = version;
  record.songNotes = notes;
  record.sf = Conductor::safeFrames;
  record.sm = from.isSM;
  record.ana = ana;
  record.isDownscroll = SaveSlotData::readBool("downscroll");
  record.chartPath = from.isSM ? Paths::convertedChart(from.pathToSm) : "";
  record.songDiff = from.storyDifficulty;
  record.songName = from.song.song();
  record.songJudgements = judgements;
  // Set before writing, so the play stays in memory even when the file cannot be written.
  replay = record;

  const std::string name = fileName(record.songName, time);
  // Preset for the case where file() gives no path, as then neither write runs to fill in a
  // reason.
  std::string error = "the replay folder lies outside the asset folder";
  // Into the tree's folder as every file the game leaves there, never
  // through a link; a folder set elsewhere is reached the same way.
  const bool written =
      file(name) && (chosenFolder().empty()
                         ? kit::Assets::write(kit::Input::Replay, Paths::replays() + "/" + name, record.toText(), &error,
                                              kit::AtomicFile::Existing::Replace, kit::AtomicFile::Access::Private)
                         : kit::AtomicFile::writeInside(chosenFolder(), name, record.toText(), &error,
                                                        kit::AtomicFile::Access::Private));
  if (!written) {
    kit::logError("The replay " + kit::logQuote(name) + " could not be written: " + kit::logQuote(error));
    return false;
  }
  // LoadFromJSON reads the file that path names, so this has to come first.
  path = name;
  LoadFromJSON();
  // Loading replaces the whole record, so the caller's analysis is put back afterwards.
  replay.ana = ana;
  return true;
}

bool Replay::LoadFromJSON() {
  std::string error;
  std::optional<std::filesystem::path> source = file(path);
  // Without a path nothing is read and error stays empty, which the warning below reports as "no
  // such file".
  std::optional<std::string> text = source ? kit::AtomicFile::read(source->string(), MAX_FILE_BYTES, &error) : std::nullopt;
  if (!text) {
    kit::logWarning("The replay " + kit::logQuote(path) +
                    " could not be read: " + (error.empty() ? "no such file" : error));
    return false;
  }
  std::optional<ReplayData> record = ReplayData::fromText(*text, &error);
  if (!record) {
    kit::logWarning("The replay " + kit::logQuote(path) + " is damaged: " + error);
    return false;
  }
  // Replaced only once the whole text has parsed, so a missing or damaged file leaves the earlier
  // record in place.
  replay = std::move(*record);
  return true;
}

std::optional<ReplayData::Header> Replay::LoadHeader(const std::string& fileName) {
  std::optional<std::filesystem::path> source = file(fileName);
  if (!source) return std::nullopt;
  kit::RegularFile::Result result;
  uint64_t size = 0;
  std::FILE* stream = kit::RegularFile::openStream(*source, result, &size);
  std::string error = result.error;
  // An oversized file is turned away before parsing; the error set here also skips headerFrom.
  if (stream && size > MAX_FILE_BYTES) error = kit::RegularFile::overBound(MAX_FILE_BYTES);
  std::optional<ReplayData::Header> header;
  if (stream && error.empty()) header = ReplayData::headerFrom(stream, &error);
  // Reached on success and failure alike, so an opened stream is closed exactly once.
  if (stream) std::fclose(stream);
  if (!header)
    kit::logWarning("The replay " + kit::logQuote(fileName) + " could not be read: " +
                    (error.empty() ? "no such file" : error));
  return header;
}

std::shared_ptr<Replay> Replay::LoadReplay(const std::string& fileName) {
  auto rep = std::make_shared<Replay>(fileName);
  // Callers get null for a file that cannot be read or parsed, never a replay holding only the
  // constructor's values.
  return rep->LoadFromJSON() ? rep : nullptr;
}

}  // namespace game
