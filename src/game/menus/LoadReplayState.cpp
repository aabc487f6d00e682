/*
 * Builds the replay menu and hands a chosen replay to PlayState. create reads the folder once and
 * fills three lists that share an index: file names, headers and row texts, with a placeholder row
 * when there are no replays. changeSelection keeps the index in range and feeds both the details
 * text and the row group, while update turns key presses into calls of it or of startSelected.
 * startSelected loads the replay, then its chart, and writes PlayState's song fields only once
 * both are there; each way out before that clears the replay again.
 */
#include "game/menus/LoadReplayState.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "game/chart/Highscore.h"
#include "game/chart/Replay.h"
#include "game/chart/Song.h"
#include "game/chart/smTools/SMFile.h"
#include "game/menus/OverlayKit.h"
#include "game/play/PlayState.h"
#include "game/settings/Controls.h"
#include "game/settings/OptionsMenu.h"
#include "game/settings/SaveSlotData.h"
#include "game/shell/LoadingState.h"
#include "game/shell/Paths.h"
#include "platform/app/Alert.h"
#include "platform/assets/Assets.h"
#include "platform/core/Log.h"
#include "pxe/PxG.h"
#include "pxe/PxSprite.h"
#include "pxe/input/actions/PxActionDigital.h"
#include "pxe/system/PxSound.h"
#include "pxe/system/frontEnds/SoundFrontEnd.h"
#include "pxe/text/PxText.h"

namespace game {

KIT_BIND(LoadReplayState, MusicBeatState, "game.menus.LoadReplayState") {
  b.field("curSelected", &LoadReplayState::curSelected);
  b.method("changeSelection", &LoadReplayState::changeSelection);
}

namespace {

using pxe::PxG;
namespace fs = std::filesystem;

// Both the text shown and the marker that update compares with, so that accepting this row does
// not index the empty actualNames.
constexpr const char* kNoReplays = "No Replays...";

using overlay::fires;

// `from` must not be empty: an empty match is found at every position and the loop would never
// end. The search goes on behind the inserted text, so a `to` that contains `from` is not replaced
// again.
std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

std::shared_ptr<pxe::PxText> notice(double x, double y, const std::string& text) {
  auto t = std::make_shared<pxe::PxText>(x, y, 0, text, 12);
  t->scrollFactor->set(0, 0);
  t->setFormat("VCR OSD Mono", 16, 0xFFFFFFFF, "left", pxe::PxTextBorderStyle::OUTLINE, 0xFF000000);
  return t;
}

// The converted chart of a replay's StepMania song, read through the store
// and held to the chart bound; one line when it cannot be had.
std::optional<std::string> readChart(const std::string& id) {
  // The store says why when it refuses the id itself (a link out of the tree).
  if (!kit::Assets::resolve(kit::Input::Chart, id)) return std::nullopt;
  // Stays empty when the store gives no reason, which the warning below words as a missing file.
  std::string refusal;
  std::optional<std::string> text = kit::Assets::getText(kit::Input::Chart, id, &refusal);
  if (!text)
    kit::logWarning("The replay's chart " + kit::logQuote(id) + " cannot be read: " +
                    (refusal.empty() ? "there is no such file" : refusal) + "; the replay is not played");
  return text;
}

// Playback never starts: the replay loaded for it is dropped with the flag.
void dropReplay() {
  // The two are cleared together, so loadRep is never left set without a replay behind it.
  PlayState::rep = nullptr;
  PlayState::loadRep = false;
}

// The player is told why, and the replay is dropped.
void refuseReplay(const std::string& title, const std::string& message) {
  kit::alert(title, message);
  dropReplay();
}

// Used both when the converted chart of a StepMania song cannot be read and when the loaded song
// turns out null.
constexpr const char* kNoChart = "Failed to load the song! Does the JSON exist?";
constexpr const char* kUnreadable = "This replay cannot be read! The log says why.";

}  // namespace

LoadReplayState::LoadReplayState(std::shared_ptr<pxe::TransitionData> transIn,
                                 std::shared_ptr<pxe::TransitionData> transOut)
    : MusicBeatState(std::move(transIn), std::move(transOut)) {}

LoadReplayState::~LoadReplayState() = default;

double LoadReplayState::writtenAt(const std::string& name) {
  // The last "-time" counts, so a song whose own name contains it still dates correctly. For
  // "Milf-time1500.x" the text after the five characters starts with 1500, which gives 1.5.
  const size_t at = name.rfind("-time");
  if (at == std::string::npos) return 0;
  const std::string rest = name.substr(at + 5);
  size_t digits = 0;
  while (digits < rest.size() && std::isdigit(static_cast<unsigned char>(rest[digits]))) ++digits;
  // Only the leading digits are converted, so an extension behind them does no harm. With strtod
  // an overlong run of digits becomes a very large value instead of an error.
  return digits ? std::strtod(rest.substr(0, digits).c_str(), nullptr) / 1000 : 0;
}

std::string LoadReplayState::rowStem(const std::string& name) {
  const size_t at = name.rfind("-time");
  // "Milf-time1500" gives "Milf-": the + 1 takes in the dash. create then adds a space and the
  // difficulty label to make the row text.
  return at == std::string::npos ? name : name.substr(0, at + 1);
}

void LoadReplayState::sortByDate(std::vector<std::string>& names) {
  // The comparison must stay strict, as the sort requires. Names without a time count as 0 and so
  // end up last, in the order the folder gave them.
  std::stable_sort(names.begin(), names.end(),
                   [](const std::string& a, const std::string& b) { return writtenAt(a) > writtenAt(b); });
}

std::vector<std::string> LoadReplayState::listedNames() {
  std::vector<std::string> names;
  const fs::path folder = Replay::folder();
  std::error_code error;
  // The non-throwing step: a folder that changes or fails while it is listed
  // ends the list with one line, never the game.
  fs::directory_iterator it(folder, error), end;
  // The error is tested first, and increment reports through it instead of throwing. The size test
  // comes before the name is taken, so at most kMaxEntries names are held; those read before an
  // error are kept and still listed.
  for (; !error && it != end && names.size() < kMaxEntries; it.increment(error))
    names.push_back(it->path().filename().string());
  // Asked before the iterator is compared, so a failure is not mistaken for a full list. A folder
  // of exactly kMaxEntries entries ends with the iterator at the end and gives no warning.
  if (error) {
    kit::logWarning("The replay folder cannot be listed: " + kit::logQuote(error.message()));
  } else if (it != end) {
    kit::logWarning("The replay folder \"" + kit::logQuote(folder.string(), kit::kLogQuotePathBytes) +
                    "\" holds more than " + std::to_string(kMaxEntries) + " entries: the menu looks at the first " +
                    std::to_string(kMaxEntries) + " only");
  }
  // Sorting has to come before the cut below, or the names dropped would be those the folder
  // happened to give last and not the oldest.
  sortByDate(names);
  if (names.size() > kMaxListed) {
    kit::logWarning("The replay menu lists the newest " + std::to_string(kMaxListed) + " of " +
                    std::to_string(names.size()) + " replays: the " + std::to_string(names.size() - kMaxListed) +
                    " older ones are left out");
    names.resize(kMaxListed);
  }
  return names;
}

void LoadReplayState::addSong(const std::string& songName, int weekNum, const std::string& songCharacter) {
  songs.emplace_back(songName, weekNum, songCharacter);
}

void LoadReplayState::addWeek(const std::vector<std::string>& names, int weekNum,
                              const std::vector<std::string>& songCharacters) {
  // Index of the character for the current song. A list of one character serves every song,
  // because the index then stays at 0; a longer list is walked in step with the songs, and a song
  // beyond its end gets an empty character.
  size_t num = 0;
  for (const auto& song : names) {
    addSong(song, weekNum, num < songCharacters.size() ? songCharacters[num] : "");
    if (songCharacters.size() != 1) ++num;
  }
}

int LoadReplayState::getWeekNumbFromSong(const std::string& songName) const {
  // The name must match exactly, case included. The last match wins, and 0 is returned for a song
  // that is in no week.
  int week = 0;
  for (const auto& song : songs)
    if (song.songName == songName) week = song.week;
  return week;
}

namespace {

// What a new record holds: the menu shows it for a file it cannot read.
ReplayData::Header freshHeader() {
  const ReplayData fresh = Replay("").replay;
  return {fresh.timestamp, fresh.replayGameVer, fresh.songName, fresh.songDiff};
}

}  // namespace

ReplayData::Header LoadReplayState::headerOf(const std::string& name) {
  // The argument of value_or is evaluated in any case, so a fresh record is built even when the
  // header loads.
  return Replay::LoadHeader(name).value_or(freshHeader());
}

void LoadReplayState::create() {
  auto bg = std::make_shared<pxe::PxSprite>();
  bg->loadGraphic(Paths::getPath("images/menuDesat.png", "IMAGE", std::nullopt));

  // Holds file names only until the loop below turns each one into its row text.
  controlsStrings = listedNames();

  addWeek({"Tutorial", "Bopeebo", "Quarryclash"}, 1, {"dad"});
  addWeek({"Spookeez", "South", "Monster"}, 2, {"dad"});
  addWeek({"Pico", "Lumen", "Blammed"}, 3, {"tessaly"});
  addWeek({"Satin-Panties", "High", "Milf"}, 4, {"mom"});
  addWeek({"Cocoa", "Eggnog", "Winter-Horrorland"}, 5, {"parents-christmas", "parents-christmas", "monster-christmas"});
  addWeek({"Kovrin", "Roses", "Thorns"}, 6, {"kovrin", "kovrin", "spirit"});

  // Each file's header once; the whole replay only when it is played.
  actualNames.clear();
  headers.clear();
  // The name is taken by reference because it is overwritten in place. The file name has to be
  // saved and the header read before that, since the row text no longer leads to the file.
  for (auto& name : controlsStrings) {
    actualNames.push_back(name);
    headers.push_back(headerOf(name));
    name = rowStem(name) + " " + overlay::difficultyLabel(headers.back().songDiff);
  }
  // Keeps the list at one row or more, so that the selection always has a place to be. The other
  // two lists stay empty in this case, which is why their users check bounds or the placeholder
  // first.
  if (controlsStrings.empty()) controlsStrings.push_back(kNoReplays);

  bg->set_color(0xFFEA71FD);
  bg->setGraphicSize(static_cast<int>(bg->width() * 1.1));
  bg->updateHitbox();
  bg->screenCenter();
  bg->set_antialiasing(SaveSlotData::readBool("antialiasing"));
  add(bg);

  // The texts are fetched when a row is made, which can be long after create, so controlsStrings
  // must keep its length and order for as long as the group is in use.
  grpControls = std::make_shared<ListRows>(controlsStrings.size(), [this](size_t i) { return controlsStrings[i]; });
  add(grpControls);

  versionShit = notice(5, PxG::height - 34,
                       "Replay Loader (ESCAPE TO GO BACK)\nNOTICE!!!! Replays are in a beta stage, and they are "
                       "probably not 100% correct. expect misses and other stuff that isn't there!\n");
  add(versionShit);
  poggerDetails = notice(5, 34, "Replay Details - \nnone");
  add(poggerDetails);

  // Must follow the creation of the group and of the details text, both of which it uses. It also
  // sounds the scroll effect once as the menu opens.
  changeSelection(0);
  MusicBeatState::create();
}

void LoadReplayState::changeSelection(int change) {
  if (PxG::sound) PxG::sound->play(Paths::sound("scrollMenu"), 0.4);
  curSelected += change;
  const int count = static_cast<int>(grpControls ? grpControls->count() : 0);
  // With 3 rows, going up from 0 gives -1 and then 2, while going down from 2 gives 3 and then 0.
  // A step beyond one row also lands on the end or the start and is not carried over.
  if (curSelected < 0) curSelected = count - 1;
  if (curSelected >= count) curSelected = 0;

  // A named local, because the reference below may bind to it and needs it alive until the text is
  // built. It is what the placeholder row shows, having no header.
  const ReplayData::Header none = freshHeader();
  const ReplayData::Header& r = curSelected >= 0 && curSelected < static_cast<int>(headers.size())
                                    ? headers[static_cast<size_t>(curSelected)]
                                    : none;
  poggerDetails->set_text("Replay Details - \nDate Created: " + r.timestamp + "\nSong: " + r.songName +
                          "\nReplay Version: " + r.replayGameVer + " (" +
                          (r.replayGameVer == Replay::version ? "Latest" : "OUTDATED not useable!") + ")\n");

  grpControls->select(curSelected);
}

void LoadReplayState::update(double elapsed) {
  MusicBeatState::update(elapsed);
  auto c = controls();
  if (!c) return;
  if (fires(c->_back)) PxG::switchState(std::make_shared<OptionsMenu>());
  if (fires(c->_upP)) changeSelection(-1);
  if (fires(c->_downP)) changeSelection(1);
  // The bound is checked before the row is read. A row that passes both tests is a real replay, so
  // startSelected can index actualNames with the same number.
  if (fires(c->_accept) && curSelected < static_cast<int>(controlsStrings.size()) &&
      controlsStrings[curSelected] != kNoReplays)
    startSelected();
}

void LoadReplayState::startSelected() {
  PlayState::rep = Replay::LoadReplay(actualNames[curSelected]);
  // The reader has said why in the log.
  if (!PlayState::rep) return refuseReplay("Replays", kUnreadable);
  // From here on each early return has to go through dropReplay, directly or by refuseReplay, or
  // the next song would start with this replay still set.
  PlayState::loadRep = true;
  // Refers into the replay held by PlayState::rep, so it must not be used after dropReplay; the
  // branches that drop the replay return at once.
  const ReplayData& r = PlayState::rep->replay;
  // Leaves without an alert; the details text has already marked such a version as OUTDATED.
  if (r.replayGameVer != Replay::version) {
    dropReplay();
    return;
  }
  // Only the non-StepMania branch uses this name. "Lumen Fair" becomes "Lumen-Fair" and then
  // "Lumen", which is the name its chart is looked up by.
  std::string songFormat = replaceAll(r.songName, " ", "-");
  if (songFormat == "Quarry-Clash" || songFormat == "quarry-clash") songFormat = "Quarryclash";
  if (songFormat == "Lumen-Fair" || songFormat == "lumen-fair") songFormat = "Lumen";

  // The replay names its StepMania song by the chart converted from it,
  // which is played only from that song's folder of the tree.
  std::optional<std::string> smFolder = r.sm ? Replay::stepManiaFolder(r.chartPath) : std::nullopt;
  if (r.sm && (!smFolder || !kit::Assets::isFolder(*smFolder)))
    return refuseReplay("SM Replays", "The SM file in this replay does not exist!");
  SongData song;
  std::shared_ptr<SMFile> smFile;
  if (r.sm) {
    const auto chartText = readChart(Paths::convertedChart(*smFolder));
    if (!chartText) return refuseReplay("Replays", kNoChart);
    // The file name is derived from the song name: "My Song" gives "My_Song.sm". It is checked on
    // its own before it is joined to the folder, and a name with a problem leaves smFile null, so
    // it takes the same refusal as a file that cannot be loaded.
    const std::string smLeaf = replaceAll(r.songName, " ", "_") + ".sm";
    const std::string smName = *smFolder + "/" + smLeaf;
    const auto problem = Paths::nameProblem(smLeaf);
    if (problem)
      kit::logWarning("The replay's song \"" + kit::logQuote(r.songName) + "\" names no StepMania file of " +
                      *smFolder + ": " + *problem);
    else
      smFile = SMFile::loadFile(smName);
    if (!smFile)
      return refuseReplay("SM Replays", "Make sure that the SM file is called " + kit::logQuote(smName) +
                                            "!\nAs I couldn't read it.");
    song = Song::loadFromJsonRAW(*chartText, nullptr, Paths::convertedChart(*smFolder));
  } else {
    song = Song::loadFromJson(Highscore::formatSong(songFormat, r.songDiff), r.songName);
  }
  // Both ways of loading meet here, and nothing of PlayState but the replay and its flag has been
  // changed so far.
  if (song.value.isNull()) return refuseReplay("Replays", kNoChart);
  // A replay that is not played leaves the last song's StepMania state alone.
  PlayState::isSM = r.sm;
  if (r.sm) {
    PlayState::pathToSm = *smFolder;
    PlayState::sm = smFile;
  }
  PlayState::SONG = song;
  PlayState::isStoryMode = false;
  PlayState::storyDifficulty = r.songDiff;
  PlayState::storyWeek = getWeekNumbFromSong(r.songName);
  // Comes last, so that the song, difficulty and week are already set when PlayState is
  // constructed.
  PxG::switchState(LoadingState::getNextState(std::make_shared<PlayState>(), false));
}

}  // namespace game
