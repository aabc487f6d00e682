#include "game/menus/FreeplayState.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <iterator>

#include "game/chart/Conductor.h"
#include "game/chart/DiffCalc.h"
#include "game/chart/Highscore.h"
#include "game/chart/Song.h"
#include "game/chart/smTools/SMFile.h"
#include "game/chart/smTools/SMHeader.h"
#include "game/menus/DiffOverview.h"
#include "game/menus/OverlayKit.h"
#include "game/play/HealthIcon.h"
#include "game/play/PlayState.h"
#include "game/settings/Controls.h"
#include "game/settings/SaveSlotData.h"
#include "game/shell/CoolUtil.h"
#include "game/shell/DiscordClient.h"
#include "game/shell/LoadingState.h"
#include "game/shell/Paths.h"
#include "platform/app/Alert.h"
#include "platform/assets/Assets.h"
#include "platform/audio/Sound.h"
#include "platform/audio/SoundChannel.h"
#include "platform/core/Log.h"
#include "platform/core/Parse.h"
#include "platform/core/Value.h"
#include "pxe/PxG.h"
#include "pxe/PxSprite.h"
#include "pxe/input/PxGamepadManager.h"
#include "pxe/input/PxKeyboard.h"
#include "pxe/input/actions/PxActionDigital.h"
#include "pxe/input/gamepad/PxGamepad.h"
#include "pxe/input/keyboard/PxKey.h"
#include "pxe/input/keyboard/PxKeyList.h"
#include "pxe/system/PxSound.h"
#include "pxe/system/frontEnds/SoundFrontEnd.h"
#include "pxe/text/PxText.h"

namespace game {

KIT_BIND(FreeplayState, MusicBeatState, "game.menus.FreeplayState") {
  b.method("changeSelection", &FreeplayState::changeSelection);
  b.method("changeDiff", &FreeplayState::changeDiff);
}

namespace {

using pxe::PxG;
using pxe::PxKey;
namespace fs = std::filesystem;

std::string num(double value) { return kit::Value(value).asString(); }

std::string lower(std::string text) { return CoolUtil::lowerCase(std::move(text)); }

std::string blanksTo(std::string text, char to) {
  std::replace(text.begin(), text.end(), ' ', to);
  return text;
}

// The file name at the end of an asset id.
std::string leafOf(const std::string& id) { return id.substr(id.rfind('/') + 1); }

// The entries of folders (asset ids) by name, whatever the case of their
// letters: the song list names songs as players write them, the folders are
// lower case. Each folder is listed once, however many songs look in it.
class FolderEntries {
 public:
  std::optional<std::string> find(const std::string& folderId, const std::string& name) {
    auto [at, added] = folders_.try_emplace(folderId);
    if (added)
      for (const std::string& id : kit::Assets::list(kit::Input::Chart, folderId)) at->second.try_emplace(lower(leafOf(id)), id);
    auto entry = at->second.find(lower(name));
    if (entry == at->second.end()) return std::nullopt;
    return entry->second;
  }
  bool chartExists(const std::string& f, const std::string& suffix) {
    auto folder = find("assets/data", f);
    return folder && find(*folder, f + suffix).has_value();
  }

 private:
  // The first entry of a name in the listing's order stands for it.
  std::map<std::string, std::map<std::string, std::string>> folders_;
};

// What is left out once the list is full: one line says where that starts.
void logListFull(const std::string& from) {
  kit::logWarning("Free play lists at most " + std::to_string(FreeplayState::kMaxSongs) +
                  " songs: the songs from " + from + " on are left out");
}

// Blanks in a StepMania folder's file names become "_", as the files name
// each other that way. A file already there under the repaired name is kept:
// renaming over it would lose it.
void repairBlanks(const std::string& folderId, const std::string& fileId) {
  const std::string name = leafOf(fileId);
  if (name.find(' ') == std::string::npos) return;
  auto from = kit::Assets::resolve(kit::Input::StepMania, fileId);
  auto to = kit::Assets::resolve(kit::Input::StepMania, folderId + "/" + blanksTo(name, '_'));
  if (!from || !to) return;
  std::error_code ec;
  if (fs::symlink_status(*to, ec).type() != fs::file_type::not_found) {
    kit::logWarning("Not renaming " + kit::logQuote(fileId) + ": " + kit::logQuote(blanksTo(name, '_')) + " exists.");
    return;
  }
  // Never over a file made meanwhile, and never through a link on the way.
  if (std::string error; !kit::Assets::rename(kit::Input::StepMania, fileId, blanksTo(name, '_'), &error))
    kit::logWarning("Cannot rename " + kit::logQuote(fileId) + ": " + error);
}

bool pressed(int key) { return PxG::keys && PxG::keys->justPressed->check(key); }

}  // namespace

FreeplayState::FreeplayState(std::shared_ptr<pxe::TransitionData> transIn,
                             std::shared_ptr<pxe::TransitionData> transOut)
    : MusicBeatState(std::move(transIn), std::move(transOut)) {}

FreeplayState::~FreeplayState() = default;

std::string FreeplayState::folderForm(const std::string& name) { return overlay::scoreKey(name); }

void FreeplayState::loadDiff(int diff, const std::string& format, const std::string& name, ChartList& list) {
  // A chart that cannot be read leaves its slot empty; the song stays listed.
  list[static_cast<size_t>(diff)] = Song::loadFromJson(Highscore::formatSong(format, diff), name);
}

void FreeplayState::buildSongList() {
  const std::string listPath = Paths::getPath("data/freeplaySonglist.txt", "TEXT", std::nullopt);
  const auto lines = CoolUtil::coolTextFile(listPath);
  songData.clear();
  songs.clear();
  FolderEntries entries;
  std::map<std::string, std::vector<std::string>> diffsRead;
  size_t entriesRead = 0;
  bool listFull = false;
  for (const std::string& line : lines) {
    if (line.empty()) continue;
    if (entriesRead == kMaxSongs) {
      logListFull("song " + std::to_string(kMaxSongs + 1) + " of the song list \"" + kit::logQuote(listPath) + "\"");
      listFull = true;
      break;
    }
    ++entriesRead;
    std::vector<std::string> fields;
    for (size_t start = 0;;) {
      const size_t colon = line.find(':', start);
      fields.push_back(line.substr(start, colon - start));
      if (colon == std::string::npos) break;
      start = colon + 1;
    }
    const std::string& name = fields[0];
    if (auto problem = Paths::nameProblem(folderForm(name))) {
      kit::logWarning("Free play skips the song \"" + kit::logQuote(name) + "\" of the song list: " + *problem);
      continue;
    }
    const std::string character = fields.size() > 1 ? fields[1] : "";
    int week = 0;
    if (fields.size() > 2) {
      week = kit::parseInt(fields[2]).value_or(0);
    }
    SongMetadata meta(name, week, character);
    if (auto known = diffsRead.find(name); known != diffsRead.end()) {
      meta.diffs = known->second;
      songs.push_back(meta);
      continue;
    }
    const std::string f = folderForm(name);
    std::vector<std::string> found;
    if (entries.chartExists(f, "-hard.json")) found.push_back("Hard");
    if (entries.chartExists(f, "-easy.json")) found.push_back("Easy");
    if (entries.chartExists(f, ".json")) found.push_back("Normal");
    if (found.empty()) {
      kit::alert(kit::logQuote(name) + " Chart", "No difficulties found for chart, skipping.");
      continue;
    }
    meta.diffs = found;
    diffsRead[name] = found;
    songs.push_back(meta);
  }

  for (const std::string& path : kit::Assets::list(kit::Input::StepMania, Paths::stepManiaSongs())) {
    // The store has logged why when it refuses a folder (a link out of the tree).
    if (!kit::Assets::isFolder(path)) continue;
    for (const std::string& file : kit::Assets::list(kit::Input::StepMania, path)) repairBlanks(path, file);
    for (const std::string& id : kit::Assets::list(kit::Input::StepMania, path)) {
      if (id.size() < 3 || id.substr(id.size() - 3) != ".sm") continue;
      if (listFull) return;
      if (songs.size() >= kMaxSongs) {
        logListFull("the StepMania file \"" + kit::logQuote(id) + "\"");
        return;
      }
      // The row shows the header's title; the chart is converted when the
      // song is first selected.
      auto sm = SMFile::loadFile(id);
      // A refused file has said why (once: one refused before and unchanged
      // since is not read again); it is not listed.
      if (!sm || !sm->header || !sm->isValid) continue;
      // The converted chart is written only where the store would read it:
      // inside the tree, never through a link.
      if (!kit::Assets::resolve(kit::Input::Chart, Paths::convertedChart(path))) continue;
      const std::string title = sm->header->TITLE;
      songs.emplace_back(title, 0, "sm", sm, path);
    }
  }
}

namespace {

// A StepMania song's chart, the same for each difficulty: the converted
// chart beside it while it was made from the file as it is now, else the
// file converted and the chart written there. Empty when the conversion
// fails (said once: the file is not converted again while it stays as it is).
ChartList stepManiaCharts(const SongMetadata& row) {
  SMFile& sm = *row.sm;
  const std::string convertedId = Paths::convertedChart(row.path);
  SongData chart = sm.keptConversion(convertedId);
  if (!chart) {
    // The conversion times the notes by the shared tempo segments, which the
    // header of every file read since this one has set to its own.
    sm.header->getBPM(0, true);
    // Held to the chart cap before it is parsed.
    const auto converted = sm.convert();
    if (!converted) {
      SMFile::rememberRefusal(sm.source, sm.fingerprint);
      return {};
    }
    if (std::string error; !kit::Assets::write(kit::Input::Chart, convertedId, *converted, &error))
      kit::logError("The converted chart " + kit::logQuote(convertedId) + " could not be written: " + error);
    chart = Song::loadFromJsonRAW(*converted, nullptr, convertedId);
  }
  return ChartList{chart, chart, chart};
}

}  // namespace

const ChartList& FreeplayState::chartsOf(size_t song) {
  static const ChartList none;
  if (song >= songs.size()) return none;
  const SongMetadata& row = songs[song];
  const bool stepMania = row.sm && row.sm->header;
  const std::string key = stepMania ? row.sm->source : row.songName;
  if (auto kept = songData.find(key); kept != songData.end()) return kept->second;
  ChartList list;
  if (stepMania) {
    list = stepManiaCharts(row);
  } else {
    const std::string f = folderForm(row.songName);
    auto has = [&](const char* d) { return std::find(row.diffs.begin(), row.diffs.end(), d) != row.diffs.end(); };
    if (has("Easy")) loadDiff(0, f, row.songName, list);
    if (has("Normal")) loadDiff(1, f, row.songName, list);
    if (has("Hard")) loadDiff(2, f, row.songName, list);
  }
  return songData[key] = std::move(list);
}

void FreeplayState::addSong(const std::string& songName, int weekNum, const std::string& songCharacter) {
  songs.emplace_back(songName, weekNum, songCharacter);
}

void FreeplayState::addWeek(const std::vector<std::string>& names, int weekNum,
                            const std::vector<std::string>& songCharacters) {
  size_t num = 0;
  for (const auto& song : names) {
    addSong(song, weekNum, num < songCharacters.size() ? songCharacters[num] : "");
    if (songCharacters.size() != 1) ++num;
  }
}

void FreeplayState::create() {
  clean();
  buildSongList();
  DiscordClient::changePresence("In the Freeplay Menu", std::nullopt);
  persistentUpdate = true;

  auto bg = std::make_shared<pxe::PxSprite>();
  bg->loadGraphic(Paths::getPath("images/menuBGBlue.png", "IMAGE", std::nullopt));
  bg->set_antialiasing(SaveSlotData::readBool("antialiasing"));
  add(bg);

  grpSongs = std::make_shared<ListRows>(songs.size(), [](size_t i) { return songs[i].songName; });
  grpIcons = std::make_shared<pxe::PxTypedGroup<HealthIcon>>();
  icons_.clear();
  // An icon comes and goes with its row; it stands by it from the frame it
  // is made, before its first update.
  grpSongs->onMade = [this](size_t i, const std::shared_ptr<Alphabet>& row) {
    auto icon = std::make_shared<HealthIcon>(songs[i].songCharacter);
    icon->sprTracker = row;
    icon->followTracker();
    icon->set_alpha(static_cast<int>(i) == curSelected ? 1 : 0.6);
    auto at = icons_.emplace(i, icon).first;
    // Drawn in list order, as the rows are.
    if (std::next(at) == icons_.end()) {
      grpIcons->add(icon);
      return;
    }
    grpIcons->clear();
    for (const auto& [song, kept] : icons_) grpIcons->add(kept);
  };
  grpSongs->onDropped = [this](size_t i, const std::shared_ptr<Alphabet>&) {
    auto at = icons_.find(i);
    if (at == icons_.end()) return;
    grpIcons->remove(at->second, true);
    at->second->destroy();
    icons_.erase(at);
  };
  add(grpSongs);
  add(grpIcons);

  const std::string font = Paths::font("vcr.ttf");
  scoreText = std::make_shared<pxe::PxText>(PxG::width * 0.7, 5, 0, "", 32);
  scoreText->setFormat(font, 32, 0xFFFFFFFF, "right");
  auto panel = std::make_shared<pxe::PxSprite>(scoreText->x() - 6, 0);
  panel->makeGraphic(static_cast<int>(PxG::width * 0.35), 135, 0xFF000000);
  panel->set_alpha(0.6);
  add(panel);
  auto small = [&](double x, double y, const std::string& text) {
    auto t = std::make_shared<pxe::PxText>(x, y, 0, text, 24);
    t->set_font(font);
    add(t);
    return t;
  };
  diffText = small(scoreText->x(), scoreText->y() + 36, "");
  diffCalcText = small(scoreText->x(), scoreText->y() + 66, "");
  previewtext = small(scoreText->x(), scoreText->y() + 94, "Rate: " + num(rate) + "x");
  comboText = small(diffText->x() + 100, diffText->y(), "");
  add(scoreText);

  changeSelection(0);
  changeDiff(0);
  MusicBeatState::create();
}

const SongData* FreeplayState::selectedChart() const {
  if (curSelected < 0 || curSelected >= static_cast<int>(songs.size())) return nullptr;
  if (curDifficulty < 0 || curDifficulty > 2) return nullptr;
  const SongData& chart = chartsOf(static_cast<size_t>(curSelected))[static_cast<size_t>(curDifficulty)];
  return chart.value.isNull() ? nullptr : &chart;
}

void FreeplayState::refreshRating() {
  const SongData* chart = selectedChart();
  diffCalcText->set_text("RATING: " + (chart ? num(DiffCalc::CalculateDiff(*chart, 0.93, rate)) : std::string("0")));
}

void FreeplayState::refreshResult() {
  const std::string key = folderForm(songs[static_cast<size_t>(curSelected)].songName);
  intendedScore = Highscore::getScore(key, curDifficulty);
  combo = Highscore::getCombo(key, curDifficulty);
  refreshRating();
  diffText->set_text(overlay::difficultyLabel(std::clamp(curDifficulty, 0, 2)));
}

void FreeplayState::playSelectedMusic() {
  if (!PxG::sound) return;
  const SongMetadata& row = songs[static_cast<size_t>(curSelected)];
  if (row.songCharacter != "sm") {
    PxG::sound->playMusic(Paths::inst(row.songName), 0);
    return;
  }
  if (!row.sm || !row.sm->header) return;
  // The sound loader keeps to its own limits and reads only regular files.
  if (auto id = row.sm->musicId(row.path)) PxG::sound->playMusic(kit::Sound::fromAsset(*id), 1);
}

void FreeplayState::changeSelection(int change) {
  if (PxG::sound) PxG::sound->play(Paths::sound("scrollMenu"), 0.4);
  const int count = static_cast<int>(songs.size());
  if (count == 0) return;
  curSelected += change;
  if (curSelected < 0) curSelected = count - 1;
  if (curSelected >= count) curSelected = 0;

  const auto& diffs = songs[static_cast<size_t>(curSelected)].diffs;
  if (diffs.size() != 3 && !diffs.empty()) {
    const std::string& first = diffs.front();
    curDifficulty = first == "Easy" ? 0 : first == "Hard" ? 2 : 1;
  }
  refreshResult();
  playSelectedMusic();
  if (const SongData* chart = selectedChart()) Conductor::changeBPM(chart->bpm());
  if (openedPreview) {
    closeSubState();
    openSubState(std::make_shared<DiffOverview>());
  }

  grpSongs->select(curSelected);
  for (const auto& [song, icon] : icons_) icon->set_alpha(static_cast<int>(song) == curSelected ? 1 : 0.6);
}

std::shared_ptr<HealthIcon> FreeplayState::iconOf(size_t song) const {
  auto at = icons_.find(song);
  return at == icons_.end() ? nullptr : at->second;
}

void FreeplayState::changeDiff(int change) {
  if (songs.empty()) return;
  const auto& diffs = songs[static_cast<size_t>(curSelected)].diffs;
  const auto name = CoolUtil::difficultyFromInt(curDifficulty + change);
  if (!name || std::find(diffs.begin(), diffs.end(), *name) == diffs.end()) return;
  curDifficulty += change;
  refreshResult();
}

void FreeplayState::update(double elapsed) {
  MusicBeatState::update(elapsed);
  auto music = PxG::sound ? PxG::sound->music : nullptr;
  if (music && music->volume() < 0.7) music->set_volume(music->volume() + 0.5 * PxG::elapsed);
  lerpScore = static_cast<int>(std::floor(lerpScore + (intendedScore - lerpScore) * 0.4));
  if (std::abs(lerpScore - intendedScore) <= 10) lerpScore = intendedScore;
  scoreText->set_text("PERSONAL BEST:" + std::to_string(lerpScore));
  comboText->set_text(combo + "\n");
  if (music && music->volume() > 0.8) music->set_volume(music->volume() - 0.5 * PxG::elapsed);

  const bool up = pressed(PxKey::UP), down = pressed(PxKey::DOWN), accepted = pressed(PxKey::ENTER);
  if (auto pad = PxG::gamepads ? PxG::gamepads->lastActive : nullptr) {
    if (pad->justPressed->check(pxe::PxGamepadInputID::DPAD_UP)) changeSelection(-1);
    if (pad->justPressed->check(pxe::PxGamepadInputID::DPAD_DOWN)) changeSelection(1);
    if (pad->justPressed->check(pxe::PxGamepadInputID::DPAD_LEFT)) changeDiff(-1);
    if (pad->justPressed->check(pxe::PxGamepadInputID::DPAD_RIGHT)) changeDiff(1);
  }
  if (up) changeSelection(-1);
  if (down) changeSelection(1);

  if (PxG::keys && PxG::keys->pressed->check(PxKey::SHIFT)) {
    if (pressed(PxKey::LEFT)) {
      rate -= 0.05;
      refreshRating();
    }
    if (pressed(PxKey::RIGHT)) {
      rate += 0.05;
      refreshRating();
    }
    if (rate > 3) {
      rate = 3;
      refreshRating();
    } else if (rate < 0.5) {
      rate = 0.5;
      refreshRating();
    }
    previewtext->set_text("Rate: " + num(rate) + "x");
  } else {
    if (pressed(PxKey::LEFT)) changeDiff(-1);
    if (pressed(PxKey::RIGHT)) changeDiff(1);
  }

  if (music && music->_channel) music->_channel->set_pitch(rate);

  auto c = controls();
  if (c && c->_back && c->_back->check()) overlay::switchToMainMenu();
  if (accepted) startSong();
}

void FreeplayState::startSong() {
  const SongData* chart = selectedChart();
  if (!chart) return;
  const SongMetadata& row = songs[static_cast<size_t>(curSelected)];
  PlayState::SONG = Song::conversionChecks(*chart);
  PlayState::isStoryMode = false;
  PlayState::storyDifficulty = curDifficulty;
  PlayState::storyWeek = row.week;
  PlayState::isSM = row.songCharacter == "sm";
  if (PlayState::isSM) {
    PlayState::sm = row.sm;
    PlayState::pathToSm = row.path;
  }
  PlayState::songMultiplier = rate;
  PxG::switchState(LoadingState::getNextState(std::make_shared<PlayState>(), false));
  clean();
}

}  // namespace game
