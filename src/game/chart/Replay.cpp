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
#include "platform/storage/SharedObject.h"

namespace game {

Replay::Replay(std::string path) : path(std::move(path)) {
  replay.timestamp = timestampText(now());
  replay.replayGameVer = version;
  replay.sf = Conductor::safeFrames;
}

int64_t Replay::now() {
  if (clock) return clock();
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string Replay::timestampText(int64_t timeMs) {
  std::time_t seconds = static_cast<std::time_t>(timeMs / 1000);
  std::tm local{};
  localtime_r(&seconds, &local);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local);
  return buf;
}

namespace {

std::filesystem::path& chosenFolder() {
  static std::filesystem::path folder;
  return folder;
}

}  // namespace

std::filesystem::path Replay::folder() {
  if (!chosenFolder().empty()) return chosenFolder();
  return kit::Assets::resolve(Paths::replays()).value_or("");
}

std::filesystem::path Replay::setFolder(std::filesystem::path folder) {
  return std::exchange(chosenFolder(), std::move(folder));
}

std::optional<std::filesystem::path> Replay::file(const std::string& name) {
  if (chosenFolder().empty()) return kit::Assets::resolve(Paths::replays() + "/" + name);
  const std::filesystem::path plain(name);
  if (name.empty() || name == "." || name == ".." || plain.has_parent_path() || plain.has_root_path()) {
    kit::logWarning("The replay name \"" + kit::logQuote(name) + "\" leads outside the replay folder");
    return std::nullopt;
  }
  return chosenFolder() / plain;
}

std::string Replay::fileName(const std::string& songName, int64_t timeMs) {
  std::string safe = songName;
  for (char& c : safe) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f || std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos) c = '_';
  }
  // Too long for one file name, the song's part is cut short.
  return kit::fitFileName("replay-", safe, "-time" + std::to_string(timeMs) + ".brelReplay", songName,
                          kit::SharedObject::MAX_NAME);
}

bool Replay::SaveReplay(const std::vector<std::vector<double>>& notes, const std::vector<std::string>& judgements,
                        const Analysis& ana, const ReplaySong& from) {
  const int64_t time = now();
  ReplayData record;
  record.timestamp = timestampText(time);
  kit::Value scrollSpeed = SaveSlotData::get("scrollSpeed");
  record.noteSpeed = scrollSpeed.isNumber() && scrollSpeed.asFloat() > 1 ? scrollSpeed.asFloat() : from.song.speed();
  record.replayGameVer = version;
  record.songNotes = notes;
  record.sf = Conductor::safeFrames;
  record.sm = from.isSM;
  record.ana = ana;
  record.isDownscroll = SaveSlotData::readBool("downscroll");
  record.chartPath = from.isSM ? from.pathToSm + "/converted.json" : "";
  record.songDiff = from.storyDifficulty;
  record.songName = from.song.song();
  record.songJudgements = judgements;
  replay = record;

  const std::string name = fileName(record.songName, time);
  std::string error = "the replay folder lies outside the asset folder";
  std::optional<std::filesystem::path> target = file(name);
  if (!target || !kit::AtomicFile::write(target->string(), record.toText(), &error)) {
    kit::logError("The replay " + name + " could not be written: " + error);
    return false;
  }
  path = name;
  LoadFromJSON();
  replay.ana = ana;
  return true;
}

bool Replay::LoadFromJSON() {
  std::string error;
  std::optional<std::filesystem::path> source = file(path);
  std::optional<std::string> text = source ? kit::AtomicFile::read(source->string(), MAX_FILE_BYTES, &error) : std::nullopt;
  if (!text) {
    kit::logWarning("The replay " + path + " could not be read: " + (error.empty() ? "no such file" : error));
    return false;
  }
  std::optional<ReplayData> record = ReplayData::fromText(*text, &error);
  if (!record) {
    kit::logWarning("The replay " + path + " is damaged: " + error);
    return false;
  }
  replay = std::move(*record);
  return true;
}

std::shared_ptr<Replay> Replay::LoadReplay(const std::string& fileName) {
  auto rep = std::make_shared<Replay>(fileName);
  return rep->LoadFromJSON() ? rep : nullptr;
}

}  // namespace game
