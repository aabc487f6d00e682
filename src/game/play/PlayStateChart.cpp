#include "game/play/PlayState.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>

#include "game/chart/Conductor.h"
#include "game/chart/Replay.h"
#include "game/chart/TimingStruct.h"
#include "game/chart/smTools/SMFile.h"
#include "game/chart/smTools/SMHeader.h"
#include "game/play/Note.h"
#include "game/settings/SaveSlotData.h"
#include "game/shell/Paths.h"
#include "platform/assets/AssetLibraries.h"
#include "platform/assets/Assets.h"
#include "platform/audio/Sound.h"
#include "platform/core/Log.h"
#include "pxe/PxG.h"
#include "pxe/system/PxSound.h"
#include "pxe/system/frontEnds/SoundFrontEnd.h"

// Chart to notes (tracks, beat lengths at the playback rate, the song's
// offset file, the notes waiting to spawn) and the section and replay
// lookups.

namespace game {

namespace {

// The leading decimal number of an offset file's name ("-7.5.offset" gives
// -7.5); none when the name starts with no number.
std::optional<double> leadingNumber(const std::string& name) {
  const std::string text = name.substr(0, name.find(".off"));
  if (text.empty()) return std::nullopt;
  size_t i = (text[0] == '+' || text[0] == '-') ? 1 : 0;
  // Only a plain decimal: no blanks, hexadecimal, infinity or not-a-number.
  const bool digitFirst = i < text.size() && (std::isdigit(static_cast<unsigned char>(text[i])) ||
                                              (text[i] == '.' && i + 1 < text.size() &&
                                               std::isdigit(static_cast<unsigned char>(text[i + 1]))));
  if (!digitFirst) return std::nullopt;
  const char* begin = text.c_str();
  char* end = nullptr;
  const double value = std::strtod(begin, &end);
  if (end == begin || std::isnan(value)) return std::nullopt;
  // "0x" would read as hexadecimal: keep only the "0".
  if (text.size() > i + 1 && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) return 0.0;
  return value;
}

// A decimal text of at most 15 significant digits without trailing zeros.
std::string offsetText(double value) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.15g", value);
  return buffer;
}

// Puts a song track into the sound cache when the asset library lists it
// as a sound or music; ids it does not know are left alone.
void cacheTrack(const std::string& id) {
  if (kit::AssetLibraries::exists(id, "SOUND") || kit::AssetLibraries::exists(id, "MUSIC"))
    pxe::SoundFrontEnd::cache(id);
}

bool endsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

void PlayState::generateSong(const std::string&) {
  Conductor::changeBPM(SONG.bpm());
  curSong = SONG.song();

  vocals = std::make_shared<pxe::PxSound>();
  if (SONG.needsVoices() && !isSM) vocals->loadEmbedded(Paths::voices(SONG.song()), false, false);
  pxe::PxG::sound->list->add(vocals);

  std::string musicId = Paths::inst(SONG.song());
  if (!paused) {
    if (isSM && !isStoryMode) {
      // The file's own music (the chart converted from it names none),
      // looped as a StepMania song's music is; its end still ends the song.
      std::optional<std::string> id =
          sm && sm->header ? sm->musicId(pathToSm) : std::optional<std::string>(pathToSm + "/" + SONG.text("music"));
      musicId = id.value_or(std::string());
      if (id)
        pxe::PxG::sound->playMusic(*id, 1);
      else
        pxe::PxG::sound->playMusic(pxe::PxSoundAsset(std::make_shared<kit::Sound>()), 1);
    } else {
      pxe::PxG::sound->playMusic(musicId, 1, false);
    }
  }
  auto& music = *pxe::PxG::sound->music;
  std::weak_ptr<PlayState> self = std::static_pointer_cast<PlayState>(shared_from_this());
  std::weak_ptr<pxe::PxSound> track = pxe::PxG::sound->music;
  music.onComplete = [self, track] {
    auto screen = self.lock();
    if (!screen) return;
    screen->endSong();
    // A looped track starts again once this returns: a song that has ended
    // must not play on behind the screen that follows it.
    if (auto t = track.lock(); t && screen->endingSong) t->looped = false;
  };
  silentSong = !paused && !(music._sound && music._sound->hasAudio());
  if (silentSong) {
    // An empty track completes as soon as it plays: it must neither end the
    // song at its start nor start again when looped.
    music.onComplete = nullptr;
    music.looped = false;
    // The names come from the chart: nothing in them may garble the line.
    auto printable = [](std::string text) {
      for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
      return text;
    };
    kit::logError("The music of the song \"" + printable(SONG.song()) + "\" (" +
                  (musicId.empty() ? std::string("none") : printable(musicId)) +
                  ") could not be loaded: the song plays in silence, on the game's clock, to the end of its chart");
  }
  music.pause();
  // Both tracks are decoded before the countdown, even the instrumental of
  // a screen made paused, which has not loaded it.
  if (SONG.needsVoices()) cacheTrack(Paths::voices(SONG.song()));
  if (!isSM) cacheTrack(Paths::inst(SONG.song()));

  songLength = music.length() / 1000;
  Conductor::crochet = 60 / SONG.bpm() * 1000 / songMultiplier;
  Conductor::stepCrochet = Conductor::crochet * 0.25;

  notes = std::make_shared<NoteGroup>();
  add(notes);
  readSongOffset();
  buildNotes();
  sortByTime(unspawnNotes);
  if (silentSong) {
    // The chart's end: a second past its last note, which is then judged,
    // or the end of its last timed section. A chart can put either at any
    // time at all; no silent song runs longer than an hour.
    constexpr double kLongestSilentMs = 60 * 60 * 1000;
    silentEndMs = unspawnNotes.empty() ? 0 : unspawnNotes.back()->strumTime + 1000;
    for (const SectionData& section : SONG.sections())
      if (std::isfinite(section.endTime())) silentEndMs = std::max(silentEndMs, section.endTime());
    silentEndMs = std::isfinite(silentEndMs) ? std::clamp(silentEndMs, 0.0, kLongestSilentMs) : kLongestSilentMs;
    songLength = silentEndMs / 1000;
  }
  generatedMusic = true;
}

double PlayState::songEndMs() const {
  if (silentSong) return silentEndMs;
  auto music = pxe::PxG::sound ? pxe::PxG::sound->music : nullptr;
  return music ? music->length() : 0;
}

void PlayState::readSongOffset() {
  // Every song starts from no offset: an offset belongs to its own folder
  // and is never carried over from the song played before.
  songOffset = 0;
  std::string folder;
  if (isSM && !isStoryMode) {
    folder = pathToSm;
    if (!endsWith(folder, "/")) folder += "/";
  } else {
    const std::string name = songFolderName(SONG.song());
    if (auto problem = Paths::nameProblem(name)) {
      kit::logError("the song name \"" + SONG.song() + "\" names no data folder (" + *problem +
                    "); it plays without an offset");
      return;
    }
    folder = "assets/data/" + name + "/";
  }
  auto onDisk = kit::Assets::resolve(folder);
  std::error_code ec;
  if (!onDisk || !std::filesystem::is_directory(*onDisk, ec)) return;

  for (const std::string& id : kit::Assets::list(folder)) {
    auto file = kit::Assets::resolve(id);
    if (!file || std::filesystem::is_directory(*file, ec)) continue;
    if (!endsWith(id, ".offset")) continue;
    const std::string name = file->filename().string();
    if (auto value = leadingNumber(name)) {
      songOffset = *value;
    } else {
      kit::logError("the offset file \"" + id + "\" names no number; the song plays without an offset");
    }
    return;
  }
  // None yet: leave one for the player to rename to the offset wanted.
  std::ofstream(*onDisk / (offsetText(songOffset) + ".offset"), std::ios::binary);
}

void PlayState::buildNotes() {
  // The note skins are looked up afresh for each song, once.
  Note::forgetSkins();
  const Note::SettingsSnapshot settings;
  const double globalOffset = settings.offset;
  const double halfWidth = pxe::PxG::width * 0.5;
  for (const SectionData& section : SONG.sections()) {
    const bool mustHit = section.mustHitSection();
    for (const NoteEntry& entry : section.sectionNotes()) {
      double t = entry.strumTime() - globalOffset - songOffset;
      if (t < 0) t = 0;
      const double lane = chartvalue::toFloat(entry.at(1));
      const int32_t noteData = static_cast<int32_t>(std::fmod(lane, 4.0));
      const bool gottaHitNote = !((lane > 3 && mustHit) || (lane < 4 && !mustHit));
      std::shared_ptr<Note> prev = unspawnNotes.empty() ? nullptr : unspawnNotes.back();

      auto head = std::make_shared<Note>(t, noteData, prev, false, false, false, entry.beat(), entry.noteType());
      if (PlayStateChangeables::Optimize && !gottaHitNote) continue;
      // The sustain's length goes through the tempo segments as if it were a
      // time: a length no segment holds gives no hold.
      head->sustainLength = TimingStruct::getTimeFromBeat(TimingStruct::getBeatFromTime(entry.sustainLength()));
      head->scrollFactor->set(0, 0);
      const double susLength = head->sustainLength / Conductor::stepCrochet;
      unspawnNotes.push_back(head);
      const bool alt = entry.altNote();
      head->isAlt = alt;
      if (susLength > 0) head->isParent = true;

      // A length that passed through the tempo segments can come back a hair
      // short (450 ms as 449.99999999999994); it still holds its last step.
      const int32_t pieces = static_cast<int32_t>(std::floor(susLength + 1e-9));
      // Room for the pieces at once (a damaged length asks for no more than
      // a long hold has).
      if (pieces > 0) head->children.reserve(static_cast<size_t>(std::min(pieces, 1024)));
      for (int32_t k = 0; k < pieces; ++k) {
        std::shared_ptr<Note> before = unspawnNotes.back();
        auto piece = std::make_shared<Note>(t + Conductor::stepCrochet * k + Conductor::stepCrochet, noteData,
                                            before, true);
        piece->scrollFactor->set(0, 0);
        unspawnNotes.push_back(piece);
        piece->isAlt = alt;
        piece->mustPress = gottaHitNote;
        if (piece->mustPress) piece->set_x(piece->x() + halfWidth);
        piece->parent = head;
        head->children.push_back(piece);
        piece->spotInLine = k;
      }
      head->mustPress = gottaHitNote;
      if (head->mustPress) head->set_x(head->x() + halfWidth);
    }
  }
}

std::optional<SectionData> PlayState::getSectionByTime(double ms) const {
  for (const SectionData& section : SONG.sections()) {
    const double start = TimingStruct::getTimeFromBeat(TimingStruct::getBeatFromTime(section.startTime()));
    const double end = TimingStruct::getTimeFromBeat(TimingStruct::getBeatFromTime(section.endTime()));
    if (ms >= start && ms < end) return section;
  }
  return std::nullopt;
}

void PlayState::recalculateAllSectionTimes() { SONG.updateSectionTimes(); }

std::optional<std::vector<double>> PlayState::findByTime(double time) const {
  const int32_t i = findByTimeIndex(time);
  if (i < 0) return std::nullopt;
  return rep->replay.songNotes[i];
}

int32_t PlayState::findByTimeIndex(double time) const {
  if (!rep) return -1;
  const auto& recorded = rep->replay.songNotes;
  for (size_t i = 0; i < recorded.size(); ++i)
    if (!recorded[i].empty() && recorded[i][0] == time) return static_cast<int32_t>(i);
  return -1;
}

int PlayState::sortByShit(const std::shared_ptr<Note>& a, const std::shared_ptr<Note>& b) {
  if (a->strumTime < b->strumTime) return -1;
  if (a->strumTime > b->strumTime) return 1;
  return 0;
}

}  // namespace game
