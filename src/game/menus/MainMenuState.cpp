/*
 * Runs the main menu: it builds the scene, routes input to one of three button rows and starts
 * what is chosen. The flags startbuttons1 to startbuttons3 say which row listens, and stopspamming
 * and inCutscene silence them all. A confirm does not act at once but plays an animation first,
 * whose timer or flicker callback then calls goToState, goToState2 or goToState3. Choosing story
 * mode leaves row 1 for the song rows, and going back rebuilds row 1. Timers and callbacks hold
 * the menu weakly, since a switch of state can end it before they fire.
 */
#include "game/menus/MainMenuState.h"

#include "game/lua/ModCharts.h"
#include "game/menus/Eased.h"
#include "game/menus/MenuInput.h"
#include "game/menus/MusicMenu.h"
#include "game/menus/TitleState.h"
#include "game/settings/Controls.h"
#include "game/settings/OptionsMenu.h"
#include "game/settings/PlayerSettings.h"
#include "game/settings/SaveSlotData.h"
#include "game/shell/DiscordClient.h"
#include "game/shell/Main.h"
#include "game/shell/Paths.h"
#include "pxe/PxCamera.h"
#include "pxe/PxG.h"
#include "pxe/PxSprite.h"
#include "pxe/animation/PxAnimationController.h"
#include "pxe/graphics/frames/PxAtlasFrames.h"
#include "pxe/effects/PxFlicker.h"
#include "pxe/input/PxKeyboard.h"
#include "pxe/input/PxMouse.h"
#include "pxe/input/actions/PxActionDigital.h"
#include "pxe/math/PxPoint.h"
#include "pxe/system/PxSound.h"
#include "pxe/system/frontEnds/SoundFrontEnd.h"
#include "pxe/text/PxText.h"
#include "pxe/text/PxTextBorderStyle.h"
#include "pxe/tweens/PxEase.h"
#include "pxe/tweens/PxTween.h"
#include "pxe/util/PxTimer.h"

namespace game {

KIT_BIND(MainMenuState, MusicBeatState, "game.menus.MainMenuState") {
  b.field("curSelected", &MainMenuState::curSelected);
  b.field("curSelected2", &MainMenuState::curSelected2);
  b.field("curSelected3", &MainMenuState::curSelected3);
  b.field("curWeek", &MainMenuState::curWeek);
  b.field("show", &MainMenuState::show);
  b.field("characterMusic", &MainMenuState::characterMusic);
  b.field("inCutscene", &MainMenuState::inCutscene);
  b.field("isSwordAppeared", &MainMenuState::isSwordAppeared);
  b.field("startbuttons1", &MainMenuState::startbuttons1);
  b.field("startbuttons2", &MainMenuState::startbuttons2);
  b.field("startbuttons3", &MainMenuState::startbuttons3);
  b.field("stopspamming", &MainMenuState::stopspamming);
  b.field("timernum", &MainMenuState::timernum);
}

namespace {

using pxe::PxKey;


// Null when there is no sound service or no track, so each caller tests the result.
std::shared_ptr<pxe::PxSound> music() { return pxe::PxG::sound ? pxe::PxG::sound->music : nullptr; }

// An image of the menu's library, sized by `factor` of its width.
std::shared_ptr<pxe::PxSprite> menuPicture(double x, double y, const std::string& key, double factor = 0.67,
                                           bool antialiasing = true) {
  auto sprite = std::make_shared<pxe::PxSprite>(x, y, Paths::image(key, "mirelok"));
  sprite->setGraphicSize(static_cast<int>(sprite->width() * factor));
  sprite->set_antialiasing(antialiasing);
  return sprite;
}

void tweenY(const std::shared_ptr<pxe::PxObject>& object, double y, double duration,
            pxe::PxTweenCallback onComplete = nullptr) {
  pxe::PxTween::tween(object, {{"y", y}}, duration, eased(pxe::PxEase::quadInOut, std::move(onComplete)));
}

// A one-shot timer whose callback runs only while the menu still exists.
void after(double seconds, std::weak_ptr<MainMenuState> self, std::function<void(MainMenuState&)> action) {
  std::make_shared<pxe::PxTimer>()->start(seconds, [self, action = std::move(action)](pxe::PxTimer&) {
    if (auto menu = self.lock()) action(*menu);
  });
}

}  // namespace

// A place in optionShit2 or optionShit3 becomes the button's ID, which also picks its lock key in
// the row looks, so the orders have to agree. optionShitCount2 begins with week1 because that
// button has no lock; createScene adds the unlocked ones.
MainMenuState::MainMenuState(std::shared_ptr<pxe::TransitionData> transIn,
                             std::shared_ptr<pxe::TransitionData> transOut)
    : MusicBeatState(std::move(transIn), std::move(transOut)),
      optionShit{"story mode", "options", "music"},
      optionShit2{"week1", "drellwinter", "calvorne", "ostrand"},
      optionShitCount2{"week1"},
      optionShit3{"week2", "tesvanil", "morquell", "peltrisk"} {}

std::weak_ptr<MainMenuState> MainMenuState::weakSelf() {
  // Works only once a shared_ptr owns the menu; called from the constructor, shared_from_this
  // would throw.
  return std::static_pointer_cast<MainMenuState>(shared_from_this());
}

// playFreeplay takes a position in this table, and startSongRowEntry has those positions written
// in, so a row put in anywhere but at the end shifts what the buttons start.
std::vector<std::vector<std::string>> MainMenuState::weekData() {
  return {{"Tovel", "ravev", "Quarry Clash"},
          {"zaviza", "kovrin", "pomidel"},
          {"gastrel", "Lumen Fair", "vorpexstage"},
          {"Tovel", "zaviza", "gastrel"},
          {"ravev", "kovrin", "Lumen Fair"},
          {"pomidel", "Quarry Clash", "vorpexstage"},
          {"Drellwinter", "Calvorne", "Ostrand"},
          {"Drellwinter"},
          {"Calvorne"},
          {"Ostrand"},
          {"Tesvanil"},
          {"Morquell"},
          {"Peltrisk"},
          {"Pallowin"},
          {"Yorvane"}};
}

// An empty result is not an error: playStory then falls back to the playlist PlayState already
// holds.
std::vector<std::string> MainMenuState::storyPlaylist(int week) {
  switch (week) {
    case 1:
      return {"drellwinter", "calvorne", "ostrand"};
    case 2:
      return {"tesvanil", "morquell", "peltrisk"};
    case 3:
      return {"yorvane"};
    default:
      return {};
  }
}

// Keeps the difficulty within 0 to 2. It wraps for single steps, 2 + 1 giving 0 and 0 - 1 giving
// 2; a larger step also lands on the far end.
void MainMenuState::changeDiff(int change) {
  curDifficulty += change;
  if (curDifficulty < 0)
    curDifficulty = 2;
  else if (curDifficulty > 2)
    curDifficulty = 0;
}

void MainMenuState::create() {
  clean();
  DiscordClient::changePresence("In the Menus", std::nullopt);
  // Stopped here so that createScene finds the track silent, starts it and fades it in.
  if (auto current = music()) current->stop();
  if (SaveSlotData::readBool("peltriskUnlocked"))
    if (auto mouse = pxe::PxG::mouse()) mouse->set_visible(true);
  persistentUpdate = true;
  persistentDraw = true;

  createScene();
  MusicBeatState::create();
}

void MainMenuState::createScene() {
  const bool antialiasing = SaveSlotData::readBool("antialiasing");
  bgCover = menuPicture(-959, -541, "menuu/background1");
  add(bgCover);

  magenta = std::make_shared<pxe::PxSprite>(-959, -541, Paths::image("menuu/background3", "mirelok"));
  magenta->scrollFactor->set(0, 0.1);
  magenta->setGraphicSize(static_cast<int>(magenta->width() * 1.1));
  magenta->updateHitbox();
  magenta->screenCenter();
  // Stays hidden until a confirm makes it flicker over the background.
  magenta->set_visible(false);
  magenta->set_antialiasing(antialiasing);
  add(magenta);

  bgUpper = menuPicture(-960, -642, "menuu/background2");
  add(bgUpper);
  ModCharts::bounceLoop4(bgUpper, 7);

  const std::pair<const char*, const char*> row2Keys[] = {
      {"drellwinter", "drellwinterUnlocked"}, {"calvorne", "calvorneUnlocked"}, {"ostrand", "ostrandUnlocked"}};
  // Each unlocked entry lengthens the list by one, and bound reads that length as the number of
  // selectable buttons. The loop appends, so building the scene twice on one menu would count the
  // entries twice.
  for (const auto& [item, key] : row2Keys)
    if (SaveSlotData::readBool(key)) optionShitCount2.push_back(item);
  const std::pair<const char*, const char*> row3Keys[] = {{"week2", "week2"},
                                                          {"morquell", "morquellUnlocked"},
                                                          {"tesvanil", "tesvanilUnlocked"},
                                                          {"peltrisk", "peltriskUnlocked"}};
  // Row 3 begins with an empty list, so with nothing unlocked its bound is 0 and changeRow holds
  // the selection at 0.
  for (const auto& [item, key] : row3Keys)
    if (SaveSlotData::readBool(key)) optionShitCount3.push_back(item);

  chain2 = menuPicture(235, -3613, "menuu/chain");
  add(chain2);
  chain4 = menuPicture(235, -385, "menuu/chain");
  chain4->set_flipY(true);
  add(chain4);

  swordappear = std::make_shared<pxe::PxSprite>(-213, -809);
  swordappear->set_frames(Paths::getSparrowAtlas("menuu/char/swordanim", "mirelok"));
  swordappear->animation->addByPrefix("swordstart", "swordanim", 24, true);
  swordappear->setGraphicSize(static_cast<int>(swordappear->width() * 0.67));
  add(swordappear);
  after(0.5, weakSelf(), [](MainMenuState& menu) { menu.swordappear->animation->play("swordstart"); });

  rollSword();
  makeShower();

  // Fades from 0 to 0.7 over 4 s. update raises the volume as well, for as long as it is below
  // 0.8.
  if (auto current = music()) {
    if (!current->playing()) current->play();
    current->fadeIn(4, 0, 0.7);
  }

  add(shower);
  sword_cracks = menuPicture(-183, -306, "menuu/sword_cracks", 0.67, antialiasing);
  sword_cracks->set_alpha(0);
  add(sword_cracks);
  armSwordIntro();
  makeSwordOutlineAndHitbox();
  add(swordline);

  credits = menuPicture(108, -418, "menuu/credits");
  title = menuPicture(-265, -365, "menuu/title");
  chain = menuPicture(-545, -3613, "menuu/chain");
  chain3 = menuPicture(-545, -385, "menuu/chain");
  chain3->set_flipY(true);
  for (const auto& sprite : {credits, title, chain, chain3}) add(sprite);

  // Without this save key reriMevk is never created here, so code that uses it has to allow for
  // null.
  if (SaveSlotData::readBool("reriBeaten")) {
    reriMevk = std::make_shared<pxe::PxSprite>(200, 280);
    reriMevk->set_frames(Paths::getSparrowAtlas("characters/mevk", "shared"));
    reriMevk->animation->addByPrefix("idle", "idle", 24, true);
    reriMevk->setGraphicSize(static_cast<int>(reriMevk->width() * 0.5));
    reriMevk->set_x(-190);
    reriMevk->set_flipX(true);
    reriMevk->set_y(70);
    add(reriMevk);
    reriMevk->animation->play("idle");
  }

  musicplaysbar = std::make_shared<pxe::PxSprite>(-670, 317);
  musicplaysbar->makeGraphic(pxe::PxG::width * 7, 28, 0xFF000000);
  musicplaysbar->set_alpha(0.7);
  add(musicplaysbar);

  camFollow = std::make_shared<pxe::PxObject>(0, 0, 1, 1);
  add(camFollow);

  menuItems = std::make_shared<ButtonGroup>();
  menuItems2 = std::make_shared<ButtonGroup>();
  menuItems3 = std::make_shared<ButtonGroup>();
  add(menuItems);
  add(menuItems2);
  add(menuItems3);
  // Needs the groups made just above, since it adds its buttons to menuItems.
  appearbuttons1();

  add(swordHitbox);
  // The follow factor shrinks as the frame rate cap grows, so the camera does not move faster with
  // more frames: a cap of 60 gives 0.6 and a cap of 120 gives 0.3.
  pxe::PxG::camera->follow(camFollow, pxe::PxCameraFollowStyle::LOCKON,
                           60 / SaveSlotData::readFloat("fpsCap", 60) * 0.6);

  auto version =
      std::make_shared<pxe::PxText>(5, 5, 0, Main::watermarks ? " VER - " + gameVer + " release " : gameVer, 12);
  version->scrollFactor->set(0, 0);
  version->setFormat("HotelDeParisXe", 20, 0xFFFFFFFF, "left", pxe::PxTextBorderStyle::OUTLINE, 0xFF000000);
  add(version);

  std::string caption;
  // Three values of show have a caption of their own; any other names the track after
  // characterMusic.
  if (show == "griblet")
    caption = "I don't get paid enough for this...";
  else if (show == "grib")
    caption = "Current Music: ?????";
  else if (show == "yorvane")
    caption = "Thank you all for your patience and support. Thanks for playing the mod, we hope you enjoyed our work.";
  else
    caption = "Current Music: " + characterMusic + "'s menu theme";
  musicplays = std::make_shared<pxe::PxText>(5, pxe::PxG::height - 40, 0, caption, 12);
  musicplays->scrollFactor->set(0, 0);
  musicplays->setFormat("HotelDeParisXe", 18, 0xFFFFFFFF, "left", pxe::PxTextBorderStyle::OUTLINE, 0xFF000000);
  add(musicplays);

  if (PlayerSettings::player1 && PlayerSettings::player1->controls)
    PlayerSettings::player1->controls->setKeyboardScheme(
        SaveSlotData::readBool("dfjk") ? KeyboardScheme::Solo() : KeyboardScheme::Duo(true), true);

  // Prepared but not added to the scene. playStory adds it when a week starts, unless it is
  // already a member.
  trans = std::make_shared<pxe::PxSprite>(-830, -440);
  trans->set_frames(Paths::getSparrowAtlas("screenburn", "mirelok"));
  trans->set_antialiasing(true);
  trans->animation->addByPrefix("Close", "burn", 24, false);
  trans->setGraphicSize(static_cast<int>(trans->width() * 1.38));
}

void MainMenuState::update(double elapsed) {
  // Moves one pixel each update, whatever the elapsed time. Once it is more than a screen width
  // off to the left it comes back in from the right.
  musicplays->set_x(musicplays->x() - 1);
  if (musicplays->x() < -pxe::PxG::width) musicplays->set_x(pxe::PxG::width + 80);

  updateSwordMouse();

  // Rises by 0.5 a second, so from silence it takes about 1.6 s to reach 0.8. The last step may go
  // slightly past that.
  if (auto current = music(); current && current->volume() < 0.8)
    current->set_volume(current->volume() + 0.5 * pxe::PxG::elapsed);

  if (startbuttons1 && !stopspamming && !inCutscene) rowInput(1);
  if (startbuttons2) {
    if (!stopspamming && !inCutscene) rowInput(2);
    // Asked again because rowInput may have just left row 2. If it has not, the frame ends here
    // and row 3 gets no input; if RIGHT switched rows, the code below already serves row 3 in this
    // frame.
    if (startbuttons2) {
      MusicBeatState::update(elapsed);
      return;
    }
  }
  if (!startbuttons2 && !stopspamming && startbuttons3 && !inCutscene) rowInput(3);
  MusicBeatState::update(elapsed);
}

void MainMenuState::rowInput(int row) {
  // May be null; UP, DOWN, LEFT and RIGHT are read without it, while back and accept need it.
  auto keys = controls();
  if (MenuInput::justPressed(PxKey::UP)) {
    MenuInput::playSound("scrollMenu");
    changeRow(row, -1);
  }
  if (MenuInput::justPressed(PxKey::DOWN)) {
    MenuInput::playSound("scrollMenu");
    changeRow(row, 1);
  }
  if (row == 1) {
    if (keys && keys->_back->check() && !inCutscene) pxe::PxG::switchState(std::make_shared<TitleState>());
    if (keys && keys->_accept->check() && !inCutscene && !stopspamming) confirmRow1();
    return;
  }
  // The song rows can be switched only with both selections on their first button and week2
  // unlocked. It is worked out after the steps above, so a move in the same frame counts.
  const bool atFirstEntries = curSelected2 == 0 && curSelected3 == 0 && SaveSlotData::readBool("week2");
  if (MenuInput::justPressed(PxKey::LEFT) && atFirstEntries) switchSongRow(false);
  if (MenuInput::justPressed(PxKey::RIGHT) && atFirstEntries) switchSongRow(true);
  if (keys && keys->_back->check() && !inCutscene) backToRow1();
  if (keys && keys->_accept->check() && !inCutscene && !stopspamming) confirmSongRow(row);
}

void MainMenuState::switchSongRow(bool toRow3) {
  // Exactly one of the two flags is set, and that before the refreshes, because highlightAllowed
  // reads them. Both rows are redrawn so that one loses its highlight as the other gains it.
  startbuttons2 = !toRow3;
  startbuttons3 = toRow3;
  changeItem3();
  changeItem2();
}

void MainMenuState::backToRow1() {
  startbuttons1 = true;
  startbuttons2 = false;
  startbuttons3 = false;
  backappearbuttons1();
}

void MainMenuState::confirmRow1() {
  // Stops row 1 from taking input while the animation plays. The flag comes back only through
  // backToRow1.
  startbuttons1 = false;
  MenuInput::playSound("confirmMenu");
  after(0.1, weakSelf(), [](MainMenuState& menu) { tweenY(menu.chain, -1281, 0.3); });
  after(0.1, weakSelf(), [](MainMenuState& menu) { tweenY(menu.chain2, -1281, 0.3); });
  pxe::PxFlicker::flicker(magenta, 1.1, 0.15, false);
  auto self = weakSelf();
  menuItems->forEach([this, self](const std::shared_ptr<pxe::PxSprite>& button) {
    if (button->ID == curSelected) {
      // The chosen button flickers for 1 s, and the end of the flicker is what carries out the
      // choice.
      pxe::PxFlicker::flicker(button, 1, 0.06, false, false, [self](pxe::PxFlicker&) {
        if (auto menu = self.lock()) menu->goToState();
      });
      return;
    }
    // Runs once for each button that was not chosen, so with three buttons the camera is shaken
    // twice.
    pxe::PxG::camera->shake(0.02, 0.07);
    std::weak_ptr<pxe::PxSprite> weakButton = button;
    after(1, self, [weakButton](MainMenuState& menu) {
      auto spr = weakButton.lock();
      if (!spr) return;
      // The buttons leave over timernum seconds and are killed on arrival. The target is relative
      // to where each stands when its timer fires.
      tweenY(spr, spr->y() - 2000, menu.timernum, [weakButton](pxe::PxTween&) {
        if (auto gone = weakButton.lock()) gone->kill();
      });
      std::weak_ptr<pxe::PxSprite> plate = menu.credits;
      // Also started once for each button not chosen, with the same target each time. The alpha of
      // 0 at the end is undone by backappearbuttons1.
      tweenY(menu.credits, -2000, menu.timernum, [plate](pxe::PxTween&) {
        if (auto p = plate.lock()) p->set_alpha(0);
      });
    });
  });
}

void MainMenuState::confirmSongRow(int row) {
  MenuInput::playSound("confirmMenu");
  pxe::PxFlicker::flicker(magenta, 1.1, 0.15, false);
  const int32_t selected = selection(row);
  auto self = weakSelf();
  group(row)->forEach([&](const std::shared_ptr<pxe::PxSprite>& button) {
    if (button->ID != selected) {
      pxe::PxG::camera->shake(0.02, 0.02);
      return;
    }
    // Leaves 1 s for the flicker. Only the chosen button sets this timer; the others just shake
    // the camera.
    after(1, self, [row](MainMenuState& menu) { row == 2 ? menu.goToState2() : menu.goToState3(); });
  });
}

void MainMenuState::goToState() {
  if (curSelected < 0 || curSelected >= static_cast<int32_t>(optionShit.size())) return;
  const std::string& entry = optionShit[curSelected];
  if (entry == "music") {
    pxe::PxG::switchState(std::make_shared<MusicMenu>());
  } else if (entry == "options") {
    pxe::PxG::switchState(std::make_shared<OptionsMenu>());
  } else if (entry == "story mode") {
    // Opens row 2 for input at once, but stepAllowed still refuses steps until the fly-in has
    // raised the row's flag.
    startbuttons2 = true;
    // Has to run before the two calls below: it sets a kill timer for the buttons now in the
    // groups, so buttons added afterwards are spared.
    for (const auto& row : {menuItems3, menuItems2})
      row->forEach([this](const std::shared_ptr<pxe::PxSprite>& button) {
        std::weak_ptr<pxe::PxSprite> weakButton = button;
        after(0.6, weakSelf(), [weakButton](MainMenuState&) {
          if (auto b = weakButton.lock()) b->kill();
        });
      });
    appearbuttons2();
    appearbuttons3();
    after(0.1, weakSelf(), [](MainMenuState& menu) { tweenY(menu.chain, -3613, 1); });
    after(0.1, weakSelf(), [](MainMenuState& menu) { tweenY(menu.chain2, -3613, 1); });
  }
}

// Returns whether the song or week was started; an entry that is not in the table gives false. For
// example "calvorne" calls playFreeplay(8), and row 8 of weekData holds just "Calvorne".
bool MainMenuState::startSongRowEntry(const std::string& entry) {
  struct Launch {
    const char* entry;
    bool week;
    // Week numbers follow the cases of storyPlaylist and the others follow weekData, so the number
    // means something only together with the flag before it.
    int number;  // the story week, or the song table's row
  };
  static const Launch launches[] = {{"week1", true, 1},       {"drellwinter", false, 7}, {"calvorne", false, 8},
                                    {"ostrand", false, 9},    {"week2", true, 2},        {"tesvanil", false, 10},
                                    {"morquell", false, 11},  {"peltrisk", false, 12}};
  for (const auto& launch : launches)
    if (entry == launch.entry) return launch.week ? playStory(launch.number) : playFreeplay(launch.number);
  return false;
}

void MainMenuState::goToState2() {
  // Confirming twice within the second of delay sets two timers. Once the first has started a song
  // stopspamming is set, and the second returns here.
  if (stopspamming || curSelected2 < 0 || curSelected2 >= static_cast<int32_t>(optionShit2.size())) return;
  // A chart that cannot be read leaves the rows usable.
  stopspamming = startSongRowEntry(optionShit2[curSelected2]);
}

void MainMenuState::goToState3() {
  if (stopspamming || curSelected3 < 0 || curSelected3 >= static_cast<int32_t>(optionShit3.size())) return;
  // As in row 2, a failed start puts stopspamming back to false and the menu goes on taking input.
  stopspamming = startSongRowEntry(optionShit3[curSelected3]);
}

}  // namespace game
