#include "game/chart/Replay.h"

#include <chrono>
#include <ctime>

#include "game/chart/Conductor.h"
#include "game/settings/SaveSlotData.h"
#include "platform/core/Log.h"
#include "platform/storage/AtomicFile.h"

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

std::filesystem::path Replay::folder() { return std::filesystem::current_path() / "assets" / "replays"; }

std::string Replay::fileName(const std::string& songName, int64_t timeMs) {
  std::string safe = songName;
  for (char& c : safe) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f || std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos) c = '_';
  }
  return "replay-" + safe + "-time" + std::to_string(timeMs) + ".brelReplay";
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
  std::string error;
  if (!kit::AtomicFile::write((folder() / name).string(), record.toText(), &error)) {
    kit::logError("The replay " + name + " could not be written: " + error);
    return false;
  }
  path = name;
  LoadFromJSON();
  replay.ana = ana;
  return true;
}

bool Replay::LoadFromJSON() {
  const std::string file = (folder() / path).string();
  std::string error;
  std::optional<std::string> text = kit::AtomicFile::read(file, &error);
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
