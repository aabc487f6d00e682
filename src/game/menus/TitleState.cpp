/*
 * Shows the title screen after a timed text intro and does start-up work such as loading the high
 * scores. create loads data and calls startIntro, which builds the sprites and starts the music;
 * beatHit steps through the intro by beat number until skipIntro uncovers the title. update
 * watches Enter, the pad's Start and two letter sequences: Enter can cut the intro short once the
 * sheets are loaded and later calls confirm, while a finished sequence starts a song through
 * SongLaunch. The flags skippedIntro, canSkip and transitioning decide what Enter may do.
 */
#include "game/menus/TitleState.h"

#include <filesystem>

#include "game/chart/Conductor.h"
#include "game/chart/Highscore.h"
#include "game/chart/Replay.h"
#include "game/menus/Alphabet.h"
#include "game/menus/Eased.h"
#include "game/menus/IpState.h"
#include "game/menus/MainMenuState.h"
#include "game/menus/MenuInput.h"
#include "game/menus/SongLaunch.h"
#include "game/menus/WarningState.h"
#include "game/settings/BrelEngineData.h"
#include "game/settings/SaveSlotData.h"
#include "game/shell/ApplicationMain.h"
#include "game/shell/CachedFrames.h"
#include "game/shell/CoolUtil.h"
#include "game/shell/LoadingState.h"
#include "game/shell/Paths.h"
#include "platform/assets/AssetLibraries.h"
#include "platform/assets/Assets.h"
#include "platform/app/Application.h"
#include "platform/core/Log.h"
#include "platform/core/Milestones.h"
#include "pxe/PxCamera.h"
#include "pxe/PxG.h"
#include "pxe/PxSprite.h"
#include "pxe/addons/transition/PxTransitionableState.h"
#include "pxe/addons/transition/TransitionData.h"
#include "pxe/addons/transition/TransitionGraphics.h"
#include "pxe/animation/PxAnimationController.h"
#include "pxe/graphics/frames/PxAtlasFrames.h"
#include "pxe/graphics/PxGraphic.h"
#include "pxe/input/PxGamepadManager.h"
#include "pxe/input/PxKeyboard.h"
#include "pxe/input/PxMouse.h"
#include "pxe/input/gamepad/PxGamepad.h"
#include "pxe/input/gamepad/PxGamepadInputID.h"
#include "pxe/math/PxPoint.h"
#include "pxe/math/PxRandom.h"
#include "pxe/math/PxRect.h"
#include "pxe/system/PxSound.h"
#include "pxe/system/frontEnds/BitmapFrontEnd.h"
#include "pxe/system/frontEnds/SoundFrontEnd.h"
#include "pxe/tweens/PxEase.h"
#include "pxe/tweens/PxTween.h"
#include "pxe/util/PxTimer.h"

namespace game {

KIT_BIND(TitleState, MusicBeatState, "game.menus.TitleState") {
  b.field("code", &TitleState::code);
  b.field("codeyorvane", &TitleState::codeyorvane);
  b.field("transitioning", &TitleState::transitioning);
  b.field("skippedIntro", &TitleState::skippedIntro);
  b.field("canSkip", &TitleState::canSkip);
  b.method("skipIntro", &TitleState::skipIntro);
}

namespace {

using pxe::PxKey;


// The parameter's size counts the terminating zero, so a word whose length differs from N does not
// compile; BREAKIT has 7 letters and fits letters<7>.
template <size_t N>
constexpr std::array<int, N> letters(const char (&word)[N + 1]) {
  std::array<int, N> keys{};
  for (size_t i = 0; i < N; ++i) keys[i] = word[i];  // letter key codes are the capitals' codes
  return keys;
}

std::shared_ptr<pxe::PxSprite> picture(double x, double y, const std::string& key, const Library& library) {
  auto sprite = std::make_shared<pxe::PxSprite>(x, y, Paths::image(key, library));
  sprite->set_antialiasing(SaveSlotData::readBool("antialiasing"));
  return sprite;
}

std::shared_ptr<pxe::PxSprite> atlas(double x, double y, const std::string& key, const Library& library) {
  auto sprite = std::make_shared<pxe::PxSprite>(x, y);
  sprite->set_frames(Paths::getSparrowAtlas(key, library));
  sprite->set_antialiasing(SaveSlotData::readBool("antialiasing"));
  return sprite;
}

void scaleDown(pxe::PxSprite& sprite) { sprite.scale->set(0.67, 0.67); }

// Builds a black fade from 32 by 32 diamond tiles. The tile graphic is made on the first call and
// shared by later ones, so it is marked to persist and to survive moments when nothing uses it.
std::shared_ptr<pxe::TransitionData> fade(double duration, double directionY) {
  static std::shared_ptr<pxe::PxGraphic> diamond = [] {
    auto graphic = pxe::PxGraphic::fromClass(pxe::TransitionGraphics::tileDiamond());
    if (graphic) {
      graphic->persist = true;
      graphic->set_destroyOnNoUse(false);
    }
    return graphic;
  }();
  auto tiles = std::make_shared<pxe::TransitionTileData>();
  tiles->asset = pxe::PxGraphicAsset(diamond);
  tiles->width = 32;
  tiles->height = 32;
  return std::make_shared<pxe::TransitionData>(
      "fade", 0xFF000000, duration, pxe::PxPoint::get(0, directionY), tiles,
      pxe::PxRect::get(-600, -200, pxe::PxG::width * 4.4, pxe::PxG::height * 1.4));
}

}  // namespace

const std::array<int, 7> TitleState::SHORT_SEQUENCE = letters<7>("BREAKIT");
const std::array<int, 22> TitleState::LONG_SEQUENCE = letters<22>("THELOSTONEWAITSINTHEOW");
const std::array<const char*, 5> TitleState::CREDITS = {"a rhythm game", "of chains", "and fire",
                                                         "the whole team", "and you"};

TitleState::TitleState(std::shared_ptr<pxe::TransitionData> transIn, std::shared_ptr<pxe::TransitionData> transOut)
    : MusicBeatState(std::move(transIn), std::move(transOut)) {}

std::vector<std::string> TitleState::pictures() {
  std::vector<std::string> ids;
  for (const char* key : {"loadingButNotDone", "loadingButDone", "FULLRED", "blacklight", "redlight", "MirelokLogoFIRE",
                          "titlemirk", "firetitle", "chains", "Quillomar"})
    ids.push_back(Paths::image(key, "mirelok"));
  ids.push_back(Paths::image("titleEnter", std::nullopt));
  return ids;
}

void TitleState::create() {
  pxe::PxG::bitmap->addAll(pictures());
  if (std::string error; !Replay::makeFolder(&error))
    kit::logWarning("The replay folder could not be made, replays are not kept: " + error);
  CachedFrames::loadEverything();
  Highscore::load();
  MusicBeatState::create();

  // Drawn once per save; the scare screen shows it.
  kit::Value ip = SaveSlotData::get("ip");
  // A numeric 0 means not drawn yet. What gets stored is a string, so on later visits the number
  // test fails and the drawn value stays.
  if (ip.isNumber() && ip.asFloat() == 0) {
    auto& random = *pxe::PxG::random;
    const int a = random.int_(14, 253), b = random.int_(23, 135), c = random.int_(16, 247), d = random.int_(18, 268);
    SaveSlotData::set("ip", std::to_string(a) + "." + std::to_string(b) + "." + std::to_string(c) + "." +
                                std::to_string(d));
  }

  loadingImage = std::make_shared<pxe::PxSprite>(0, 0, Paths::image("loadingButNotDone", "mirelok"));
  loadingDone = std::make_shared<pxe::PxSprite>(0, 0, Paths::image("loadingButDone", "mirelok"));
  loadingImage->set_alpha(0);
  loadingDone->set_alpha(0);
  add(loadingImage);
  add(loadingDone);

  startIntro();
}

void TitleState::startIntro() {
  persistentUpdate = true;

  bglol = picture(0, 0, "FULLRED", "mirelok");
  bgblack = picture(0, 0, "blacklight", "mirelok");
  bgred = picture(0, 0, "redlight", "mirelok");
  for (const auto& background : {bglol, bgblack, bgred}) {
    scaleDown(*background);
    background->updateHitbox();
    background->screenCenter(pxe::PxAxes::X);
  }

  logoBl = atlas(390, 670, "MirelokLogoFIRE", "mirelok");
  logoBl->animation->addByPrefix("bump", "logo bumpin", 30);
  logoBl->animation->play("bump");
  scaleDown(*logoBl);
  logoBl->updateHitbox();

  gfDance = atlas(140, -290, "titlemirk", "mirelok");
  gfDance->animation->addByPrefix("dance", "mireloktitle", 24);
  scaleDown(*gfDance);

  fire = atlas(-470, 50, "firetitle", "mirelok");
  fire2 = atlas(550, 50, "firetitle", "mirelok");
  for (const auto& flame : {fire, fire2}) {
    flame->animation->addByPrefix("startfire", "downfire", 24);
    flame->animation->play("startfire");
    scaleDown(*flame);
  }
  fire2->set_flipX(true);

  chains = atlas(90, -180, "chains", "mirelok");
  chains2 = atlas(835, -180, "chains", "mirelok");
  for (const auto& chain : {chains, chains2}) {
    chain->animation->addByPrefix("move", "chain", 24);
    chain->animation->play("move");
    scaleDown(*chain);
  }
  chains2->set_flipX(true);

  titleText = atlas(100, pxe::PxG::height * 0.8, "titleEnter", std::nullopt);
  titleText->animation->addByPrefix("idle", "Press Enter to Begin", 24);
  titleText->animation->addByPrefix("press", "ENTER PRESSED", 24);
  titleText->animation->play("idle");
  titleText->updateHitbox();

  ngSpr2 = picture(0, pxe::PxG::height * 0.55, "Quillomar", "mirelok");
  ngSpr2->set_visible(false);
  ngSpr2->setGraphicSize(static_cast<int>(ngSpr2->width() * 1.1));
  ngSpr2->updateHitbox();
  ngSpr2->screenCenter(pxe::PxAxes::X);
  ngSpr2->set_y(ngSpr2->y() - 100);

  // Added from back to front: the title art, then credGroup, whose black screen hides that art
  // during the intro, then ngSpr2 above both. skipIntro removes the last two, so they must be in
  // place before startIntro calls it.
  for (const auto& sprite : {bglol, bgblack, chains, chains2, bgred, fire, fire2, gfDance, logoBl, titleText})
    add(sprite);
  credGroup = std::make_shared<pxe::PxTypedGroup<pxe::PxBasic>>();
  add(credGroup);
  add(ngSpr2);
  // This group is not added to the screen: the lines are drawn as members of credGroup. It records
  // which members are lines, so that deleteCoolText can drop them and leave the black screen.
  textGroup = std::make_shared<pxe::PxTypedGroup<Alphabet>>();
  blackScreen = std::make_shared<pxe::PxSprite>();
  blackScreen->makeGraphic(pxe::PxG::width, pxe::PxG::height, 0xFF000000);
  credGroup->add(blackScreen);

  if (auto mouse = pxe::PxG::mouse()) mouse->set_visible(false);

  // With initialized already set, the title goes straight to its finished look, and the
  // transitions, music and tempo below are left alone.
  if (initialized) {
    skipIntro();
    return;
  }
  pxe::PxTransitionableState::defaultTransIn = fade(1.0, -1);
  pxe::PxTransitionableState::defaultTransOut = fade(0.7, 1);
  transIn = pxe::PxTransitionableState::defaultTransIn;
  transOut = pxe::PxTransitionableState::defaultTransOut;

  if (pxe::PxG::sound) {
    pxe::PxG::sound->playMusic(Paths::music("mirelokskip", "mirelok"), -999);
    auto music = pxe::PxG::sound->playMusic(Paths::music("Varnoselle", "mirelok"), 0);
    if (music) music->fadeIn(4, 0, 0.7);
  }
  // At 231 beats a minute a beat lasts about 0.26 seconds, so the intro, which ends on beat 64,
  // runs for about 16.6 seconds.
  Conductor::changeBPM(231);
  initialized = true;
}

void TitleState::beatHit() {
  MusicBeatState::beatHit();
  logoBl->animation->play("bump", true);
  gfDance->animation->play("dance");

  // The intro's timetable. Beats 4, 8 and 12 show CREDITS 0 to 2 (8 / 4 - 1 = 1), and 24 and 28
  // show CREDITS 3 and 4 (28 / 4 - 3 = 4). From 32 to 62 random pairs appear: the first part on
  // 32, 36 and so on, the second two beats later. Beat 64 ends the intro if Enter has not done so.
  switch (curBeat) {
    case 4:
    case 8:
    case 12:
      addMoreText2(CREDITS[curBeat / 4 - 1]);
      break;
    case 16:
      ngSpr2->set_visible(true);
      break;
    case 20:
      deleteCoolText();
      ngSpr2->set_visible(false);
      addMoreText("WITH HELP FROM");
      break;
    case 24:
    case 28:
      addMoreText(CREDITS[curBeat / 4 - 3]);
      break;
    case 64:
      deleteCoolText();
      skipIntro();
      break;
    default:
      if (curBeat >= 32 && curBeat <= 60 && curBeat % 4 == 0) {
        deleteCoolText();
        // getObject gives a pointer into `pairs`, so the list is kept in a local and the chosen
        // pair is copied. The fallback of one empty string keeps front() valid when nothing is
        // chosen.
        auto pairs = getIntroTextShit();
        const auto* pair = pxe::PxG::random->getObject(pairs);
        curWacky = pair ? *pair : std::vector<std::string>{""};
        createCoolText({curWacky.front()});
      } else if (curBeat >= 34 && curBeat <= 62 && curBeat % 4 == 2) {
        // A line without "--" has no second part: an empty line shows.
        addMoreText(curWacky.size() > 1 ? curWacky[1] : "");
      }
  }
}

// Splits the text into lines and each line at its double dashes. The result holds at least one
// pair and each pair at least one part, which beatHit relies on when it calls front().
std::vector<std::vector<std::string>> TitleState::getIntroTextShit() {
  const std::string id = kit::AssetLibraries::storePath(Paths::txt("introText"));
  std::string refusal;
  auto text = kit::Assets::getText(kit::Input::TextList, id, &refusal);
  // A missing file reads like an empty one: one pair with one empty part.
  if (!text)
    kit::logWarning("The intro text " + id + " is " + (refusal.empty() ? "missing" : "refused, " + refusal) +
                    "; the intro shows empty lines");
  const std::string all = text.value_or("");
  std::vector<std::vector<std::string>> pairs;
  size_t start = 0;
  while (true) {
    size_t end = all.find('\n', start);
    std::string line = all.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::vector<std::string> parts;
    size_t from = 0;
    while (true) {
      // For "so cold--so bright" the dashes are found at 7, giving "so cold"; the search goes on
      // from 9, finds no more and takes the rest as the last part.
      size_t dash = line.find("--", from);
      parts.push_back(line.substr(from, dash == std::string::npos ? std::string::npos : dash - from));
      if (dash == std::string::npos) break;
      from = dash + 2;
    }
    pairs.push_back(std::move(parts));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return pairs;
}

void TitleState::createCoolText(const std::vector<std::string>& textArray) {
  for (size_t i = 0; i < textArray.size(); ++i) {
    auto line = std::make_shared<Alphabet>(0, 0, textArray[i], true, false);
    line->screenCenter(pxe::PxAxes::X);
    line->set_y(line->y() + 200 + 60 * static_cast<double>(i));
    credGroup->add(line);
    textGroup->add(line);
  }
}

void TitleState::addGlidingText(const std::string& text, double top) {
  auto line = std::make_shared<Alphabet>(0, 0, text, true, false);
  line->screenCenter(pxe::PxAxes::X);
  credGroup->add(line);
  textGroup->add(line);
  // The line is already in textGroup, so length counts it. With a `top` of 50 the first line
  // glides from 0 to 60 + 50 = 110 and the second to 170.
  const double target = line->y() + 60 * static_cast<double>(textGroup->length) + top;
  pxe::PxTween::tween(line, {{"y", target}}, 0.2, eased(pxe::PxEase::expoInOut));
}

void TitleState::addMoreText(const std::string& text) { addGlidingText(text, 200); }

// The credit lines stand higher than the rest of the intro.
void TitleState::addMoreText2(const std::string& text) { addGlidingText(text, 50); }

void TitleState::deleteCoolText() {
  while (textGroup->length > 0) {
    // Each pass must shorten textGroup or the loop would not end, hence the true given to remove.
    // The local keeps the line alive until it is out of both groups.
    auto first = (*textGroup->members)[0];
    credGroup->remove(first, true);
    textGroup->remove(first, true);
  }
}

void TitleState::skipIntro() {
  // beatHit, update and startIntro can all get here, so a second call must do nothing.
  if (skippedIntro) return;
  pxe::PxG::camera->flash(0xFFFFFFFF, 4);
  remove(ngSpr2);
  remove(credGroup);
  skippedIntro = true;
  // The timer may fire after this screen is gone; the weak pointer then gives null and no tween
  // starts. Otherwise the logo rises from 670 to 380.
  std::weak_ptr<pxe::PxSprite> logo = logoBl;
  std::make_shared<pxe::PxTimer>()->start(0.1, [logo](pxe::PxTimer&) {
    if (auto sprite = logo.lock()) pxe::PxTween::tween(sprite, {{"y", 380}}, 1.1, eased(pxe::PxEase::expoInOut));
  });
}

// Wipes settings, scores, combos and unlock flags. Scores and combos are cleared twice, in the
// save and in Highscore's maps, or the values in memory would outlive the reset. The maps keep
// their song keys.
void TitleState::resetSettings() {
  for (const char* key : {"newInput", "downscroll", "antialiasing", "missSounds", "dfjk", "accuracyDisplay", "offset",
                          "songPosition", "fps", "changedHit", "fpsRain", "fpsCap", "scrollSpeed", "npsDisplay",
                          "frames", "accuracyMod", "watermark", "ghost", "distractions", "colour", "stepMania",
                          "flashing", "resetButton", "botplay"})
    SaveSlotData::set(key, kit::Value());
  SaveSlotData::set("cpuStrums", true);
  for (const char* key : {"strumline", "customStrumLine", "camzoom", "scoreScreen", "inputShow", "optimize"})
    SaveSlotData::set(key, kit::Value());
  SaveSlotData::set("cacheImages", false);
  SaveSlotData::set("editor", kit::Value());
  BrelEngineData::initSave();
  SaveSlotData::set("songScores", kit::Value());
  for (auto& [song, score] : Highscore::songScores) score = 0;
  SaveSlotData::set("songCombos", kit::Value());
  for (auto& [song, combo] : Highscore::songCombos) combo.clear();
  for (const char* key : {"peltriskUnlocked", "morquellUnlocked", "tesvanilUnlocked", "drellwinterUnlocked",
                          "calvorneUnlocked", "ostrandUnlocked", "swordUnlocked", "yorvaneUnlocked", "week2"})
    SaveSlotData::set(key, kit::Value());
  // update calls this method while the flag is true, so clearing it keeps the wipe from running
  // again on the next frame.
  SaveSlotData::set("resetallsetting", false);
}

// While the sheets load, their progress out of 100 sets the first picture's opacity. On the first
// frame after they finish, the second picture takes over and fades out, with `once` keeping that
// from repeating, and canSkip lets Enter cut the intro short. Without a cachedInstance nothing
// changes.
void TitleState::updateLoadingPictures() {
  auto sheets = CachedFrames::cachedInstance;
  if (!sheets) return;
  if (!sheets->loaded.load(std::memory_order_acquire)) {
    loadingImage->set_alpha(sheets->progress.load(std::memory_order_acquire) / 100);
  } else if (!once) {
    once = true;
    loadingImage->set_alpha(0);
    loadingDone->set_alpha(1);
    pxe::PxTween::tween(loadingDone, {{"alpha", 0}}, 1);
    canSkip = true;
  }
}

// Moves `counter`, the number of letters matched so far, on when the expected key is pressed. A
// wrong key leaves it alone, so BRXEAKIT still completes BREAKIT. The last letter returns true and
// leaves the counter at N - 1.
template <size_t N>
bool TitleState::advanceSequence(const std::array<int, N>& keys, int32_t& counter) {
  bool completed = false;
  for (size_t k = 0; k < N; ++k) {
    if (!MenuInput::justPressed(keys[k]) || counter != static_cast<int32_t>(k)) continue;
    if (k + 1 == N)
      completed = true;
    else
      counter = static_cast<int32_t>(k + 1);
  }
  return completed;
}

void TitleState::draw() {
  MusicBeatState::draw();
  if (firstFrameDrawn_) return;
  firstFrameDrawn_ = true;
  // Start-up is over once this frame is on screen; only the run's first
  // title screen counts.
  kit::Application::afterPresent([] { kit::reportMilestone(ApplicationMain::TITLE_SHOWN); });
}

void TitleState::update(double elapsed) {
  // Comes first so that the rest of the frame sees the wiped save; yorvaneUnlocked, for one, is
  // cleared before it is read below.
  if (SaveSlotData::readBool("resetallsetting")) resetSettings();
  updateLoadingPictures();
  if (pxe::PxG::sound && pxe::PxG::sound->music) Conductor::songPosition = pxe::PxG::sound->music->time();

  bool pressedEnter = MenuInput::justPressed(PxKey::ENTER);
  // The flag is tested first, so while it is off the letters do not move codeyorvane.
  if (SaveSlotData::readBool("yorvaneUnlocked") && advanceSequence(SHORT_SEQUENCE, codeyorvane))
    startHiddenSong("Yorvane", true, 3);
  if (advanceSequence(LONG_SEQUENCE, code)) {
    SaveSlotData::set("pallowine", true);
    startHiddenSong("Pallowin", false, 2);
  }
  if (pxe::PxG::gamepads) {
    auto pad = pxe::PxG::gamepads->lastActive;
    if (pad && pad->checkState(pxe::PxGamepadInputID::START, pxe::PxInputState::JUST_PRESSED)) pressedEnter = true;
  }

  if (pressedEnter) {
    // After the intro, Enter confirms once, as confirm sets transitioning. It is ignored while
    // `code` is 20, that is when THELOSTONEWAITSINTHE has been matched and the next letter is due.
    if (!transitioning && skippedIntro && code != 20) {
      confirm();
    } else if (!skippedIntro && canSkip) {
      auto sheets = CachedFrames::cachedInstance;
      if (sheets && sheets->loaded.load(std::memory_order_acquire)) {
        if (pxe::PxG::sound) pxe::PxG::sound->playMusic(Paths::music("mirelokskip", "mirelok"), 1);
        skipIntro();
      }
    }
  }
  MusicBeatState::update(elapsed);
}

void TitleState::confirm() {
  titleText->animation->play("press");
  pxe::PxG::camera->flash(0xFFFFFFFF, 1);
  if (pxe::PxG::sound) {
    pxe::PxG::sound->play(Paths::sound("confirmMenu"), 0.7);
    if (auto music = pxe::PxG::sound->music) music->fadeOut(1, 0);
  }
  transitioning = true;
  // Rolled now but used 1.4 seconds later, after the one-second music fade. A roll of 10 or less
  // opens IpState whatever the save says; above that, warningstte chooses between WarningState and
  // the main menu.
  const int roll = pxe::PxG::random->int_(0, 100);
  std::make_shared<pxe::PxTimer>()->start(1.4, [roll](pxe::PxTimer&) {
    std::shared_ptr<pxe::PxState> next;
    if (roll <= 10)
      next = std::make_shared<IpState>();
    else if (SaveSlotData::readBool("warningstte"))
      next = std::make_shared<WarningState>();
    else
      next = std::make_shared<MainMenuState>();
    pxe::PxG::switchState(next);
  });
}

// Starts a playlist of one song, whose name also serves as the chart's folder. If prepare fails it
// has shown its alert, and the title stays open because no timer is started.
void TitleState::startHiddenSong(const std::string& song, bool storyMode, int difficulty) {
  if (!SongLaunch::prepare({song}, difficulty, storyMode, Highscore::formatSong(song, difficulty), song)) return;
  std::make_shared<pxe::PxTimer>()->start(1, [](pxe::PxTimer&) { SongLaunch::switchToPlayState(); });
}

}  // namespace game
