#include "game/play/Note.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>

#include "game/chart/Conductor.h"
#include "game/play/PlayState.h"
#include "game/settings/SaveSlotData.h"
#include "game/shell/Paths.h"
#include "pxe/animation/PxAnimationController.h"
#include "pxe/animation/PxAnimationTable.h"
#include "pxe/graphics/PxGraphic.h"
#include "pxe/graphics/frames/PxAtlasFrames.h"
#include "pxe/math/PxMath.h"

namespace game {

namespace {

struct Skin {
  std::weak_ptr<pxe::PxFramesCollection> frames;
  std::shared_ptr<const pxe::PxAnimationTable> animations;
  // Looked up and not found while a song's notes were built: the batch's
  // other notes go without it rather than look (and report it) again each.
  bool missing = false;
};

// The skins met since the song started, by name and level.
std::unordered_map<std::string, Skin>& knownSkins() {
  static std::unordered_map<std::string, Skin> skins;
  return skins;
}

// Whether frames looked up earlier are still the ones a look-up would give:
// their picture is neither destroyed nor out of the cache.
bool stillCached(const pxe::PxFramesCollection& frames) {
  const auto graphic = frames.parent();
  return frames.type && graphic && !graphic->isDestroyed() && !graphic->key.empty();
}

// The snapshot notes read now; none outside a batch of notes.
const Note::SettingsSnapshot* snapshot = nullptr;

std::string chartNoteStyle() {
  const kit::Value chartStyle = PlayState::SONG.get("noteStyle");
  return chartStyle.isNull() ? (PlayState::storyWeek == 6 ? "pixel" : "normal") : chartStyle.asString();
}

double offsetSetting() { return snapshot ? snapshot->offset : SaveSlotData::readFloat("offset"); }
bool antialiasingSetting() { return snapshot ? snapshot->antialiasing : SaveSlotData::readBool("antialiasing"); }
bool stepManiaSetting() { return snapshot ? snapshot->stepMania : SaveSlotData::readBool("stepMania"); }
bool downscrollSetting() { return snapshot ? snapshot->downscroll : SaveSlotData::readBool("downscroll"); }

}  // namespace

Note::SettingsSnapshot::SettingsSnapshot()
    : offset(SaveSlotData::readFloat("offset")),
      antialiasing(SaveSlotData::readBool("antialiasing")),
      stepMania(SaveSlotData::readBool("stepMania")),
      downscroll(SaveSlotData::readBool("downscroll")),
      style(chartNoteStyle()),
      outer_(snapshot) {
  snapshot = this;
}

Note::SettingsSnapshot::~SettingsSnapshot() { snapshot = outer_; }

KIT_BIND(Note, pxe::PxSprite, "game.play.Note") {
  b.field("strumTime", &Note::strumTime);
  b.field("baseStrum", &Note::baseStrum);
  b.field("charterSelected", &Note::charterSelected);
  b.field("rStrumTime", &Note::rStrumTime);
  b.field("mustPress", &Note::mustPress);
  b.field("noteData", &Note::noteData);
  b.field("rawNoteData", &Note::rawNoteData);
  b.field("canBeHit", &Note::canBeHit);
  b.field("tooLate", &Note::tooLate);
  b.field("wasGoodHit", &Note::wasGoodHit);
  b.field("modifiedByLua", &Note::modifiedByLua);
  b.field("sustainLength", &Note::sustainLength);
  b.field("isSustainNote", &Note::isSustainNote);
  b.field("originColor", &Note::originColor);
  b.field("noteType", &Note::noteType);
  b.field("luaID", &Note::luaID);
  b.field("isAlt", &Note::isAlt);
  b.field("noteCharterObject", &Note::noteCharterObject);
  b.field("noteYOff", &Note::noteYOff);
  b.field("beat", &Note::beat);
  b.field("rating", &Note::rating);
  b.field("modAngle", &Note::modAngle);
  b.field("localAngle", &Note::localAngle);
  b.field("originAngle", &Note::originAngle);
  b.field("isParent", &Note::isParent);
  b.field("spotInLine", &Note::spotInLine);
  b.field("sustainActive", &Note::sustainActive);
  b.custom(
      "prevNote", [](const Note& n) { return kit::Value(const_cast<Note&>(n).prevNote()); },
      [](Note& n, const kit::Value& v) { n.set_prevNote(v.as<Note>()); });
  b.custom(
      "parent", [](const Note& n) { return kit::Value(n.parent.lock()); },
      [](Note& n, const kit::Value& v) { n.parent = v.as<Note>(); });
  b.custom("children", [](const Note& n) {
    kit::ValueArray list;
    for (const auto& child : n.children) list.emplace_back(child);
    return kit::Value(std::move(list));
  });
}

Note::Note(double time, int32_t lane, std::shared_ptr<Note> previous, bool sustain, bool inEditor, bool alt,
           double noteBeat, int32_t type)
    : pxe::PxSprite(0, 0) {
  if (previous) set_prevNote(previous);
  // A note built without a previous piece is its own previous piece.
  Note& prev = previous ? *previous : *this;
  beat = noteBeat;
  isAlt = alt;
  isSustainNote = sustain;

  set_x(x() + 50);
  // Far above the screen until the play screen places it.
  set_y(y() - 2000);
  strumTime = time;
  rStrumTime = time;
  if (strumTime < 0) strumTime = 0;
  if (!inEditor) set_y(y() + offsetSetting() + PlayState::songOffset);
  noteData = lane;
  noteType = type;

  loadSkin(inEditor);

  set_x(x() + swagWidth * noteData);
  // A hold piece shows its tail at once (joinHoldPieces, in the colour of
  // the piece before it): where the skin has that tail, the head's arrow
  // it would show first is left unmade.
  const int32_t tailColour = &prev == this ? noteData : prev.originColor;
  if (!isSustainNote || !hasColour(tailColour, Piece::Tail)) playColour(noteData, Piece::Arrow);
  originColor = noteData;

  auto screen = PlayState::instance.lock();
  const bool modchart = screen && screen->executeModchart;
  if (stepManiaSetting() && !isSustainNote && !modchart) colourByRhythm();

  if (downscrollSetting() && isSustainNote) set_flipY(true);

  if (isSustainNote) joinHoldPieces(prev, inEditor);
}

std::shared_ptr<Note> Note::prevNote() {
  if (prevIsSelf_) return std::static_pointer_cast<Note>(shared_from_this());
  return prevNote_.lock();
}

void Note::set_prevNote(const std::shared_ptr<Note>& note) {
  prevIsSelf_ = !note || note.get() == this;
  prevNote_ = prevIsSelf_ ? std::weak_ptr<Note>() : note;
}

namespace {

// Every colour's animation names, spelt once rather than for every note.
const std::optional<std::string>* animationName(int32_t colour, int piece) {
  static const auto names = [] {
    std::array<std::array<std::optional<std::string>, 3>, 4> made;
    for (size_t c = 0; c < made.size(); ++c) {
      made[c][0] = Note::dataColor[c] + "Scroll";
      made[c][1] = Note::dataColor[c] + "hold";
      made[c][2] = Note::dataColor[c] + "holdend";
    }
    return made;
  }();
  if (colour < 0 || colour >= static_cast<int32_t>(names.size())) return nullptr;
  return &names[static_cast<size_t>(colour)][static_cast<size_t>(piece)];
}

}  // namespace

bool Note::hasColour(int32_t colour, Piece piece) const {
  const auto* name = animationName(colour, static_cast<int>(piece));
  return name && animation->exists(**name);
}

void Note::playColour(int32_t colour, Piece piece) {
  if (const auto* name = animationName(colour, static_cast<int>(piece))) animation->play(*name);
}

void Note::loadSkin(bool inEditor) {
  if (inEditor) {
    loadStandardSkin("NOTE_assets");
    return;
  }
  if ((snapshot ? snapshot->style : chartNoteStyle()) == "pixel") {
    loadPixelSkin();
  } else if (noteType == 2) {
    loadStandardSkin("HELLMRKNOTE_assets");
    set_antialiasing(true);
    set_x(x() - 10);
  } else {
    loadStandardSkin("NOTE_assets");
  }
}

void Note::forgetSkins() { knownSkins().clear(); }

void Note::wearSkin(const std::string& name, const std::function<std::shared_ptr<pxe::PxFramesCollection>()>& find,
                    const std::function<void(pxe::PxAnimationTable&)>& describe) {
  // One key buffer for every note: building the key costs no allocation.
  // Reached once through the thread's storage, not at every use.
  thread_local std::string buffer;
  std::string& key = buffer;
  key.assign(name).append(1, '|').append(Paths::currentLevel ? *Paths::currentLevel : std::string_view());
  Skin& skin = knownSkins()[key];
  auto frames = skin.frames.lock();
  if (!(skin.missing && snapshot) && (!frames || !stillCached(*frames))) {
    skin = {};
    frames = find();
    if (frames) {
      auto table = std::make_shared<pxe::PxAnimationTable>(frames);
      describe(*table);
      skin = {frames, std::move(table)};
    } else {
      skin.missing = true;
    }
  }
  set_frames(frames);
  if (skin.animations) animation->addTable(skin.animations);
}

void Note::loadStandardSkin(const std::string& atlas) {
  wearSkin(
      atlas, [&] { return Paths::getSparrowAtlas(atlas); },
      [this](pxe::PxAnimationTable& table) {
        for (const auto& c : dataColor) {
          table.addByPrefix(c + "Scroll", c + " alone");
          table.addByPrefix(c + "hold", c + " hold");
          table.addByPrefix(c + "holdend", c + " tail");
        }
      });
  setGraphicSize(static_cast<int>(width() * 0.7));
  updateHitbox();
  set_antialiasing(antialiasingSetting());
}

void Note::loadPixelSkin() {
  const char* grid = isSustainNote ? "tamble/pixelUI/arrowEnds" : "tamble/pixelUI/arrows-pixels";
  const int cellWidth = isSustainNote ? 7 : 17, cellHeight = isSustainNote ? 6 : 17;
  wearSkin(
      grid,
      [&] {
        loadGraphic(Paths::image(grid, "week6"), true, cellWidth, cellHeight);
        return frames();
      },
      [this](pxe::PxAnimationTable& table) {
        for (int i = 0; i < 4; ++i) {
          const auto& c = dataColor[static_cast<size_t>(i)];
          table.add(c + "Scroll", {4 + i});
          table.add(c + "hold", {i});
          table.add(c + "holdend", {4 + i});
        }
      });
  setGraphicSize(static_cast<int>(width() * PlayState::daPixelZoom));
  updateHitbox();
}

void Note::colourByRhythm() {
  // 48 rows to a beat: quarters, eighths, triplets, sixteenths and finer.
  const double row = std::floor(beat * 48 + 0.5);
  int32_t col = 0;
  if (std::fmod(row, 48) == 0)
    col = quantityColor[0];
  else if (std::fmod(row, 24) == 0)
    col = quantityColor[2];
  else if (std::fmod(row, 16) == 0)
    col = quantityColor[4];
  else if (std::fmod(row, 12) == 0)
    col = quantityColor[6];
  else if (std::fmod(row, 8) == 0 || std::fmod(row, 6) == 0)
    col = quantityColor[4];
  playColour(col, Piece::Arrow);
  // The borrowed arrow art is turned to point along the note's own lane.
  const auto lane = static_cast<size_t>(std::clamp(noteData, 0, 3));
  localAngle = localAngle - arrowAngles[static_cast<size_t>(col)] + arrowAngles[lane];
  originAngle = localAngle;
  originColor = col;
}

double Note::stepHeight() {
  const double speed =
      PlayStateChangeables::scrollSpeed == 1 ? PlayState::SONG.speed() : PlayStateChangeables::scrollSpeed;
  return 0.45 * Conductor::stepCrochet * pxe::PxMath::roundDecimal(speed, 2);
}

void Note::joinHoldPieces(Note& previous, bool inEditor) {
  set_alpha(0.6);
  set_x(x() + width() / 2);
  originColor = previous.originColor;
  originAngle = previous.originAngle;

  playColour(originColor, Piece::Tail);
  updateHitbox();
  // Centres the tail on the lane.
  set_x(x() - width() / 2);
  if (inEditor) set_x(x() + 30);

  if (!previous.isSustainNote) return;
  // The previous piece becomes a middle piece one step high, plus a pixel of
  // overlap so that the pieces never show a gap.
  previous.playColour(previous.originColor, Piece::Middle);
  previous.updateHitbox();
  if (previous.height() > 0) previous.scale->set_y(previous.scale->y() * (stepHeight() + 1) / previous.height());
  previous.updateHitbox();
  previous.noteYOff = static_cast<int32_t>(std::floor(-previous.offset->y() + 0.5));
  noteYOff = static_cast<int32_t>(std::floor(-offset->y() + 0.5));
}

void Note::update(double elapsed) {
  pxe::PxSprite::update(elapsed);
  set_angle(modifiedByLua ? modAngle : modAngle + localAngle);
  if (!modifiedByLua && !sustainActive) set_alpha(0.3);

  const double pos = Conductor::songPosition;
  if (mustPress) {
    const double d = strumTime - pos;
    // A playback rate below 1 widens the window; above 1 it stays.
    const double w = 166 * Conductor::timeScale / std::min(PlayState::songMultiplier, 1.0);
    if (noteType == 2)
      canBeHit = strumTime > pos - Conductor::safeZoneOffset * 0.3 && strumTime < pos + Conductor::safeZoneOffset * 0.2;
    else if (isSustainNote)
      canBeHit = d <= 0.5 * w && d >= -w;
    else
      canBeHit = d <= w && d >= -w;
  } else {
    canBeHit = false;
    if (pos >= strumTime) wasGoodHit = true;
  }

  if (tooLate && !wasGoodHit && alpha() > 0.3) set_alpha(0.3);
}

}  // namespace game
