#include "game/play/PlayState.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>

#include "game/chart/ChartLimits.h"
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
#include "platform/core/Parse.h"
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

// The chart's tempo when the chart limits hold it; a record that did not
// come through the chart reader (made in code) may hold any number, and the
// countdown (five beats) must still end.
double playableTempo(const SongData& song) {
  const double bpm = song.bpm();
  if (chartlimits::kTempo.holds(bpm)) return bpm;
  constexpr double kFallbackBpm = 100;
  kit::logError("The song \"" + kit::logQuote(song.song()) + "\" has the tempo " + kit::numberText(bpm) +
                ", not " + chartlimits::kTempo.text() + ": it plays at " + kit::numberText(kFallbackBpm));
  return kFallbackBpm;
}

std::string seconds(double ms) { return kit::numberText(std::round(ms / 100) / 10) + " s"; }

bool endsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

void PlayState::generateSong(const std::string&) {
  const double tempo = playableTempo(SONG);
  Conductor::changeBPM(tempo);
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
    kit::logError("The music of the song \"" + kit::logQuote(SONG.song()) + "\" (" +
                  (musicId.empty() ? std::string("none") : kit::logQuote(musicId)) +
                  ") could not be loaded: the song plays in silence, on the game's clock, to the end of its chart");
  }
  music.pause();
  // Both tracks are decoded before the countdown, even the instrumental of
  // a screen made paused, which has not loaded it.
  if (SONG.needsVoices()) cacheTrack(Paths::voices(SONG.song()));
  if (!isSM) cacheTrack(Paths::inst(SONG.song()));

  songLength = music.length() / 1000;
  Conductor::crochet = 60 / tempo * 1000 / songMultiplier;
  Conductor::stepCrochet = Conductor::crochet * 0.25;

  notes = std::make_shared<NoteGroup>();
  add(notes);
  readSongOffset();
  buildNotes();
  sortByTime(unspawnNotes);
  if (silentSong) {
    silentEndMs = chartEndMs();
    songLength = silentEndMs / 1000;
  } else if (!music.looped && !unspawnNotes.empty() && unspawnNotes.back()->strumTime > music.length()) {
    // A track cut short (or a chart longer than its music): the notes after
    // its end still come, on the game's clock, as in a silent song.
    const double chartEnd = chartEndMs();
    kit::logError("The music of the song \"" + kit::logQuote(SONG.song()) + "\" (" + kit::logQuote(musicId) +
                  ") ends at " + seconds(music.length()) + ", before the chart's last note at " +
                  seconds(unspawnNotes.back()->strumTime) +
                  ": the song plays on in silence, on the game's clock, to the end of its chart");
    music.onComplete = [self, chartEnd] {
      auto screen = self.lock();
      if (!screen || screen->endingSong) return;
      screen->silentSong = true;
      screen->silentEndMs = chartEnd;
      screen->songLength = chartEnd / 1000;
    };
  }
  generatedMusic = true;
}

double PlayState::chartEndMs() const {
  // A second past its last note, which is then judged, or the end of its
  // last timed section. A chart can put either at any time at all; no song
  // runs on the game's clock longer than an hour.
  constexpr double kLongestSilentMs = 60 * 60 * 1000;
  double end = unspawnNotes.empty() ? 0 : unspawnNotes.back()->strumTime + 1000;
  for (const SectionData& section : SONG.sections())
    if (std::isfinite(section.endTime())) end = std::max(end, section.endTime());
  return std::isfinite(end) ? std::clamp(end, 0.0, kLongestSilentMs) : kLongestSilentMs;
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
      kit::logError("the song name \"" + kit::logQuote(SONG.song()) + "\" names no data folder (" + *problem +
                    "); it plays without an offset");
      return;
    }
    folder = "assets/data/" + name + "/";
  }
  auto onDisk = kit::Assets::resolve(kit::Input::OffsetFile, folder);
  std::error_code ec;
  if (!onDisk || !std::filesystem::is_directory(*onDisk, ec)) return;

  // Only the name of an offset file counts: the file is never read, and
  // anything but a plain file in its place (a link, a pipe) is refused
  // without being opened.
  for (const std::string& id : kit::Assets::list(kit::Input::OffsetFile, folder)) {
    if (!endsWith(id, ".offset")) continue;
    const std::string name = id.substr(id.rfind('/') + 1);
    const auto type = std::filesystem::symlink_status(*onDisk / name, ec).type();
    if (type == std::filesystem::file_type::directory) continue;
    if (type != std::filesystem::file_type::regular) {
      kit::logError("the offset file \"" + kit::logQuote(id) +
                    "\" is not a plain file (a link or a pipe); the song plays without an offset");
      return;
    }
    if (auto value = leadingNumber(name); value && chartlimits::kOffset.holds(*value)) {
      songOffset = *value;
    } else if (value) {
      kit::logError("the offset file \"" + kit::logQuote(id) + "\" names the offset " + kit::numberText(*value) +
                    ", not " + chartlimits::kOffset.text() + "; the song plays without an offset");
    } else {
      kit::logError("the offset file \"" + kit::logQuote(id) + "\" names no number; the song plays without an offset");
    }
    return;
  }
  // None yet: leave one for the player to rename to the offset wanted. One
  // made meanwhile is kept.
  const std::string made = folder + offsetText(songOffset) + ".offset";
  if (std::string error; !kit::Assets::write(kit::Input::OffsetFile, made, "", &error, kit::AtomicFile::Existing::Keep))
    kit::logError("no offset file is left for the player at \"" + kit::logQuote(made) + "\": " + error);
}

void PlayState::buildNotes() {
  // The note skins are looked up afresh for each song, once.
  Note::forgetSkins();
  const Note::SettingsSnapshot settings;
  const double globalOffset = settings.offset;
  const double halfWidth = pxe::PxG::width * 0.5;
  // A hold ends with the music (a silent song's with the longest chart);
  // the chart reader bounds the notes, this the pieces their holds make.
  auto track = pxe::PxG::sound ? pxe::PxG::sound->music : nullptr;
  const double songEnd = !silentSong && track ? track->length() : chartlimits::kNoteTime.high;
  size_t heads = 0, piecesLeft = chartlimits::kMaxHoldPieces;
  double notesCut = 0, piecesCut = 0;
  size_t movedBeforeStart = 0;
  for (const SectionData& section : SONG.sections()) {
    const bool mustHit = section.mustHitSection();
    for (const NoteEntry& entry : section.sectionNotes()) {
      if (heads >= chartlimits::kMaxNotes) {
        ++notesCut;
        continue;
      }
      double t = entry.strumTime() - globalOffset - songOffset;
      // Not a time (a record made in code may hold anything): none of the
      // song's.
      if (!std::isfinite(t)) continue;
      const bool moved = t < 0 && entry.strumTime() >= 0;
      if (t < 0) t = 0;
      const double lane = chartvalue::toFloat(entry.at(1));
      if (!std::isfinite(lane)) continue;
      if (moved) ++movedBeforeStart;
      const int32_t noteData = static_cast<int32_t>(std::fmod(std::fabs(lane), 4.0));
      const bool gottaHitNote = !((lane > 3 && mustHit) || (lane < 4 && !mustHit));
      std::shared_ptr<Note> prev = unspawnNotes.empty() ? nullptr : unspawnNotes.back();

      auto head = std::make_shared<Note>(t, noteData, prev, false, false, false, entry.beat(), entry.noteType());
      if (PlayStateChangeables::Optimize && !gottaHitNote) continue;
      ++heads;
      // The sustain's length goes through the tempo segments as if it were a
      // time: a length no segment holds gives no hold.
      const double sustain = std::clamp(entry.sustainLength(), 0.0, std::max(0.0, songEnd - t));
      head->sustainLength = std::isfinite(sustain) ? timing().timeFromBeat(timing().beatFromTime(sustain)) : 0;
      head->scrollFactor->set(0, 0);
      const double susLength = head->sustainLength / Conductor::stepCrochet;
      unspawnNotes.push_back(head);
      const bool alt = entry.altNote();
      head->isAlt = alt;
      if (susLength > 0) head->isParent = true;

      // A length that passed through the tempo segments can come back a hair
      // short (450 ms as 449.99999999999994); it still holds its last step.
      // Counted as a double: only a count within the pieces left is cast.
      const double wanted = susLength > 0 ? std::floor(susLength + 1e-9) : 0;
      const size_t pieces = wanted <= static_cast<double>(piecesLeft) ? static_cast<size_t>(wanted) : piecesLeft;
      piecesCut += wanted - static_cast<double>(pieces);
      piecesLeft -= pieces;
      head->children.reserve(pieces);
      for (size_t k = 0; k < pieces; ++k) {
        std::shared_ptr<Note> before = unspawnNotes.back();
        auto piece = std::make_shared<Note>(
            t + Conductor::stepCrochet * static_cast<double>(k) + Conductor::stepCrochet, noteData, before, true);
        piece->scrollFactor->set(0, 0);
        unspawnNotes.push_back(piece);
        piece->isAlt = alt;
        piece->mustPress = gottaHitNote;
        if (piece->mustPress) piece->set_x(piece->x() + halfWidth);
        piece->parent = head;
        head->children.push_back(piece);
        piece->spotInLine = static_cast<int32_t>(k);
      }
      head->mustPress = gottaHitNote;
      if (head->mustPress) head->set_x(head->x() + halfWidth);
    }
  }
  // Played at the start, as the chart's own notes before it are.
  if (movedBeforeStart > 0)
    kit::logWarning("The offsets of the song \"" + kit::logQuote(SONG.song()) + "\" (" +
                    kit::numberText(songOffset) + " ms of its offset file, " + kit::numberText(globalOffset) +
                    " ms of the offset setting) move " + std::to_string(movedBeforeStart) +
                    (movedBeforeStart == 1 ? " note" : " notes") + " before its start; they are played at its start");
  if (notesCut > 0 || piecesCut > 0)
    kit::logError("The song \"" + kit::logQuote(SONG.song()) + "\" is longer than a chart may be: " +
                  kit::numberText(notesCut) + " notes past the first " + std::to_string(chartlimits::kMaxNotes) +
                  " and " + kit::numberText(piecesCut) + " hold steps past the first " +
                  std::to_string(chartlimits::kMaxHoldPieces) + " are left out");
}

std::optional<SectionData> PlayState::getSectionByTime(double ms) const { return sectionLookup_.at(SONG, ms); }

const TimingLookup& PlayState::timing() const {
  if (!timingLookup_ || timingLookupAt_ != TimingStruct::changes()) {
    timingLookup_.emplace();
    timingLookupAt_ = TimingStruct::changes();
  }
  return *timingLookup_;
}

std::shared_ptr<TimingStruct> PlayState::segmentAtTime(double ms) const { return timing().atTimestamp(ms); }

void PlayState::recalculateAllSectionTimes() { SONG.updateSectionTimes(); }

std::optional<std::vector<double>> PlayState::findByTime(double time) const {
  const int32_t i = findByTimeIndex(time);
  if (i < 0) return std::nullopt;
  return rep->replay.songNotes[i];
}

int32_t PlayState::findByTimeIndex(double time) const {
  if (!rep) return -1;
  const auto& recorded = rep->replay.songNotes;
  // Asked for every note in play each frame while a replay plays back: the
  // recorded notes are indexed by time once per replay (the first of a time
  // stands for it; NaN is equal to nothing).
  if (replayIndexOf_ != rep || replayIndexSize_ != recorded.size()) {
    replayIndex_.clear();
    for (size_t i = 0; i < recorded.size(); ++i)
      if (!recorded[i].empty() && !std::isnan(recorded[i][0]))
        replayIndex_.try_emplace(recorded[i][0], static_cast<int32_t>(i));
    replayIndexOf_ = rep;
    replayIndexSize_ = recorded.size();
  }
  auto at = replayIndex_.find(time);
  return at == replayIndex_.end() ? -1 : at->second;
}

int PlayState::sortByShit(const std::shared_ptr<Note>& a, const std::shared_ptr<Note>& b) {
  if (a->strumTime < b->strumTime) return -1;
  if (a->strumTime > b->strumTime) return 1;
  return 0;
}

}  // namespace game
