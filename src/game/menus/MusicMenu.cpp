/*
 * Runs a jukebox screen with two levels of keyboard control, switched by selecting. Composer
 * buttons are bound to belvane and dobrik, which go through chooseComposer; track buttons are
 * bound to the selectSong methods, which go through chooseTrack to updateSong, where music and
 * vocals are swapped together. The vocals, the current song and the three indices are static, so
 * create can restore the last choice and updateSong can skip a song already loaded. Of
 * belvaneSelected and dobrinSelected, the one that is not -1 names both the active list and the
 * track in it.
 */
#include "game/menus/MusicMenu.h"

#include <algorithm>
#include <cctype>

#include "game/menus/MainMenuState.h"
#include "game/menus/MenuInput.h"
#include "game/menus/VorpexTextButton.h"
#include "game/settings/SaveSlotData.h"
#include "game/shell/DiscordClient.h"
#include "game/shell/Paths.h"
#include "pxe/PxG.h"
#include "pxe/PxSprite.h"
#include "pxe/animation/PxAnimationController.h"
#include "pxe/graphics/frames/PxAtlasFrames.h"
#include "pxe/input/PxKeyboard.h"
#include "pxe/math/PxPoint.h"
#include "pxe/math/PxRandom.h"
#include "pxe/system/PxSound.h"
#include "pxe/system/frontEnds/SoundFrontEnd.h"
#include "pxe/text/PxText.h"
#include "pxe/text/PxTextBorderStyle.h"

namespace game {

KIT_BIND(MusicMenu, MusicBeatState, "game.menus.MusicMenu") {
  b.field("musicselect", &MusicMenu::musicselect);
  b.field("selecting", &MusicMenu::selecting);
}

namespace {

using pxe::PxKey;


std::shared_ptr<pxe::PxSprite> picture(double x, double y, const std::string& key) {
  return std::make_shared<pxe::PxSprite>(x, y, Paths::image("menuu/musicmenu/" + key, "mirelok"));
}

// Builds a sprite whose single animation, "play", starts at once at 24 frames a second. With
// looped false it runs once, which is why update plays the ball's again on Enter.
std::shared_ptr<pxe::PxSprite> animated(double x, double y, const std::string& key, const std::string& prefix,
                                        bool looped) {
  auto sprite = std::make_shared<pxe::PxSprite>(x, y);
  sprite->set_frames(Paths::getSparrowAtlas("menuu/musicmenu/" + key, "mirelok"));
  sprite->animation->addByPrefix("play", prefix, 24, looped);
  sprite->animation->play("play");
  return sprite;
}

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char can hold for bytes above 127.
std::string lowerCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

}  // namespace

// The two tapes are made here, but create sizes, places and adds them.
MusicMenu::MusicMenu(std::shared_ptr<pxe::TransitionData> transIn, std::shared_ptr<pxe::TransitionData> transOut)
    : MusicBeatState(std::move(transIn), std::move(transOut)) {
  tapeDobrin = std::make_shared<pxe::PxSprite>(0, 0, Paths::image("menuu/musicmenu/molv_icon", "mirelok"));
  tapeBelvane = std::make_shared<pxe::PxSprite>(0, 0, Paths::image("menuu/musicmenu/belvane_icon", "mirelok"));
}

// Binds a button to a member function of this screen through a raw pointer, so the action must not
// run once the screen is gone; destroy clears it for that reason. The stem picks the "_off" and
// "_on" pictures.
std::shared_ptr<VorpexTextButton> MusicMenu::makeButton(const char* label, const char* stem, double x, double y,
                                                        void (MusicMenu::*callback)()) {
  const std::string base = std::string("menuu/musicmenu/buttons/") + stem;
  MusicMenu* self = this;
  // The screen owns its buttons, so the action may call back into it.
  auto button = std::make_shared<VorpexTextButton>(0, 0, base + "_off", base + "_on", 1,
                                                   [self, callback] { (self->*callback)(); }, label);
  button->spriteOne->set_x(x);
  button->spriteOne->set_y(y);
  return button;
}

// Reads musicselect at the moment of the call and does not follow it later, so a new track needs a
// new label; see updatetext.
std::shared_ptr<pxe::PxText> MusicMenu::makeLabel(double x) {
  auto label = std::make_shared<pxe::PxText>(x, 680, 0, "CURRENT MUSIC:  " + musicselect, 12);
  label->scrollFactor->set(0, 0);
  label->setFormat("Aerial", 18, 0xFFFF0000, "left", pxe::PxTextBorderStyle::OUTLINE, 0xFF000000);
  return label;
}

// Builds the buttons first, then the scenery, and restores the last choice at the end, since
// highlighting needs the button lists and switching the tapes needs both pictures.
void MusicMenu::create() {
  DiscordClient::changePresence("In the Music Menu", std::nullopt);

  // The order matters: selectedIndex counts into this list, so 0 is belvane and 1 is dobrik.
  theMen = {makeButton("button", "belvane_button", 875, 225, &MusicMenu::belvane),
            makeButton("button", "molv_button", 75.5, 220.5, &MusicMenu::dobrik)};
  belvaneSongs = {makeButton("DRELLWINTER", "drellwinter", 723, 337, &MusicMenu::selectSongBelvane),
                  makeButton("CALVORNE", "calvorne", 723, 387, &MusicMenu::selectSongBelvane),
                  makeButton("OSTRAND", "ostrand", 723, 437, &MusicMenu::selectSongBelvane)};
  dobrinSongs = {makeButton("TESVANIL", "tesvanil", -65, 337, &MusicMenu::selectSongDobrin),
                 makeButton("MORQUELL", "morquell", -65, 387, &MusicMenu::selectSongDobrin),
                 makeButton("PELTRISK", "peltrisk", -65, 437, &MusicMenu::selectSongDobrin),
                 makeButton("YORVANE", "yorvane", -65, 487, &MusicMenu::selectSongDobrin)};
  // The optional track goes last, so indices 0 to 3 mean the same tracks with or without it.
  if (SaveSlotData::readBool("pallowine"))
    dobrinSongs.push_back(makeButton("PALLOWIN", "pallowin", 35, 537, &MusicMenu::selectSongDobrin));

  bg = picture(0, 0, "bg");
  add(bg);
  // The staggered heights keep the columns apart. At 400 a second the first passes 730 after about
  // 1.8 seconds, the second after about 4.1 and the third after about 5.8.
  matrix_1 = animated(0, 0, "matrix_text", "text", true);
  matrix_2 = animated(300, -900, "matrix_text", "text", true);
  matrix_3 = animated(800, -1600, "matrix_text", "text", true);
  for (const auto& column : {matrix_1, matrix_2, matrix_3}) {
    column->velocity->set_y(400);
    add(column);
  }
  ballss = animated(0, 0, "ball", "ball_play", false);
  ballss->updateHitbox();
  ballss->screenCenter();
  ballss->set_y(ballss->y() - 200);
  add(ballss);
  gruntDJ = animated(420, 300, "grunt_DJ", "DJ", true);
  add(gruntDJ);
  menutext = picture(410, -40, "musicmenu");
  add(menutext);
  exittext = picture(1040, 0, "exit");
  exittext->setGraphicSize(static_cast<int>(exittext->width() * 0.6));
  add(exittext);
  exitarrow = animated(1180, 15, "arrow", "arrows", true);
  add(exitarrow);
  menumusicplays = makeLabel(445);
  add(menumusicplays);

  const bool antialiasing = SaveSlotData::readBool("antialiasing");
  for (const auto& tape : {tapeBelvane, tapeDobrin}) {
    tape->set_antialiasing(antialiasing);
    tape->setGraphicSize(static_cast<int>(tape->width() * 1.1));
  }
  // The tapes lie nearly on top of each other, so restoring or choosing a track shows one and
  // hides the other.
  tapeDobrin->set_x(570);
  tapeDobrin->set_y(107);
  tapeBelvane->set_x(580);
  tapeBelvane->set_y(127);
  add(tapeBelvane);
  add(tapeDobrin);

  indicator = picture(798, 331, "line_mus");
  indicator2 = picture(468, 331, "line_mus");
  add(indicator);
  add(indicator2);
  for (const auto* list : {&theMen, &belvaneSongs, &dobrinSongs})
    for (const auto& button : *list) {
      add(button);
      add(button->spriteOne);
      add(button->spriteTwo);
    }

  // The static index may come from an earlier visit, so it is checked against the list just built.
  if (selectedIndex >= 0 && selectedIndex < static_cast<int32_t>(theMen.size())) theMen[selectedIndex]->highlight();
  // On the first visit the defaults 0 and -1 lead here, so the first belvane track starts at once.
  // On a later visit updateSong returns early if that song is still the current one. selecting
  // stays false either way, so the keys begin with the composers.
  if (belvaneSelected != -1 && belvaneSelected < static_cast<int32_t>(belvaneSongs.size())) {
    tapeBelvane->set_visible(true);
    tapeDobrin->set_visible(false);
    currentSelected = belvaneSongs[belvaneSelected];
    currentSelected->highlight();
    updateSong(currentSelected->pognt);
  }
  // The upper bound matters for the optional track: a remembered index of 4 is out of range when
  // the list has four entries. Nothing is then restored and currentSelected stays null, which is
  // why its later uses check it.
  if (dobrinSelected != -1 && dobrinSelected < static_cast<int32_t>(dobrinSongs.size())) {
    tapeBelvane->set_visible(false);
    tapeDobrin->set_visible(true);
    currentSelected = dobrinSongs[dobrinSelected];
    currentSelected->highlight();
    updateSong(currentSelected->pognt);
  }
}

void MusicMenu::updateMatrices() {
  struct Lane {
    std::shared_ptr<pxe::PxSprite> column;
    int from, to;
  };
  for (const auto& [column, from, to] :
       {Lane{matrix_1, 10, 330}, Lane{matrix_2, 380, 750}, Lane{matrix_3, 840, 1240}}) {
    if (column->y() <= 730) continue;
    column->set_y(-730);
    column->set_x(pxe::PxG::random->int_(from, to));
  }
}

// Turns the ball by 0.4 per update while something plays, whatever the frame time. Once vocals
// exist they alone decide this, and the ball is set upright when they stop; the music counts only
// before any vocals are loaded.
void MusicMenu::updateBall() {
  auto music = pxe::PxG::sound ? pxe::PxG::sound->music : nullptr;
  if (Vocals) {
    if (Vocals->playing()) {
      // Drift is tolerated up to 20 either way. Music at 1030 with vocals at 1000 resyncs, as does
      // music at 1000 with vocals at 1030; a gap of exactly 20 does not.
      if (music && (music->time() > Vocals->time() + 20 || Vocals->time() - 20 > music->time())) resyncVocals();
      ballss->set_angle(ballss->angle() + 0.4);
    } else {
      ballss->set_angle(0);
    }
  } else if (music && music->playing()) {
    ballss->set_angle(ballss->angle() + 0.4);
  }
}

void MusicMenu::update(double elapsed) {
  MusicBeatState::update(elapsed);
  updateMatrices();
  updateBall();

  // Composer level. The return at its end keeps an Enter that sets selecting from also reaching
  // the track branch in the same update and choosing a track with one press.
  if (!selecting) {
    if (MenuInput::justPressed(PxKey::RIGHT)) moveComposer(1);
    if (MenuInput::justPressed(PxKey::LEFT)) moveComposer(-1);
    if (MenuInput::justPressed(PxKey::ENTER)) {
      theMen[selectedIndex]->select();
      ballss->animation->play("play", true);
    }
    if (MenuInput::justPressed(PxKey::ESCAPE)) {
      if (Vocals) Vocals->stop();
      pxe::PxG::switchState(std::make_shared<MainMenuState>());
    }
    return;
  }
  if (MenuInput::justPressed(PxKey::DOWN)) moveTrack(1);
  if (MenuInput::justPressed(PxKey::UP)) moveTrack(-1);
  if (MenuInput::justPressed(PxKey::ENTER)) {
    // The list and the index must be picked by the same test, or the index could point into the
    // other composer's tracks.
    auto& songs = belvaneSelected != -1 ? belvaneSongs : dobrinSongs;
    const int32_t index = belvaneSelected != -1 ? belvaneSelected : dobrinSelected;
    if (index >= 0 && index < static_cast<int32_t>(songs.size())) songs[index]->select();
    ballss->animation->play("play", true);
  }
  // This comes after the composer branch, so one Escape goes back one level and cannot also leave
  // the screen in the same update.
  if (MenuInput::justPressed(PxKey::ESCAPE)) {
    if (currentSelected) currentSelected->unHighlight();
    selecting = false;
  }
}

void MusicMenu::moveComposer(int step) {
  const int count = static_cast<int>(theMen.size());
  theMen[selectedIndex]->unHighlight();
  // Adding count before the second remainder is needed because C++ gives a negative remainder for
  // a negative value. From 0 with step -1 and two composers: -1 % 2 is -1, plus 2 is 1, so the
  // selection wraps to the last one.
  selectedIndex = ((selectedIndex + step) % count + count) % count;
  theMen[selectedIndex]->highlight();
}

// Moves the highlight within the active list and plays nothing; the song changes when Enter
// reaches chooseTrack.
void MusicMenu::moveTrack(int step) {
  const bool first = belvaneSelected != -1;
  auto& songs = first ? belvaneSongs : dobrinSongs;
  // A reference, so the new position is written to the static index and is there on the next
  // visit.
  int32_t& index = first ? belvaneSelected : dobrinSelected;
  const int count = static_cast<int>(songs.size());
  if (count == 0) return;
  if (currentSelected) currentSelected->unHighlight();
  // Wraps at both ends: with three tracks, 2 + 1 gives 0 and 0 - 1 gives 2.
  index = ((index + step) % count + count) % count;
  currentSelected = songs[index];
  currentSelected->highlight();
}

// Opens a composer's list at its first track without starting it. Setting one index to 0 and the
// other to -1 keeps a single list active, which the rest of the screen relies on. front() needs a
// non-empty list, and create fills both.
void MusicMenu::chooseComposer(bool first) {
  selecting = true;
  belvaneSelected = first ? 0 : -1;
  dobrinSelected = first ? -1 : 0;
  if (currentSelected) currentSelected->unHighlight();
  currentSelected = first ? belvaneSongs.front() : dobrinSongs.front();
  currentSelected->highlight();
}

void MusicMenu::belvane() { chooseComposer(true); }
void MusicMenu::dobrik() { chooseComposer(false); }

// Makes the highlighted track the playing one. musicselect has to be set before updatetext,
// because the new label is built from it.
void MusicMenu::chooseTrack(bool first) {
  auto& songs = first ? belvaneSongs : dobrinSongs;
  const int32_t index = first ? belvaneSelected : dobrinSelected;
  if (index < 0 || index >= static_cast<int32_t>(songs.size())) return;
  musicselect = songs[index]->pognt;
  updateSong(musicselect);
  updatetext();
  tapeBelvane->set_visible(first);
  tapeDobrin->set_visible(!first);
}

void MusicMenu::selectSongBelvane() { chooseTrack(true); }
void MusicMenu::selectSongDobrin() { chooseTrack(false); }

// Replaces the music and vocals with those of the given song, whose lower-cased label leads to its
// folder. A label equal to currentSong changes nothing, so choosing the playing song again does
// not restart it.
void MusicMenu::updateSong(const std::string& label) {
  if (label == currentSong) return;
  if (pxe::PxG::sound && pxe::PxG::sound->music) pxe::PxG::sound->music->stop();
  // Vocals is static and may still be playing from an earlier song or visit, so it is stopped
  // before the pointer is replaced; otherwise two voices could sound together.
  if (Vocals) Vocals->stop();
  const std::string folder = Paths::songFolder(lowerCase(label));
  auto vocals = std::make_shared<pxe::PxSound>();
  vocals->loadEmbedded(Paths::voices(folder), true);
  // The vocals play on into later screens, like the music.
  vocals->persist = true;
  Vocals = vocals;
  if (pxe::PxG::sound) {
    // The vocals are loaded before this point and started right after the music, so both begin
    // nearly together; updateBall corrects what drift remains.
    pxe::PxG::sound->playMusic(Paths::inst(folder), 1);
    Vocals->play();
    pxe::PxG::sound->list->add(Vocals);
  }
  currentSong = label;
}

void MusicMenu::updatetext() {
  remove(menumusicplays);
  menumusicplays = makeLabel(455);
  add(menumusicplays);
}

// The music is the reference: the vocals are paused, moved to its time and started again, so a
// correction never shifts the instrumental.
void MusicMenu::resyncVocals() {
  auto music = pxe::PxG::sound ? pxe::PxG::sound->music : nullptr;
  if (!Vocals || !music) return;
  Vocals->pause();
  music->play();
  Vocals->set_time(music->time());
  Vocals->play();
}

// Vocals, currentSong and the indices are left alone here, as the next visit reads them.
void MusicMenu::destroy() {
  // The buttons' actions point back at this screen.
  for (auto* list : {&theMen, &belvaneSongs, &dobrinSongs})
    for (auto& button : *list) button->func = nullptr;
  MusicBeatState::destroy();
}

}  // namespace game
