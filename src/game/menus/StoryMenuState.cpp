/*
 * Lets the player pick a week and a difficulty, then hands the week's songs to SongLaunch. create
 * builds the sprites; update polls the pad and the keys and calls changeWeek, changeDifficulty or
 * selectWeek. The shared state is curWeek and curDifficulty, from which the tracks, characters,
 * title and stored score are looked up again after a change. The static unlock list decides which
 * weeks may start. A chosen week goes through SongLaunch::prepare, and a one-second timer then
 * opens the play screen.
 */
#include "game/menus/StoryMenuState.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "game/chart/Conductor.h"
#include "game/chart/Highscore.h"
#include "game/menus/MainMenuState.h"
#include "game/menus/MenuCharacter.h"
#include "game/menus/MenuInput.h"
#include "game/menus/MenuItem.h"
#include "game/menus/SongLaunch.h"
#include "game/play/PlayState.h"
#include "game/settings/Controls.h"
#include "game/settings/SaveSlotData.h"
#include "game/shell/CoolUtil.h"
#include "game/shell/DiscordClient.h"
#include "game/shell/Paths.h"
#include "pxe/PxG.h"
#include "pxe/PxSprite.h"
#include "pxe/animation/PxAnimationController.h"
#include "pxe/graphics/frames/PxAtlasFrames.h"
#include "pxe/input/PxGamepadManager.h"
#include "pxe/input/PxKeyboard.h"
#include "pxe/input/actions/PxActionDigital.h"
#include "pxe/input/gamepad/PxGamepad.h"
#include "pxe/input/gamepad/PxGamepadInputID.h"
#include "pxe/math/PxPoint.h"
#include "pxe/system/PxSound.h"
#include "pxe/system/frontEnds/SoundFrontEnd.h"
#include "pxe/text/PxText.h"
#include "pxe/tweens/PxTween.h"
#include "pxe/util/PxSave.h"
#include "pxe/util/PxTimer.h"

namespace game {

KIT_BIND(StoryMenuState, MusicBeatState, "game.menus.StoryMenuState") {
  b.field("curWeek", &StoryMenuState::curWeek);
  b.field("curDifficulty", &StoryMenuState::curDifficulty);
  b.field("selectedWeek", &StoryMenuState::selectedWeek);
  b.field("movedBack", &StoryMenuState::movedBack);
}

namespace {

using pxe::PxKey;


std::string upperCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
  return text;
}

std::shared_ptr<pxe::PxSprite> menuSprite(double x, double y, const std::shared_ptr<pxe::PxAtlasFrames>& frames) {
  auto sprite = std::make_shared<pxe::PxSprite>(x, y);
  sprite->set_frames(frames);
  return sprite;
}

}  // namespace

// Rows are weeks and cells are places on screen: updateText hands cell k to member k of
// grpWeekCharacters. The third row thus puts tessaly first, bf second and gf third, and a row
// needs three cells.
StoryMenuState::StoryMenuState(std::shared_ptr<pxe::TransitionData> transIn,
                               std::shared_ptr<pxe::TransitionData> transOut)
    : MusicBeatState(std::move(transIn), std::move(transOut)),
      weekCharacters{{"", "bf", "gf"},      {"dad", "bf", "gf"}, {"tessaly", "bf", "gf"},
                     {"mom", "bf", "gf"},   {"parents-christmas", "bf", "gf"}, {"dad", "bf", "gf"}},
      weekNames(CoolUtil::coolTextFile(Paths::txt("weekNames"))) {}

// The row number is the week number, and selectWeek loads the first song of a row. The table is
// built anew on each call, so a caller must keep the result while it refers to a row.
std::vector<std::vector<std::string>> StoryMenuState::weekData() {
  return {{"Drellwinter"},
          {"Tovel", "ravev", "Quarry Clash"},
          {"zaviza", "kovrin", "pomidel"},
          {"gastrel", "Lumen Fair", "vorpexstage"},
          {"Tesvanil", "Morquell", "Peltrisk"},
          {"Calvorne", "Ostrand", "Yorvane"},
          {"calvorne", "ostrand", "vorpexstage", "drellwinter"}};
}

// Weeks past the end of the list count as locked, as they do while the list is empty. The range
// test must precede the unchecked index.
bool StoryMenuState::isUnlocked(int week) {
  return week >= 0 && week < static_cast<int>(weekUnlocked.size()) && weekUnlocked[week];
}

// With seven rows in the table, a `week` of 6 still appends an entry and 7 appends none. The flush
// follows in both cases if a save exists.
void StoryMenuState::unlockNextWeek(int week) {
  if (week <= static_cast<int>(weekData().size()) - 1) weekUnlocked.push_back(true);
  if (pxe::PxG::save) pxe::PxG::save->flush();
}

// Halves the distance and rounds down: from 0 towards 1000 the score shown goes 500, 750, 875.
// update feeds the result back each frame, so the count's speed follows the frame rate.
int32_t StoryMenuState::lerpTowards(int32_t shown, int32_t target) {
  return static_cast<int32_t>(std::floor(shown + (target - shown) * 0.5));
}

void StoryMenuState::create() {
  // Leaves week 0 as the one unlocked week. The loop below asks isUnlocked which rows need a lock,
  // so this must come first.
  weekUnlocked = unlockWeeks();
  DiscordClient::changePresence("In the Story Mode Menu", std::nullopt);
  if (auto music = pxe::PxG::sound ? pxe::PxG::sound->music : nullptr; music && !music->playing())
    Conductor::changeBPM(102);
  persistentUpdate = persistentDraw = true;

  scoreText = std::make_shared<pxe::PxText>(10, 10, 0, "SCORE: 49324858", 36);
  scoreText->setFormat("VCR OSD Mono", 32);
  txtWeekTitle = std::make_shared<pxe::PxText>(pxe::PxG::width * 0.7, 10, 0, "", 32);
  txtWeekTitle->setFormat("VCR OSD Mono", 32, 0xFFFFFFFF, "right");
  txtWeekTitle->set_alpha(0.7);

  auto ui = Paths::getSparrowAtlas("campaign_menu_UI_assets");
  auto band = std::make_shared<pxe::PxSprite>(0, 56);
  band->makeGraphic(pxe::PxG::width, 400, 0xFFF9CF51);

  // Titles and locks are added before the black bar and the coloured band, so both cover any row
  // that moves up behind them.
  grpWeekText = std::make_shared<pxe::PxTypedGroup<MenuItem>>();
  add(grpWeekText);
  grpLocks = std::make_shared<pxe::PxTypedGroup<pxe::PxSprite>>();
  add(grpLocks);
  auto bar = std::make_shared<pxe::PxSprite>();
  bar->makeGraphic(pxe::PxG::width, 56, 0xFF000000);
  add(bar);
  grpWeekCharacters = std::make_shared<pxe::PxTypedGroup<MenuCharacter>>();

  const bool antialiasing = SaveSlotData::readBool("antialiasing");
  const int weeks = static_cast<int>(weekData().size());
  for (int i = 0; i < weeks; ++i) {
    auto item = std::make_shared<MenuItem>(0, band->y() + band->height() + 10, i);
    // The band ends at 56 + 400, so row 0 starts at 466. With titles 90 pixels high, row 2 would
    // start at 466 + 2 * 110 = 686.
    item->set_y(item->y() + (item->height() + 20) * i);
    item->targetY = i;
    grpWeekText->add(item);
    item->screenCenter(pxe::PxAxes::X);
    item->set_antialiasing(antialiasing);
    if (isUnlocked(i)) continue;
    auto lock = menuSprite(item->width() + 10 + item->x(), 0, ui);
    lock->animation->addByPrefix("lock", "lock");
    lock->animation->play("lock");
    // Ties the lock to its week, since its place in grpLocks does not: with week 0 alone unlocked,
    // the first lock has ID 1. update uses it to find the title to follow.
    lock->ID = i;
    lock->set_antialiasing(antialiasing);
    grpLocks->add(lock);
  }

  // The order matters: updateText fills the members from left to right, and selectWeek plays
  // bfConfirm on member 1, the one at x 450.
  grpWeekCharacters->add(std::make_shared<MenuCharacter>(0, 100, 0.5, false));
  grpWeekCharacters->add(std::make_shared<MenuCharacter>(450, 25, 0.9, true));
  grpWeekCharacters->add(std::make_shared<MenuCharacter>(850, 100, 0.5, true));

  difficultySelectors = std::make_shared<pxe::PxTypedGroup<pxe::PxSprite>>();
  add(difficultySelectors);
  auto first = (*grpWeekText->members)[0];
  leftArrow = menuSprite(first->x() + first->width() + 10, first->y() + 10, ui);
  leftArrow->animation->addByPrefix("idle", "arrow left");
  leftArrow->animation->addByPrefix("press", "arrow push left");
  leftArrow->animation->play("idle");
  difficultySelectors->add(leftArrow);
  sprDifficulty = menuSprite(leftArrow->x() + 130, leftArrow->y(), ui);
  sprDifficulty->animation->addByPrefix("easy", "EASY");
  sprDifficulty->animation->addByPrefix("normal", "NORMAL");
  sprDifficulty->animation->addByPrefix("hard", "HARD");
  sprDifficulty->animation->play("easy");
  // Needs leftArrow and sprDifficulty, as it places one by the other, and must precede rightArrow,
  // whose x depends on the width of the picture chosen here. A step of 0 keeps the difficulty.
  changeDifficulty(0);
  difficultySelectors->add(sprDifficulty);
  rightArrow = menuSprite(sprDifficulty->x() + sprDifficulty->width() + 50, leftArrow->y(), ui);
  rightArrow->animation->addByPrefix("idle", "arrow right");
  rightArrow->animation->addByPrefix("press", "arrow push right", 24, false);
  rightArrow->animation->play("idle");
  difficultySelectors->add(rightArrow);

  add(band);
  add(grpWeekCharacters);
  txtTracklist = std::make_shared<pxe::PxText>(pxe::PxG::width * 0.05, band->x() + band->height() + 100, 0, "Tracks",
                                               32);
  txtTracklist->set_alignment("center");
  txtTracklist->set_font(Paths::font("vcr.ttf"));
  txtTracklist->set_color(0xFFE55777);
  add(txtTracklist);
  add(scoreText);
  add(txtWeekTitle);

  updateText();
  MusicBeatState::create();
}

void StoryMenuState::update(double elapsed) {
  lerpScore = lerpTowards(lerpScore, intendedScore);
  scoreText->set_text("WEEK SCORE:" + std::to_string(lerpScore));
  // A week past the names list shows no title.
  const std::string name = curWeek < static_cast<int32_t>(weekNames.size()) ? weekNames[curWeek] : "";
  txtWeekTitle->set_text(upperCase(name));
  txtWeekTitle->set_x(pxe::PxG::width - (txtWeekTitle->width() + 10));
  difficultySelectors->set_visible(isUnlocked(curWeek));
  grpLocks->forEach([this](const std::shared_ptr<pxe::PxSprite>& lock) {
    if (lock->ID >= 0 && lock->ID < grpWeekText->length) lock->set_y((*grpWeekText->members)[lock->ID]->y());
  });

  auto keys = controls();
  // After movedBack is set, no menu input is handled while the switch to the main menu is pending.
  // selectedWeek likewise stops browsing and going back.
  if (!movedBack) {
    if (!selectedWeek) {
      if (auto pad = pxe::PxG::gamepads ? pxe::PxG::gamepads->lastActive : nullptr) {
        using pxe::PxGamepadInputID;
        auto just = [&](int id) { return pad->checkState(id, pxe::PxInputState::JUST_PRESSED); };
        auto held = [&](int id) { return pad->checkState(id, pxe::PxInputState::PRESSED); };
        if (just(PxGamepadInputID::DPAD_UP)) changeWeek(-1);
        if (just(PxGamepadInputID::DPAD_DOWN)) changeWeek(1);
        rightArrow->animation->play(held(PxGamepadInputID::DPAD_RIGHT) ? "press" : "idle");
        leftArrow->animation->play(held(PxGamepadInputID::DPAD_LEFT) ? "press" : "idle");
        if (just(PxGamepadInputID::DPAD_RIGHT)) changeDifficulty(1);
        if (just(PxGamepadInputID::DPAD_LEFT)) changeDifficulty(-1);
      }
      if (MenuInput::justPressed(PxKey::UP)) changeWeek(-1);
      if (MenuInput::justPressed(PxKey::DOWN)) changeWeek(1);
      if (keys) {
        rightArrow->animation->play(keys->_right->check() ? "press" : "idle");
        leftArrow->animation->play(keys->_left->check() ? "press" : "idle");
        if (keys->_rightP->check()) changeDifficulty(1);
        if (keys->_leftP->check()) changeDifficulty(-1);
      }
    }
    if (keys && keys->_accept->check()) selectWeek();
  }
  if (keys && keys->_back->check() && !movedBack && !selectedWeek) {
    MenuInput::playSound("cancelMenu");
    movedBack = true;
    pxe::PxG::switchState(std::make_shared<MainMenuState>());
  }
  if (pxe::PxG::sound && pxe::PxG::sound->music) Conductor::songPosition = pxe::PxG::sound->music->time();
  MusicBeatState::update(elapsed);
}

void StoryMenuState::changeWeek(int change) {
  const int weeks = static_cast<int>(weekData().size());
  // Wraps at both ends: with seven weeks, 6 plus 1 gives 0 and 0 minus 1 gives 6. updateText
  // indexes the week table without a check and relies on this.
  curWeek += change;
  if (curWeek >= weeks) curWeek = 0;
  if (curWeek < 0) curWeek = weeks - 1;
  for (int32_t i = 0; i < grpWeekText->length; ++i) {
    auto& item = (*grpWeekText->members)[i];
    // A row's target is its distance from the chosen week: with week 2 chosen, week 1 gets -1 and
    // week 3 gets 1. Zero marks the chosen row.
    item->targetY = i - curWeek;
    item->set_alpha(item->targetY == 0 && isUnlocked(curWeek) ? 1 : 0.6);
  }
  MenuInput::playSound("scrollMenu");
  updateText();
}

void StoryMenuState::changeDifficulty(int change) {
  curDifficulty += change;
  if (curDifficulty < 0) curDifficulty = 2;
  if (curDifficulty > 2) curDifficulty = 0;
  sprDifficulty->offset->set_x(0);
  static const char* const names[] = {"easy", "normal", "hard"};
  static const double offsets[] = {20, 70, 20};
  sprDifficulty->animation->play(names[curDifficulty]);
  sprDifficulty->offset->set_x(offsets[curDifficulty]);
  // The new picture starts invisible, 15 pixels above the arrow's y, and the tween moves it down
  // 30 pixels while it fades in over 0.07 seconds.
  sprDifficulty->set_alpha(0);
  sprDifficulty->set_y(leftArrow->y() - 15);
  intendedScore = Highscore::getWeekScore(curWeek, curDifficulty);
  pxe::PxTween::tween(sprDifficulty, {{"y", leftArrow->y() + 15}, {"alpha", 1}}, 0.07);
}

void StoryMenuState::updateText() {
  // Week 6 has no character row: its characters are hidden.
  static const std::vector<std::string> none = {"", "", ""};
  const auto& ids = curWeek < static_cast<int32_t>(weekCharacters.size()) ? weekCharacters[curWeek] : none;
  for (int k = 0; k < 3 && k < grpWeekCharacters->length; ++k) (*grpWeekCharacters->members)[k]->setCharacter(ids[k]);
  std::string text = "Tracks\n";
  // Kept in a local so that the row stays alive during the loop; before C++23, looping over
  // weekData()[curWeek] directly would read a destroyed table.
  const auto weeks = weekData();
  for (const auto& song : weeks[curWeek]) text += song + "\n";
  txtTracklist->set_text(upperCase(text));
  txtTracklist->screenCenter(pxe::PxAxes::X);
  txtTracklist->set_x(txtTracklist->x() - pxe::PxG::width * 0.35);
  txtTracklist->set_text(txtTracklist->text() + "\n");
  intendedScore = Highscore::getWeekScore(curWeek, curDifficulty);
}

void StoryMenuState::selectWeek() {
  if (!isUnlocked(curWeek)) return;
  if (!stopspamming) {
    MenuInput::playSound("confirmMenu");
    (*grpWeekText->members)[curWeek]->startFlashing();
    (*grpWeekCharacters->members)[1]->animation->play("bfConfirm");
    stopspamming = true;
  }
  const auto playlist = weekData()[curWeek];
  std::string song = playlist.front();
  // The chart name takes dashes for spaces, and two songs differ further: Quarry Clash becomes
  // Quarry-Clash, then Quarryclash. The folder given to prepare keeps the table's spelling.
  for (char& c : song)
    if (c == ' ') c = '-';
  if (song == "Quarry-Clash") song = "Quarryclash";
  if (song == "Lumen-Fair") song = "Lumen";
  selectedWeek = true;
  // Reads the chart into PlayState::SONG and resets the run's totals before the timer starts. On
  // failure both flags are taken back, or browsing would stay blocked and the confirm effects
  // would not play again.
  if (!SongLaunch::prepare(playlist, curDifficulty, true, Highscore::formatSong(song, curDifficulty),
                           playlist.front())) {
    // The alert has shown; the week list is usable again.
    selectedWeek = false;
    stopspamming = false;
    return;
  }
  PlayState::storyWeek = curWeek;
  // The callback captures nothing, so it does not depend on this menu still being there a second
  // later.
  std::make_shared<pxe::PxTimer>()->start(1, [](pxe::PxTimer&) { SongLaunch::switchToPlayState(); });
}

void StoryMenuState::beatHit() {
  MusicBeatState::beatHit();
  grpWeekCharacters->forEach([](const std::shared_ptr<MenuCharacter>& character) { character->bopHead(); });
}

}  // namespace game
